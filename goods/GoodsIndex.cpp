#include "GoodsIndex.h"

#include "Connection.h"

namespace tp::goods
{

namespace
{

// The thousands of engine steps the statement is given before the index is in (a few
// milliseconds' work).
constexpr int kStatementMoment = 1000;

// Conditions of the index, one bit each.
enum Condition : std::uint8_t {
    NotStoppedBit = 1, // ifnull(isstop,0)=0
    StockBit = 2,      // isingoods=1
    ActiveBit = 4,     // isstop=0
};

tp::TextIndexSpec goodsSpec()
{
    return {"goodsinfo",
            "goodsid",
            {"goodsid", "goodsname", "gjianma", "barcode", "spec"},
            {"ifnull(T1.isstop,0)=0", "T1.isingoods=1", "T1.isstop=0"},
            {},     // the conditions read the goods row only
            0x0Du}; // goodsid, short code and barcode: codes scanned or typed whole
}

std::uint8_t required(GoodsFilter filter)
{
    switch (filter) {
    case GoodsFilter::All:
        return 0;
    case GoodsFilter::NotStopped:
        return NotStoppedBit;
    case GoodsFilter::NotStoppedStock:
        return NotStoppedBit | StockBit;
    case GoodsFilter::Active:
        return ActiveBit;
    case GoodsFilter::ActiveStock:
        return ActiveBit | StockBit;
    }
    return 0;
}

// Bits of the index's columns: goodsid 0, goodsname 1, gjianma 2, barcode 3, spec 4.
std::uint32_t columnBits(GoodsColumns columns)
{
    return columns == GoodsColumns::Lookup ? 0x1Fu : 0x0Fu;
}

QString filterClause(GoodsFilter filter)
{
    switch (filter) {
    case GoodsFilter::All:
        return QString();
    case GoodsFilter::NotStopped:
        return QStringLiteral(" and ifnull(T1.isstop,0)=0");
    case GoodsFilter::NotStoppedStock:
        return QStringLiteral(" and ifnull(T1.isstop,0)=0 and T1.isingoods=1");
    case GoodsFilter::Active:
        return QStringLiteral(" and T1.isstop=0");
    case GoodsFilter::ActiveStock:
        return QStringLiteral(" and T1.isstop=0 and T1.isingoods=1");
    }
    return QString();
}

QString textMatch(GoodsColumns columns)
{
    return columns == GoodsColumns::Lookup
               ? QStringLiteral("(T1.goodsid like :gid or T1.goodsname like :gn or T1.gjianma like :jm or "
                                "T1.barcode like :bc or T1.spec like :spc)")
               : QStringLiteral("(T1.goodsid like :gid or T1.goodsname like :gn or T1.gjianma like :jm or "
                                "T1.barcode like :bc)");
}

} // namespace

GoodsIndex::GoodsIndex(Connection& db) : m_index(db, goodsSpec()) {}

GoodsIndex& GoodsIndex::of(Connection& db)
{
    return *db.attached<GoodsIndex>();
}

std::optional<GoodsIdMatch> GoodsIndex::match(const QString& text, GoodsFilter filter, int limit,
                                              bool countAll, GoodsColumns columns)
{
    return m_index.match(text, columnBits(columns), required(filter), limit, countAll);
}

std::optional<GoodsIdMatch> GoodsIndex::matchWithoutWaiting(const QString& text, GoodsFilter filter,
                                                            int limit, bool countAll, GoodsColumns columns)
{
    return m_index.matchWithoutWaiting(text, columnBits(columns), required(filter), limit, countAll);
}

int goodsMatchColumnCount(GoodsColumns columns)
{
    return columns == GoodsColumns::Lookup ? 5 : 4;
}

QString goodsMatchStatement(GoodsFilter filter, GoodsColumns columns)
{
    return QStringLiteral("select T1.goodsid as goodsid from goodsinfo T1 where ") + textMatch(columns) +
           filterClause(filter) + QStringLiteral(" order by T1.goodsid limit :lim");
}

QString goodsCountStatement(GoodsFilter filter, GoodsColumns columns)
{
    return QStringLiteral("select count(*) as cnt from goodsinfo T1 where ") + textMatch(columns) +
           filterClause(filter);
}

GoodsIdMatch matchGoods(Connection& db, const QString& text, GoodsFilter filter, int limit, bool countAll,
                        GoodsColumns columns)
{
    GoodsIndex& index = GoodsIndex::of(db);
    if (!index.isReady() && !countAll) {
        // Before the index is in: a whole code is answered at once; a text many goods hold is
        // found by the statement in its first rows, which it is given a moment for (the rows in
        // id order, as the index answers); else the build is waited for.
        if (std::optional<GoodsIdMatch> m = index.matchWithoutWaiting(text, filter, limit, countAll, columns))
            return *m;
        if (!tp::needsStatement(text))
            if (std::optional<GoodsIdMatch> m =
                    tp::matchByStatementWithin(db, text, goodsMatchColumnCount(columns),
                                               goodsMatchStatement(filter, columns), limit, kStatementMoment))
                return *m;
    }
    if (std::optional<GoodsIdMatch> m = index.match(text, filter, limit, countAll, columns))
        return *m;
    return tp::matchByStatement(db, text, goodsMatchColumnCount(columns),
                                goodsMatchStatement(filter, columns), goodsCountStatement(filter, columns),
                                limit, countAll);
}

} // namespace tp::goods
