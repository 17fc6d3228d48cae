// Times typed member and goods lookups against a limit made of the same rows held in memory and
// scanned, with hand-written SQL shown beside some of them. Input texts are drawn from the shop's
// own rows, with a share made up to find nothing. Both indexes of the shop's connection are built
// before the warm cases, which depend on them. The first lookups after a start need an index that
// is not built yet, so they run on a second connection, and the event loop is then turned by hand
// until that index is ready.
#define SQLITE_HAS_CODEC 1
#include "LookupBench.h"

#include "BenchTools.h"

#include "Connection.h"
#include "GoodsIndex.h"
#include "MemberIndex.h"
#include "MemberSearch.h"
#include "PickerLimits.h"
#include "PosSession.h"
#include "RawStatement.h"
#include "StockDocument.h"

#include <sqlcipher/sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace tp::bench
{

namespace
{

// Prints one case and judges it by the medians alone; the 99th percentiles are shown but decide
// nothing. With ours at 12, base at 5 and 3.0 allowed, 12 is within 15 and the case is met at a
// ratio of 2.40.
void row(const char* name, const std::vector<double>& ours, const std::vector<double>& base, double allowed)
{
    const double p50 = quantile(ours, 0.5), p99 = quantile(ours, 0.99);
    const double b50 = quantile(base, 0.5), b99 = quantile(base, 0.99);
    // No allowance: a figure recorded beside the limit, not held to it.
    const char* verdict = allowed <= 0 ? "recorded" : p50 <= allowed * b50 ? "met" : "NOT MET";
    std::printf("%-58s %9.1f %9.1f %9.1f %9.1f %5.2f %4.1f  %s\n", name, p50, p99, b50, b99,
                b50 > 0 ? p50 / b50 : 0.0, allowed, verdict);
}

// The column widths repeat those in row, so the two format strings have to change together.
void header()
{
    std::printf("%-58s %9s %9s %9s %9s %5s %4s\n", "case (microseconds)", "ours p50", "ours p99", "base p50",
                "base p99", "ratio", "max");
}

// The rows of a sampling statement, every column as text.
std::vector<QStringList> sampleRows(sqlite3* db, const char* sql)
{
    std::vector<QStringList> rows;
    // Columns keep the order of the select, and the input makers pick them by position, so
    // reordering a select changes what is typed.
    Raw(db, sql).each([&](sqlite3_stmt* st) {
        QStringList r;
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            r << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
        rows.push_back(r);
    });
    return rows;
}

// Varied member texts as a cashier types them: a card number, a mobile number, a name, a
// short code, the tail of a mobile number; one in ten finds nobody.
std::vector<QString> memberInputs(sqlite3* db, int count, std::mt19937& rng)
{
    // The rows come from SQLite's random(), which the seed of rng does not govern; rng only picks
    // among the rows drawn.
    const std::vector<QStringList> sample =
        sampleRows(db, "select memid, ifnull(mobile,''), ifnull(mname,''), ifnull(jianma,'') from memberinfo "
                       "where isdef=0 order by random() limit 2000");
    std::vector<QString> out;
    for (int i = 0; i < count; ++i) {
        // The sample must hold at least one row, or the upper end of the range falls below 0.
        const auto& r = sample[size_t(std::uniform_int_distribution<int>(0, int(sample.size()) - 1)(rng))];
        QString t;
        // Ten consecutive inputs give three card numbers, two mobile numbers, a name, a short
        // code, two mobile tails and one miss. A column that is empty falls back to memid, so a
        // missing mobile or name does not turn into an empty search.
        switch (i % 10) {
        case 9:
            // For i = 9 the product is 71271, padded to six digits, which gives Q071271X.
            t = QStringLiteral("Q%1X").arg(i * 7919 % 1000000, 6, 10, QLatin1Char('0'));
            break;
        case 0:
        case 1:
        case 2:
            t = r[0];
            break;
        case 3:
        case 4:
            t = r[1].isEmpty() ? r[0] : r[1];
            break;
        case 5:
            t = r[2].isEmpty() ? r[0] : r[2];
            break;
        case 6:
            t = r[3].isEmpty() ? r[0] : r[3];
            break;
        default:
            t = r[1].size() >= 6 ? r[1].right(6) : r[0];
            break;
        }
        out.push_back(t);
    }
    return out;
}

// Goods texts as typed into the purchase window: a code, a barcode, a short code; one in ten
// a miss.
std::vector<QString> goodsInputs(sqlite3* db, int count, std::mt19937& rng)
{
    const std::vector<QStringList> sample = sampleRows(
        db,
        "select goodsid, ifnull(barcode,''), ifnull(gjianma,'') from goodsinfo order by random() limit 2000");
    std::vector<QString> out;
    for (int i = 0; i < count; ++i) {
        const auto& r = sample[size_t(std::uniform_int_distribution<int>(0, int(sample.size()) - 1)(rng))];
        // Kinds 0 to 8 fall evenly on the three columns by kind % 3: 0, 3 and 6 take goodsid, 1, 4
        // and 7 the barcode, 2, 5 and 8 the short code. An empty column falls back to goodsid.
        const int kind = i % 10;
        // The made-up code has thirteen digits, as a barcode may: i = 9 gives 4000000071271.
        if (kind == 9)
            out.push_back(QStringLiteral("4%1").arg(i * 7919 % 1000000000000LL, 12, 10, QLatin1Char('0')));
        else
            out.push_back(r[kind % 3].isEmpty() ? r[0] : r[kind % 3]);
    }
    return out;
}

} // namespace

void benchLookups(const Shop& shop, const QString& key, bool small)
{
    sqlite3* db = shop.db.handle();
    std::mt19937 rng(11);
    const int runs = small ? 200 : 500;
    const long long members = shop.db.scalar(QStringLiteral("select count(*) from memberinfo")).toLongLong();
    const long long goods = shop.db.scalar(QStringLiteral("select count(*) from goodsinfo")).toLongLong();
    std::printf("\nTyped lookups through the in-memory indexes: %lld members, %lld goods, %d inputs each\n",
                members, goods, runs);

    // --- build time and memory -------------------------------------------------------------
    const double rssBefore = residentMb();
    QElapsedTimer t;
    t.start();
    // Built in full here, because the warm cases below must be answered by the index and not by
    // the statement. The local variables members and goods do not hide the namespaces, since a
    // name before :: is not looked up among variables.
    members::MemberIndex::of(shop.db).buildNow();
    const double memberBuildMs = t.nsecsElapsed() / 1e6;
    const double rssMembers = residentMb();
    // Restarted after the memory reading, so that the reading does not count as build time. Memory
    // is read between the two builds so that each difference belongs to one index.
    t.restart();
    goods::GoodsIndex::of(shop.db).buildNow();
    const double goodsBuildMs = t.nsecsElapsed() / 1e6;
    const double rssGoods = residentMb();
    // The first size is the index's own count of its bytes, the second the growth of the whole
    // process; the two need not agree.
    std::printf("member index: built at once in %.0f ms, %.1f MB held, resident +%.1f MB\n", memberBuildMs,
                members::MemberIndex::of(shop.db).memoryBytes() / 1048576.0, rssMembers - rssBefore);
    std::printf("goods index:  built at once in %.0f ms, %.1f MB held, resident +%.1f MB\n", goodsBuildMs,
                goods::GoodsIndex::of(shop.db).memoryBytes() / 1048576.0, rssGoods - rssMembers);
    std::printf("resident memory with both indexes built: %.1f MB\n\n", rssGoods);

    header();

    // --- the cashier's member lookup -------------------------------------------------------
    const std::vector<QString> memberTexts = memberInputs(db, runs, rng);
    MemLimit memberMem;
    // The two exists tests leave out members whose type or level has no record. The statement
    // below joins both tables, so each member this scan can find also has a row there.
    memberMem.load(db, "select memid, mname, jianma, mobile from memberinfo T1 "
                       "where exists (select 1 from memtypeinfo T2 where T2.mtypeid=T1.mcid) "
                       "and exists (select 1 from memlevel T3 where T3.levelid=T1.mlid) order by memid");
    // What the lookup reads once the member is known, written by hand.
    Raw m(db, "select T1.*, T2.mtypename, T3.levelname, T3.mrebate from memberinfo T1 "
              "join memtypeinfo T2 on T1.mcid=T2.mtypeid join memlevel T3 on T1.mlid=T3.levelid "
              "where T1.memid=?1");
    Raw last(db,
             "select max(transdate) from transinfo where csid=?1 and transtype in ('销售出库','销售退货')");
    Raw spend(db, "select sum(transmoney-yhmoney) from transinfo where csid=?1 and transtype in "
                  "('销售出库','销售退货')");
    // The base for a member lookup: scan the rows in memory, then read the member, the last sale
    // and the total spent. The reads run only for a single match; a miss or several matches cost
    // the scan alone.
    auto memberLimit = [&](const QString& text) {
        const QStringList ids = memberMem.match(text);
        if (ids.size() == 1) {
            m.text(1, ids.first()).run();
            last.text(1, ids.first()).run();
            spend.text(1, ids.first()).run();
        }
    };
    {
        pos::PosSession session;
        // Both sides get the same text for the same i, so a costly input weighs on both.
        const PairedTimings t = pairedTimings(
            runs, [&](int i) { session.lookupMember(shop, memberTexts[size_t(i)], pos::MemberMatch::Typed); },
            [&](int i) { memberLimit(memberTexts[size_t(i)]); });
        const std::vector<double>& ours = t.ours;
        const std::vector<double>& base = t.base;
        // Timed apart to show how much of the base is the scan and how much the three reads after
        // it.
        auto scan = timings(runs, [&](int i) { memberMem.match(memberTexts[size_t(i)]); });
        row("member lookup, warm (base: memmem limit)", ours, base, 3.0);
        std::printf("    [memmem scan alone p50 %.1f / p99 %.1f us]\n", quantile(scan, 0.5),
                    quantile(scan, 0.99));
    }

    // The first lookups after a start: a second connection opened as the program opens its
    // own, its index started as the program starts it. Until the event loop has built it the
    // statement answers; then the index.
    {
        // The index is fetched per connection and that of shop.db is already built, so a cold
        // start can only be measured on another connection.
        Connection fresh;
        fresh.open(shop.db.path(), key);
        // Same settings and operator as the shop, with only the connection exchanged, so the
        // lookups differ in nothing but the state of the index.
        const Shop freshShop{fresh, shop.settings, shop.operatorId};
        members::MemberIndex& index = members::MemberIndex::of(fresh);
        index.startBuilding();
        const int first = 20;
        pos::PosSession session;
        // Nothing in this block turns the event loop before the while loop below, which is what
        // keeps the index unbuilt during these lookups.
        auto building = timings(first, [&](int i) {
            session.lookupMember(freshShop, memberTexts[size_t(i)], pos::MemberMatch::Typed);
        });
        auto base = timings(first, [&](int i) { memberLimit(memberTexts[size_t(i)]); });
        // The statement answers these by design: the index builds while the login shows.
        row("member lookup, first 20 after start (statement serves)", building, base, 0);
        // Counts from the end of the first lookups, not from startBuilding.
        QElapsedTimer ready;
        ready.start();
        double longestSlice = 0;
        // Each pass handles the events that are waiting, so its duration is how long a window
        // would stand still. The longest pass is kept in microseconds and divided by 1000 for
        // printing.
        while (!index.isReady()) {
            QElapsedTimer slice;
            slice.start();
            QCoreApplication::processEvents();
            longestSlice = std::max(longestSlice, slice.nsecsElapsed() / 1000.0);
        }
        const double readyMs = ready.nsecsElapsed() / 1e6;
        // Takes inputs 20 to 39, so nothing kept from the first twenty texts can help. runs is at
        // least 200, which keeps the position in range.
        auto after = timings(first, [&](int i) {
            session.lookupMember(freshShop, memberTexts[size_t(first + i)], pos::MemberMatch::Typed);
        });
        auto base2 = timings(first, [&](int i) { memberLimit(memberTexts[size_t(first + i)]); });
        row("member lookup, first 20 once built", after, base2, 3.0);
        std::printf("    [built in slices in %.0f ms after the first lookups; longest slice %.1f ms]\n",
                    readyMs, longestSlice / 1000.0);
    }

    // --- the member picker ------------------------------------------------------------------
    // Beside the in-memory limit of the same search (PickerLimits.h), in turn; the best
    // hand-written SQL for the page and the count is shown beside it.
    {
        MemberPickerLimit limit(db);
        Raw page(db,
                 "select memid from memberinfo where (memid like ?1 or mname like ?1 or jianma like ?1 or "
                 "tel like ?1 or mobile like ?1) order by memid limit 200");
        Raw count(
            db, "select count(*) from memberinfo where (memid like ?1 or mname like ?1 or jianma like ?1 or "
                "tel like ?1 or mobile like ?1)");
        const int pickerRuns = small ? 20 : 10;
        // By the pattern of memberInputs, 0 is a card number, 3 a mobile number and 5 a name, the
        // last two falling back to the card number when empty. The single character is a common
        // surname that may match many rows, and the last text stands for a search that finds
        // nobody.
        for (const QString& text : {memberTexts[0], memberTexts[3], memberTexts[5], QStringLiteral("王"),
                                    QStringLiteral("没有这个人")}) {
            const PairedTimings t = pairedTimings(
                pickerRuns, [&](int) { members::searchMembers(shop.db, text); },
                [&](int) { limit.search(text); });
            const QString pat = QLatin1Char('%') + text + QLatin1Char('%');
            // A page of fewer than 200 rows is already the whole result and its size is the count,
            // so the count statement runs only after a full page.
            auto sql = timings(3, [&](int) {
                if (page.text(1, pat).run() == 200)
                    count.text(1, pat).run();
            });
            row(qPrintable(QStringLiteral("member picker \"%1\" (base: memmem limit)").arg(text)), t.ours,
                t.base, 3.0);
            std::printf("    [hand-written SQL page and count p50 %.1f us]\n", quantile(sql, 0.5));
        }
    }

    // --- the purchase window's goods entry -------------------------------------------------
    {
        const std::vector<QString> texts = goodsInputs(db, runs, rng);
        MemLimit goodsMem;
        // The same isingoods and isstop conditions as the window's statement below, so both choose
        // from the same goods.
        goodsMem.load(db, "select goodsid, goodsname, gjianma, barcode from goodsinfo where isingoods=1 and "
                          "isstop=0 order by goodsid");
        Raw rows(db, "select goodsid, goodsname, unit, spec, inprice from goodsinfo where goodsid=?1");
        // The base reads one row by its id for each goods the scan finds, so a text that matches
        // several goods costs it several reads.
        const PairedTimings t = pairedTimings(
            runs, [&](int i) { goods::findStockGoods(shop.db, texts[size_t(i)], false); },
            [&](int i) {
                const QStringList ids = goodsMem.match(texts[size_t(i)]);
                for (const QString& id : ids)
                    rows.text(1, id).run();
            });
        const std::vector<double>& ours = t.ours;
        const std::vector<double>& base = t.base;
        // The window's own statement as it ran before the index: a sample is enough.
        const int sqlRuns = goods > 200000 ? 10 : 100;
        // A pattern that starts with % cannot use an index on the column, so its cost grows with
        // the table; above 200,000 goods ten inputs are run instead of a hundred. Two rows are
        // enough to tell a single match from several.
        Raw sql(db, "select goodsid, goodsname, unit, spec, inprice from goodsinfo where isingoods=1 and "
                    "isstop=0 and goodsid in (select goodsid from goodsinfo where goodsid like ?1 or "
                    "barcode like ?1 or goodsname like ?1 or gjianma like ?1) order by goodsid limit 2");
        auto statement = timings(sqlRuns, [&](int i) {
            sql.text(1, QLatin1Char('%') + texts[size_t(i)] + QLatin1Char('%')).run();
        });
        row("purchase goods entry, warm (base: memmem limit)", ours, base, 3.0);
        std::printf("    [the statement alone p50 %.1f / p99 %.1f us over %d inputs]\n",
                    quantile(statement, 0.5), quantile(statement, 0.99), sqlRuns);
    }
}

} // namespace tp::bench
