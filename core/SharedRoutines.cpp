/*
 * Gives the windows their shared database lookups, system log writes and hotkey map. Queries go
 * through OpenQuery, and a null recordset stands for no rows. The category and rights loaders fill
 * the same global CategoryArray, so a window must load its kind right before walking the tree.
 */
#include "SharedRoutines.h"
#include "AppGlobals.h"
#include "Clock.h"
#include "QueryRoutines.h"
#include "Shop.h"

#include <QFile>
#include <stdexcept>

void tp::writeSysLog(const Shop& shop, const QString& eventType, const QString& content)
{
    tp::execQuery(
        shop.db,
        QStringLiteral(
            "insert into syslog(eventdate,eventtype,eventcontent,operid) values(:ed,:et,:ec,:opid)"),
        {tp::Clock::nowText(), eventType, content, shop.operatorId});
}

// Builds a fresh shop for each call, so the row carries the operator logged in at that moment.
void WriteSysLog(const QString& eventType, const QString& content)
{
    tp::writeSysLog(tp::currentShop(), eventType, content);
}

static void loadCategoryTable(const QString& sql, const char* id, const char* name, const char* parent)
{
    // Emptied before the query, so a result without rows leaves an empty table and a zero count,
    // not the previous kind's rows.
    CategoryArray.clear();
    CategoryCount = 0;
    const tp::Recordset rs = OpenQuery(sql);
    if (!rs)
        return;
    CategoryArray.reserve(rs.rowCount());
    // Id and parent id are cut to the same 50 characters, so a long parent id still matches its
    // parent's cut id.
    for (rs.first(); !rs.eof(); rs.next())
        CategoryArray.push_back(TCategoryRec{rs.str(QLatin1String(id)).left(50),
                                             rs.str(QLatin1String(name)).left(50),
                                             rs.str(QLatin1String(parent)).left(50)});
    CategoryCount = int(CategoryArray.size());
}

void LoadGoodsCategories()
{
    loadCategoryTable(
        QStringLiteral("select categoryid,category,parentid from goodscategory order by categoryid,parentid"),
        "categoryid", "category", "parentid");
}

void LoadRightsInfo()
{
    loadCategoryTable(
        QStringLiteral("select rightid,rightname,parentid from rightsinfo order by rightid,parentid"),
        "rightid", "rightname", "parentid");
}

QString TodayWeekKey()
{
    return weekdayColumn(tp::Clock::today().dayOfWeek());
}

// On Wednesday 15 May the query matches rows with that rdate, month_day 15, year_month 5 with
// year_day 15, or week_3 set to 1.
void OpenTodayReminders(tp::Recordset& rs)
{
    const QDate today = tp::Clock::today();
    // The weekday column comes from the fixed week_1..week_7 list, never from input.
    rs = OpenQuery(QStringLiteral("select content from remind where (rdate=:rd or month_day=:md or "
                                  "(year_month=:ym and year_day=:yd) or %1=:wk) order by id")
                       .arg(TodayWeekKey()),
                   {tp::dayText(today), today.day(), today.month(), today.day(), 1});
}

void OpenGoodsActions(const QString& goodsId, tp::Recordset& rs)
{
    // Read once, so both bounds test the same day even around midnight.
    const QString today = tp::Clock::todayText();
    rs = OpenQuery(QStringLiteral("select * from goodsactionlog where goodsid=:gid and (actionbegin<=:ba and "
                                  "actionend>=:ea) order by id"),
                   {goodsId, today, today});
}

void LoadHotkeys()
{
    QFile f(AppPath + QStringLiteral("hotkey.dat"));
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Cannot read %1: %2").arg(f.fileName(), f.errorString()).toStdString());
    // Collected apart, so a failed open leaves the old HotkeyList. Blank lines are dropped, so
    // list positions can differ from line numbers in the file.
    QStringList lines;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    HotkeyList = lines;
}

// Both values are evaluated before the call, whichever is returned.
QVariant VarIIf(bool condition, const QVariant& ifTrue, const QVariant& ifFalse)
{
    return condition ? ifTrue : ifFalse;
}

bool TransCodeExists(const QString& transCode)
{
    return !OpenQuery(QStringLiteral("select transcode from transinfo where transcode=:tc"), {transCode})
                .isNull();
}
