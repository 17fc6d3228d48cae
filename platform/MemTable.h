#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace tp
{

// Field types of an in-memory table.
enum class FieldType {
    Text,     // QString; size is the width in bytes of GBK text, kept for display and export
    Currency, // double rounded to 4 decimals when set
    Float,    // double
    Integer,  // qint64
    Boolean,  // bool
    DateTime, // QString in the stored form "YYYY-MM-DD HH:MM:SS"
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;
};

// A small in-memory table in the manner of a client dataset: named, typed fields, rows,
// and a current row that append, edit and delete work on. Field names are found without
// regard to case. The table is its own item model, so a grid shows it and follows every
// change; edits made through the model (setData) are typed and rounded the same way.
class MemTable : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit MemTable(QObject* parent = nullptr);

    // Fields are defined before rows are added; defining them empties the table.
    void setFields(const QVector<FieldDef>& fields);
    void addField(const QString& name, FieldType type, int size = 0);
    const QVector<FieldDef>& fields() const { return m_fields; }
    int fieldIndex(const QString& name) const; // -1 when there is no such field
    FieldType fieldType(int col) const { return m_fields.at(col).type; }

    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    // Removes every row.
    void clear();
    // Replaces every row at once (values in field order, typed as setValue types them); the
    // first row becomes current. One reset for the views, however many rows.
    void setRows(QVector<QVariantList> rows);

    // Cursor: the current row, -1 when the table is empty.
    int recNo() const { return m_current; }
    void setRecNo(int row);
    void first() { setRecNo(m_rows.isEmpty() ? -1 : 0); }
    void last() { setRecNo(int(m_rows.size()) - 1); }
    void next();
    void prior();
    bool eof() const { return m_eof || m_rows.isEmpty(); }
    // Finds the first row whose field equals the value (text without regard to case)
    // and makes it current; false leaves the cursor where it was.
    bool locate(const QString& field, const QVariant& value);

    // Appends an empty row (every field Null) and makes it current.
    void append();
    // Deletes the current row; the row that follows (or the new last row) becomes current.
    void deleteCurrent();
    void deleteRow(int row);

    // Fields of the current row. An unknown field name or no current row raises
    // std::runtime_error.
    void setValue(const QString& field, const QVariant& value);
    QVariant value(const QString& field) const;
    QString str(const QString& field) const;
    double num(const QString& field) const;
    qint64 integer(const QString& field) const;
    bool flag(const QString& field) const;

    // Any row.
    QVariant value(int row, int col) const { return m_rows.at(row).at(col); }
    QVariant value(int row, const QString& field) const;
    void setValue(int row, const QString& field, const QVariant& value);
    // Sum of a field over all rows (Null counts 0); currency sums are rounded as money.
    double sum(const QString& field) const;

    // Item model.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // The current row moved (-1: no row).
    void currentRowChanged(int row);

private:
    int column(const QString& field) const; // raises on an unknown name
    QVariant coerce(int col, const QVariant& v) const;
    void checkCurrent() const;

    QVector<FieldDef> m_fields;
    QVector<QVariantList> m_rows;
    int m_current = -1;
    bool m_eof = true;
};

} // namespace tp
