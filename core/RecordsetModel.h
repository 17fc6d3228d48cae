#pragma once

#include "Recordset.h"

#include <QAbstractTableModel>
#include <QHash>

namespace tp
{

// A read-only table model over a recordset, for grids. Column titles default to the field
// names; setTitle() gives a field a caption.
class RecordsetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit RecordsetModel(QObject* parent = nullptr);

    void setRecordset(const Recordset& rs); // a null recordset shows no rows
    const Recordset& recordset() const { return m_rs; }
    void setTitle(const QString& field, const QString& title);
    int fieldColumn(const QString& field) const { return m_rs.fieldIndex(field); }
    // Value of a field in a row (raw stored value).
    QVariant fieldValue(int row, const QString& field) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    Recordset m_rs;
    QStringList m_fields;
    QHash<QString, QString> m_titles; // lower-case field -> title
};

} // namespace tp
