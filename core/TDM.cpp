#define SQLITE_HAS_CODEC 1
#include "TDM.h"
#include "AppGlobals.h"
#include "Clock.h"
#include "DatabaseCheck.h"
#include "DbError.h"
#include "IniFile.h"
#include "Schema.h"

#include <sqlcipher/sqlite3.h>

#include <QFileInfo>

TDM* DM = nullptr;

namespace
{

// The connection's wait for a lock another connection holds: up to 5 s, as SQLite's own busy
// timeout, except that the damage check reading beside the program lets go of the file at once.
// The lock is tried again every few milliseconds (SQLite's own waits grow to 100 ms): the
// readers beside the program (the check, the index builds) let go within milliseconds, and
// the write follows as soon as they have.
int waitForLock(void* dm, int count)
{
    if (tp::DatabaseCheckRun* check = static_cast<TDM*>(dm)->damageCheck(); check && !check->isDone())
        check->yieldToWriter();
    static const int delays[] = {1, 2, 5};
    static const int totals[] = {0, 1, 3};
    const int steps = int(sizeof(delays) / sizeof(delays[0]));
    const int timeoutMs = 5000;
    int delay = 0;
    int prior = 0;
    if (count < steps) {
        delay = delays[count];
        prior = totals[count];
    } else {
        delay = delays[steps - 1];
        prior = totals[steps - 1] + delay * (count - (steps - 1));
    }
    if (prior + delay > timeoutMs) {
        delay = timeoutMs - prior;
        if (delay <= 0)
            return 0;
    }
    sqlite3_sleep(delay);
    return 1;
}

} // namespace

TDM::TDM(QObject* parent) : QObject(parent) {}

TDM::~TDM()
{
    if (DM == this)
        DM = nullptr;
}

void TDM::buildConnectionSettings()
{
    m_dbPath = AppPath + QStringLiteral("data/vtdb.mdb");
    const tp::IniFile ini(AppPath + QStringLiteral("setup.ini"));
    m_key = ini.readString(QStringLiteral("setup"), QStringLiteral("dbpsw"), QString());
    m_backupFolder = ini.readString(QStringLiteral("setup"), QStringLiteral("sBackPath"),
                                    AppPath + QStringLiteral("backup"));
}

void TDM::DataModuleCreate(DamageCheck check)
{
    buildConnectionSettings();
    m_startupProblem.clear();
    m_upgradeError.clear();
    m_damageCheck.reset();
    m_repairsPending = false;
    m_damaged = false;
    // SQLite takes an empty file for an empty database: a file too small to hold one page is
    // a damaged copy (never opened, so nothing is written into it).
    if (const QFileInfo file(m_dbPath); file.exists() && file.size() < 512) {
        m_startupProblem = tp::damagedDatabaseMessage(m_dbPath, m_backupFolder,
                                                      QStringLiteral("文件只有 %1 字节").arg(file.size()));
        return;
    }
    try {
        ADOConnection1.open(m_dbPath, m_key);
    } catch (const tp::DbError& e) {
        const int code = e.code() & 0xff;
        if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
            m_startupProblem = tp::damagedDatabaseMessage(m_dbPath, m_backupFolder, e.message());
        else if (QFileInfo::exists(m_dbPath))
            m_startupProblem =
                QStringLiteral("无法打开数据库文件 %1。\n详细信息：%2").arg(m_dbPath, e.message());
        // A missing file: the first query of the login raises the error again and the
        // start-up guard reports it.
        return;
    }
    watchLocks();
    // The check reads every page, so it goes beside the start when the start writes nothing
    // before it passed. An upgrade or a new index would write: those wait for it here.
    const bool alongside = check == DamageCheck::Alongside && schemaIsCurrent();
    if (!alongside) {
        // A damaged file is noticed before anything reads or writes it.
        const QString damage = check == DamageCheck::Done ? QString() : damageProblem();
        if (!damage.isEmpty()) {
            refuseDamaged(damage);
            return;
        }
        try {
            UpgradeDatabase();
            ensureIndexes();
        } catch (const std::exception&) {
            // What stops the program is found by the checks below.
        }
        runRepairs();
    }
    // A rolled-back write: nothing of it stays in the file.
    m_startupProblem = usabilityProblem();
    if (!m_startupProblem.isEmpty()) {
        ADOConnection1.close();
        return;
    }
    if (alongside) {
        m_repairsPending = true;
        m_damageCheck = std::make_unique<tp::DatabaseCheckRun>(m_dbPath, m_key);
    }
}

void TDM::startDamageCheck()
{
    if (m_damageCheck)
        m_damageCheck->start();
}

bool TDM::awaitDamageCheck()
{
    if (m_damageCheck) {
        m_damageCheck->wait();
        const QString damage = m_damageCheck->problem();
        if (!damage.isEmpty() && m_startupProblem.isEmpty())
            refuseDamaged(damage);
    }
    return m_startupProblem.isEmpty();
}

bool TDM::finishStartup()
{
    if (!awaitDamageCheck())
        return false;
    if (m_repairsPending) {
        m_repairsPending = false;
        runRepairs();
    }
    return true;
}

bool TDM::schemaIsCurrent()
{
    try {
        return ADOConnection1.scalar(QStringLiteral("select ver from dbver")).toInt() ==
                   tp::Schema::CurrentVersion &&
               tp::Schema::indexesComplete(ADOConnection1);
    } catch (const std::exception&) {
        return false; // the checks that run first say why
    }
}

QString TDM::damageProblem()
{
    try {
        return tp::quickCheckProblems(ADOConnection1);
    } catch (const tp::DbError& e) {
        return e.message();
    }
}

void TDM::refuseDamagedFile(const QString& detail)
{
    if (m_damaged)
        return;
    refuseDamaged(detail);
}

void TDM::watchLocks()
{
    sqlite3_busy_handler(ADOConnection1.handle(), &waitForLock, this);
}

void TDM::refuseDamaged(const QString& detail)
{
    m_damaged = true;
    ADOConnection1.close();
    m_startupProblem = tp::damagedDatabaseMessage(m_dbPath, m_backupFolder, detail);
}

void TDM::runRepairs()
{
    try {
        ExpireMemberCards();
        FixCostPrice();
    } catch (const std::exception&) {
        // A repair that fails is tried again at the next start; what stops the program is
        // found by the write check.
    }
}

QString TDM::usabilityProblem()
{
    try {
        const int ver = ADOConnection1.scalar(QStringLiteral("select ver from dbver")).toInt();
        if (ver != tp::Schema::CurrentVersion) {
            QString text =
                ver < tp::Schema::CurrentVersion
                    ? QStringLiteral(
                          "数据库升级没有完成（现在是第 %1 版，程序需要第 %2 版），程序不能使用它。\n"
                          "请检查磁盘空间和程序目录的写入权限，然后重新启动程序，程序会再次升级。")
                    : QStringLiteral("数据库是第 %1 版，本程序只能使用第 %2 版的数据库。");
            text = text.arg(ver).arg(tp::Schema::CurrentVersion);
            if (!m_upgradeError.isEmpty())
                text += QStringLiteral("\n详细信息：") + m_upgradeError;
            return text;
        }
        // A write that is rolled back: a read-only folder or file, or a full disk, shows here
        // and not at the first sale.
        ADOConnection1.begin();
        try {
            ADOConnection1.exec(QStringLiteral("update dbver set ver=ver"));
        } catch (...) {
            if (ADOConnection1.inTransaction())
                ADOConnection1.rollback();
            throw;
        }
        ADOConnection1.rollback();
    } catch (const tp::DbError& e) {
        return QStringLiteral("数据库文件 %1 不能写入，程序不能使用它。\n"
                              "请检查程序目录和数据库文件是否只读、磁盘是否已满。\n详细信息：%2")
            .arg(m_dbPath, e.message());
    }
    return QString();
}

void TDM::ensureOpen()
{
    if (ADOConnection1.isOpen())
        return;
    if (m_damaged)
        throw tp::DbError(m_startupProblem, SQLITE_CORRUPT);
    if (m_dbPath.isEmpty())
        buildConnectionSettings();
    ADOConnection1.open(m_dbPath, m_key);
    watchLocks();
}

void TDM::closeConnection()
{
    if (ADOConnection1.inTransaction())
        ADOConnection1.commit();
    ADOConnection1.close();
}

void TDM::UpgradeDatabase()
{
    ensureOpen();
    tp::Connection& db = ADOConnection1;
    for (;;) {
        if (db.inTransaction())
            db.commit();
        const tp::Recordset rs = db.query(QStringLiteral("select ver from dbver"));
        if (rs.rowCount() == 0)
            return;
        const int ver = int(tp::variantNumber(rs.value(0, 0)));
        if (ver < 1 || ver >= tp::Schema::CurrentVersion)
            return;
        // Each step's schema changes, data changes and version bump commit together.
        db.begin();
        try {
            applyStep(ver);
            db.exec(QStringLiteral("update dbver set ver=:ver"), {ver + 1});
            db.commit();
        } catch (const std::exception& e) {
            m_upgradeError = QString::fromUtf8(e.what());
            if (db.inTransaction())
                db.rollback();
            return;
        }
    }
}

void TDM::applyStep(int from)
{
    tp::Connection& db = ADOConnection1;
    const QString addRight =
        QStringLiteral("insert into rightsinfo(rightid,rightname,parentid) values(:rid,:rn,:pid)");
    // Text concatenation with ||: "+" would turn the rights list into a number.
    const QString appendRights =
        QStringLiteral("update operinfo set rights=ifnull(rights,'')||:rg where operid=:opid");
    switch (from) {
    case 1:
        db.execScript(QStringLiteral("alter table memberinfo add column memrebate REAL DEFAULT 1"));
        db.exec(QStringLiteral("update memberinfo set memrebate=1"));
        break;
    case 2:
        db.execScript(QStringLiteral("alter table goodsinfo add column costprice REAL DEFAULT 0"));
        db.exec(QStringLiteral("update goodsinfo set costprice=inprice"));
        break;
    case 3:
        db.execScript(QStringLiteral("alter table operinfo add column usedweb INTEGER DEFAULT 0"));
        db.exec(QStringLiteral("update operinfo set usedweb=0"));
        db.exec(QStringLiteral("update operinfo set usedweb=1 where operid='000'"));
        break;
    case 4:
        // jianma becomes a nullable Text(20); SQLite's TEXT column already is.
        break;
    case 5:
        db.execScript(tp::Schema::goodsActionLogDdl());
        db.execScript(QStringLiteral(
            "CREATE INDEX IF NOT EXISTS ix_action_goods ON goodsactionlog(goodsid, actionbegin)"));
        db.exec(addRight, {QStringLiteral("111"), QStringLiteral("商品促销活动管理"), QStringLiteral("100")});
        db.exec(appendRights, {QStringLiteral("\r\n111"), QStringLiteral("000")});
        break;
    case 6:
        db.exec(addRight, {QStringLiteral("317"), QStringLiteral("库存盘点"), QStringLiteral("300")});
        db.exec(addRight, {QStringLiteral("414"), QStringLiteral("库存盘点查询"), QStringLiteral("400")});
        db.exec(appendRights, {QStringLiteral("\r\n317\r\n414"), QStringLiteral("000")});
        break;
    case 7:
        db.execScript(tp::Schema::integralChangeLogDdl());
        db.execScript(QStringLiteral(
            "CREATE INDEX IF NOT EXISTS ix_points_member ON integralchangelog(memid, changedate)"));
        break;
    case 8:
        db.exec(
            QStringLiteral("insert into integralchangelog(memid,cintegral,transcode,changetype,changedate) "
                           "select memid,integral,'','原始积分',:cd from memberinfo "
                           "where round(ifnull(integral,0),4)<>0 and ifnull(isdef,0)=0"),
            {tp::Clock::nowText()});
        break;
    case 9:
        db.exec(addRight, {QStringLiteral("213"), QStringLiteral("积分清零"), QStringLiteral("200")});
        db.exec(appendRights, {QStringLiteral("\r\n213"), QStringLiteral("000")});
        break;
    default:
        break;
    }
}

void TDM::ensureIndexes()
{
    // Shops made before an index was added get it at the next start.
    if (ADOConnection1.scalar(QStringLiteral("select ver from dbver")).toInt() == tp::Schema::CurrentVersion)
        tp::Schema::createIndexes(ADOConnection1);
}

QString TDM::expireCardsStatement()
{
    return QStringLiteral("update memberinfo set state =:st where exprisedate>:ep1 and exprisedate<:ep2 "
                          "and ifnull(state,'')<>'失效'");
}

QString TDM::fixCostStatement()
{
    return QStringLiteral(
        "update goodsinfo set costprice = inprice where costprice=0 and ifnull(inprice,1)<>0");
}

void TDM::ExpireMemberCards()
{
    ensureOpen();
    // Only cards to mark are read: the partial index ix_member_expiry holds the cards not
    // marked yet, by expiry date ("<>''" and ">''" agree on texts, and ">" seeks). A card
    // already marked is left as it is, which is what marking it again would give.
    ADOConnection1.exec(expireCardsStatement(), {QStringLiteral("失效"), QString(), tp::Clock::todayText()});
}

void TDM::FixCostPrice()
{
    ensureOpen();
    // Only goods to repair are read (the partial index ix_goods_costzero); a goods item whose
    // purchase price is 0 too would stay as it is.
    ADOConnection1.exec(fixCostStatement());
}
