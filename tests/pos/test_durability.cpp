// A sale is all or nothing: a process killed at any moment, or an I/O error during the
// commit, never leaves part of a sale behind, and every sale reported as committed stays.
#define SQLITE_HAS_CODEC 1
#include "AppGlobals.h"
#include "Connection.h"
#include "FailingVfs.h"
#include "IniFile.h"
#include "PosSession.h"
#include "TDM.h"
#include "TSysSetCls.h"
#include "TestSupport.h"

#include <sqlcipher/sqlite3.h>

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>
#include <csignal>
#include <cstdio>

using namespace tp;

namespace
{

const QStringList kDiscountMembers = {"D1", "D2", "D3"};
const QStringList kStoredMembers = {"S1", "S2", "S3"};
const QStringList kGoods = {"G1", "G2", "G3", "G4", "G5"};

void seedShop(Connection& db)
{
    for (const QString& g : kGoods)
        db.exec("insert into "
                "goodsinfo(goodsid,goodsname,gjianma,unit,inprice,saleprice,costprice,isingoods,integral) "
                "values(:g,:n,'SP','个',3,7.5,3,1,0)",
                {g, QStringLiteral("商品") + g});
    for (const QString& m : kDiscountMembers)
        db.exec("insert into "
                "memberinfo(memid,mcid,mlid,mname,myhid,state,integral,balance,exprisedate,autoupdate,"
                "memrebate,isdef) values(:m,'01','MV01',:n,'YH01','正常',100,0,'',0,1,0)",
                {m, QStringLiteral("会员") + m});
    for (const QString& m : kStoredMembers)
        db.exec("insert into "
                "memberinfo(memid,mcid,mlid,mname,myhid,state,integral,balance,exprisedate,autoupdate,"
                "memrebate,isdef) values(:m,'02','MV01',:n,'YH01','正常',0,100000,'',0,1,0)",
                {m, QStringLiteral("会员") + m});
}

// Settles one sale of three lines for `member`: card payment for a stored-value card, cash
// otherwise. Answers the result of the settlement.
pos::SettlementResult sellOnce(pos::PosSession& s, const QString& member, int n)
{
    s.newSale(tp::currentShop());
    s.lookupMember(tp::currentShop(), member, pos::MemberMatch::Programmatic);
    for (int l = 0; l < 3; ++l)
        s.enterGoods(tp::currentShop(), kGoods.at((n + l) % kGoods.size()), pos::GoodsMatch::Programmatic);
    const pos::CheckoutResult co = s.checkout(tp::currentShop(), member, false);
    pos::Reckoning rk(co.billMoney, false, s.member(), tp::currentShop().settings);
    const bool stored = member.startsWith('S');
    const pos::PayMode mode = stored ? pos::PayMode{"PM002", QStringLiteral("会员卡")}
                                     : pos::PayMode{"PM001", QStringLiteral("现金")};
    rk.setAmount(co.billMoney);
    rk.enter(mode);
    return s.settle(tp::currentShop(), member, rk, mode, QString());
}

// The invariants of a database that sales were written to.
void checkConsistent(const QString& dbPath, const QString& key, const QStringList& reported)
{
    Connection db;
    db.open(dbPath, key);
    QCOMPARE(db.scalar("pragma integrity_check").toString(), QStringLiteral("ok"));
    // No part of a sale on its own.
    QCOMPARE(db.scalar("select count(*) from transinfo t where not exists (select 1 from transdetail d "
                       "where d.transcode=t.transcode)")
                 .toInt(),
             0);
    QCOMPARE(db.scalar("select count(*) from transinfo t where not exists (select 1 from trans_money_list p "
                       "where p.transcode=t.transcode)")
                 .toInt(),
             0);
    QCOMPARE(db.scalar("select count(*) from transdetail d where not exists (select 1 from transinfo t "
                       "where t.transcode=d.transcode)")
                 .toInt(),
             0);
    QCOMPARE(db.scalar("select count(*) from trans_money_list p where not exists (select 1 from transinfo t "
                       "where t.transcode=p.transcode)")
                 .toInt(),
             0);
    QCOMPARE(db.scalar("select count(*) from integralchangelog c where c.transcode<>'' and not exists "
                       "(select 1 from transinfo t where t.transcode=c.transcode)")
                 .toInt(),
             0);
    // Every line count is whole: three lines a sale.
    QCOMPARE(db.scalar("select count(*) from (select transcode from transdetail group by transcode "
                       "having count(*)<>3)")
                 .toInt(),
             0);
    // Every sale reported as committed is there.
    for (const QString& code : reported)
        QVERIFY2(db.scalar("select count(*) from transinfo where transcode=:c", {code}).toInt() == 1,
                 qPrintable(code));
    // Balances and points follow the documents that are there.
    for (const QString& m : kStoredMembers) {
        const double paid =
            db.scalar("select ifnull(sum(p.paymoney),0) from trans_money_list p join transinfo t "
                      "on t.transcode=p.transcode where t.csid=:m and p.paymode='PM002'",
                      {m})
                .toDouble();
        const double balance = db.scalar("select balance from memberinfo where memid=:m", {m}).toDouble();
        QVERIFY2(isZeroMoney(balance - (100000 - paid)), qPrintable(m));
    }
    for (const QString& m : kDiscountMembers) {
        const double earned =
            db.scalar("select ifnull(sum(cintegral),0) from integralchangelog where memid=:m", {m})
                .toDouble();
        const double points = db.scalar("select integral from memberinfo where memid=:m", {m}).toDouble();
        QVERIFY2(isZeroMoney(points - (100 + earned)), qPrintable(m));
    }
}

// The child: sells in a loop and reports each committed sale on stdout.
int runChild(const QString& folder)
{
    setAppPath(folder);
    SysSet = new TSysSetCls();
    SysSet->LoadSettings();
    DM = new TDM();
    DM->DataModuleCreate();
    pos::PosSession s;
    const QStringList members = kDiscountMembers + kStoredMembers;
    for (int n = 0;; ++n) {
        const pos::SettlementResult r = sellOnce(s, members.at(n % members.size()), n);
        if (r.outcome.ok) {
            std::printf("OK %s\n", qPrintable(r.billNo));
            std::fflush(stdout);
        }
    }
}

// A VFS over the default one that models a power failure. Writes go through to the files,
// but until a file is synced the content each 512-byte sector had at its last sync is
// kept. Once armed, after a countdown of writes, syncs and deletes the power fails: the
// write under way is torn (only some of its sectors land), and every later write, sync or
// delete fails. loseUnsynced() then does to the files what the disk does when the power
// comes back: each sector written since its file's last sync keeps its new content or goes
// back to the old one, and a file that grew may lose its new end.
struct PowerLossVfs {
    static constexpr qint64 kSector = 512;
    static inline sqlite3_vfs* base = nullptr;
    static inline sqlite3_vfs vfs{};
    static inline sqlite3_io_methods methods{};
    static inline int countdown = -1; // the call at 0 meets the power failure; -1 never
    static inline bool powerOff = false;
    static inline int calls = 0; // writes, syncs and deletes seen
    static inline QRandomGenerator* rng = nullptr;

    struct Unsynced {
        qint64 syncedSize = 0;
        QMap<qint64, QByteArray> oldSectors; // sector index -> content at the last sync
    };
    static inline QHash<QString, Unsynced> unsynced;

    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        char* name; // null for files without a name
    };

    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
    static QString nameOf(sqlite3_file* f)
    {
        const char* n = reinterpret_cast<File*>(f)->name;
        return n ? QString::fromUtf8(n) : QString();
    }
    // Counts a call; true when the power fails at it.
    static bool failsNow()
    {
        ++calls;
        if (countdown < 0)
            return false;
        if (countdown-- == 0) {
            powerOff = true;
            return true;
        }
        return false;
    }
    static void keepOldSectors(sqlite3_file* f, qint64 offset, qint64 size)
    {
        const QString name = nameOf(f);
        if (name.isEmpty())
            return;
        Unsynced& u = unsynced[name];
        for (qint64 s = offset / kSector; s * kSector < offset + size; ++s) {
            if (u.oldSectors.contains(s))
                continue;
            QByteArray old(int(kSector), '\0');
            real(f)->pMethods->xRead(real(f), old.data(), int(kSector), s * kSector); // zeros past the end
            u.oldSectors.insert(s, old);
        }
    }

    static int xClose(sqlite3_file* f)
    {
        const int rc = real(f)->pMethods ? real(f)->pMethods->xClose(real(f)) : SQLITE_OK;
        sqlite3_free(real(f));
        std::free(reinterpret_cast<File*>(f)->name);
        return rc;
    }
    static int xRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o)
    {
        return real(f)->pMethods->xRead(real(f), b, n, o);
    }
    static int xWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o)
    {
        if (powerOff)
            return SQLITE_IOERR_WRITE;
        if (failsNow()) {
            // Torn: the sectors up to a random boundary inside the write land.
            const qint64 firstBoundary = (o / kSector + 1) * kSector;
            qint64 cut = o;
            if (firstBoundary < o + n && rng->bounded(2))
                cut = qMin<qint64>(o + n,
                                   firstBoundary +
                                       kSector * rng->bounded(int((o + n - firstBoundary) / kSector) + 1));
            if (cut > o) {
                keepOldSectors(f, o, cut - o);
                real(f)->pMethods->xWrite(real(f), b, int(cut - o), o);
            }
            return SQLITE_IOERR_WRITE;
        }
        keepOldSectors(f, o, n);
        return real(f)->pMethods->xWrite(real(f), b, n, o);
    }
    static int xTruncate(sqlite3_file* f, sqlite3_int64 s)
    {
        if (powerOff)
            return SQLITE_IOERR_TRUNCATE;
        return real(f)->pMethods->xTruncate(real(f), s);
    }
    static int xSync(sqlite3_file* f, int fl)
    {
        if (powerOff || failsNow())
            return SQLITE_IOERR_FSYNC;
        const int rc = real(f)->pMethods->xSync(real(f), fl);
        if (rc == SQLITE_OK && !nameOf(f).isEmpty()) {
            sqlite3_int64 size = 0;
            real(f)->pMethods->xFileSize(real(f), &size);
            unsynced[nameOf(f)] = Unsynced{size, {}};
        }
        return rc;
    }
    static int xFileSize(sqlite3_file* f, sqlite3_int64* s)
    {
        return real(f)->pMethods->xFileSize(real(f), s);
    }
    static int xLock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
    static int xUnlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
    static int xCheckReservedLock(sqlite3_file* f, int* o)
    {
        return real(f)->pMethods->xCheckReservedLock(real(f), o);
    }
    static int xFileControl(sqlite3_file* f, int op, void* a)
    {
        return real(f)->pMethods->xFileControl(real(f), op, a);
    }
    static int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
    static int xDeviceCharacteristics(sqlite3_file* f)
    {
        return real(f)->pMethods->xDeviceCharacteristics(real(f));
    }

    static int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
    {
        auto* file = reinterpret_cast<File*>(f);
        file->name = nullptr;
        file->base.pMethods = nullptr;
        if (powerOff)
            return SQLITE_CANTOPEN;
        file->real = static_cast<sqlite3_file*>(sqlite3_malloc(base->szOsFile));
        memset(file->real, 0, size_t(base->szOsFile));
        const int rc = base->xOpen(base, name, file->real, flags, outFlags);
        if (rc != SQLITE_OK) {
            sqlite3_free(file->real);
            return rc;
        }
        file->base.pMethods = &methods;
        if (name) {
            file->name = strdup(name);
            sqlite3_int64 size = 0;
            file->real->pMethods->xFileSize(file->real, &size);
            if (!unsynced.contains(QString::fromUtf8(name)))
                unsynced.insert(QString::fromUtf8(name), Unsynced{size, {}});
        }
        return SQLITE_OK;
    }
    static int xDelete(sqlite3_vfs*, const char* name, int syncDir)
    {
        if (powerOff || failsNow())
            return SQLITE_IOERR_DELETE;
        unsynced.remove(QString::fromUtf8(name));
        return base->xDelete(base, name, syncDir);
    }

    // What the disk holds when the power comes back; the power is on again after it.
    static void loseUnsynced()
    {
        for (auto it = unsynced.cbegin(); it != unsynced.cend(); ++it) {
            QFile file(it.key());
            if (!file.exists() || !file.open(QIODevice::ReadWrite))
                continue;
            for (auto s = it->oldSectors.cbegin(); s != it->oldSectors.cend(); ++s) {
                if (rng->bounded(2) == 0)
                    continue; // this sector reached the disk
                file.seek(s.key() * kSector);
                file.write(s.value());
            }
            if (file.size() > it->syncedSize && rng->bounded(2))
                file.resize(it->syncedSize);
        }
        unsynced.clear();
        powerOff = false;
        countdown = -1;
    }

    static void install()
    {
        if (base)
            return;
        base = sqlite3_vfs_find(nullptr);
        vfs = *base;
        vfs.zName = "powerloss";
        vfs.szOsFile = int(sizeof(File));
        vfs.xOpen = xOpen;
        vfs.xDelete = xDelete;
        methods.iVersion = 1;
        methods.xClose = xClose;
        methods.xRead = xRead;
        methods.xWrite = xWrite;
        methods.xTruncate = xTruncate;
        methods.xSync = xSync;
        methods.xFileSize = xFileSize;
        methods.xLock = xLock;
        methods.xUnlock = xUnlock;
        methods.xCheckReservedLock = xCheckReservedLock;
        methods.xFileControl = xFileControl;
        methods.xSectorSize = xSectorSize;
        methods.xDeviceCharacteristics = xDeviceCharacteristics;
        sqlite3_vfs_register(&vfs, 1);
    }
};

} // namespace

class TestDurability : public QObject
{
    Q_OBJECT
private slots:
    void killedAtRandomMomentsLeavesWholeSales();
    void ioErrorDuringCommitLeavesAllOrNothing();
    void powerLossAtRandomMomentsLeavesWholeSales();
};

void TestDurability::killedAtRandomMomentsLeavesWholeSales()
{
    test::TestProgramDir dir;
    seedShop(dir.db());
    IniFile(dir.file("setup.ini")).writeBool("setup", "bzerosale", true);
    dir.stopDataModule();

    QStringList reported;
    QRandomGenerator rng(1234);
    for (int round = 0; round < 6; ++round) {
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(), {"--child", dir.path()});
        QVERIFY(child.waitForStarted(5000));
        QVERIFY(child.waitForReadyRead(10000)); // at least one sale went through
        QTest::qWait(int(rng.bounded(20, 250)));
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(5000));
        for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
            if (line.startsWith("OK "))
                reported << QString::fromLatin1(line.mid(3));
        checkConsistent(dir.dbPath(), dir.dbKey(), reported);
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY(reported.size() >= 6);
}

void TestDurability::ioErrorDuringCommitLeavesAllOrNothing()
{
    test::FailingVfs::install();
    test::TestProgramDir dir; // opened through the failing VFS, disarmed
    seedShop(dir.db());
    SysSet->bzerosale = true;
    pos::PosSession s;
    // A clean sale first, to count its writes and syncs.
    test::FailingVfs::calls = 0;
    QVERIFY(sellOnce(s, "D1", 0).outcome.ok);
    const int ioCalls = test::FailingVfs::calls;
    QVERIFY(ioCalls > 0);
    int refused = 0, committed = 0;
    QStringList reported;
    const int step = qMax(1, ioCalls / 30);
    for (int n = 0; n <= ioCalls + 1; n += step) {
        test::FailingVfs::countdown = n; // the n-th write or sync of this sale fails
        test::FailingVfs::failures = 0;
        const pos::SettlementResult r = sellOnce(s, (kDiscountMembers + kStoredMembers).at(n % 6), n);
        const bool failed = test::FailingVfs::failures > 0;
        test::FailingVfs::countdown = -1;
        if (r.outcome.ok) {
            ++committed;
            reported << r.billNo;
            QVERIFY(!failed);
        } else {
            ++refused;
            QVERIFY(!r.outcome.messages.isEmpty());
        }
        // A fresh connection sees all of the sale or none of it.
        dir.stopDataModule();
        checkConsistent(dir.dbPath(), dir.dbKey(), reported);
        if (QTest::currentTestFailed())
            return;
        dir.startDataModule();
        SysSet->bzerosale = true;
    }
    QVERIFY(refused > 0);
    QVERIFY(committed > 0);
}

void TestDurability::powerLossAtRandomMomentsLeavesWholeSales()
{
    PowerLossVfs::install();
    QRandomGenerator rng(4321);
    PowerLossVfs::rng = &rng;
    test::TestProgramDir dir;
    seedShop(dir.db());
    dir.stopDataModule();
    {
        // A raw key: the file stays encrypted, and the many reopens skip the key derivation.
        sqlite3* h = nullptr;
        QCOMPARE(
            sqlite3_open_v2(QFile::encodeName(dir.dbPath()).constData(), &h, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
        const QByteArray oldKey = dir.dbKey().toUtf8();
        const QByteArray rawKey = "x'" + QByteArray(32, '\x5c').toHex() + "'";
        sqlite3_key(h, oldKey.constData(), int(oldKey.size()));
        QCOMPARE(sqlite3_rekey(h, rawKey.constData(), int(rawKey.size())), SQLITE_OK);
        sqlite3_close(h);
        IniFile(dir.file("setup.ini")).writeString("setup", "dbpsw", QString::fromLatin1(rawKey));
    }
    dir.startDataModule();
    QCOMPARE(DM->startupProblem(), QString());
    SysSet->bzerosale = true;
    pos::PosSession s;
    const QStringList members = kDiscountMembers + kStoredMembers;
    PowerLossVfs::calls = 0;
    QVERIFY(sellOnce(s, "D1", 0).outcome.ok);
    const int ioCalls = PowerLossVfs::calls;
    QVERIFY(ioCalls > 0);

    QStringList reported;
    int cuts = 0, refused = 0;
    for (int run = 1; cuts < 200 && run <= 1000; ++run) {
        PowerLossVfs::countdown = int(rng.bounded(ioCalls + 2));
        const pos::SettlementResult r = sellOnce(s, members.at(run % members.size()), run);
        if (r.outcome.ok)
            reported << r.billNo;
        else
            ++refused;
        if (!PowerLossVfs::powerOff) {
            PowerLossVfs::countdown = -1;
            continue;
        }
        ++cuts;
        // The power fails: the program is gone, and the disk keeps what it keeps.
        dir.stopDataModule();
        PowerLossVfs::loseUnsynced();
        checkConsistent(dir.dbPath(), dir.dbKey(), reported);
        if (QTest::currentTestFailed()) {
            qWarning("run %d", run);
            return;
        }
        dir.startDataModule();
        QCOMPARE(DM->startupProblem(), QString());
        SysSet->bzerosale = true;
    }
    QCOMPARE(cuts, 200);
    QVERIFY(refused > 0);
    QVERIFY(!reported.isEmpty());
}

int main(int argc, char** argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--child") {
        QCoreApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    TestDurability t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_durability.moc"
