// The program's start as a person meets it, each start a process of its own:
//   tradepost-startbench --folder DIR [--runs N] [--cold] [--table FILE --size GOODS]
// Process start to the main window with the login taken at once, against a bare open (key
// and a first read) with a dialog shown; the first line typed as the main window opens
// against one typed ten seconds later; resident memory after the main window with both
// indexes built; the login's longest event-loop stall while the indexes build (the login
// left open until both are handed over). --cold empties the system's file cache before each
// start (root only). The shop folder is written to (the login's log rows): use a copy.
#define SQLITE_HAS_CODEC 1
#include "AppGlobals.h"
#include "BenchTools.h"
#include "EntrySequence.h"
#include "GoodsIndex.h"
#include "GuardedApplication.h"
#include "IniFile.h"
#include "MemberIndex.h"
#include "MsgBox.h"
#include "PosSession.h"
#include "Shop.h"
#include "TDM.h"
#include "TForm1.h"
#include "TSysSetCls.h"
#include "TextIndex.h"
#include "Translations.h"

#include <sqlcipher/sqlite3.h>

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <unistd.h>
#include <vector>

using namespace tp;

namespace
{

QString folderArg(const QStringList& args)
{
    const int i = args.indexOf("--folder");
    QString folder = i >= 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
    if (!folder.isEmpty() && !folder.endsWith('/'))
        folder += '/';
    return folder;
}

// Longest gap between two turns of the event loop, measured by a timer that asks for a turn
// every millisecond.
class StallMeter
{
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (m_last >= 0)
                m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_clock.start();
        m_last = -1;
        m_longest = 0;
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    double longestMs() const { return double(m_longest) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = -1;
    qint64 m_longest = 0;
};

bool indexesReady()
{
    return DM && DM->ADOConnection1.isOpen() && goods::GoodsIndex::of(DM->ADOConnection1).isReady() &&
           members::MemberIndex::of(DM->ADOConnection1).isReady();
}

// Where the resident memory goes once both indexes are in, in megabytes: the two indexes'
// texts, what SQLite holds in all (the main connection's page cache within it), and what the
// allocator keeps freed.
QString memoryDetail()
{
    Connection& db = DM->ADOConnection1;
    int cacheUsed = 0, highwater = 0;
    sqlite3_db_status(db.handle(), SQLITE_DBSTATUS_CACHE_USED, &cacheUsed, &highwater, 0);
    sqlite3_int64 sqliteUsed = 0, sqliteTop = 0;
    sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &sqliteUsed, &sqliteTop, 0);
    const struct mallinfo2 m = mallinfo2();
    const double mb = 1024.0 * 1024.0;
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(double(goods::GoodsIndex::of(db).memoryBytes()) / mb, 0, 'f', 1)
        .arg(double(members::MemberIndex::of(db).memoryBytes()) / mb, 0, 'f', 1)
        .arg(double(sqliteUsed) / mb, 0, 'f', 1)
        .arg(double(cacheUsed) / mb, 0, 'f', 1)
        .arg(double(m.fordblks) / mb, 0, 'f', 1);
}

// What the first scans type: a barcode and a member card that exist (from the middle of their
// tables), read before anything is timed.
struct Scans {
    QString barcode;
    QString card;
};

Scans scansOf(Connection& db)
{
    Scans s;
    s.barcode = db.scalar(QStringLiteral("select barcode from goodsinfo where rowid=(select max(rowid)/2 "
                                         "from goodsinfo)"))
                    .toString();
    s.card = db.scalar(QStringLiteral("select memid from memberinfo where rowid=(select max(rowid)/2 "
                                      "from memberinfo)"))
                 .toString();
    return s;
}

// The cashier's Enter on a text, as the cashier page calls it, on a new sale.
template <typename Enter> double typedMicros(Enter enter)
{
    const Shop shop = currentShop();
    pos::PosSession session;
    session.newSale(shop);
    QElapsedTimer t;
    t.start();
    enter(session, shop);
    return double(t.nsecsElapsed()) / 1000.0;
}

// A goods text, or a member's.
double typedGoodsMicros(const QString& text)
{
    return typedMicros(
        [&](pos::PosSession& s, const Shop& shop) { s.enterGoods(shop, text, pos::GoodsMatch::Typed); });
}

double typedMemberMicros(const QString& text)
{
    return typedMicros(
        [&](pos::PosSession& s, const Shop& shop) { s.lookupMember(shop, text, pos::MemberMatch::Typed); });
}

// The scans typed one after the other: an existing barcode, a member card, a partial text that
// many goods hold, and a code no goods item has (which waits for what is left of the build).
QString typedScans(const Scans& s)
{
    const double barcode = typedGoodsMicros(s.barcode);
    const double card = typedMemberMicros(s.card);
    const double partial = typedGoodsMicros(QStringLiteral("牛奶"));
    const double miss = typedGoodsMicros(QStringLiteral("Z0912345"));
    return QStringLiteral("%1 %2 %3 %4")
        .arg(barcode, 0, 'f', 0)
        .arg(card, 0, 'f', 0)
        .arg(partial, 0, 'f', 0)
        .arg(miss, 0, 'f', 0);
}

// One start of the program in this process. `mode`: "now" (the login taken at once, a line
// typed as the main window opens), "later" (the same, the line typed ten seconds later),
// "stall" (the login left open until both indexes are handed over). Prints one line.
int childProgram(int argc, char** argv, const QString& folder, const QString& mode)
{
    GuardedApplication app(argc, argv);
    installChineseTranslations();
    setAppPath(folder);
    SysSet = new TSysSetCls();
    MsgBox::setHook([](const MsgBoxCall& call) {
        std::fprintf(stderr, "message: %s\n", qPrintable(call.text));
        return QMessageBox::Ok;
    });
    StallMeter stalls;
    double stallMs = -1;
    bool loginSeen = false;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!loginSeen) {
            QWidget* login = QApplication::activeModalWidget();
            if (!login || login->objectName() != QLatin1String("LoginFrm"))
                return;
            loginSeen = true;
            if (mode == QLatin1String("stall") || mode == QLatin1String("warm")) {
                stalls.start();
                return;
            }
            login->findChild<QPushButton*>("BitBtn1")->click();
            return;
        }
        if (mode == QLatin1String("warm")) {
            // A start before the timed ones: the login taken once both indexes are in and their
            // shared codes kept (the timed starts end too soon for the workers to keep them).
            const QString path = DM ? DM->ADOConnection1.path() : QString();
            if (path.isEmpty() || !indexesReady() ||
                !QFile::exists(TextIndex::codesPath(path, "goodsinfo")) ||
                !QFile::exists(TextIndex::codesPath(path, "memberinfo")))
                return;
            watch.stop();
            if (QWidget* login = QApplication::activeModalWidget())
                login->findChild<QPushButton*>("BitBtn2")->click();
            return;
        }
        if (mode == QLatin1String("stall") && stallMs < 0) {
            if (!indexesReady())
                return;
            stalls.stop();
            stallMs = stalls.longestMs();
            if (QWidget* login = QApplication::activeModalWidget())
                login->findChild<QPushButton*>("BitBtn1")->click();
            return;
        }
        if (!Form1 || !Form1->isVisible())
            return;
        watch.stop();
        const double windowRss = bench::residentMb();
        std::printf("window\n");
        std::fflush(stdout);
        const int delayMs = mode == QLatin1String("later") ? 10000 : 0;
        const Scans scans = mode == QLatin1String("stall") ? Scans() : scansOf(DM->ADOConnection1);
        QTimer::singleShot(delayMs, [&, windowRss, scans] {
            const QString firstLines = mode == QLatin1String("stall") ? QString() : typedScans(scans);
            // Memory once both indexes are in: wait for them (a start typed at once).
            QTimer* ready = new QTimer(qApp);
            QObject::connect(ready, &QTimer::timeout, [&, windowRss, firstLines, ready] {
                if (!indexesReady())
                    return;
                ready->stop();
                std::printf("scans %s\n", qPrintable(firstLines));
                std::printf("result 0 %.1f %.1f %.1f %.2f\n", windowRss, bench::residentMb(),
                            bench::statusMegabytes("VmHWM"), stallMs);
                std::printf("detail %s\n", qPrintable(memoryDetail()));
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
            ready->start(20);
        });
    });
    watch.start();
    const int rc = runGuardedEntrySequence();
    delete SysSet;
    SysSet = nullptr;
    return rc;
}

// A bare open of the same file with its key and a first read, then a dialog shown.
int childBare(int argc, char** argv, const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("data/vtdb.mdb"));
    const QByteArray key =
        IniFile(folder + QStringLiteral("setup.ini")).readString("setup", "dbpsw", QString()).toUtf8();
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (!key.isEmpty())
        sqlite3_key(db, key.constData(), int(key.size()));
    sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("登录"));
    dialog.show();
    QTimer::singleShot(0, [] {
        std::printf("window\n");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    const int rc = QApplication::exec();
    sqlite3_close(db);
    return rc;
}

struct Start {
    double windowMs = 0;
    QStringList scans;  // the first scans' times (µs): barcode, card, partial text, miss
    QStringList result; // the child's figures
    QStringList detail; // where its memory went
};

bool dropCaches()
{
    ::sync();
    QFile f(QStringLiteral("/proc/sys/vm/drop_caches"));
    return f.open(QIODevice::WriteOnly) && f.write("3\n") == 2;
}

Start startChild(const QString& self, const QString& folder, const QString& mode, bool cold)
{
    if (cold && !dropCaches())
        qFatal("the file cache cannot be emptied here (root only)");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    p.start(self, {QStringLiteral("--child"), mode, QStringLiteral("--folder"), folder});
    Start s;
    QByteArray out;
    while (p.state() != QProcess::NotRunning || p.bytesAvailable() > 0) {
        p.waitForReadyRead(50);
        out += p.readAll();
        if (s.windowMs == 0 && out.contains("window\n"))
            s.windowMs = double(t.nsecsElapsed()) / 1e6;
        if (p.state() == QProcess::NotRunning && p.bytesAvailable() == 0)
            break;
    }
    p.waitForFinished(-1);
    for (const QByteArray& line : out.split('\n'))
        if (line.startsWith("scans "))
            s.scans = QString::fromLatin1(line.mid(6)).split(' ');
        else if (line.startsWith("result "))
            s.result = QString::fromLatin1(line.mid(7)).split(' ');
        else if (line.startsWith("detail "))
            s.detail = QString::fromLatin1(line.mid(7)).split(' ');
    return s;
}

double at(const Start& s, int i)
{
    return i < s.result.size() ? s.result.at(i).toDouble() : -1;
}

double med(std::vector<double> v)
{
    return v.empty() ? 0 : bench::median(std::move(v));
}

double top(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const QString folder = folderArg(args);
    if (folder.isEmpty()) {
        std::fprintf(stderr, "usage: tradepost-startbench --folder DIR [--runs N] [--cold]\n");
        return 2;
    }
    const int ci = args.indexOf("--child");
    if (ci >= 0 && ci + 1 < args.size()) {
        const QString mode = args.at(ci + 1);
        return mode == QLatin1String("bare") ? childBare(argc, argv, folder)
                                             : childProgram(argc, argv, folder, mode);
    }
    const int ri = args.indexOf("--runs");
    const int runs = ri >= 0 && ri + 1 < args.size() ? args.at(ri + 1).toInt() : 5;
    const bool cold = args.contains("--cold");
    const QString self = QString::fromLocal8Bit(argv[0]);

    // The warm-up start keeps the shared codes again (those of an earlier run may be of other
    // code columns, and would be waited for in vain).
    for (const char* table : {"goodsinfo", "memberinfo"})
        QFile::remove(TextIndex::codesPath(folder + QStringLiteral("data/vtdb.mdb"), table));
    startChild(self, folder, QStringLiteral("warm"), false);
    std::vector<double> ours, bare, rssWindow, rssIndexed, peak, stall;
    std::vector<std::vector<double>> firstNow(4), firstLater(4); // barcode, card, partial text, miss
    const auto keepScans = [](const Start& s, std::vector<std::vector<double>>& into) {
        for (size_t k = 0; k < into.size(); ++k)
            if (int(k) < s.scans.size())
                into[k].push_back(s.scans.at(int(k)).toDouble());
    };
    std::vector<std::vector<double>> detail(5);
    for (int i = 0; i < runs; ++i) {
        // Ours and the bare open take turns at going first.
        const auto one = [&](bool mine) {
            if (mine) {
                const Start s = startChild(self, folder, QStringLiteral("now"), cold);
                ours.push_back(s.windowMs);
                keepScans(s, firstNow);
                rssWindow.push_back(at(s, 1));
                rssIndexed.push_back(at(s, 2));
                peak.push_back(at(s, 3));
                for (size_t d = 0; d < detail.size(); ++d)
                    if (int(d) < s.detail.size())
                        detail[d].push_back(s.detail.at(int(d)).toDouble());
            } else {
                bare.push_back(startChild(self, folder, QStringLiteral("bare"), cold).windowMs);
            }
        };
        one(i % 2 == 0);
        one(i % 2 != 0);
    }
    if (!cold) {
        for (int i = 0; i < std::min(runs, 3); ++i) {
            keepScans(startChild(self, folder, QStringLiteral("later"), false), firstLater);
            stall.push_back(at(startChild(self, folder, QStringLiteral("stall"), false), 4));
        }
    }
    const double ratio = med(bare) > 0 ? med(ours) / med(bare) : 0;
    std::printf("%s file cache, %d starts each (medians, highest in brackets)\n", cold ? "cold" : "warm",
                runs);
    std::printf("| case | figure | target |\n|---|---:|---:|\n");
    std::printf("| process start to the main window, the login taken at once (ms) | %.0f (%.0f) | |\n",
                med(ours), top(ours));
    std::printf("| process start to a dialog after a bare open (ms) | %.0f (%.0f) | |\n", med(bare),
                top(bare));
    std::printf("| ratio | %.2f | ≤ 1.5 |\n", ratio);
    const char* const scanNames[] = {"an existing barcode", "a member card", "a partial text (牛奶)",
                                     "a code no goods item has"};
    for (size_t k = 0; k < firstNow.size(); ++k) {
        std::printf("| first scans as the main window opens: %s (µs) | %.0f (%.0f) | |\n", scanNames[k],
                    med(firstNow[k]), top(firstNow[k]));
        if (firstLater[k].empty())
            continue;
        std::printf("| the same typed ten seconds later (µs) | %.0f (%.0f) | |\n", med(firstLater[k]),
                    top(firstLater[k]));
        if (k < 2)
            std::printf("| ratio | %.2f | ≤ 1.5 |\n",
                        med(firstLater[k]) > 0 ? med(firstNow[k]) / med(firstLater[k]) : 0);
    }
    if (!firstLater[0].empty()) {
        std::printf(
            "| the login's longest event-loop stall while the indexes build (ms) | %.1f (%.1f) | < 50 |\n",
            med(stall), top(stall));
    }
    std::printf("| resident memory as the main window shows (MB) | %.1f | |\n", med(rssWindow));
    std::printf("| resident memory after the main window, both indexes built (MB) | %.1f (%.1f) | < 150 |\n",
                med(rssIndexed), top(rssIndexed));
    std::printf("| peak resident memory of those starts (MB) | %.1f (%.1f) | |\n", med(peak), top(peak));
    // The table's rows (--table FILE --size GOODS).
    const int ti = args.indexOf("--table");
    const int si = args.indexOf("--size");
    if (ti >= 0 && ti + 1 < args.size() && si >= 0 && si + 1 < args.size()) {
        const QString how = cold ? QStringLiteral(", file cache emptied") : QString();
        bench::TableCase start{
            QStringLiteral("process start to the main window, Return at the login's map") + how,
            med(ours),
            med(bare),
            QStringLiteral("the bare program: opens the file, derives its key through SQLCipher, "
                           "reads the schema, shows an empty dialog"),
            1.5,
            QStringLiteral("ms")};
        bench::record(start);
        const QString later = QStringLiteral("the same scan typed ten seconds later");
        for (size_t k = 0; k < 2 && !cold; ++k)
            bench::record({QStringLiteral("first scan as the main window opens: %1")
                               .arg(QString::fromUtf8(scanNames[k])),
                           med(firstNow[k]), med(firstLater[k]), later, 1.5});
        if (!cold) {
            bench::TableCase partial{QStringLiteral("a partial text (牛奶) typed in the first second"),
                                     med(firstNow[2]) / 1000.0,
                                     0,
                                     QStringLiteral("—"),
                                     0,
                                     QStringLiteral("ms")};
            partial.limit = 300;
            bench::record(partial);
            bench::TableCase rss{QStringLiteral("resident memory after the main window, both indexes built"),
                                 med(rssIndexed),
                                 0,
                                 QStringLiteral("—"),
                                 0,
                                 QStringLiteral("MB")};
            rss.limit = 150;
            bench::record(rss);
        }
        bench::keepRecorded(args.at(ti + 1), args.at(si + 1).toInt());
    }
    const char* const parts[] = {"the goods index", "the member index", "SQLite in all",
                                 "the main connection's page cache (within SQLite's)",
                                 "freed, within the allocator's heaps (whole free pages given back)"};
    for (size_t d = 0; d < detail.size(); ++d)
        std::printf("| of that resident memory: %s (MB) | %.1f | |\n", parts[d], med(detail[d]));
    return 0;
}
