#pragma once

#include "BillQuery.h"

#include <QDate>
#include <QString>

namespace tp
{
class Connection;
}

namespace tp::business
{

struct GoodsSummaryFilter {
    QDate from;
    QDate to;
    QString text;       // goods id, name, short code or barcode
    QString categoryId; // empty: every category
    bool categoryHasChildren = false;
};

// The goods summary: for every stock goods item of the category that matches the text,
// goodsid, gcid, goodsname and the quantities qc (every line dated before the from-day),
// cr, ct, xs (sign turned), xt (purchases, purchase returns, sales and sale returns of the
// days from..to) and qm (every line: the stock). Key goodsid.
//
// The history is summed once per goods item and kept in temporary tables of the connection
// while the object lives (the window that shows the summary); each query then reads only the
// documents of one side of the from-day through the date index, whichever side is smaller:
// the documents from the from-day on (qc is the stock less their lines), or those before it
// and after the to-day (the movements are the whole history's less theirs). The rows are
// those of goodsSummaryDirectQuery.
class GoodsSummary
{
public:
    explicit GoodsSummary(Connection& db);
    ~GoodsSummary();
    GoodsSummary(const GoodsSummary&) = delete;
    GoodsSummary& operator=(const GoodsSummary&) = delete;

    // Sums what the filter's days need and answers the statement over the sums.
    Statement statement(const GoodsSummaryFilter& filter);
    // Forgets the history's sums (after documents changed); the next statement sums again.
    void reset() { m_summed = false; }

    // What the last statement read: the documents summed for the whole history (0 when the
    // sums were kept) and those read for the days.
    qint64 historyDocuments() const { return m_historyDocs; }
    qint64 dayDocuments() const { return m_dayDocs; }

private:
    void sumHistory();

    Connection& m_db;
    QString m_all;   // per goods item: the whole history's sums
    QString m_delta; // per goods item: what the days change in them
    bool m_summed = false;
    qint64 m_documents = 0;
    qint64 m_historyDocs = 0;
    qint64 m_dayDocs = 0;
};

// The same rows in one statement straight from the document lines (every line read at each
// query).
Statement goodsSummaryDirectQuery(const GoodsSummaryFilter& filter);

} // namespace tp::business
