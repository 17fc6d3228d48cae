#define SQLITE_HAS_CODEC 1
#include "QueryModel.h"

#include <QRegularExpression>

#include "Connection.h"
#include "DbError.h"
#include "Progress.h"
#include "Recordset.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tp
{

namespace
{
// Pages at the start of an order no index serves, read with LIMIT/OFFSET before the keys.
constexpr int OffsetPages = 4;

// What a statement says of each of its columns, from preparing it alone: nothing of it runs (a
// LIMIT 0 around it would still fill its grouped sub-queries before stopping).
QStringList describeColumns(Connection& db, const QString& sql, const char* (*describe)(sqlite3_stmt*, int))
{
    QStringList out;
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db.handle(), text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db.handle()));
        sqlite3_finalize(stmt);
        throw DbError(message);
    }
    for (int c = 0; c < sqlite3_column_count(stmt); ++c)
        out << QString::fromUtf8(describe(stmt, c));
    sqlite3_finalize(stmt);
    return out;
}

// The declared type of each column of a statement, as SQLite reads it through sub-queries and
// joins (empty for an expression, whose type the statement does not say).
QStringList declaredTypes(Connection& db, const QString& sql)
{
    QStringList types = describeColumns(db, sql, sqlite3_column_decltype);
    for (QString& t : types)
        t = t.toUpper();
    return types;
}

QStringList columnNames(Connection& db, const QString& sql)
{
    return describeColumns(db, sql, sqlite3_column_name);
}

// Whether a column of this declared type holds numbers: not text and not bytes (the rules of
// SQLite's column affinity); an expression's column is summed.
bool summable(const QString& type)
{
    if (type.isEmpty())
        return true;
    if (type.contains(QLatin1String("INT")))
        return true;
    return !type.contains(QLatin1String("CHAR")) && !type.contains(QLatin1String("CLOB")) &&
           !type.contains(QLatin1String("TEXT")) && !type.contains(QLatin1String("BLOB"));
}

// A sum with the rounding errors carried along (Kahan-Babuska-Neumaier, as total() sums).
struct CompensatedSum {
    double sum = 0;
    double carry = 0;
    void add(double x)
    {
        const double t = sum + x;
        carry += std::fabs(sum) >= std::fabs(x) ? (sum - t) + x : (x - t) + sum;
        sum = t;
    }
    double value() const { return sum + carry; }
};
} // namespace

QString quoteIdentifier(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QueryModel::QueryModel(Connection& db, QObject* parent) : QAbstractTableModel(parent), m_db(db) {}

QueryModel::~QueryModel() = default;

void QueryModel::setQuery(const QString& sql, const QVariantList& params, const QString& keyField,
                          const QList<SortKey>& defaultOrder)
{
    // The columns, without reading a row.
    const QStringList fields = columnNames(m_db, QStringLiteral("SELECT * FROM (%1)").arg(sql));
    auto find = [&](const QString& f) {
        for (int i = 0; i < fields.size(); ++i)
            if (fields.at(i).compare(f, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    const int keyColumn = find(keyField);
    if (keyColumn < 0)
        throw DbError(QStringLiteral("The key field %1 is not a column of the query").arg(keyField));
    for (const SortKey& k : defaultOrder)
        if (find(k.field) < 0)
            throw DbError(QStringLiteral("The order field %1 is not a column of the query").arg(k.field));

    beginResetModel();
    m_sql = sql;
    m_params = params;
    m_fields = fields;
    m_keyField = fields.at(keyColumn);
    m_keyColumn = keyColumn;
    m_defaultOrder = defaultOrder;
    m_sortField.clear();
    m_sortOrder = Qt::AscendingOrder;
    recount();
}

void QueryModel::refresh()
{
    if (m_sql.isEmpty())
        return;
    beginResetModel();
    recount();
}

void QueryModel::shareQuery(const QueryModel& other)
{
    beginResetModel();
    m_sql = other.m_sql;
    m_params = other.m_params;
    m_keyField = other.m_keyField;
    m_keyColumn = other.m_keyColumn;
    m_defaultOrder = other.m_defaultOrder;
    m_fields = other.m_fields;
    m_titles = other.m_titles;
    m_moneyFields = other.m_moneyFields;
    m_sumFields = other.m_sumFields;
    m_sumNamed = other.m_sumNamed;
    m_sortField = other.m_sortField;
    m_sortOrder = other.m_sortOrder;
    m_rowCount = other.m_rowCount;
    m_sums = other.m_sums;
    m_summed = other.m_summed;
    dropPages();
    endResetModel();
}

void QueryModel::recount()
{
    // Inside a reset begun by the caller, which this ends also when the count fails.
    dropPages();
    try {
        runAggregate();
    } catch (...) {
        m_rowCount = 0;
        m_sums.clear();
        endResetModel();
        throw;
    }
    endResetModel();
}

void QueryModel::dropPages()
{
    m_pages.clear();
    m_keyNumbers = std::vector<qint64>();
    m_keyBytes = QByteArray();
    m_keyEnds = std::vector<quint32>();
    m_orderPlan.reset();
    m_allKeys = false;
    m_intKeys = true;
    m_marks = std::vector<QVariantList>();
    m_walkedFront = 0;
    m_walkedBack = m_rowCount;
    m_lastError.clear();
}

QString QueryModel::aggregateSql() const
{
    QStringList terms{QStringLiteral("count(*)")};
    for (int c = 0; c < m_fields.size(); ++c)
        if (m_summed.value(c))
            terms << QStringLiteral("total(%1)").arg(quoteIdentifier(m_fields.at(c)));
    return QStringLiteral("SELECT %1 FROM (%2)").arg(terms.join(QStringLiteral(", ")), m_sql);
}

void QueryModel::runAggregate()
{
    // Only the columns named, or else those that hold numbers by their declared type, are
    // summed (never by what one row holds): a text column (a name from a joined table) would
    // make the database read what the count does not need.
    m_summed.clear();
    if (m_sumNamed) {
        for (const QString& f : std::as_const(m_fields))
            m_summed << m_sumFields.contains(f.toLower());
    } else {
        const QStringList types = declaredTypes(m_db, QStringLiteral("SELECT * FROM (%1)").arg(m_sql));
        for (int c = 0; c < m_fields.size(); ++c)
            m_summed << summable(types.value(c));
    }
    // The first page in the list's order, read on: a result that fits in one page is counted
    // and summed from its rows, and one whose first row came out of a sort (the database read
    // and ordered the whole result before it) is read to its end here, counted and summed as
    // total() would, in that one pass; any other is counted by the aggregate over the whole
    // result, the page kept for the view.
    // A plain filtered list with nothing to sum asks for its first page only: the database then
    // keeps just that page's rows while it sorts (not every row of the result, with all its
    // columns), and the count reads no row it sorts. A grouped or distinct result is still read
    // in one pass: counting it apart would do its grouping twice.
    static const QRegularExpression setWide(
        QStringLiteral("\\b(group\\s+by|distinct|union|except|intersect)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const bool bounded = !m_summed.contains(true) && !m_sql.contains(setWide);
    Page first;
    std::vector<CompensatedSum> sums(size_t(m_fields.size()));
    qint64 rows = 0;
    bool sorted = false;
    const qint64 limit = bounded ? qint64(m_pageSize) + 1 : std::numeric_limits<qint64>::max();
    // An order whose ties alone are sorted (a date, then the line) sorts a group at a time:
    // its first row comes at once and the rest would be sorted too, so it is counted apart.
    // Any other sort (of the order, or a grouping's) has made the whole result already.
    m_db.forEachStep(pageSql(), m_params + QVariantList{limit, 0}, [&](sqlite3_stmt* st) {
        // A first row out of a sort of the whole result, or out of a result the database built
        // whole with an index of its own (a grouped sub-query joined to the rows): the rest
        // costs only its rows.
        if (rows == 0)
            sorted = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_AUTOINDEX, 0) > 0 ||
                     (!bounded && sqlite3_stmt_status(st, SQLITE_STMTSTATUS_SORT, 0) > 0 &&
                      orderPlan() != OrderPlan::TiesSorted);
        ++rows;
        if (!sorted && rows > m_pageSize)
            return false;
        if (rows <= m_pageSize) {
            QVariantList row;
            row.reserve(m_fields.size());
            for (int c = 0; c < m_fields.size(); ++c)
                row << Connection::columnValue(st, c);
            first.rows.append(std::move(row));
        }
        for (int c = 0; c < m_fields.size(); ++c)
            if (m_summed.at(c) && sqlite3_column_type(st, c) != SQLITE_NULL)
                sums[size_t(c)].add(sqlite3_column_double(st, c));
        return true;
    });
    m_sums.clear();
    if ((sorted && !bounded) || rows <= m_pageSize) {
        m_rowCount = int(rows);
        for (const CompensatedSum& sum : sums)
            m_sums << sum.value();
    } else {
        const Recordset rs = m_db.query(aggregateSql(), m_params);
        m_rowCount = rs.rowCount() ? int(variantNumber(rs.value(0, 0))) : 0;
        int at = 1;
        for (int c = 0; c < m_fields.size(); ++c)
            m_sums << (m_summed.at(c) && rs.rowCount() ? variantNumber(rs.value(0, at++)) : 0.0);
    }
    first.used = ++m_useClock;
    m_pages.insert(0, std::move(first));
    m_walkedBack = m_rowCount;
}

int QueryModel::fieldColumn(const QString& field) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void QueryModel::setTitle(const QString& field, const QString& title)
{
    m_titles.insert(field.toLower(), title);
    const int col = fieldColumn(field);
    if (col >= 0)
        emit headerDataChanged(Qt::Horizontal, col, col);
}

void QueryModel::setSumFields(const QStringList& fields)
{
    m_sumFields.clear();
    for (const QString& f : fields)
        m_sumFields << f.toLower();
    m_sumNamed = true;
}

void QueryModel::setMoneyFields(const QStringList& fields)
{
    m_moneyFields.clear();
    for (const QString& f : fields)
        m_moneyFields << f.toLower();
}

bool QueryModel::isMoneyField(const QString& field) const
{
    return m_moneyFields.contains(field.toLower());
}

QList<QueryModel::SortKey> QueryModel::orderTerms() const
{
    QList<SortKey> terms;
    Qt::SortOrder last = Qt::AscendingOrder;
    if (!m_sortField.isEmpty()) {
        terms << SortKey{m_sortField, m_sortOrder};
        last = m_sortOrder;
    } else {
        for (const SortKey& k : m_defaultOrder) {
            terms << SortKey{m_fields.at(fieldColumn(k.field)), k.order};
            last = k.order;
        }
    }
    // The key breaks ties, so every read sees the same order (unless the order is the key's).
    if (std::none_of(terms.cbegin(), terms.cend(), [&](const SortKey& k) { return k.field == m_keyField; }))
        terms << SortKey{m_keyField, last};
    return terms;
}

QString QueryModel::orderBy(bool reversed) const
{
    QStringList terms;
    for (const SortKey& k : orderTerms()) {
        const bool descending = (k.order == Qt::DescendingOrder) != reversed;
        terms << quoteIdentifier(k.field) + (descending ? QLatin1String(" DESC") : QLatin1String(""));
    }
    return terms.join(QStringLiteral(", "));
}

bool QueryModel::setSort(const QString& field, Qt::SortOrder order)
{
    QString name;
    if (!field.isEmpty()) {
        const int col = fieldColumn(field);
        if (col < 0)
            return false;
        name = m_fields.at(col);
    }
    beginResetModel();
    m_sortField = name;
    m_sortOrder = order;
    dropPages();
    endResetModel();
    return true;
}

void QueryModel::sort(int column, Qt::SortOrder order)
{
    if (column >= 0 && column < m_fields.size())
        setSort(m_fields.at(column), order);
}

double QueryModel::sum(const QString& field) const
{
    const int col = fieldColumn(field);
    if (col < 0 || col >= m_sums.size())
        return 0.0;
    const double s = m_sums.at(col);
    return isMoneyField(field) ? roundMoney(s) : roundDecimal(s, 10);
}

QString QueryModel::pageSql(bool reversed) const
{
    return QStringLiteral("SELECT * FROM (%1) ORDER BY %2 LIMIT :lim OFFSET :off")
        .arg(m_sql, orderBy(reversed));
}

QString QueryModel::keysSql() const
{
    return QStringLiteral("SELECT %1 FROM (%2) ORDER BY %3")
        .arg(quoteIdentifier(m_keyField), m_sql, orderBy());
}

QString QueryModel::keyPageSql() const
{
    QStringList markers;
    for (int i = 0; i < m_pageSize; ++i)
        markers << QStringLiteral(":k%1").arg(i);
    return QStringLiteral("SELECT * FROM (%1) WHERE %2 IN (%3)")
        .arg(m_sql, quoteIdentifier(m_keyField), markers.join(QLatin1Char(',')));
}

QList<Statement> QueryModel::rowsBeyondSql(const QVariantList& boundary, bool reversed) const
{
    return beyondParts(boundary, reversed, QStringLiteral("*"));
}

QList<Statement> QueryModel::beyondParts(const QVariantList& boundary, bool reversed,
                                         const QString& columns) const
{
    // The rows after the boundary row in the order (before it when reversed), as disjoint
    // parts in the order's own sequence, each a range an index on the order's fields can
    // serve: equal on the first terms and beyond on the next one. NULLs sort first, so
    // beyond a value in a descending order come the smaller values, then the NULLs.
    const QList<SortKey> terms = orderTerms();
    QList<Statement> parts;
    for (int i = int(terms.size()) - 1; i >= 0; --i) {
        QStringList equal;
        QVariantList values;
        for (int j = 0; j < i; ++j) {
            const QVariant v = boundary.value(fieldColumn(terms.at(j).field));
            if (v.isNull()) {
                equal << quoteIdentifier(terms.at(j).field) + QStringLiteral(" IS NULL");
            } else {
                equal << quoteIdentifier(terms.at(j).field) + QStringLiteral(" = :qm_e%1").arg(j);
                values << v;
            }
        }
        const QString field = quoteIdentifier(terms.at(i).field);
        const QVariant v = boundary.value(fieldColumn(terms.at(i).field));
        const bool descending = (terms.at(i).order == Qt::DescendingOrder) != reversed;
        // The boundary is told to be narrow: where the statement bounds the same field itself
        // (a date range), the index range then starts at the boundary, not at the statement's
        // own bound with the boundary a filter over every row between them.
        const auto narrow = [&](const char* op) {
            return QStringLiteral("likelihood(%1 %2 :qm_b, 0.01)").arg(field, QLatin1String(op));
        };
        QList<QPair<QString, QVariantList>> beyond;
        if (v.isNull()) {
            if (!descending)
                beyond << qMakePair(field + QStringLiteral(" IS NOT NULL"), QVariantList{});
        } else if (descending) {
            beyond << qMakePair(narrow("<"), QVariantList{v});
            beyond << qMakePair(field + QStringLiteral(" IS NULL"), QVariantList{});
        } else {
            beyond << qMakePair(narrow(">"), QVariantList{v});
        }
        for (const auto& [cond, bound] : beyond) {
            const QStringList where = QStringList(equal) << cond;
            parts << Statement{
                QStringLiteral("SELECT %1 FROM (%2) WHERE %3 ORDER BY %4 LIMIT :qm_lim")
                    .arg(columns, m_sql, where.join(QStringLiteral(" AND ")), orderBy(reversed)),
                m_params + values + bound};
        }
    }
    return parts;
}

void QueryModel::setPageSize(int rows)
{
    rows = qBound(1, rows, 900); // SQLite allows 999 bound values a statement
    if (rows == m_pageSize)
        return;
    beginResetModel();
    m_pageSize = rows;
    dropPages();
    endResetModel();
}

void QueryModel::setMaxPages(int pages)
{
    m_maxPages = qMax(2, pages);
    while (m_pages.size() > m_maxPages) {
        auto oldest = std::min_element(m_pages.begin(), m_pages.end(),
                                       [](const Page& a, const Page& b) { return a.used < b.used; });
        m_pages.erase(oldest);
    }
}

QueryModel::OrderPlan QueryModel::orderPlan() const
{
    if (!m_orderPlan.has_value()) {
        QVariantList params = m_params;
        params << 1 << 0;
        const Recordset plan = m_db.query(QStringLiteral("EXPLAIN QUERY PLAN ") + pageSql(), params);
        int sorts = 0;
        bool ties = false;
        for (int r = 0; r < plan.rowCount(); ++r) {
            const QString step = plan.value(r, plan.fieldCount() - 1).toString();
            if (!step.contains(QLatin1String("TEMP B-TREE")))
                continue;
            ++sorts;
            // "FOR RIGHT PART OF ORDER BY", "FOR LAST TERM OF ORDER BY": the rows come in the
            // order of its leading fields, the ties sorted a group at a time.
            ties = step.contains(QLatin1String("ORDER BY")) &&
                   (step.contains(QLatin1String("RIGHT PART")) || step.contains(QLatin1String(" LAST ")));
        }
        m_orderPlan = sorts == 0           ? OrderPlan::Indexed
                      : sorts == 1 && ties ? OrderPlan::TiesSorted
                                           : OrderPlan::Sorted;
    }
    return *m_orderPlan;
}

int QueryModel::keysKnown() const
{
    return m_intKeys ? int(m_keyNumbers.size()) : int(m_keyEnds.size());
}

QVariant QueryModel::keyAt(int row) const
{
    if (m_intKeys)
        return QVariant(m_keyNumbers[size_t(row)]);
    const quint32 start = row > 0 ? m_keyEnds[size_t(row) - 1] : 0;
    return QVariant(
        QString::fromUtf8(m_keyBytes.constData() + start, qsizetype(m_keyEnds[size_t(row)] - start)));
}

void QueryModel::readKeys() const
{
    std::vector<qint64> numbers;
    QByteArray bytes;
    std::vector<quint32> ends;
    bool ints = true;
    bool tooLong = false;
    numbers.reserve(size_t(m_rowCount));
    m_db.forEachStep(keysSql(), m_params, [&](sqlite3_stmt* st) {
        const int type = sqlite3_column_type(st, 0);
        if (ints && type != SQLITE_INTEGER) {
            // Text keys (document numbers): kept as texts from here on.
            ints = false;
            ends.reserve(size_t(m_rowCount));
            for (qint64 n : numbers) {
                bytes += QByteArray::number(n);
                ends.push_back(quint32(bytes.size()));
            }
            numbers = std::vector<qint64>();
        }
        if (ints) {
            numbers.push_back(sqlite3_column_int64(st, 0));
            return true;
        }
        if (type == SQLITE_TEXT)
            bytes.append(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                         sqlite3_column_bytes(st, 0));
        else
            bytes += variantText(Connection::columnValue(st, 0)).toUtf8();
        if (bytes.size() > qsizetype(std::numeric_limits<quint32>::max())) {
            tooLong = true;
            return false;
        }
        ends.push_back(quint32(bytes.size()));
        return true;
    });
    if (tooLong)
        throw DbError(QStringLiteral("The keys of the list are too long to keep"));
    bytes.squeeze();
#ifdef __GLIBC__
    // The sort of the whole result was the database's, in many small blocks now free: handed
    // back to the system at once, so that the list keeps only its keys.
    malloc_trim(0);
#endif
    m_intKeys = ints;
    m_keyNumbers = std::move(numbers);
    m_keyBytes = std::move(bytes);
    m_keyEnds = std::move(ends);
    m_allKeys = true;
}

void QueryModel::loadPageByKeys(int pageNo, Page& out) const
{
    const int first = pageNo * m_pageSize;
    out.rows.clear();
    const int last = qMin(keysKnown(), first + m_pageSize);
    if (first >= last)
        return;
    QVariantList params = m_params;
    // The lookup answers the rows in any order: put them where their keys stand.
    QHash<qint64, int> numberAt;
    QHash<QString, int> textAt;
    for (int i = 0; i < m_pageSize; ++i) {
        const int r = first + i;
        if (r >= last) {
            params << QVariant();
            continue;
        }
        const QVariant key = keyAt(r);
        params << key;
        if (m_intKeys)
            numberAt.insert(key.toLongLong(), i);
        else
            textAt.insert(key.toString(), i);
    }
    out.rows.resize(last - first);
    m_db.forEachRow(keyPageSql(), params, [&](const QVariantList& row) {
        const QVariant& k = row.at(m_keyColumn);
        const int at = m_intKeys ? numberAt.value(k.toLongLong(), -1) : textAt.value(variantText(k), -1);
        if (at >= 0)
            out.rows[at] = row;
        return true;
    });
}

void QueryModel::readBeyond(const QVariantList& boundary, bool reversed, int want,
                            QVector<QVariantList>& out) const
{
    for (const Statement& part : rowsBeyondSql(boundary, reversed)) {
        if (out.size() >= want)
            break;
        m_db.forEachRow(part.sql, part.params + QVariantList{want - int(out.size())},
                        [&](const QVariantList& row) {
                            out.append(row);
                            return true;
                        });
    }
}

namespace
{
// The fields of an order, each once (the key may also be the sort field).
QStringList orderFields(const QList<QueryModel::SortKey>& terms)
{
    QStringList fields;
    for (const QueryModel::SortKey& k : terms)
        if (!fields.contains(k.field))
            fields << k.field;
    return fields;
}
} // namespace

bool QueryModel::hasMark(int pageNo) const
{
    return pageNo > 0 && size_t(pageNo) < m_marks.size() && !m_marks[size_t(pageNo)].isEmpty();
}

QVariantList QueryModel::markRow(int pageNo) const
{
    QVariantList row;
    row.resize(m_fields.size());
    const QStringList fields = orderFields(orderTerms());
    const QVariantList& values = m_marks[size_t(pageNo)];
    for (int i = 0; i < fields.size(); ++i)
        row[fieldColumn(fields.at(i))] = values.value(i);
    return row;
}

void QueryModel::walkTo(int pageNo) const
{
    const int pages = (m_rowCount + m_pageSize - 1) / m_pageSize;
    if (pageNo <= 0 || pageNo >= pages)
        return;
    if (m_marks.empty())
        m_marks.resize(size_t(pages));
    const QStringList fields = orderFields(orderTerms());
    QStringList quoted;
    for (const QString& f : fields)
        quoted << quoteIdentifier(f);
    const QString columns = quoted.join(QStringLiteral(", "));

    // The row before the page, walked to from the nearer end of what is walked already: from
    // the start forwards, or from the end backwards, beyond the mark the last walk stopped at.
    const int edge = pageNo * m_pageSize - 1;
    const bool forwards = edge + 1 - m_walkedFront <= m_walkedBack - edge;
    const int rows = forwards ? edge + 1 - m_walkedFront : m_walkedBack - edge;
    QList<Statement> parts;
    if (forwards && m_walkedFront == 0)
        parts << Statement{
            QStringLiteral("SELECT %1 FROM (%2) ORDER BY %3 LIMIT :qm_lim").arg(columns, m_sql, orderBy()),
            m_params};
    else if (forwards)
        parts = beyondParts(markRow(m_walkedFront / m_pageSize), false, columns);
    else if (m_walkedBack == m_rowCount)
        parts << Statement{QStringLiteral("SELECT %1 FROM (%2) ORDER BY %3 LIMIT :qm_lim")
                               .arg(columns, m_sql, orderBy(true)),
                           m_params};
    else
        parts = beyondParts(markRow((m_walkedBack + 1) / m_pageSize), true, columns);

    int row = forwards ? m_walkedFront : m_walkedBack - 1; // the row the next step gives
    int walked = 0;
    int lastMark = -1; // the row of the last mark taken
    for (const Statement& part : parts) {
        if (walked >= rows)
            break;
        m_db.forEachStep(part.sql, part.params + QVariantList{rows - walked}, [&](sqlite3_stmt* st) {
            const int next = row + 1;
            if (next % m_pageSize == 0 && next / m_pageSize < pages) {
                QVariantList values;
                values.reserve(fields.size());
                for (int c = 0; c < fields.size(); ++c)
                    values << Connection::columnValue(st, c);
                m_marks[size_t(next / m_pageSize)] = std::move(values);
                lastMark = row;
            }
            ++walked;
            row += forwards ? 1 : -1;
            return true;
        });
    }
    // A walk cut short (the rows changed since they were counted) stops at its last mark.
    if (forwards)
        m_walkedFront = walked == rows ? edge + 1 : lastMark >= 0 ? lastMark + 1 : m_walkedFront;
    else
        m_walkedBack = walked == rows ? edge : lastMark >= 0 ? lastMark : m_walkedBack;
}

void QueryModel::loadPage(int pageNo, Page& out) const
{
    const int first = pageNo * m_pageSize;
    const int want = qMin(m_pageSize, m_rowCount - first);
    out.rows.clear();
    if (want <= 0)
        return;
    if (m_allKeys) {
        loadPageByKeys(pageNo, out);
        return;
    }
    // Past the first few pages and the last one, a page is far: an order no index serves
    // costs a sort of the whole result for every page read, so the keys of the whole order
    // are read once (one sort) and every page from then on is a lookup of its keys.
    const bool inner = pageNo >= OffsetPages && pageNo < (m_rowCount - 1) / m_pageSize;
    const OrderPlan plan = orderPlan();
    if (plan == OrderPlan::Sorted && inner) {
        readKeys();
        loadPageByKeys(pageNo, out);
        return;
    }
    // Next to a page already read, the page starts beyond that page's edge row ("keyset"):
    // an index seek, wherever in the result it lies.
    const auto before = m_pages.constFind(pageNo - 1);
    if (before != m_pages.constEnd() && before->rows.size() == m_pageSize && !before->rows.last().isEmpty()) {
        readBeyond(before->rows.last(), false, want, out.rows);
        return;
    }
    const auto after = m_pages.constFind(pageNo + 1);
    if (after != m_pages.constEnd() && !after->rows.isEmpty() && !after->rows.first().isEmpty()) {
        readBeyond(after->rows.first(), true, want, out.rows);
        std::reverse(out.rows.begin(), out.rows.end());
        return;
    }
    // A far page of an order an index serves: one seek beyond its mark, the walk to the mark
    // made first when no walk has passed it yet.
    if (plan != OrderPlan::Sorted && (inner || hasMark(pageNo))) {
        if (!hasMark(pageNo))
            walkTo(pageNo);
        if (hasMark(pageNo)) {
            readBeyond(markRow(pageNo), false, want, out.rows);
            return;
        }
    }
    // Else from the nearer end of the result: a page near the end is the reversed order's
    // first rows, never a walk over everything before it.
    const int fromEnd = m_rowCount - (first + want);
    const bool reversed = fromEnd < first;
    m_db.forEachRow(pageSql(reversed), m_params + QVariantList{want, reversed ? fromEnd : first},
                    [&](const QVariantList& row) {
                        out.rows.append(row);
                        return true;
                    });
    if (reversed)
        std::reverse(out.rows.begin(), out.rows.end());
}

const QueryModel::Page* QueryModel::page(int pageNo) const
{
    auto it = m_pages.find(pageNo);
    if (it == m_pages.end()) {
        Page p;
        try {
            loadPage(pageNo, p);
        } catch (const DbError& e) {
            m_lastError = e.message();
            return nullptr;
        }
        if (m_pages.size() >= m_maxPages) {
            auto oldest = std::min_element(m_pages.begin(), m_pages.end(),
                                           [](const Page& a, const Page& b) { return a.used < b.used; });
            m_pages.erase(oldest);
        }
        it = m_pages.insert(pageNo, std::move(p));
    }
    it->used = ++m_useClock;
    return &*it;
}

QVariantList QueryModel::rowValues(int row) const
{
    if (row < 0 || row >= m_rowCount || m_pageSize <= 0)
        return {};
    const Page* p = page(row / m_pageSize);
    const int i = row % m_pageSize;
    if (!p || i >= p->rows.size())
        return {};
    return p->rows.at(i);
}

QVariant QueryModel::fieldValue(int row, const QString& field) const
{
    const int col = fieldColumn(field);
    if (col < 0)
        return QVariant();
    return rowValues(row).value(col);
}

int QueryModel::rowOfKey(const QVariant& key) const
{
    if (m_sql.isEmpty() || key.isNull())
        return -1;
    const Recordset found = m_db.query(QStringLiteral("SELECT * FROM (%1) WHERE %2 = :qm_key LIMIT 1")
                                           .arg(m_sql, quoteIdentifier(m_keyField)),
                                       m_params + QVariantList{key});
    if (found.rowCount() == 0)
        return -1;
    // The rows before it: the rows beyond it in the reversed order, every part counted whole.
    int before = 0;
    for (const Statement& part : rowsBeyondSql(found.row(0), true))
        before += m_db.scalar(QStringLiteral("SELECT count(*) FROM (%1)").arg(part.sql),
                              part.params + QVariantList{-1})
                      .toInt();
    return before;
}

bool QueryModel::forEachRow(const std::function<bool(const QVariantList& row)>& row, Progress* progress) const
{
    if (m_sql.isEmpty())
        return true;
    bool complete = true;
    qint64 done = 0;
    m_db.forEachRow(QStringLiteral("SELECT * FROM (%1) ORDER BY %2").arg(m_sql, orderBy()), m_params,
                    [&](const QVariantList& values) {
                        if (!row(values)) {
                            complete = false;
                            return false;
                        }
                        ++done;
                        if (progress && done % 256 == 0 && !progress->advance(done)) {
                            complete = false;
                            return false;
                        }
                        return true;
                    });
    if (progress && complete)
        progress->advance(done);
    return complete;
}

int QueryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int QueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant QueryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rowCount || index.column() >= m_fields.size())
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    const QVariant v = rowValues(index.row()).value(index.column());
    if (role == Qt::DisplayRole && v.typeId() == QMetaType::Double)
        return variantText(v);
    return v;
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal && section >= 0 && section < m_fields.size())
        return m_titles.value(m_fields.at(section).toLower(), m_fields.at(section));
    return section + 1;
}

} // namespace tp
