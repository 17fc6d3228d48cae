// Shop-scale benchmarks: the cashier's hot path and the heavy queries, each beside a
// baseline of minimal hand-written SQLite statements producing the same result, run on
// the same database in the same process.
//
//   tradepost-bench [--folder DIR] [--small] [--goods N] [--members N] [--generate-only]
//                   [--page-size-trial] [--lists] [--lookups] [--startup] [--bills] [--moves] [--daily]
//                   [--stock] [--reports] [--admin] [--admin-log] [--pages] [--hot-path]
//
// --lists runs only the cases of long lists (ListBench.cpp, PageBench.cpp); --pages only the
// last and middle pages of the long lists (PageBench.cpp). --hot-path stops after the cases of
// this file (the till, the pickers, the member and goods lists, the purchase documents).
// --daily runs only the daily-business cases (DailyBench.cpp).
// --moves runs only the member moves and points (MovesBench.cpp).
// --reports runs only the reports (ReportsBench.cpp).
// --stock runs only the stock lists and stock-takings (StockBench.cpp).
// --lookups runs only the typed lookups through the in-memory indexes (LookupBench.cpp).
// --startup runs only the start-up (StartupBench.cpp), in this process before anything else
// opens the shop.
//
// The folder (default: a fresh temporary one) gets a generated shop when it has none; its
// size is given by --goods and --members (default 100,000 goods and 20,000 members).
#define SQLITE_HAS_CODEC 1
#include "AdminBench.h"
#include "AppGlobals.h"
#include "BenchTools.h"
#include "BillsBench.h"
#include "Clock.h"
#include "DailyBench.h"
#include "GoodsCatalog.h"
#include "GoodsCategories.h"
#include "GoodsIndex.h"
#include "GoodsSearch.h"
#include "Installer.h"
#include "ListBench.h"
#include "LookupBench.h"
#include "MemberCards.h"
#include "MemberIndex.h"
#include "MemberList.h"
#include "MemberSearch.h"
#include "MovesBench.h"
#include "PageBench.h"
#include "PickerLimits.h"
#include "PosSession.h"
#include "QueryModel.h"
#include "QueryRoutines.h"
#include "RawStatement.h"
#include "ReportsBench.h"
#include "Shop.h"
#include "ShopGenerator.h"
#include "StartupBench.h"
#include "StockBench.h"
#include "StockDocument.h"
#include "TDM.h"
#include "TSysSetCls.h"
#include "TextCodec.h"
#include "TextIndex.h"

#include <sqlcipher/sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

using namespace tp;
using tp::bench::medianMicros;
using tp::bench::MemLimit;
using tp::bench::quantile;
using tp::bench::Raw;
using tp::bench::residentMb;
using tp::bench::timings;

namespace
{

struct Row {
    Row(const QString& n, double o, double b, double t, double op99 = 0, double bp99 = 0,
        const QString& x = {})
        : name(n), ours(o), base(b), target(t), oursP99(op99), baseP99(bp99), note(x)
    {
    }
    QString name;
    double ours = 0, base = 0, target = 0;
    double oursP99 = 0, baseP99 = 0; // where the case records them
    QString note;                    // e.g. the hand-written SQL beside an in-memory limit
    double limit = 0;                // the longest ours may take at all (µs), 0 for none
};

bool met(const Row& r)
{
    const double ratio = r.base > 0 ? r.ours / r.base : 0;
    return (r.target <= 0 || ratio <= r.target) && (r.limit <= 0 || r.ours <= r.limit);
}

void print(const std::vector<Row>& rows)
{
    std::printf("\n%-52s %10s %10s %10s %10s %7s %7s\n", "case", "ours p50", "ours p99", "base p50",
                "base p99", "ratio", "target");
    for (const Row& r : rows) {
        const double ratio = r.base > 0 ? r.ours / r.base : 0;
        std::printf("%-52s %10.1f %10.1f %10.1f %10.1f %7.2f %7.2f %s %s\n", qPrintable(r.name), r.ours,
                    r.oursP99, r.base, r.baseP99, ratio, r.target,
                    r.target <= 0 ? ""
                    : met(r)      ? "ok"
                                  : "MISSED",
                    qPrintable(r.note));
    }
}

// What each case's baseline is, for the table (by the start of the case's name).
QString baselineOf(const QString& name)
{
    static const std::pair<const char*, const char*> kinds[] = {
        {"line by",
         "the in-memory limit: the matched columns in one buffer scanned with memmem until two rows "
         "match, then the row and today's promotion by hand"},
        {"member lookup", "the in-memory limit: the members' matched columns scanned with memmem, then the "
                          "member's row, last visit and spending by hand"},
        {"goods picker", "the in-memory limit: exact matches by index, the page's ids and the count from the "
                         "columns held in memory, then the page's rows by key"},
        {"member picker",
         "the in-memory limit: exact matches by index, the page's ids and the count from the "
         "columns held in memory, then the page's rows by key"},
        {"purchase entry", "the in-memory limit: the matched columns scanned with memmem, then the row by "
                           "hand"},
        {"settle", "hand-written statements of the same writes in one transaction"},
        {"recharge", "hand-written statements of the same writes in one transaction"},
        {"save a", "hand-written statements of the same writes in one transaction"},
        {"move a", "hand-written statements of the same writes in one transaction"},
    };
    for (const auto& [start, what] : kinds)
        if (name.startsWith(QLatin1String(start)))
            return QString::fromUtf8(what);
    return QStringLiteral("hand-written SQL for the same rows, prepared once");
}

// Keeps a finished case and shows it at once (a run at a million goods takes a while).
void addRow(std::vector<Row>& rows, const Row& r)
{
    rows.push_back(r);
    bench::TableCase c{r.name, r.ours, r.base,
                       r.note.startsWith(QLatin1String("baseline: ")) ? r.note.mid(10) : baselineOf(r.name),
                       r.target};
    c.name.remove(QStringLiteral(" (base: memmem limit)"));
    if (c.name.endsWith(QLatin1String(" (ms)"))) {
        c.name.chop(5);
        c.unit = QStringLiteral("ms");
        c.baseline = QStringLiteral("—");
    }
    if (r.limit > 0)
        c.limit = r.limit;
    bench::record(c);
    std::printf("done: %s  ours %.1f / %.1f  base %.1f / %.1f %s\n", qPrintable(r.name), r.ours, r.oursP99,
                r.base, r.baseP99, qPrintable(r.note));
    std::fflush(stdout);
}

qint64 residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

// Opens a database file with the key and, when given, a page size; answers the handle, or
// null when the key check (the first read) fails.
sqlite3* openWith(const QByteArray& path, const QByteArray& key, int pageSize)
{
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(path.constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(h);
        return nullptr;
    }
    if (!key.isEmpty())
        sqlite3_key(h, key.constData(), int(key.size()));
    if (pageSize)
        sqlite3_exec(h, QByteArray("PRAGMA cipher_page_size=" + QByteArray::number(pageSize)).constData(),
                     nullptr, nullptr, nullptr);
    if (sqlite3_exec(h, "select count(*) from sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(h);
        return nullptr;
    }
    return h;
}

// 4,096-byte encrypted pages against 1,024: a copy of the shop made with sqlcipher_export,
// then the open, a cold and a warm scan of the typed lookup's statement, and the file sizes.
void pageSizeTrial(const QString& folder, const QByteArray& key)
{
    const QByteArray small = (folder + "/data/vtdb.mdb").toUtf8();
    const QByteArray large = (folder + "/data/vtdb-4k.mdb").toUtf8();
    if (!QFileInfo::exists(QString::fromUtf8(large))) {
        sqlite3* h = openWith(small, key, 0);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "ATTACH DATABASE ?1 AS big KEY ?2", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, large.constData(), int(large.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) != SQLITE_DONE)
            std::fprintf(stderr, "attach: %s\n", sqlite3_errmsg(h));
        sqlite3_finalize(st);
        char* err = nullptr;
        if (sqlite3_exec(
                h, "PRAGMA big.cipher_page_size=4096; SELECT sqlcipher_export('big'); DETACH DATABASE big;",
                nullptr, nullptr, &err) != SQLITE_OK)
            std::fprintf(stderr, "export: %s\n", err);
        sqlite3_free(err);
        sqlite3_close(h);
        if (!QFileInfo::exists(QString::fromUtf8(large)))
            return;
    }
    const char* scan =
        "select count(*) from goodsinfo where goodsid like '%没有%' or goodsname like '%没有%' or "
        "gjianma like '%没有%' or barcode like '%没有%' or spec like '%没有%'";
    for (const auto& [path, size] : {std::pair{small, 1024}, std::pair{large, 4096}}) {
        std::vector<double> open, cold, warm;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer t;
            t.start();
            sqlite3* h = openWith(path, key, size == 1024 ? 0 : size);
            if (!h) {
                std::fprintf(stderr, "%d-byte pages do not open\n", size);
                return;
            }
            open.push_back(t.nsecsElapsed() / 1000.0);
            sqlite3_exec(h, "PRAGMA cache_size=-65536", nullptr, nullptr, nullptr);
            t.restart();
            sqlite3_exec(h, scan, nullptr, nullptr, nullptr);
            cold.push_back(t.nsecsElapsed() / 1000.0);
            t.restart();
            sqlite3_exec(h, scan, nullptr, nullptr, nullptr);
            warm.push_back(t.nsecsElapsed() / 1000.0);
            sqlite3_close(h);
        }
        std::printf(
            "pages of %d bytes: file %.1f MB; open and key check %.1f ms; lookup statement cold %.1f ms, "
            "warm %.1f ms\n",
            size, QFileInfo(QString::fromUtf8(path)).size() / 1048576.0, quantile(open, 0.5) / 1000.0,
            quantile(cold, 0.5) / 1000.0, quantile(warm, 0.5) / 1000.0);
    }
    // An older shop's file read as 4,096-byte pages fails the key check; trying the other
    // size costs a second key derivation.
    QElapsedTimer t;
    t.start();
    sqlite3* h = openWith(small, key, 4096);
    const bool wrongOpened = h != nullptr;
    if (!h)
        h = openWith(small, key, 0);
    std::printf("a 1,024-byte shop opened by trying 4,096 first: %s, %.1f ms in all\n",
                wrongOpened ? "the wrong size was accepted" : "the wrong size fails the key check",
                t.nsecsElapsed() / 1e6);
    sqlite3_close(h);
}

// The mobile text list (query and GBK text) beside the same text written by hand: the rows
// stepped, each field converted and padded with snprintf. In turn, medians of `runs`.
Row mobileTextList(const Shop& shop, sqlite3* db, const QDate& today, int runs)
{
    Row m{"mobile text list (GBK)", 0, 0, 2.0};
    const bench::PairedMedians t = bench::paired(
        runs, [&] { members::memberTextList(shop, members::TextList::Mobile, today); },
        [&] {
            QByteArray out = toGbk(QStringLiteral("会员卡号  会员名称  移动电话")) + "\r\n";
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, "select memid,mname,mobile from memberinfo where isdef<>1 order by memid",
                               -1, &st, nullptr);
            char line[256];
            while (sqlite3_step(st) == SQLITE_ROW) {
                auto col = [&](int c) {
                    return toGbk(
                        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))));
                };
                std::snprintf(line, sizeof line, "%-10s%-10s%-30s\r\n", col(0).constData(),
                              col(1).constData(), col(2).constData());
                out += line;
            }
            sqlite3_finalize(st);
        });
    m.ours = t.ours;
    m.base = t.base;
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool small = args.contains("--small");
    QString folder;
    const int fi = args.indexOf("--folder");
    QTemporaryDir tmp;
    if (fi >= 0 && fi + 1 < args.size())
        folder = args.at(fi + 1);
    else
        folder = tmp.path();
    QDir().mkpath(folder);
    setAppPath(folder);

    const QDate today(2026, 12, 1);
    Clock::setFixed(QDateTime(today, QTime(10, 0, 0)));
    bench::ShopSize size;
    if (small) {
        size.goods = 10000;
        size.members = 2000;
        size.saleLines = 100000;
    }
    auto intOption = [&](const char* name, int fallback) {
        const int i = args.indexOf(QLatin1String(name));
        return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : fallback;
    };
    size.goods = intOption("--goods", size.goods);
    size.members = intOption("--members", size.members);

    // --write-table FILE README: the table of FILE (kept by --table) into README, and nothing else.
    const int wt = args.indexOf("--write-table");
    if (wt >= 0 && wt + 2 < args.size()) {
        if (!bench::writeTable(args.at(wt + 1), args.at(wt + 2))) {
            std::fprintf(stderr, "the table could not be written (rows file or marks missing)\n");
            return 2;
        }
        return 0;
    }
    const int ti = args.indexOf("--table");
    const QString tableFile = ti >= 0 && ti + 1 < args.size() ? args.at(ti + 1) : QString();
    int goodsCount = 0;
    const auto keepTable = qScopeGuard([&] {
        if (!tableFile.isEmpty())
            bench::keepRecorded(tableFile, goodsCount);
    });
    const bool fresh = installShop(folder);
    if (!fresh && args.contains("--startup")) {
        bench::benchStartup(small);
        return 0;
    }
    SysSet = new TSysSetCls();
    SysSet->LoadSettings();
    DM = new TDM();
    DM->DataModuleCreate();
    if (fresh) {
        std::printf("Generating a shop in %s ...\n", qPrintable(folder));
        std::fflush(stdout);
        const bench::ShopStats st = bench::generateShop(size, today);
        std::printf(
            "goods %lld, members %lld, documents %lld, sale lines %lld, all lines %lld, pay rows %lld, "
            "points rows %lld, recharges %lld, settlements %lld, income and expense %lld, exchanges %lld: "
            "%.1f s\n",
            st.goods, st.members, st.documents, st.saleLines, st.lines, st.payRows, st.pointRows,
            st.recharges, st.settlements, st.incomeExpense, st.exchanges, st.seconds);
    }
    goodsCount = DM->ADOConnection1.scalar(QStringLiteral("select count(*) from goodsinfo")).toInt();
    if (args.contains("--admin-log")) {
        bench::benchLogViewer(currentShop(), today, small);
        return 0;
    }
    if (args.contains("--admin")) {
        bench::benchAdmin(currentShop(), today, small);
        return 0;
    }
    if (args.contains("--bills")) {
        bench::benchBills(currentShop(), today, small);
        delete DM;
        return 0;
    }
    if (args.contains("--reports")) {
        bench::benchReports(currentShop(), today, small);
        delete DM;
        return 0;
    }
    if (args.contains("--daily")) {
        bench::benchDaily(currentShop(), today, small);
        delete DM;
        return 0;
    }
    if (args.contains("--moves")) {
        bench::benchMoves(currentShop(), today, small);
        delete DM;
        return 0;
    }
    if (args.contains("--stock")) {
        Shop shop = currentShop();
        bench::benchStock(shop, today, small);
        delete DM;
        return 0;
    }
    if (args.contains("--generate-only"))
        return 0;
    if (args.contains("--page-size-trial")) {
        pageSizeTrial(folder, SysSet->ini().readString("setup", "dbpsw", QString()).toUtf8());
        return 0;
    }
    if (args.contains("--lookups")) {
        bench::benchLookups(currentShop(), SysSet->ini().readString("setup", "dbpsw", QString()), small);
        delete DM;
        return 0;
    }
    if (args.contains("--pages")) {
        bench::benchPages(currentShop(), today, small);
        delete DM;
        return 0;
    }
    if (args.contains("--lists")) {
        bench::benchLists(DM->ADOConnection1, today, small);
        bench::benchPages(currentShop(), today, small);
        std::printf("\nfolder: %s\n", qPrintable(folder));
        delete DM;
        return 0;
    }
    // A shop generated earlier keeps its own size.
    size.goods = DM->ADOConnection1.scalar(QStringLiteral("select count(*) from goodsinfo")).toInt();
    size.members =
        DM->ADOConnection1.scalar(QStringLiteral("select count(*) from memberinfo where isdef=0")).toInt();
    sqlite3* db = DM->ADOConnection1.handle();
    std::vector<Row> rows;
    std::mt19937 rng(7);
    auto anyGoods = [&]() { return std::uniform_int_distribution<int>(0, size.goods - 1)(rng); };
    auto anyMember = [&]() { return std::uniform_int_distribution<int>(0, size.members - 1)(rng); };
    const QString todayText = Clock::todayText();
    const Shop shop = currentShop();
    // The baselines' own document numbers differ from run to run: a shop is benchmarked again.
    const QString runStamp = QString::number(QDateTime::currentSecsSinceEpoch());
    if (args.contains("--text-list")) {
        const Row m = mobileTextList(shop, db, today, 5);
        std::printf("%s: ours %.1f us, base %.1f us, ratio %.2f\n", qPrintable(m.name), m.ours, m.base,
                    m.ours / m.base);
        delete DM;
        return 0;
    }

    // --- line entry ----------------------------------------------------------------------
    // 500 varied inputs per kind, one in ten a miss; each is timed once, warm.
    pos::PricingRules rules = pos::PricingRules::fromSettings(shop.settings);
    pos::MemberRebates rebates{0.95, 1.0};
    const int lookupRuns = 500;
    // At a million goods the table-scanning cases run fewer times (each costs about a second).
    const bool huge = size.goods > 200000;
    const int sqlRuns = huge ? 10 : lookupRuns;
    QElapsedTimer buildTimer;
    buildTimer.start();
    goods::GoodsIndex::of(DM->ADOConnection1).buildNow();
    const double buildMs = buildTimer.elapsed();
    // The member lookup and the member picker read the member index as the program does.
    members::MemberIndex::of(DM->ADOConnection1).buildNow();
    const qint64 indexBytes = goods::GoodsIndex::of(DM->ADOConnection1).memoryBytes();
    const qint64 rssWithIndex = residentKb();

    // The window's own lookup statement as a competent engineer writes it for one answer: at
    // most two ids, no order (none is asked), then the one row, its promotion and its stock.
    Raw sqlMatch(
        db, "select goodsid from goodsinfo where (goodsid like ?1 or goodsname like ?1 or gjianma like ?1 "
            "or barcode like ?1 or spec like ?1) limit 2");
    Raw baseRow(db, "select * from goodsinfo where goodsid=?1");
    Raw basePromo(db, "select actionprice, isrebate from goodsactionlog where goodsid=?1 and actionbegin<=?2 "
                      "and actionend>=?2 order by id limit 1");
    // What the cashier's Enter reads once the goods is known: its row and today's promotion.
    auto readsAfterMatch = [&](const QString& id) {
        baseRow.text(1, id).run();
        basePromo.text(1, id).text(2, todayText).run();
    };
    MemLimit goodsMem;
    goodsMem.load(db, "select goodsid, goodsname, gjianma, barcode, spec from goodsinfo order by goodsid");
    const qint64 goodsMemBytes = goodsMem.bytes();

    std::vector<QString> codes(size_t(size.goods));
    {
        const Recordset rs =
            DM->ADOConnection1.query("select goodsid, gjianma from goodsinfo order by goodsid");
        for (int i = 0; i < rs.rowCount() && i < size.goods; ++i)
            codes[size_t(i)] = rs.value(i, 1).toString();
    }
    struct LineKind {
        QString name;
        std::function<QString(int)> textOf;
        std::function<QString(int)> missOf;
    };
    const std::vector<LineKind> kinds = {
        {"goods code", [](int g) { return bench::goodsId(g); },
         [](int k) { return QStringLiteral("Z%1").arg(k, 6, 10, QLatin1Char('0')); }},
        {"barcode", [](int g) { return bench::goodsBarcode(g); },
         [](int k) {
             return QStringLiteral("4%1").arg(k * 7919 % 1000000000000LL, 12, 10, QLatin1Char('0'));
         }},
        {"short code", [&](int g) { return codes[size_t(g)]; },
         [](int k) { return QStringLiteral("QZX") + QString::number(k); }},
    };
    std::vector<std::vector<QString>> lineInputs;
    std::vector<double> warmLine; // ours, warm, each kind's median of the inputs that exist
    for (const LineKind& kind : kinds) {
        std::vector<QString> inputs;
        for (int i = 0; i < lookupRuns; ++i)
            inputs.push_back(i % 10 == 9 ? kind.missOf(i) : kind.textOf(anyGoods()));
        lineInputs.push_back(inputs);
        // What the cashier window calls on Enter, and the limit, in turn on the same input (the
        // one going first changing every input), so both meet the same load and page cache.
        const bench::PairedTimings t = bench::pairedTimings(
            lookupRuns,
            [&](int i) { pos::PosSession().enterGoods(shop, inputs[size_t(i)], pos::GoodsMatch::Typed); },
            [&](int i) {
                const QStringList ids = goodsMem.match(inputs[size_t(i)]);
                if (ids.size() == 1)
                    readsAfterMatch(ids.first());
            });
        const std::vector<double>& ours = t.ours;
        const std::vector<double>& limit = t.base;
        {
            std::vector<double> found;
            for (int i = 0; i < lookupRuns; ++i)
                if (i % 10 != 9)
                    found.push_back(ours[size_t(i)]);
            warmLine.push_back(quantile(found, 0.5));
        }
        auto scanOnly = timings(lookupRuns, [&](int i) { goodsMem.match(inputs[size_t(i)]); });
        // The statement scans the table: a sample of the inputs is enough for the reference.
        auto sql = timings(sqlRuns, [&](int i) {
            const QStringList ids =
                sqlMatch.text(1, QLatin1Char('%') + inputs[size_t(i)] + QLatin1Char('%')).texts();
            if (ids.size() == 1)
                readsAfterMatch(ids.first());
        });
        Row r{QStringLiteral("line by %1, warm (base: memmem limit)").arg(kind.name),
              quantile(ours, 0.5),
              quantile(limit, 0.5),
              3.0,
              quantile(ours, 0.99),
              quantile(limit, 0.99),
              QStringLiteral(
                  "[memmem scan alone p50 %1 us; hand-written SQL p50 %2 / p99 %3 us over %4 inputs]")
                  .arg(quantile(scanOnly, 0.5), 0, 'f', 1)
                  .arg(quantile(sql, 0.5), 0, 'f', 1)
                  .arg(quantile(sql, 0.99), 0, 'f', 1)
                  .arg(sql.size())};
        addRow(rows, r);
    }

    // --- member lookup --------------------------------------------------------------------
    {
        std::vector<QString> inputs;
        for (int i = 0; i < lookupRuns; ++i)
            inputs.push_back(i % 10 == 9 ? QStringLiteral("7%1").arg(i, 7, 10, QLatin1Char('0'))
                                         : bench::memberId(anyMember()));
        // The members the lookup may find (card type and level present).
        MemLimit memberMem;
        memberMem.load(db, "select memid, mname, jianma, mobile from memberinfo T1 "
                           "where exists (select 1 from memtypeinfo T2 where T2.mtypeid=T1.mcid) "
                           "and exists (select 1 from memlevel T3 where T3.levelid=T1.mlid) order by memid");
        Raw m(db, "select T1.*, T2.mtypename, T3.levelname, T3.mrebate from memberinfo T1 "
                  "join memtypeinfo T2 on T1.mcid=T2.mtypeid join memlevel T3 on T1.mlid=T3.levelid "
                  "where T1.memid=?1");
        Raw last(
            db,
            "select max(transdate) from transinfo where csid=?1 and transtype in ('销售出库','销售退货')");
        Raw spend(db, "select sum(transmoney-yhmoney) from transinfo where csid=?1 and transtype in "
                      "('销售出库','销售退货')");
        auto memberReads = [&](const QString& id) {
            m.text(1, id).run();
            last.text(1, id).run();
            spend.text(1, id).run();
        };
        pos::PosSession session;
        const bench::PairedTimings t = bench::pairedTimings(
            lookupRuns,
            [&](int i) { session.lookupMember(shop, inputs[size_t(i)], pos::MemberMatch::Typed); },
            [&](int i) {
                const QStringList ids = memberMem.match(inputs[size_t(i)]);
                if (ids.size() == 1)
                    memberReads(ids.first());
            });
        const std::vector<double>& ours = t.ours;
        const std::vector<double>& limit = t.base;
        Raw sqlMatch(
            db, "select memid from memberinfo where (memid like ?1 or mname like ?1 or jianma like ?1 or "
                "mobile like ?1) limit 2");
        auto sql = timings(sqlRuns, [&](int i) {
            const QStringList ids =
                sqlMatch.text(1, QLatin1Char('%') + inputs[size_t(i)] + QLatin1Char('%')).texts();
            if (ids.size() == 1)
                memberReads(ids.first());
        });
        Row r{QStringLiteral("member lookup, warm (base: memmem limit)"),
              quantile(ours, 0.5),
              quantile(limit, 0.5),
              3.0,
              quantile(ours, 0.99),
              quantile(limit, 0.99),
              QStringLiteral("[hand-written SQL p50 %1 / p99 %2 us]")
                  .arg(quantile(sql, 0.5), 0, 'f', 1)
                  .arg(quantile(sql, 0.99), 0, 'f', 1)};
        addRow(rows, r);
    }

    // --- settlement of a 5-line sale with a member ----------------------------------------
    // Ours and the baseline alternate, so both meet the same disk conditions.
    {
        const int runs = 40;
        Row r{"settle a 5-line member sale (sync FULL)", 0, 0, 1.5};
        Raw doc(
            db,
            "insert into transinfo(transcode,transtype,transdate,csid,operid,transmoney,factmoney,yhmoney,"
            "remark,inoutflag) values(?1,'销售出库',?2,?3,'000',?4,?4,0,'',-1)");
        Raw line(db,
                 "insert into transdetail(transcode,goodsid,goodscost,goodsprice,rebate,reprice,num,nmoney,"
                 "isfree) values(?1,?2,1,2,1,2,-1,2,0)");
        Raw pay(db, "insert into trans_money_list(transcode,paymode,paymoney) values(?1,'PM001',?2)");
        Raw pts(db, "update memberinfo set integral=integral+?2 where memid=?1");
        Raw log(db, "insert into integralchangelog(memid,cintegral,transcode,changetype,changedate) "
                    "values(?1,?2,?3,'消费积分',?4)");
        std::vector<double> ours, base;
        for (int i = 0; i < runs; ++i) {
            pos::PosSession session;
            session.newSale(shop);
            const QString mem = bench::memberId((anyMember() / 2) * 2); // a discount card
            session.lookupMember(shop, mem, pos::MemberMatch::Programmatic);
            for (int l = 0; l < 5; ++l)
                session.enterGoods(shop, bench::goodsId(anyGoods()), pos::GoodsMatch::Programmatic);
            const pos::CheckoutResult co = session.checkout(shop, mem, false);
            pos::Reckoning rk(co.billMoney, false, session.member(), shop.settings);
            const pos::PayMode cash{QStringLiteral("PM001"), QStringLiteral("现金")};
            rk.setAmount(co.billMoney);
            rk.enter(cash);
            QElapsedTimer t;
            t.start();
            const pos::SettlementResult res = session.settle(shop, mem, rk, cash, QString());
            ours.push_back(t.nsecsElapsed() / 1000.0);
            if (!res.outcome.ok) {
                std::fprintf(stderr, "settlement failed: %s\n",
                             res.outcome.messages.isEmpty() ? ""
                                                            : qPrintable(res.outcome.messages.first().text));
                return 2;
            }
            Clock::advance(61000); // the next sale in the next minute

            const QString code = QStringLiteral("BX%1%2").arg(runStamp).arg(i, 4, 10, QLatin1Char('0'));
            const QString bmem = bench::memberId((anyMember() / 2) * 2);
            t.restart();
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            doc.text(1, code).text(2, Clock::nowText()).text(3, bmem).real(4, 10).run();
            for (int l = 0; l < 5; ++l)
                line.text(1, code).text(2, bench::goodsId(anyGoods())).run();
            pay.text(1, code).real(2, 10).run();
            pts.text(1, bmem).real(2, 10).run();
            log.text(1, bmem).real(2, 10).text(3, code).text(4, Clock::nowText()).run();
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            base.push_back(t.nsecsElapsed() / 1000.0);
        }
        std::sort(ours.begin(), ours.end());
        std::sort(base.begin(), base.end());
        r.ours = ours[ours.size() / 2];
        r.base = base[base.size() / 2];
        addRow(rows, r);
    }

    // --- the pickers' searches -------------------------------------------------------------
    // Beside the in-memory limit of the same search (PickerLimits.h), in turn; the best
    // hand-written SQL for the same page (it scans the lookup index) is shown beside it.
    {
        const int runs = small ? 40 : huge ? 5 : 15;
        const int sqlSearches = huge ? 3 : runs;
        const QString barcode = bench::goodsBarcode(4242);
        const QStringList texts = {QStringLiteral("牛奶"), QStringLiteral("KSF"), barcode,
                                   QStringLiteral("没有这种商品")};
        bench::GoodsPickerLimit goodsLimit(db);
        Raw page(
            db,
            "select goodsid from goodsinfo where (goodsid like ?1 or goodsname like ?1 or gjianma like ?1 or "
            "barcode like ?1 or spec like ?1) and ifnull(isstop,0)=0 order by goodsid limit 200");
        Raw count(
            db,
            "select count(*) from goodsinfo where (goodsid like ?1 or goodsname like ?1 or gjianma like ?1 "
            "or barcode like ?1 or spec like ?1) and ifnull(isstop,0)=0");
        for (const QString& text : texts) {
            // A search that read every row into memory or sorted every match would take seconds.
            Row r{QStringLiteral("goods picker search \"%1\" (base: memmem limit)").arg(text), 0, 0, 3.0};
            r.limit = 1500e3;
            const bench::PairedMedians m = bench::paired(
                runs, [&] { goods::searchGoodsByText(shop.db, text); }, [&] { goodsLimit.search(text); });
            r.ours = m.ours;
            r.base = m.base;
            const QString pat = QLatin1Char('%') + text + QLatin1Char('%');
            const double sql = medianMicros(sqlSearches, [&](int) {
                if (page.text(1, pat).run() == 200)
                    count.text(1, pat).run();
            });
            r.note = QStringLiteral("[hand-written SQL page and count p50 %1 us]").arg(sql, 0, 'f', 1);
            addRow(rows, r);
        }
        // A barcode typed into the picker key by key: one search per key, as without a pause.
        {
            Row r{QStringLiteral("goods picker, 13 keys of a barcode, a search each"), 0, 0, 3.0};
            const bench::PairedMedians m = bench::paired(
                huge ? 1 : 3,
                [&] {
                    for (int k = 1; k <= barcode.size(); ++k)
                        goods::searchGoodsByText(shop.db, barcode.left(k));
                },
                [&] {
                    for (int k = 1; k <= barcode.size(); ++k)
                        goodsLimit.search(barcode.left(k));
                });
            r.ours = m.ours;
            r.base = m.base;
            addRow(rows, r);
        }
        bench::MemberPickerLimit memberLimit(db);
        Raw mpage(db,
                  "select memid from memberinfo where (memid like ?1 or mname like ?1 or jianma like ?1 or "
                  "tel like ?1 or mobile like ?1) order by memid limit 200");
        Raw mcount(
            db, "select count(*) from memberinfo where (memid like ?1 or mname like ?1 or jianma like ?1 or "
                "tel like ?1 or mobile like ?1)");
        for (const QString& text : {QStringLiteral("1300001"), QStringLiteral("王")}) {
            Row r{QStringLiteral("member picker search \"%1\" (base: memmem limit)").arg(text), 0, 0, 3.0};
            r.limit = 1000e3;
            const bench::PairedMedians m = bench::paired(
                runs, [&] { members::searchMembers(shop.db, text); }, [&] { memberLimit.search(text); });
            r.ours = m.ours;
            r.base = m.base;
            const QString pat = QLatin1Char('%') + text + QLatin1Char('%');
            const double sql = medianMicros(sqlSearches, [&](int) {
                if (mpage.text(1, pat).run() == 200)
                    mcount.text(1, pat).run();
            });
            r.note = QStringLiteral("[hand-written SQL page and count p50 %1 us]").arg(sql, 0, 'f', 1);
            addRow(rows, r);
        }
    }

    // --- the member list, its text lists and a recharge ------------------------------------
    {
        const int runs = small ? 40 : 15;
        Shop shop = currentShop();
        // The list: the count and balance of every match and its first page of rows.
        const char* cols =
            "T1.memid,T1.mname,T1.sex,T1.birthday,T1.birthdaytype,T2.mtypename,T3.levelname,"
            "T1.memrebate,T1.state,T1.indate,T1.balance,T1.integral,T1.cardtype,T1.cardid,T1.tel,"
            "T1.mobile,T1.profession,T1.address,T1.email,T1.exprisedate,T1.remark";
        const QByteArray from =
            "from memberinfo T1 join memtypeinfo T2 on T1.mcid=T2.mtypeid join memlevel T3 "
            "on T1.mlid=T3.levelid ";
        const QByteArray likeWhere =
            "where (T1.memid like ?1 or T1.mname like ?1 or T1.jianma like ?1 or "
            "T1.cardid like ?1 or T1.tel like ?1 or T1.mobile like ?1 or T1.email like ?1)";
        const QByteArray exactWhere =
            "where (T1.memid = ?1 or T1.mname = ?1 or T1.jianma = ?1 or T1.cardid = ?1 "
            "or T1.tel = ?1 or T1.mobile = ?1 or T1.email = ?1)";
        const QByteArray stateWhere = "where T1.state = ?1";
        auto listCase = [&](const QString& name, const tp::Statement& q, const QByteArray& where,
                            const QString& value) {
            Row r{name, 0, 0, 2.0};
            Raw page(db, QByteArray("select ")
                             .append(cols)
                             .append(' ')
                             .append(from)
                             .append(where)
                             .append(" order by T1.memid limit 200")
                             .constData());
            Raw totals(
                db, QByteArray("select count(*), sum(T1.balance) ").append(from).append(where).constData());
            // The list's query model: its count and sums, then the first page the grid shows; in
            // turn with the baseline.
            const bench::PairedMedians m = bench::paired(
                runs,
                [&] {
                    QueryModel model(shop.db);
                    model.setMoneyFields({QStringLiteral("balance")});
                    model.setSumFields({QStringLiteral("balance")});
                    model.setQuery(q.sql, q.params, QStringLiteral("memid"));
                    model.fieldValue(0, QStringLiteral("memid"));
                },
                [&] {
                    page.text(1, value).run();
                    totals.text(1, value).run();
                });
            r.ours = m.ours;
            r.base = m.base;
            addRow(rows, r);
        };
        listCase("member list opened", members::memberListQuery(QString(), false), "where ?1=?1", "all");
        listCase("member list LIKE search \"王\"", members::memberListQuery(QStringLiteral("王"), false),
                 likeWhere, QStringLiteral("%王%"));
        const QString mobile =
            DM->ADOConnection1.scalar("select mobile from memberinfo where memid=:m", {bench::memberId(4242)})
                .toString();
        listCase("member list exact search (mobile)", members::memberListQuery(mobile, true), exactWhere,
                 mobile);
        DM->ADOConnection1.exec("update memberinfo set state='挂失' where memid like '%7'");
        listCase("member list state filter \"挂失\"", members::memberStateQuery(QStringLiteral("挂失")),
                 stateWhere, QStringLiteral("挂失"));
        DM->ADOConnection1.exec("update memberinfo set state='正常' where memid like '%7'");

        addRow(rows, mobileTextList(shop, db, today, runs));

        // A recharge of a stored-value member: one transaction with its rows and the level rule.
        const int rruns = 40;
        Row rc{"recharge a stored-value card (sync FULL)", 0, 0, 1.5};
        Raw upd(db, "update memberinfo set balance=balance+?2,integral=integral+?3 where memid=?1");
        Raw pts(db, "insert into integralchangelog(memid,cintegral,transcode,changetype,changedate) "
                    "values(?1,?2,'','充值积分',?3)");
        Raw fill(
            db, "insert into memfilllog(memid,filltime,fillmoney,addmoney,operid) values(?1,?2,?3,?4,'000')");
        Raw mem(db, "select integral,autoupdate from memberinfo where memid=?1");
        Raw setLvl(db, "update memberinfo set mlid=?2 where memid=?1");
        std::vector<double> ours, base;
        for (int i = 0; i < rruns; ++i) {
            const QString id = bench::memberId((anyMember() / 2) * 2 + 1); // a stored-value card
            const members::RechargeMember who = members::lookupRechargeMember(shop, id);
            QElapsedTimer t;
            t.start();
            const members::RechargeResult res = members::recharge(shop, who, 100);
            ours.push_back(t.nsecsElapsed() / 1000.0);
            if (!res.outcome.ok) {
                std::fprintf(stderr, "recharge failed: %s\n", qPrintable(res.outcome.text));
                return 2;
            }
            const QString bid = bench::memberId((anyMember() / 2) * 2 + 1);
            t.restart();
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            upd.text(1, bid).real(2, 110).real(3, 10).run();
            pts.text(1, bid).real(2, 10).text(3, Clock::nowText()).run();
            fill.text(1, bid).text(2, Clock::nowText()).real(3, 100).real(4, 10).run();
            double points = 0;
            mem.text(1, bid).run(&points);
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db,
                               "select levelid from memlevel where updatepoint<=?1 order by updatepoint desc "
                               "limit 1",
                               -1, &st, nullptr);
            sqlite3_bind_double(st, 1, points);
            QByteArray level;
            if (sqlite3_step(st) == SQLITE_ROW)
                level = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            sqlite3_finalize(st);
            setLvl.text(1, bid).text(2, QString::fromUtf8(level)).run();
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            base.push_back(t.nsecsElapsed() / 1000.0);
        }
        std::sort(ours.begin(), ours.end());
        std::sort(base.begin(), base.end());
        rc.ours = ours[ours.size() / 2];
        rc.base = base[base.size() / 2];
        addRow(rows, rc);
    }

    // --- the goods list and a category move --------------------------------------------------
    {
        // The list runs its query through the query model, as the goods window does: the count
        // (and sums) of every match, then the first page of rows; the baseline is the same
        // page and count written by hand.
        const int runs = small ? 40 : 15;
        Shop shop = currentShop();
        Raw page(
            db,
            "select T1.*, T2.category from goodsinfo T1 join goodscategory T2 on T2.categoryid=T1.gcid "
            "where (T1.goodsid like ?1 or T1.goodsname like ?1 or T1.gjianma like ?1 or T1.barcode like ?1) "
            "and T1.gcid like ?2 and T1.isstop=0 order by T1.goodsid limit 200");
        Raw count(
            db,
            "select count(*) from goodsinfo T1 join goodscategory T2 on T2.categoryid=T1.gcid "
            "where (T1.goodsid like ?1 or T1.goodsname like ?1 or T1.gjianma like ?1 or T1.barcode like ?1) "
            "and T1.gcid like ?2 and T1.isstop=0");
        struct ListCase {
            const char* name;
            QString text;
            QString pattern;
        };
        const ListCase cases[] = {{"goods list, top-level category G03", QString(), QStringLiteral("G03%")},
                                  {"goods list, text \"牛奶\"", QStringLiteral("牛奶"), QStringLiteral("%")}};
        for (const ListCase& c : cases) {
            Row r{QString::fromUtf8(c.name), 0, 0, 2.0};
            const bench::PairedMedians m = bench::paired(
                runs,
                [&] {
                    const tp::Statement q =
                        goods::goodsListQuery(c.text, c.pattern, goods::GoodsState::Active);
                    QueryModel model(shop.db);
                    model.setSumFields({});
                    model.setQuery(q.sql, q.params, QStringLiteral("goodsid"), {{QStringLiteral("goodsid")}});
                    model.fieldValue(0, QStringLiteral("goodsid"));
                },
                [&] {
                    const QString like = QLatin1Char('%') + c.text + QLatin1Char('%');
                    page.text(1, like).text(2, c.pattern).run();
                    count.text(1, like).text(2, c.pattern).run();
                });
            r.ours = m.ours;
            r.base = m.base;
            addRow(rows, r);
        }

        // Moving a top-level category (100 sub-categories, a tenth of the goods) below another
        // and back: every id of its subtree and every gcid in it change, in one transaction.
        const int moves = 6;
        Row r{"move a top-level category with its subtree", 0, 0, 1.5};
        const QString name =
            shop.db.scalar(QStringLiteral("select category from goodscategory where categoryid='G01'"))
                .toString();
        Raw cats(db, "update goodscategory set categoryid=?2||substr(categoryid,length(?1)+1) "
                     "where categoryid like ?1||'%'");
        Raw parents(db, "update goodscategory set parentid=?2||substr(parentid,length(?1)+1) "
                        "where parentid like ?1||'%'");
        Raw top(db, "update goodscategory set parentid=?2 where categoryid=?1");
        Raw goodsIds(db, "update goodsinfo set gcid=?2||substr(gcid,length(?1)+1) where gcid like ?1||'%'");
        auto baseMove = [&](const QString& from, const QString& to, const QString& parent) {
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            top.text(1, from).text(2, parent).run();
            cats.text(1, from).text(2, to).run();
            parents.text(1, from).text(2, to).run();
            goodsIds.text(1, from).text(2, to).run();
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        };
        std::vector<double> ours, base;
        const QString id = QStringLiteral("G01");
        for (int i = 0; i < moves; ++i) {
            // Ours moves G01 below G02; the baseline moves it back to the top as G01, so every
            // run starts from the same tree.
            QElapsedTimer t;
            t.start();
            QString moved;
            const tp::Outcome res =
                goods::saveCategory(shop, id, {id, name, QStringLiteral("G02"), QStringLiteral("x")}, &moved);
            ours.push_back(t.nsecsElapsed() / 1000.0);
            if (!res.ok) {
                std::fprintf(stderr, "category move failed: %s\n", qPrintable(res.text));
                return 2;
            }
            t.restart();
            baseMove(moved, id, QStringLiteral("0"));
            base.push_back(t.nsecsElapsed() / 1000.0);
        }
        std::sort(ours.begin(), ours.end());
        std::sort(base.begin(), base.end());
        r.ours = ours[ours.size() / 2];
        r.base = base[base.size() / 2];
        addRow(rows, r);
    }

    // --- purchase documents ---------------------------------------------------------------
    {
        // Goods entry in the purchase window: stock goods that are not stopped, at most two;
        // beside the in-memory limit (the same columns of those goods held in memory and
        // scanned with memmem, then the rows read by hand), in turn. The hand-written LIKE
        // statement scans the table: a sample of the inputs is shown beside it.
        // The category moves above changed goods rows: the program's event loop has rebuilt
        // the goods index by the time a clerk types here (the statement serves meanwhile).
        goods::GoodsIndex::of(DM->ADOConnection1).buildNow();
        MemLimit stockMem;
        stockMem.load(db, "select goodsid, goodsname, gjianma, barcode from goodsinfo where isingoods=1 and "
                          "isstop=0 order by goodsid");
        Raw entryRow(db, "select goodsid, goodsname, unit, spec, inprice from goodsinfo where goodsid=?1");
        Raw baseEntry(
            db, "select goodsid, goodsname, unit, spec, inprice from goodsinfo where (goodsid like ?1 or "
                "barcode like ?1 or goodsname like ?1 or gjianma like ?1) and isingoods=1 and isstop=0 "
                "limit 2");
        auto entryCase = [&](const QString& name, const std::function<QString(int)>& textOf) {
            std::vector<int> picks(static_cast<size_t>(lookupRuns));
            for (int& p : picks)
                p = anyGoods();
            Row r{name + QStringLiteral(" (base: memmem limit)"), 0, 0, 3.0};
            const bench::PairedTimings t = bench::pairedTimings(
                lookupRuns,
                [&](int i) { goods::findStockGoods(DM->ADOConnection1, textOf(picks[size_t(i)]), false); },
                [&](int i) {
                    for (const QString& id : stockMem.match(textOf(picks[size_t(i)])))
                        entryRow.text(1, id).run();
                });
            r.ours = quantile(t.ours, 0.5);
            r.base = quantile(t.base, 0.5);
            r.oursP99 = quantile(t.ours, 0.99);
            r.baseP99 = quantile(t.base, 0.99);
            const double sql = medianMicros(sqlRuns, [&](int i) {
                baseEntry.text(1, QLatin1Char('%') + textOf(picks[size_t(i)]) + QLatin1Char('%')).run();
            });
            r.note = QStringLiteral("[hand-written SQL p50 %1 us over %2 inputs]")
                         .arg(sql, 0, 'f', 1)
                         .arg(sqlRuns);
            addRow(rows, r);
        };
        entryCase("purchase entry by goods code", [](int g) { return bench::goodsId(g); });
        entryCase("purchase entry by short code", [&](int g) { return codes[size_t(g)]; });

        // Saving a 30-line document: per line the stock and cost price (summed over about a
        // million lines), the goods update and the line; one commit with synchronous=FULL.
        Raw baseCost(
            db, "select g.costprice, (select ifnull(sum(d.num),0) from transdetail d join transinfo t "
                "on t.transcode=d.transcode where d.goodsid=g.goodsid) from goodsinfo g where g.goodsid=?1");
        Raw baseHeader(
            db,
            "insert into transinfo(transcode,transtype,transdate,csid,operid,transmoney,factmoney,"
            "yhmoney,remark,inoutflag) values(?1,'采购入库','2026-12-01 10:00:00','S1','001',0,0,0,'',1)");
        Raw baseUpdate(db, "update goodsinfo set inprice=?2, costprice=?3 where goodsid=?1");
        Raw baseLine(
            db, "insert into transdetail(transcode,goodsid,goodscost,goodsprice,rebate,reprice,num,nmoney) "
                "values(?1,?2,?3,0,1,?3,?4,?5)");
        Shop shop = currentShop();
        shop.db.exec(
            "insert into Supplierinfo(Supplierid,Supplier) select 'BENCH','基准供应商' where not exists "
            "(select 1 from Supplierinfo where Supplierid='BENCH')");
        const int saveRuns = small ? 9 : 7;
        int serial = 0;
        for (const goods::StockMode mode : {goods::StockMode::Purchase, goods::StockMode::Return}) {
            const bool ret = mode == goods::StockMode::Return;
            // A return takes one unit of goods that have stock.
            std::vector<QString> pool;
            if (ret) {
                const Recordset rs =
                    DM->ADOConnection1.query("select d.goodsid as goodsid from transdetail d join transinfo "
                                             "t on t.transcode=d.transcode "
                                             "group by d.goodsid having sum(d.num)>=50 limit 2000");
                for (int i = 0; i < rs.rowCount(); ++i)
                    pool.push_back(rs.value(i, 0).toString());
            }
            auto pick = [&]() {
                if (ret)
                    return pool[std::uniform_int_distribution<size_t>(0, pool.size() - 1)(rng)];
                return bench::goodsId(anyGoods());
            };
            Row r{ret ? "save a 30-line purchase return" : "save a 30-line purchase", 0, 0, 1.5};
            r.ours = medianMicros(saveRuns, [&](int) {
                goods::StockDocument doc;
                doc.mode = mode;
                doc.date = today;
                doc.number = goods::nextStockDocNo(DM->ADOConnection1, mode, today);
                doc.supplierName = QStringLiteral("基准供应商");
                doc.supplierId = QStringLiteral("BENCH");
                QSet<QString> seen;
                while (doc.lines.size() < 30) {
                    const QString id = pick();
                    if (seen.contains(id))
                        continue;
                    seen.insert(id);
                    goods::StockLine l;
                    l.goodsid = id;
                    l.goodsname = id;
                    l.inprice = 3.5;
                    l.incount = 1;
                    l.totalmoney = 3.5;
                    doc.lines << l;
                }
                if (!goods::saveStockDocument(shop, doc).outcome.ok)
                    std::fprintf(stderr, "bench save refused\n");
            });
            r.base = medianMicros(saveRuns, [&](int) {
                const QString code =
                    QStringLiteral("BASE%1%2").arg(runStamp).arg(++serial, 4, 10, QLatin1Char('0'));
                const double sign = ret ? -1 : 1;
                sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
                baseHeader.text(1, code).run();
                for (int k = 0; k < 30; ++k) {
                    const QString id = pick();
                    double cost = 0;
                    baseCost.text(1, id).run(&cost);
                    baseUpdate.text(1, id).real(2, 3.5).real(3, cost).run();
                    baseLine.text(1, code).text(2, id).real(3, 3.5).real(4, sign).real(5, -sign * 3.5).run();
                }
                sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
            });
            addRow(rows, r);
        }
    }

    // --- start-up: --startup (StartupBench.cpp), in a process of its own ---------------------

    // --- the first lines after a start ------------------------------------------------------
    // A new connection (its page cache empty; the files stay in the system's cache), the goods
    // index's build started on its worker as at start (from the build kept by the start before),
    // and the first line of each kind typed at once, without waiting for the build: against the
    // same kind of line typed warm (an input that exists, as here).
    {
        const auto settle = [] {
            QElapsedTimer w;
            w.start();
            while (!goods::GoodsIndex::of(DM->ADOConnection1).isReady() && w.elapsed() < 120000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        };
        // The shared codes are kept by the worker after its handover: waited for once.
        const auto codesKept = [] {
            QElapsedTimer w;
            w.start();
            const QString codes = TextIndex::codesPath(DM->ADOConnection1.path(), "goodsinfo");
            while (!QFileInfo::exists(codes) && w.elapsed() < 300000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        };
        // A start before the timed ones keeps the build (and its shared codes) for them; shared
        // codes kept by an earlier run (perhaps of other code columns) are made again.
        QFile::remove(TextIndex::codesPath(DM->ADOConnection1.path(), "goodsinfo"));
        delete DM;
        DM = new TDM();
        DM->DataModuleCreate();
        goods::GoodsIndex::of(DM->ADOConnection1).startBuilding();
        settle();
        codesKept();
        std::vector<std::vector<double>> first(kinds.size());
        std::vector<double> builds;
        int atOnce = 0;
        const int starts = huge ? 5 : 10;
        for (int s = 0; s < starts; ++s) {
            delete DM;
            DM = new TDM();
            DM->DataModuleCreate();
            QElapsedTimer t;
            t.start();
            goods::GoodsIndex& index = goods::GoodsIndex::of(DM->ADOConnection1);
            // As the start does when the main window shows.
            index.prepareCodes();
            index.startBuilding();
            for (size_t k = 0; k < kinds.size(); ++k) {
                // An input that exists, as the warm case's medians were taken of.
                QString text = lineInputs[k][size_t(s)];
                for (int j = s; text.isEmpty() || j % 10 == 9; ++j)
                    text = lineInputs[k][size_t(j + 1)];
                QElapsedTimer one;
                one.start();
                pos::SaleCart cart;
                const pos::GoodsEntryResult res = pos::enterGoods(
                    DM->ADOConnection1, cart, text, pos::GoodsMatch::Typed, rebates, rules, true);
                Q_UNUSED(res);
                first[k].push_back(one.nsecsElapsed() / 1000.0);
            }
            atOnce += index.codeAnswers();
            settle();
            builds.push_back(t.nsecsElapsed() / 1000.0);
        }
        for (size_t k = 0; k < kinds.size(); ++k) {
            Row r{QStringLiteral("line by %1, first after a start").arg(kinds[k].name),
                  quantile(first[k], 0.5),
                  warmLine[k],
                  1.5,
                  quantile(first[k], 0.99),
                  0,
                  QStringLiteral("baseline: the same kind of line typed warm (ours, an input that exists); "
                                 "%1 starts, %2 of their lines answered before the index was in")
                      .arg(starts)
                      .arg(atOnce)};
            // A short code is a partial text to the lookup: typed at once, it is answered within
            // 300 ms, whatever the warm line takes.
            if (kinds[k].name == QLatin1String("short code")) {
                r.target = 0;
                r.limit = 300e3;
            }
            addRow(rows, r);
        }
        Row b{QStringLiteral("goods index in after a start (ms)"),
              quantile(builds, 0.5) / 1000.0,
              0,
              0,
              quantile(builds, 0.99) / 1000.0,
              0,
              QString()};
        addRow(rows, b);
    }

    // --- the damage check at start: quick_check (used) against integrity_check ------------
    std::vector<std::pair<const char*, double>> checks;
    {
        const QByteArray path = (AppPath + "data/vtdb.mdb").toUtf8();
        const QByteArray key = SysSet->ini().readString("setup", "dbpsw", QString()).toUtf8();
        // integrity_check takes minutes at a million goods.
        const std::vector<const char*> pragmas =
            huge ? std::vector<const char*>{"PRAGMA quick_check"}
                 : std::vector<const char*>{"PRAGMA quick_check", "PRAGMA integrity_check"};
        for (const char* pragma : pragmas) {
            // A new connection each run, as at start: nothing of the file is decrypted yet.
            const double us = medianMicros(3, [&](int) {
                sqlite3* h = nullptr;
                sqlite3_open_v2(path.constData(), &h, SQLITE_OPEN_READONLY, nullptr);
                if (!key.isEmpty())
                    sqlite3_key(h, key.constData(), int(key.size()));
                sqlite3_exec(h, pragma, nullptr, nullptr, nullptr);
                sqlite3_close(h);
            });
            checks.emplace_back(pragma, us);
        }
    }

    print(rows);
    std::printf(
        "\ngoods %d, members %d; goods index: built in %.0f ms, %.1f MB; resident memory with it built "
        "%.1f MB (the memmem limit's own copy of the goods texts %.1f MB)\n",
        size.goods, size.members, buildMs, indexBytes / 1048576.0, rssWithIndex / 1024.0,
        goodsMemBytes / 1048576.0);
    std::printf("\ndamage check on a new connection (database %.0f MB):\n",
                QFileInfo(AppPath + "data/vtdb.mdb").size() / 1048576.0);
    for (const auto& [pragma, us] : checks)
        std::printf("  %-24s %10.1f ms\n", pragma, us / 1000.0);
    std::printf("\n");
    if (args.contains("--hot-path")) {
        delete DM;
        return 0;
    }
    bench::benchLists(DM->ADOConnection1, today, small);
    bench::benchPages(currentShop(), today, small);
    bench::benchBills(currentShop(), today, small);
    bench::benchReports(currentShop(), today, small);
    bench::benchDaily(currentShop(), today, small);
    bench::benchMoves(currentShop(), today, small);
    Shop stockShop = currentShop();
    bench::benchStock(stockShop, today, small);
    bench::benchAdmin(currentShop(), today, small);
    std::printf("\nfolder: %s\n", qPrintable(folder));
    delete DM;
    return 0;
}
