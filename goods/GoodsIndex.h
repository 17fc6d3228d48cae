#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
};

struct GoodsIdMatch {
    QStringList ids; // in goodsid order (as the database orders ids), at most the limit asked
    int total = 0;   // every match when counted, else at most the limit
};

// The goods id, name, short code, barcode and spec of every goods item held in memory, so a
// text typed at the till is matched without scanning the table. It answers what
//   goodsid like '%t%' or goodsname like '%t%' or gjianma like '%t%' or barcode like '%t%'
//   or spec like '%t%'
// answers (ASCII letters without regard to case, every other character exact) in the same
// order. A text holding "%" or "_" (wildcards to LIKE) is left to the statement.
//
// One index per open connection (of()). It is built in slices from the event loop
// (startBuilding) or at once (buildNow); until it is ready the caller's statement serves.
// It stays current by
//  - changed(id): the program's own goods writes call it for every goods id they add,
//    edit or delete (an id change: the old and the new id); it may be called inside the
//    write's transaction or after it: the rows are read again at the next lookup made
//    outside a transaction;
//  - invalidate(): a write that touches many goods (an import, a restore) rebuilds it;
//  - PRAGMA data_version, checked at every lookup: a change that another connection
//    committed rebuilds it.
class GoodsIndex
{
public:
    explicit GoodsIndex(Connection& db);
    ~GoodsIndex();
    GoodsIndex(const GoodsIndex&) = delete;
    GoodsIndex& operator=(const GoodsIndex&) = delete;

    // The index of an open connection, made (not built) on first use.
    static GoodsIndex& of(Connection& db);

    // Starts building in slices from the event loop; nothing when built or building.
    void startBuilding();
    // Builds at once (the benchmark, tests); reads the goods table.
    void buildNow();
    bool isReady() const { return m_state == State::Ready; }

    void changed(const QString& goodsid);
    void invalidate();

    // The goods whose five columns contain `text` (used as it is: trim it first), or
    // nothing when the index cannot answer now: not built yet (a build is then started),
    // a wildcard in the text, or the connection inside a transaction with goods changes
    // not read yet. With countAll the total counts every match, else the scan stops at
    // `limit` matches.
    std::optional<GoodsIdMatch> match(const QString& text, GoodsFilter filter, int limit, bool countAll);

    // Bytes held for the goods (texts, offsets, flags).
    qint64 memoryBytes() const;
    int size() const;

private:
    enum class State { Empty, Building, Ready };
    enum Flag : std::uint8_t { NotStopped = 1, StockGoods = 2, Gone = 4 };

    // Built goods: the lowered texts of each item, "id\0name\0code\0barcode\0spec\0", one
    // after the other in id order.
    struct Store {
        std::string text;
        std::vector<std::uint32_t> start; // start of each item, and the end
        std::vector<std::uint8_t> flags;
        int count() const { return int(flags.size()); }
        const char* id(int i) const { return text.data() + start[size_t(i)]; }
    };
    // Items read again since the build: by lowered id; these replace the built item.
    struct Item {
        std::string text;
        std::uint8_t flags = 0;
    };

    bool readSlice(Store& into, int maxRows);
    void scheduleSlice();
    void slice();
    void finishBuild();
    void reset();
    bool applyChanges();
    void compact();
    int findBuilt(const std::string& lowId) const;

    Connection& m_db;
    State m_state = State::Empty;
    qint64 m_dataVersion = -1;
    Store m_store;
    QByteArray m_lastId;                 // the build resumes after this id
    std::map<std::string, Item> m_items; // replacements and additions since the build
    QSet<QString> m_dirty;               // ids to read again
    std::shared_ptr<bool> m_alive;       // lets a scheduled slice see that the index went
};

// The goods ids a typed text matches: from the connection's index when it can answer, else
// from the statement over the goods table (in the same order, with the same total).
GoodsIdMatch matchGoods(Connection& db, const QString& text, GoodsFilter filter, int limit, bool countAll);

// The statement behind matchGoods for `text` ("%" + text + "%" bound five times, then the
// limit); its query plan is checked.
QString goodsMatchStatement(GoodsFilter filter);
QString goodsCountStatement(GoodsFilter filter);

// Lowers ASCII letters as LIKE and NOCASE do; every other byte stays.
std::string lowerAscii(const QByteArray& utf8);

} // namespace tp::goods
