/*
 * Keeps a query's rows in memory behind one shared block and reads them by cursor or by row
 * number. The cursor functions are const because the position sits in that block: moving one copy
 * moves all of them. Reads by field name pass through cell(), which throws without a result set, a
 * matching field or a current row; the variant functions then turn null into empty text, 0 or
 * false.
 */
#include "Recordset.h"
#include "Connection.h"
#include "DbError.h"

#include <QSet>

namespace tp
{

Recordset::Recordset(const QStringList& fields, QVector<QVariantList> rows) : d(std::make_shared<Data>())
{
    d->fields = fields;
    d->rows = std::move(rows);
}

int Recordset::fieldIndex(const QString& name) const
{
    if (!d)
        return -1;
    for (int i = 0; i < d->fields.size(); ++i)
        if (d->fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void Recordset::first() const
{
    if (d)
        d->pos = 0;
}

void Recordset::next() const
{
    // Stops one past the last row: with 3 rows the position goes 0, 1, 2, 3 and stays there, where
    // eof() is true.
    if (d && d->pos < d->rows.size())
        ++d->pos;
}

void Recordset::prior() const
{
    if (d && d->pos >= 0)
        --d->pos;
}

void Recordset::last() const
{
    if (d)
        d->pos = int(d->rows.size()) - 1;
}

bool Recordset::eof() const
{
    // A set without rows is at both ends at once, so a loop on eof() does not start.
    return !d || d->pos >= d->rows.size() || d->rows.isEmpty();
}
bool Recordset::bof() const
{
    return !d || d->pos < 0 || d->rows.isEmpty();
}

void Recordset::setRecNo(int row) const
{
    // The row is not checked here; cell() throws when the position lies outside the rows.
    if (d)
        d->pos = row;
}

const QVariant& Recordset::cell(const QString& field) const
{
    if (!d)
        throw DbError(QStringLiteral("No result set"));
    const int col = fieldIndex(field);
    if (col < 0)
        throw DbError(QStringLiteral("Field '%1' not found").arg(field));
    if (d->pos < 0 || d->pos >= d->rows.size())
        throw DbError(QStringLiteral("No current row"));
    return d->rows.at(d->pos).at(col);
}

QVariant Recordset::value(const QString& field) const
{
    return cell(field);
}
QString Recordset::str(const QString& field) const
{
    return variantText(cell(field));
}
double Recordset::num(const QString& field) const
{
    return variantNumber(cell(field));
}
qint64 Recordset::integer(const QString& field) const
{
    // Goes through double and cuts fractions toward zero: 2.9 gives 2, -2.9 gives -2.
    return qint64(variantNumber(cell(field)));
}
bool Recordset::flag(const QString& field) const
{
    return variantFlag(cell(field));
}
bool Recordset::isNullField(const QString& field) const
{
    return cell(field).isNull();
}

QVector<QVariantList> mergeRowsById(const Recordset& first, const Recordset& then, const QString& idField,
                                    int limit)
{
    QVector<QVariantList> rows;
    QSet<QString> taken;
    for (const Recordset* rs : {&first, &then}) {
        // Ids A1, B2 followed by B2, C3 give A1, B2, C3. Rows are taken whole, so both sets need
        // the same column order.
        const int idCol = rs->fieldIndex(idField);
        for (int r = 0; r < rs->rowCount() && rows.size() < limit; ++r) {
            const QString key = nocaseKey(rs->value(r, idCol).toString());
            if (taken.contains(key))
                continue;
            taken.insert(key);
            rows << rs->row(r);
        }
    }
    return rows;
}

QString variantText(const QVariant& v)
{
    if (v.isNull())
        return QString();
    // Fifteen digits hide binary noise: 0.1+0.2 reads as 0.3.
    if (v.typeId() == QMetaType::Double) {
        // Whole numbers read back as "5", not "5.0"; others in their shortest form.
        return QString::number(v.toDouble(), 'g', 15);
    }
    return v.toString();
}

double variantNumber(const QVariant& v)
{
    if (v.isNull())
        return 0.0;
    bool ok = false;
    const double x = v.toDouble(&ok);
    if (ok)
        return x;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return 1.0;
    }
    return 0.0;
}

bool variantFlag(const QVariant& v)
{
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
    }
    // Other text is read as a number: "2" is true, "0" and "abc" are false.
    return variantNumber(v) != 0.0;
}

} // namespace tp
