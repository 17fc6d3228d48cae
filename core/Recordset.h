#pragma once

#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

namespace tp
{

// A materialised result set: all rows are read when the query runs. Copies share the
// rows and the cursor, so a recordset handed out stays valid after the query is gone.
// Field names are looked up without regard to case.
class Recordset
{
public:
    Recordset() = default; // no result set at all
    Recordset(const QStringList& fields, QVector<QVariantList> rows);

    bool isNull() const { return !d; }
    explicit operator bool() const { return d != nullptr; }

    int rowCount() const { return d ? int(d->rows.size()) : 0; }
    int fieldCount() const { return d ? int(d->fields.size()) : 0; }
    QStringList fieldNames() const { return d ? d->fields : QStringList(); }
    QString fieldName(int col) const { return d->fields.at(col); }
    int fieldIndex(const QString& name) const; // -1 when there is no such field

    // Cursor.
    void first() const;
    void next() const;
    void prior() const;
    void last() const;
    bool eof() const;
    bool bof() const;
    int recNo() const { return d ? d->pos : -1; }
    void setRecNo(int row) const;

    // Current row. An unknown field name raises DbError.
    QVariant value(const QString& field) const;
    QString str(const QString& field) const;
    double num(const QString& field) const;
    qint64 integer(const QString& field) const;
    bool flag(const QString& field) const; // true for any non-zero number or "true"
    bool isNullField(const QString& field) const;

    QVariant value(int row, int col) const { return d->rows.at(row).at(col); }
    const QVariantList& row(int r) const { return d->rows.at(r); }

private:
    struct Data {
        QStringList fields;
        QVector<QVariantList> rows;
        int pos = 0;
    };
    const QVariant& cell(const QString& field) const;
    std::shared_ptr<Data> d;
};

// The rows of `first` then those of `then`, each id (compared as the database compares
// ids) once, at most `limit` rows: a list that puts exact matches before the others.
QVector<QVariantList> mergeRowsById(const Recordset& first, const Recordset& then, const QString& idField,
                                    int limit);

// Conversions used wherever a stored value is read.
QString variantText(const QVariant& v);
double variantNumber(const QVariant& v);
bool variantFlag(const QVariant& v);

} // namespace tp
