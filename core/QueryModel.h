#pragma once

#include "Statement.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>
#include <vector>

namespace tp
{

class Connection;
class Progress;

// A read-only table model over a SELECT with bound values, for lists that grow with the shop.
// It never holds the whole result:
//  - the row count, and the sums of the result's columns (those named by setSumFields, or, when
//    it was never called, every column not declared as text), are read once per setQuery/refresh: the first
//    page is read then, and a result that fits in it is counted and summed from its rows; a larger one by one
//    aggregate query over the whole result (count(*) and total() of those columns);
//  - rows are read in pages of pageSize() as the view asks for them, and at most
//    maxPages() pages are kept (the least recently used go first);
//  - a page next to one already read starts beyond that page's edge row, in the order's
//    own terms ("keyset": an index seek, wherever in the result it lies); the first pages and
//    the last one are read with LIMIT/OFFSET from the nearer end (the reversed order for the
//    last), so the last row of a million is as quick as the first.
//  - any other page of an order an index serves (walked in its order, the ties at most
//    sorted as they come) is reached by a walk over the order's fields and key alone, from
//    the nearer end of what is walked already, that keeps a mark at every page's edge: the
//    order's values of the row before the page's first row (a few bytes a page). A walk to
//    the middle from the start reads the rows OFFSET would skip, and every page it passed is
//    from then on one seek beyond its mark.
//  - an order no index serves (the database would sort the whole result for every page)
//    reads, past the first pages and the last, the keys of the whole result once in order
//    (kept compactly: 8 bytes a number key, a text key's bytes and its end), and every page
//    from then on is one lookup of its keys.
//  - sorting re-runs the query ordered by one of the result's own columns, the key field
//    breaking ties, so the order is stable.
// The SQL is the program's own text; outside values are bound through `params`. It must not
// have an ORDER BY of its own (the model orders it) and must name a key field: a result
// column whose value is unique per row (a rowid, a document number).
// Every failure of a statement raises DbError from the calls that run one; data() answers an
// empty value instead and keeps the message in lastError().
class QueryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct SortKey {
        QString field;
        Qt::SortOrder order = Qt::AscendingOrder;
    };

    explicit QueryModel(Connection& db, QObject* parent = nullptr);
    ~QueryModel() override;

    // Runs the query: learns its columns and the count and sums. `defaultOrder` is the order
    // when no sort is chosen (fields of the result; the key field is always appended).
    void setQuery(const QString& sql, const QVariantList& params, const QString& keyField,
                  const QList<SortKey>& defaultOrder = {});
    // Reads the count and sums again and drops every page kept (after the data changed).
    void refresh();
    // The query, order, count and sums of another model, without running anything; pages
    // are read afresh (a second reader of the same list, e.g. for printing).
    void shareQuery(const QueryModel& other);

    Connection& connection() const { return m_db; }
    QString sql() const { return m_sql; }
    QVariantList params() const { return m_params; }
    QString keyField() const { return m_keyField; }
    QList<SortKey> defaultOrder() const { return m_defaultOrder; }

    // Fields of the result, as the statement names them; found without regard to case.
    QStringList fieldNames() const { return m_fields; }
    int fieldColumn(const QString& field) const; // -1 when the result has no such column
    void setTitle(const QString& field, const QString& title);
    // The columns to sum, named by the caller (set before setQuery, or refresh after); an empty
    // list sums nothing. Until it is called, every column the statement does not declare as
    // text or bytes is summed (an expression's type is unknown: it is summed).
    void setSumFields(const QStringList& fields);
    // Fields whose sums are money: rounded as money is (4 decimals); other sums are rounded
    // at 10 decimals to drop binary noise.
    void setMoneyFields(const QStringList& fields);
    bool isMoneyField(const QString& field) const;

    // Orders the rows by a column of the result. A name that is not one of the result's
    // columns is refused (false, nothing changes); an empty name goes back to the default order.
    bool setSort(const QString& field, Qt::SortOrder order);
    QString sortField() const { return m_sortField; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The sum of a column over the whole result (0 for an unknown field, a text column or an
    // empty result).
    double sum(const QString& field) const;
    // Value of a field in a row, as stored (reads the row's page when it is not kept).
    QVariant fieldValue(int row, const QString& field) const;
    QVariantList rowValues(int row) const;
    // The row of the result whose key field is `key`, in the model's order; -1 when the
    // result has none. Counted by the database, without reading pages (a list keeping the row
    // an editor saved current).
    int rowOfKey(const QVariant& key) const;

    // Every row of the result in the model's order, one statement stepped from start to end
    // (nothing is kept): `row` answers false to stop. `progress` (may be null) counts rows and
    // can cancel; answers false when stopped by either.
    bool forEachRow(const std::function<bool(const QVariantList& row)>& row,
                    Progress* progress = nullptr) const;

    // Paging.
    void setPageSize(int rows);
    int pageSize() const { return m_pageSize; }
    void setMaxPages(int pages);
    int maxPages() const { return m_maxPages; }
    int pagesKept() const { return int(m_pages.size()); }
    QString lastError() const { return m_lastError; }

    // The statements the model runs (for tests and query plans).
    QString pageSql(bool reversed = false) const; // LIMIT :lim OFFSET :off, in the order or reversed
    // The rows beyond a row of the result (after it in the order, before it when reversed):
    // disjoint parts in sequence, each with the LIMIT as its last value to bind.
    QList<Statement> rowsBeyondSql(const QVariantList& boundary, bool reversed) const;
    QString keyPageSql() const;   // the rows of pageSize() keys (an order no index serves)
    QString aggregateSql() const; // count(*) and the sums

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Page {
        QVector<QVariantList> rows;
        quint64 used = 0;
    };
    QList<SortKey> orderTerms() const;
    QString orderBy(bool reversed = false) const;
    // How the database gives the rows in order: walking an index, walking an index with
    // the ties sorted as they come, or sorting the whole result.
    enum class OrderPlan { Indexed, TiesSorted, Sorted };
    OrderPlan orderPlan() const;
    QString keysSql() const;       // the key of every row, in order
    int keysKnown() const;         // the rows whose keys are read
    void readKeys() const;         // the keys of every row
    QVariant keyAt(int row) const; // a key read
    void loadPageByKeys(int pageNo, Page& out) const;
    // The rows beyond a boundary row, each part selecting `columns` ("*" or quoted fields).
    QList<Statement> beyondParts(const QVariantList& boundary, bool reversed, const QString& columns) const;
    void readBeyond(const QVariantList& boundary, bool reversed, int want, QVector<QVariantList>& out) const;
    // The marks: the order's values of the row before a page's first row, as a row of the result.
    bool hasMark(int pageNo) const;
    QVariantList markRow(int pageNo) const;
    void walkTo(int pageNo) const; // walks from the nearer end of what is walked until the page has its mark
    void runAggregate();
    // Drops the pages and counts again, ending the model reset the caller began.
    void recount();
    void dropPages();
    const Page* page(int pageNo) const;
    void loadPage(int pageNo, Page& out) const;

    Connection& m_db;
    QString m_sql;
    QVariantList m_params;
    QString m_keyField;
    QList<SortKey> m_defaultOrder;
    QStringList m_fields;
    int m_keyColumn = -1;
    QHash<QString, QString> m_titles; // lower-case field -> title
    QStringList m_moneyFields;        // lower case
    QStringList m_sumFields;          // lower case
    bool m_sumNamed = false;          // m_sumFields names the sums; else by declared type
    QString m_sortField;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;

    int m_rowCount = 0;
    QVector<double> m_sums;
    QVector<bool> m_summed; // columns named, or not declared as text

    int m_pageSize = 200;
    int m_maxPages = 24;
    mutable QHash<int, Page> m_pages;
    mutable quint64 m_useClock = 0;
    mutable std::optional<OrderPlan> m_orderPlan;
    // Marks of an order an index serves: one a page (empty until walked), for the rows walked
    // from the start [0, m_walkedFront) and from the end [m_walkedBack, m_rowCount).
    mutable std::vector<QVariantList> m_marks;
    mutable int m_walkedFront = 0;
    mutable int m_walkedBack = 0;
    // The keys of every row in order, of an order no index serves, read once a page far from
    // both ends is asked for: numbers, or texts as UTF-8 one after another with their ends.
    mutable bool m_allKeys = false;
    mutable bool m_intKeys = true;
    mutable std::vector<qint64> m_keyNumbers;
    mutable QByteArray m_keyBytes;
    mutable std::vector<quint32> m_keyEnds;
    mutable QString m_lastError;
};

// An identifier quoted for SQL ("a""b"), for names the program itself chose.
QString quoteIdentifier(const QString& name);

} // namespace tp
