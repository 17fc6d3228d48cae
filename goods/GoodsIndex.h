#pragma once

#include "TextIndex.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tp
{
class Connection;
}

namespace tp::goods
{

// Which goods a typed text may answer.
enum class GoodsFilter {
    All,             // every goods item (the cashier's goods field)
    NotStopped,      // isstop 0 or none (the goods picker)
    NotStoppedStock, // isstop 0 or none, and isingoods = 1 (the picker for stock goods only)
    Active,          // isstop = 0, a goods item without the flag left out (the promotion editor)
    ActiveStock,     // isstop = 0 and isingoods = 1 (the purchase window)
};

// Which columns a typed text is looked for in.
enum class GoodsColumns {
    Lookup, // id, name, short code, barcode and spec (the cashier, the goods picker)
    Entry,  // id, name, short code and barcode (the purchase window, the promotion editor)
};

using GoodsIdMatch = tp::TextMatch;

// The goods id, name, short code, barcode and spec of every goods item held in memory, so a
// text typed at the till is matched without scanning the table. It answers what
//   goodsid like '%t%' or goodsname like '%t%' or gjianma like '%t%' or barcode like '%t%'
//   [or spec like '%t%']  [and the filter]
// answers (ASCII letters without regard to case, every other character exact) in the same
// order, see tp::TextIndex. One index per open connection (of()); the goods editor's writes
// call changed() with every goods id they add, edit or delete (an id change: the old and the
// new id), and invalidate() after a write over many goods.
class GoodsIndex
{
public:
    explicit GoodsIndex(Connection& db);

    // The index of an open connection, made (not built) on first use.
    static GoodsIndex& of(Connection& db);

    void startBuilding() { m_index.startBuilding(); }
    // What the first code lookup after a start reads, opened beforehand (see
    // tp::TextIndex::prepareCodes).
    void prepareCodes() { m_index.prepareCodes(); }
    void buildNow() { m_index.buildNow(); }
    bool isReady() const { return m_index.isReady(); }
    // Whether the rows came from the build kept by an earlier start.
    bool fromSnapshot() const { return m_index.fromSnapshot(); }
    void changed(const QString& goodsid) { m_index.changed(goodsid); }
    void invalidate() { m_index.invalidate(); }

    // The goods whose columns contain `text` (used as it is: trim it first), or nothing when
    // the index cannot answer now (see tp::TextIndex::match).
    std::optional<GoodsIdMatch> match(const QString& text, GoodsFilter filter, int limit, bool countAll,
                                      GoodsColumns columns = GoodsColumns::Lookup);
    // As match(), but never waiting for a build (see tp::TextIndex::matchWithoutWaiting).
    std::optional<GoodsIdMatch> matchWithoutWaiting(const QString& text, GoodsFilter filter, int limit,
                                                    bool countAll,
                                                    GoodsColumns columns = GoodsColumns::Lookup);

    // The statement finding the goods whose code column `column` (goodsid 0, gjianma 2, barcode
    // 3) holds a text whole (tests).
    QByteArray codeLookupSql(int column) const { return m_index.codeLookupSql(column); }
    // Lookups answered by a whole code before the rows were built (see tp::TextIndex::match).
    int codeAnswers() const { return m_index.codeAnswers(); }
    qint64 memoryBytes() const { return m_index.memoryBytes(); }
    int size() const { return m_index.size(); }

private:
    tp::TextIndex m_index;
};

// The goods ids a typed text matches: from the connection's index when it can answer, else
// from the statement over the goods table (in the same order, with the same total). The ids
// come as the index holds them (ASCII lowered) or as stored: compare them as the database
// does.
GoodsIdMatch matchGoods(Connection& db, const QString& text, GoodsFilter filter, int limit, bool countAll,
                        GoodsColumns columns = GoodsColumns::Lookup);

// The statement behind matchGoods for `text` ("%" + text + "%" bound once per column, then
// the limit); its query plan is checked.
QString goodsMatchStatement(GoodsFilter filter, GoodsColumns columns = GoodsColumns::Lookup);
QString goodsCountStatement(GoodsFilter filter, GoodsColumns columns = GoodsColumns::Lookup);
// The number of "%text%" values those statements take.
int goodsMatchColumnCount(GoodsColumns columns);

} // namespace tp::goods
