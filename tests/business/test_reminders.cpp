/*
 * Exercises the reminder and the income and expense functions against a DailyShop that each test
 * needing a database builds afresh, so ids and row counts start from a known state. Rows go in
 * through saveReminder and saveCostRecord, or by plain SQL where a test needs a state those calls
 * are not used for. They come back by SQL on the tables or by running the returned Statement
 * inside an outer select. The day asked about is passed as an argument, while the shop supplies
 * the time of day and the operator, 007.
 */
#include "DailyFixture.h"
#include "IncomeExpense.h"
#include "Reminders.h"

#include <QtTest>

using namespace tp::business;
using tp::test::business::DailyShop;

namespace
{
// Wraps the statement as a subselect so that the rows come by id whatever order the statement
// itself gives. The statement must therefore expose columns named content and id. Its parameters
// pass through unchanged, since the wrapper adds none.
QStringList contents(tp::Connection& db, const tp::Statement& st)
{
    QStringList out;
    db.forEachRow(QStringLiteral("select content from (") + st.sql + QStringLiteral(") order by id"),
                  st.params, [&](const QVariantList& row) {
                      out << row.value(0).toString();
                      return true;
                  });
    return out;
}

// Returns an unsaved reminder with just the text and the kind set; the caller fills in the day
// fields that kind needs. The literal holds UTF-8 bytes, hence fromUtf8.
Reminder reminder(const char* content, RemindKind kind)
{
    Reminder r;
    r.content = QString::fromUtf8(content);
    r.kind = kind;
    return r;
}
} // namespace

// No slot relies on another: those that touch data make their own DailyShop, so a single one can
// be run alone.
class TestReminders : public QObject
{
    Q_OBJECT
private slots:
    void eachKindStoresOnlyItsColumns();
    void dueDays();
    void listHidesDeletedOperatorsAndSearches();
    void todayEntriesBirthdaysFirst();
    void stepping();
    void incomeAndExpense();
    void remarkHistory();
    void incomeExpenseList();
};

void TestReminders::eachKindStoresOnlyItsColumns()
{
    DailyShop s;
    // The date and the day of the month are filled on purpose although the reminder is weekly:
    // they must not reach its row. The blanks around the content and the result must be trimmed
    // away.
    Reminder r = reminder("  盘点  ", RemindKind::Weekly);
    r.result = QStringLiteral(" 已处理 ");
    r.weekdays = {true, false, true, false, false, false, true};
    r.date = QDate(2024, 5, 1);
    r.monthDay = 9;
    QVERIFY(saveReminder(s.shop, r).ok);
    QVERIFY(r.id > 0);
    // One string covers the columns together. In SQLite a null joined with || makes the whole
    // string null, so the nullable columns go through ifnull, and '-' then also tells a null from
    // an empty text.
    const QString row =
        QStringLiteral("select content||'|'||result||'|'||category||'|'||ifnull(rdate,'-')||'|'||"
                       "ifnull(month_day,'-')||'|'||ifnull(year_month,'-')||'|'||"
                       "week_1||week_2||week_3||week_4||week_5||week_6||week_7||'|'||operid from "
                       "remind where id=:id");
    // 1010001 stands for week_1, week_3 and week_7, set from indexes 0, 2 and 6 of weekdays.
    QCOMPARE(s.db().scalar(row, {r.id}).toString(), QStringLiteral("盘点|已处理|每周|-|-|-|1010001|007"));

    // Made monthly: the weekdays and the date go, only the day of the month stays.
    Reminder edited = loadReminder(s.db(), r.id);
    QCOMPARE(edited.weekdays[6], true);
    edited.kind = RemindKind::Monthly;
    edited.monthDay = 12;
    // A second shop on the same database with another operator: the edit must record 000, who
    // saved last, in place of 007.
    tp::Shop other{s.db(), {}, QStringLiteral("000")};
    QVERIFY(saveReminder(other, edited).ok);
    // The id stays, so saving a loaded reminder updates its row instead of adding one.
    QCOMPARE(edited.id, r.id);
    // The day was set as 12 and reads 12.0 because the column yields a real number, which ||
    // writes with its decimal.
    QCOMPARE(s.db().scalar(row, {r.id}).toString(), QStringLiteral("盘点|已处理|每月|-|12.0|-|0000000|000"));

    Reminder once = reminder("交房租", RemindKind::Once);
    once.date = QDate(2024, 6, 1);
    // All seven flags are set and must still be stored as 0000000, because a one-time reminder has
    // no weekdays.
    once.weekdays.fill(true);
    QVERIFY(saveReminder(s.shop, once).ok);
    QCOMPARE(s.db().scalar(row, {once.id}).toString(),
             QStringLiteral("交房租||一次性|2024-06-01|-|-|0000000|007"));

    // Content that is blank after trimming counts as empty. The refusal carries the message and
    // the name of the control to focus, and the row count of 2 below shows that nothing was
    // stored.
    Reminder empty = reminder("   ", RemindKind::Once);
    const tp::Outcome refused = saveReminder(s.shop, empty);
    QVERIFY(!refused.ok);
    QCOMPARE(refused.text, QStringLiteral("请填写提醒内容！"));
    QCOMPARE(refused.focus, QStringLiteral("Memo1"));
    QCOMPARE(s.rows("remind"), 2);
}

// Saves a one-time, a weekly, a monthly and a yearly reminder, and a yearly one for a day that
// never comes. 12 May 2024 is the date of the first, a Sunday, a 12th and the yearly 5-12 at once,
// so four are due together; the later dates then take the kinds apart.
void TestReminders::dueDays()
{
    DailyShop s;
    Reminder once = reminder("一次", RemindKind::Once);
    once.date = QDate(2024, 5, 12);
    Reminder sunday = reminder("周日", RemindKind::Weekly);
    // The weekdays run from Monday at index 0, so index 6 is Sunday.
    sunday.weekdays[6] = true;
    Reminder monthly = reminder("每月12", RemindKind::Monthly);
    monthly.monthDay = 12;
    Reminder yearly = reminder("五月十二", RemindKind::Yearly);
    yearly.yearMonth = 5;
    yearly.yearDay = 12;
    Reminder feb30 = reminder("二月三十", RemindKind::Yearly);
    feb30.yearMonth = 2;
    feb30.yearDay = 30;
    // The order of saving fixes the ids, and with them the order in which contents() returns the
    // texts.
    for (Reminder* r : {&once, &sunday, &monthly, &yearly, &feb30})
        QVERIFY(saveReminder(s.shop, *r).ok);

    QCOMPARE(contents(s.db(), dueRemindersQuery(QDate(2024, 5, 12))), // a Sunday
             (QStringList{"一次", "周日", "每月12", "五月十二"}));
    QCOMPARE(contents(s.db(), dueRemindersQuery(QDate(2024, 6, 12))), (QStringList{"每月12"})); // a Wednesday
    // Another Sunday, but not a 12th. The one-time reminder of 12 May is absent, so it does not
    // stay due after its day.
    QCOMPARE(contents(s.db(), dueRemindersQuery(QDate(2024, 5, 19))), (QStringList{"周日"}));
    // no day of any year is 30 February
    for (QDate d(2024, 2, 25); d <= QDate(2024, 3, 3); d = d.addDays(1))
        QVERIFY(!contents(s.db(), dueRemindersQuery(d)).contains(QStringLiteral("二月三十")));
}

void TestReminders::listHidesDeletedOperatorsAndSearches()
{
    DailyShop s;
    Reminder a = reminder("会员生日送礼", RemindKind::Monthly);
    a.monthDay = 12;
    Reminder b = reminder("进货", RemindKind::Monthly);
    b.monthDay = 12;
    b.result = QStringLiteral("已通知会员");
    Reminder c = reminder("对账", RemindKind::Monthly);
    c.monthDay = 12;
    for (Reminder* r : {&a, &b, &c})
        QVERIFY(saveReminder(s.shop, *r).ok);
    // Operator 999 is unknown to the shop, which puts this reminder in the state of one whose
    // operator was deleted.
    s.db().exec(QStringLiteral("update remind set operid='999' where id=:id"), {c.id});

    QCOMPARE(contents(s.db(), reminderListQuery()), (QStringList{"会员生日送礼", "进货"}));
    // The search text is trimmed and looked for in the result as well as in the content: 进货 is
    // found only through its result 已通知会员. The next search matches in the middle of a text, so it
    // is not tied to the beginning.
    QCOMPARE(contents(s.db(), reminderListQuery(QStringLiteral(" 会员 "))),
             (QStringList{"会员生日送礼", "进货"}));
    QCOMPARE(contents(s.db(), reminderListQuery(QStringLiteral("生日"))), (QStringList{"会员生日送礼"}));
    // an operator's reminders stay due after the operator is gone
    QCOMPARE(contents(s.db(), dueRemindersQuery(QDate(2024, 5, 12))),
             (QStringList{"会员生日送礼", "进货", "对账"}));
    deleteReminder(s.db(), a.id);
    QCOMPARE(contents(s.db(), reminderListQuery()), (QStringList{"进货"}));
}

// Checks the entries for one day: the birthdays are gathered into a single entry that comes first,
// and the due reminder follows as an entry of its own.
void TestReminders::todayEntriesBirthdaysFirst()
{
    DailyShop s; // 2024-05-12, lunar 04-05
    // Inserts a member directly. Just the id, the name, the birth date and its calendar vary; the
    // other columns get fixed values.
    const auto birthday = [&](const char* id, const char* name, const char* date, const char* type) {
        s.db().exec(
            QStringLiteral("insert into memberinfo(memid,mcid,mlid,psw,mname,jianma,cardtype,myhid,state,"
                           "integral,balance,indate,autoupdate,isdef,birthday,birthdaytype) values(:id,'01',"
                           "'MV01','',:n,'','身份证','YH01','正常',0,0,'2024-01-01',0,0,:b,:t)"),
            {QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(date),
             QString::fromUtf8(type)});
    };
    birthday("2001", "甲", "1980-05-12", "公历");
    birthday("2002", "乙", "1990-05-12", "公历");
    birthday("2003", "丙", "1975-05-12", "公历");
    birthday("2004", "丁", "1985-04-05", "农历");
    birthday("2005", "戊", "1985-04-05", "公历"); // a solar 5 April: not today
    birthday("2006", "己", "1985-05-12", "农历"); // a lunar 12 May: not today
    Reminder r = reminder("交电费", RemindKind::Monthly);
    r.monthDay = 12;
    QVERIFY(saveReminder(s.shop, r).ok);

    // The year of birth plays no part: 2001 to 2003 match on 05-12. 2004 matches because this day
    // is 04-05 in the lunar calendar. The four lines form one entry, each ended by a line break,
    // so the list has two elements and not five.
    const QStringList entries = todayEntries(s.db(), QDate(2024, 5, 12), true);
    QCOMPARE(entries, (QStringList{"会员：2001  甲  今天生日(公历)\n会员：2002  乙  今天生日(公历)\n"
                                   "会员：2003  丙  今天生日(公历)\n会员：2004  丁  今天生日(农历)\n",
                                   "交电费"}));
    QCOMPARE(todayEntries(s.db(), QDate(2024, 5, 12), false), (QStringList{"交电费"}));
    // With nobody born and nothing due the list is empty; there is no blank entry for the
    // birthdays.
    QVERIFY(todayEntries(s.db(), QDate(2024, 5, 13), true).isEmpty());
    // Read through the month-and-day index, never by a scan of every member.
    const tp::Statement born = birthdaysQuery(QDate(2024, 5, 12));
    const tp::Recordset plan = s.db().query(QStringLiteral("EXPLAIN QUERY PLAN ") + born.sql, born.params);
    QString steps;
    // Column 3 of SQLite's query plan is its detail text, which names the index used or the table
    // scanned.
    for (int r = 0; r < plan.rowCount(); ++r)
        steps += plan.value(r, 3).toString() + QLatin1Char('\n');
    QVERIFY2(steps.contains(QLatin1String("ix_member_birthday")) &&
                 !steps.contains(QLatin1String("SCAN TABLE memberinfo")),
             qPrintable(steps));
}

// A button goes off only after a step that had nowhere to go, not on arrival at an end. With two
// entries, next() from 甲 shows 乙 and leaves both buttons on; one more next() still shows 乙 and
// turns the next button off.
void TestReminders::stepping()
{
    // An empty list still has a text to show, so a caller need not treat it apart.
    EntrySteps none({});
    QCOMPARE(none.shown(), QStringLiteral("今日无提醒"));

    // With a single entry both buttons are off from the start, before any step is tried.
    EntrySteps one({"甲"});
    QVERIFY(!one.previousEnabled() && !one.nextEnabled());
    QCOMPARE(one.shown(), QStringLiteral("甲"));

    EntrySteps two({"甲", "乙"});
    QVERIFY(two.previousEnabled() && two.nextEnabled());
    two.previous(); // at the beginning: stays, "上一条" off
    QCOMPARE(two.shown(), QStringLiteral("甲"));
    QVERIFY(!two.previousEnabled() && two.nextEnabled());
    two.next();
    QCOMPARE(two.shown(), QStringLiteral("乙"));
    QVERIFY(two.previousEnabled() && two.nextEnabled());
    two.next(); // past the end: keeps the last, "下一条" off
    QCOMPARE(two.shown(), QStringLiteral("乙"));
    QVERIFY(two.previousEnabled() && !two.nextEnabled());
    // A step that succeeds turns the opposite button on again, as next() did for the previous
    // button above.
    two.previous();
    QCOMPARE(two.shown(), QStringLiteral("甲"));
    QVERIFY(two.previousEnabled() && two.nextEnabled());
}

void TestReminders::incomeAndExpense()
{
    DailyShop s; // now 15:30:12
    QStringList history;
    // The date comes from the argument and the time from the shop's clock, which gives 2008-05-01
    // 15:30:12 in the row read back below.
    const tp::Outcome in = saveCostRecord(s.shop, s.dir.path(), CostMode::Income, QDate(2008, 5, 1), 100,
                                          QStringLiteral("废品"), history);
    QVERIFY(in.ok);
    QCOMPARE(in.text, QStringLiteral("操作完成！"));
    // Amounts are stored with four decimals: 100.123456 is read back as 100.1235.
    QVERIFY(saveCostRecord(s.shop, s.dir.path(), CostMode::Expense, QDate(2008, 5, 2), 100.123456,
                           QStringLiteral("水费"), history)
                .ok);
    // A negative amount is accepted and keeps its sign; it is zero that gets refused.
    QVERIFY(
        saveCostRecord(s.shop, s.dir.path(), CostMode::Expense, QDate(2008, 5, 2), -20, QString(), history)
            .ok);
    // 0.00004 is not zero, but it becomes 0.0000 at four decimals and must be refused in the same
    // way.
    for (double zero : {0.0, 0.00004}) {
        const tp::Outcome refused = saveCostRecord(s.shop, s.dir.path(), CostMode::Income, QDate(2008, 5, 1),
                                                   zero, QString(), history);
        QVERIFY(!refused.ok);
        QCOMPARE(refused.text, QStringLiteral("请填写金额！"));
        QCOMPARE(refused.focus, QStringLiteral("ATCurrencyEdit1"));
    }
    QStringList rows;
    s.db().forEachRow(
        QStringLiteral("select eventdate||'|'||inmoney||'|'||outmoney||'|'||operid||'|'||remark||'|'||"
                       "inout from costinfo order by id"),
        {}, [&](const QVariantList& row) {
            rows << row.value(0).toString();
            return true;
        });
    // The mode decides the column: income goes to inmoney and expense to outmoney, and the other
    // one holds 0.
    QCOMPARE(rows, (QStringList{"2008-05-01 15:30:12|100.0|0.0|007|废品|收入",
                                "2008-05-02 15:30:12|0.0|100.1235|007|水费|支出",
                                "2008-05-02 15:30:12|0.0|-20.0|007||支出"}));

    // A database error is shown with its message; nothing is booked.
    s.db().exec(QStringLiteral(
        "create trigger refuse before insert on costinfo begin select raise(abort,'磁盘已满'); end"));
    const tp::Outcome failed =
        saveCostRecord(s.shop, s.dir.path(), CostMode::Income, QDate(2008, 5, 1), 5, QString(), history);
    QVERIFY(!failed.ok);
    QVERIFY2(failed.text.contains(QStringLiteral("磁盘已满")), qPrintable(failed.text));
    // Still the three rows from above: neither the two refused amounts nor the failed insert left
    // one behind.
    QCOMPARE(s.rows("costinfo"), 3);
}

void TestReminders::remarkHistory()
{
    DailyShop s;
    // No file has been written yet, and a missing history loads as an empty list rather than as an
    // error.
    QStringList history = loadRemarkHistory(s.dir.path(), CostMode::Income);
    QVERIFY(history.isEmpty());
    for (const char* remark : {"", " 房租 ", "房租", "", "押金"})
        QVERIFY(saveCostRecord(s.shop, s.dir.path(), CostMode::Income, QDate(2024, 5, 12), 1,
                               QString::fromUtf8(remark), history)
                    .ok);
    // The booking keeps the remark as typed, blanks included; trimming applies to the history
    // alone.
    QCOMPARE(s.db().scalar(QStringLiteral("select remark from costinfo where id=2")).toString(),
             QStringLiteral(" 房租 "));
    // Five bookings leave three entries, in the order of first use. The empty remark is kept once,
    // and the one with blanks around it equals 房租 after trimming.
    QCOMPARE(loadRemarkHistory(s.dir.path(), CostMode::Income), (QStringList{"", "房租", "押金"}));
    QFile f(s.dir.file(QStringLiteral("inm.dat")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // One entry stands on each line, so the line break at the start is the empty remark.
    QCOMPARE(f.readAll(), QByteArray("\n房租\n押金\n"));
    // Each mode has its own file: booking income must not create the one for expenses.
    QVERIFY(!QFile::exists(s.dir.file(QStringLiteral("outm.dat"))));

    // an older file in GBK is read as such
    QFile old(s.dir.file(QStringLiteral("outm.dat")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    // The lines end with a carriage return and a line feed, and the entries must come back without
    // either.
    old.write(QByteArray("\xcb\xae\xb7\xd1\r\n\xb5\xe7\xb7\xd1\r\n")); // 水费, 电费
    // Closed before the load, so that the bytes have left the buffer of QFile.
    old.close();
    QCOMPARE(loadRemarkHistory(s.dir.path(), CostMode::Expense), (QStringList{"水费", "电费"}));
}

void TestReminders::incomeExpenseList()
{
    DailyShop s;
    QStringList history;
    // QVERIFY returns from the lambda only: a failed booking is recorded as a failure, but the
    // test goes on with the next one.
    const auto book = [&](CostMode m, const QDate& d, double money) {
        QVERIFY(saveCostRecord(s.shop, s.dir.path(), m, d, money, QString(), history).ok);
    };
    book(CostMode::Income, QDate(2024, 4, 30), 1);
    book(CostMode::Income, QDate(2024, 5, 1), 10);
    book(CostMode::Expense, QDate(2024, 5, 1), 2.5);
    book(CostMode::Expense, QDate(2024, 5, 31), 4);
    book(CostMode::Income, QDate(2024, 6, 1), 100);
    s.db().exec(QStringLiteral("insert into costinfo(eventdate,inmoney,outmoney,operid,remark,inout) "
                               "values('2024-05-15 10:00:00',7,0,'999','','收入')")); // operator gone
    // Reduces the statement to one string: the row count, both totals and the earliest date.
    // total() gives 0.0 over no rows where sum() would give null, and ifnull covers min(); a
    // single null would make the whole string null.
    const auto sums = [&](const QDate& from, const QDate& to) {
        const tp::Statement st = incomeExpenseQuery(from, to);
        return s.db()
            .scalar(QStringLiteral(
                        "select "
                        "count(*)||'|'||total(inmoney)||'|'||total(outmoney)||'|'||ifnull(min(eventdate),'') "
                        "from (") +
                        st.sql + QLatin1Char(')'),
                    st.params)
            .toString();
    };
    // Both ends of the range count, and a booking late on 31 May is still inside. Income is 10 and
    // expense 2.5 + 4 = 6.5. The 7 booked under 999 is missing, and the date comes without its
    // time.
    QCOMPARE(sums(QDate(2024, 5, 1), QDate(2024, 5, 31)), QStringLiteral("3|10.0|6.5|2024-05-01"));
    // Five rows of the six, with income of 1 + 10 + 100 = 111: even the widest range leaves out
    // the one under 999, so its operator excludes it and not its date.
    QCOMPARE(sums(QDate(1900, 1, 1), QDate(9999, 12, 31)), QStringLiteral("5|111.0|6.5|2024-04-30"));
    QCOMPARE(sums(QDate(2024, 6, 2), QDate(2024, 6, 30)), QStringLiteral("0|0.0|0.0|"));
    // A value for printing is asked for by its name, here the end date, and comes as
    // year-month-day text.
    QCOMPARE(
        incomeExpensePrintValue(QDate(2024, 5, 1), QDate(2024, 5, 31), QStringLiteral("结束日期")).toString(),
        QStringLiteral("2024-05-31"));

    // The sums above would not notice a slow query, for instance one that applies a function to
    // eventdate. The plan must therefore name the date index.
    const tp::Statement st = incomeExpenseQuery(QDate(2024, 5, 1), QDate(2024, 5, 31));
    const tp::Recordset plan = s.db().query(QStringLiteral("EXPLAIN QUERY PLAN ") + st.sql, st.params);
    QStringList lines;
    for (plan.first(); !plan.eof(); plan.next())
        lines << plan.str(QStringLiteral("detail"));
    QVERIFY2(lines.join(QLatin1Char(' ')).contains(QStringLiteral("ix_costinfo_date")),
             qPrintable(lines.join(" | ")));
}

// A QCoreApplication is enough, since no window is opened here.
QTEST_GUILESS_MAIN(TestReminders)
#include "test_reminders.moc"
