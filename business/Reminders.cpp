/*
 * Stores reminders, finds those due on a day together with members' birthdays, and steps through
 * the resulting entries. A reminder's kind decides which schedule columns are filled on saving;
 * the due query looks at those columns alone and not at the kind. todayEntries() turns both
 * queries into a list of texts, which EntrySteps takes over and walks with a position and two
 * flags for the directions.
 */
#include "Reminders.h"

#include "Clock.h"
#include "Lunar.h"

namespace tp::business
{

namespace
{
// The position is the RemindKind value, as both conversions below cast between them, and the text
// is what the category column stores. Changing a text makes stored rows read back as one-off
// reminders.
const char* const kKindTexts[] = {"一次性", "每周", "每月", "每年"};

// The list's columns; the reminders of deleted operators are left out.
const char* const kListSelect =
    "select T1.id as id,T1.content as content,T1.result as result,T1.category as "
    "category,T1.rdate as rdate,T1.year_month as year_month,T1.year_day as "
    "year_day,T1.month_day as month_day,T1.week_1 as week_1,T1.week_2 as "
    "week_2,T1.week_3 as week_3,T1.week_4 as week_4,T1.week_5 as week_5,T1.week_6 "
    "as week_6,T1.week_7 as week_7,T2.opername as opername from remind T1 join "
    "operinfo T2 on T1.operid=T2.operid";
} // namespace

QString remindKindText(RemindKind kind)
{
    return QString::fromUtf8(kKindTexts[int(kind)]);
}

// Text that matches no kind, including an empty one, counts as Once.
RemindKind remindKindOf(const QString& category)
{
    for (int i = 0; i < 4; ++i)
        if (category == QString::fromUtf8(kKindTexts[i]))
            return RemindKind(i);
    return RemindKind::Once;
}

// When no row has the id, the answer is a default Reminder that doesn't carry the id asked for.
Reminder loadReminder(Connection& db, int id)
{
    Reminder r;
    const Recordset rs = db.query(QStringLiteral("select * from remind where id=:id"), {id});
    if (rs.rowCount() == 0)
        return r;
    r.id = id;
    r.content = rs.str(QStringLiteral("content"));
    r.result = rs.str(QStringLiteral("result"));
    r.kind = remindKindOf(rs.str(QStringLiteral("category")));
    r.date = QDate::fromString(rs.str(QStringLiteral("rdate")), QStringLiteral("yyyy-MM-dd"));
    // Index 0 is week_1, which the due query treats as Monday, as QDate counts weekdays from 1 for
    // Monday to 7 for Sunday.
    for (int d = 0; d < 7; ++d)
        r.weekdays[size_t(d)] = rs.num(QStringLiteral("week_%1").arg(d + 1)) != 0;
    r.monthDay = int(rs.num(QStringLiteral("month_day")));
    r.yearMonth = int(rs.num(QStringLiteral("year_month")));
    r.yearDay = int(rs.num(QStringLiteral("year_day")));
    return r;
}

// Changes r itself: the texts are trimmed, and a new reminder gets its id. Only blank content is
// answered as a refusal; a database error is not caught here, unlike in saveCostRecord().
Outcome saveReminder(const Shop& shop, Reminder& r)
{
    r.content = r.content.trimmed();
    r.result = r.result.trimmed();
    if (r.content.isEmpty())
        return Outcome::refuse(QStringLiteral("请填写提醒内容！"), QStringLiteral("Memo1"));
    const QVariant null;
    // Fields of the other kinds are stored as null, whatever r still holds. Without this, a
    // reminder changed from monthly to weekly would keep coming up on its old day of the month.
    // The order must match the markers of both the insert and the update.
    QVariantList values{r.result,
                        r.content,
                        remindKindText(r.kind),
                        r.kind == RemindKind::Once ? QVariant(dayText(r.date)) : null,
                        r.kind == RemindKind::Yearly ? QVariant(r.yearMonth) : null,
                        r.kind == RemindKind::Yearly ? QVariant(r.yearDay) : null,
                        r.kind == RemindKind::Monthly ? QVariant(r.monthDay) : null};
    for (int d = 0; d < 7; ++d)
        values << (r.kind == RemindKind::Weekly && r.weekdays[size_t(d)] ? 1 : 0);
    // An update also sets operid, so the reminder passes to the operator who saved it last.
    values << shop.operatorId;
    const QString columns = QStringLiteral(
        "result=:re,content=:con,category=:ct,rdate=:rdate,year_month=:ym,year_day=:yd,month_day=:md,"
        "week_1=:w1,week_2=:w2,week_3=:w3,week_4=:w4,week_5=:w5,week_6=:w6,week_7=:w7,operid=:operid");
    inTransaction(shop.db, [&] {
        if (r.id == 0) {
            shop.db.exec(
                QStringLiteral("insert into remind(result,content,category,rdate,year_month,year_day,"
                               "month_day,week_1,week_2,week_3,week_4,week_5,week_6,week_7,operid) "
                               "values(:re,:con,:ct,:rdate,:ym,:yd,:md,:w1,:w2,:w3,:w4,:w5,:w6,:w7,"
                               ":operid)"),
                values);
            // With the id kept, a second save of the same object updates the row instead of
            // inserting another.
            r.id = int(shop.db.lastInsertId());
        } else {
            // The id goes last because :id closes the update; the insert has no such marker.
            values << r.id;
            shop.db.exec(QStringLiteral("update remind set ") + columns + QStringLiteral(" where id=:id"),
                         values);
        }
    });
    return Outcome::done();
}

void deleteReminder(Connection& db, int id)
{
    db.exec(QStringLiteral("delete from remind where id=:id"), {id});
}

// A blank search lists all reminders whose operator exists; otherwise the text may stand anywhere
// in content or result, so the pattern is passed twice.
Statement reminderListQuery(const QString& search)
{
    const QString text = search.trimmed();
    if (text.isEmpty())
        return {QString::fromUtf8(kListSelect), {}};
    const QString like = QLatin1Char('%') + text + QLatin1Char('%');
    return {QString::fromUtf8(kListSelect) +
                QStringLiteral(" where (T1.content like :ct or T1.result like :rt)"),
            {like, like}};
}

// The day must be valid: dayOfWeek() of an invalid date is 0, which would name a column outside
// week_1 to week_7.
Statement dueRemindersQuery(const QDate& day)
{
    // The weekday column is one of the fixed names week_1..week_7, never input.
    const QString week = QStringLiteral("week_%1").arg(day.dayOfWeek());
    // For Friday 2024-03-15 this finds a one-off for that date, month_day 15, year_month 3 with
    // year_day 15, and week_5 set to 1. A month_day of 31 is passed over in shorter months. The
    // null columns give the result the same column names as the reminder list.
    return {QStringLiteral("select id as id,content as content,null as result,null as category,null as rdate,"
                           "null as year_month,null as year_day,null as month_day,null as week_1,null as "
                           "week_2,null as week_3,null as week_4,null as week_5,null as week_6,null as "
                           "week_7,null as opername from remind where (rdate=:rd or month_day=:md or "
                           "(year_month=:ym and year_day=:yd) or %1=:wk)")
                .arg(week),
            {dayText(day), day.day(), day.month(), day.day(), 1}};
}

// Each calendar's month and day is paired with its own birthdaytype, so a lunar birthday isn't
// matched against the solar date. The ifnull is needed because joining a null name would make the
// whole text null.
Statement birthdaysQuery(const QDate& day)
{
    // Month and day as index ix_member_birthday holds them: the members born on them are read
    // from it, not from a scan of every member.
    return {
        QStringLiteral("select '会员：'||memid||'  '||ifnull(mname,'')||'  今天生日('||birthdaytype||')' as "
                       "content from memberinfo where ((substr(birthday,-5)=:bt1 and birthdaytype=:btt1) "
                       "or (substr(birthday,-5)=:bt2 and birthdaytype=:btt2)) order by memid"),
        {day.toString(QStringLiteral("MM-dd")), QStringLiteral("公历"),
         LunarMonthNumStr(day) + QLatin1Char('-') + LunarDayNumStr(day), QStringLiteral("农历")}};
}

// All birthdays together form a single entry, placed first, with one line per member; each due
// reminder then is an entry of its own.
QStringList todayEntries(Connection& db, const QDate& day, bool birthdays)
{
    QStringList entries;
    if (birthdays) {
        QString lines;
        const Statement born = birthdaysQuery(day);
        db.forEachRow(born.sql, born.params, [&](const QVariantList& row) {
            lines += row.value(0).toString() + QLatin1Char('\n');
            return true;
        });
        if (!lines.isEmpty())
            entries << lines;
    }
    const Statement due = dueRemindersQuery(day);
    // The due query has no order, so it is wrapped to sort by id; the wrapper adds no markers and
    // the parameters stay as they are.
    db.forEachRow(QStringLiteral("select content from (") + due.sql + QStringLiteral(") order by id"),
                  due.params, [&](const QVariantList& row) {
                      entries << row.value(0).toString();
                      return true;
                  });
    return entries;
}

// With two or more entries both directions start enabled, even though the first entry is shown;
// with one or none both are off.
EntrySteps::EntrySteps(QStringList entries) : m_entries(std::move(entries))
{
    m_prev = m_next = m_entries.size() > 1;
}

QString EntrySteps::shown() const
{
    return m_entries.isEmpty() ? QStringLiteral("今日无提醒") : m_entries.at(m_shown);
}

// A cursor that opened on the first entry stands "at the beginning"; a step that would
// leave the entries sets the end it met instead of moving.
void EntrySteps::next()
{
    if (m_entries.isEmpty())
        return;
    // Reaching the last entry leaves m_next on. With two entries the first call moves to the
    // second one, and another call stays there and turns m_next off.
    if (m_pos < m_entries.size() - 1) {
        ++m_pos;
        m_shown = m_pos;
        m_prev = true;
        m_next = true;
    } else {
        m_prev = m_pos > 0;
        m_next = false;
    }
}

void EntrySteps::previous()
{
    if (m_entries.isEmpty())
        return;
    if (m_pos > 0) {
        --m_pos;
        m_shown = m_pos;
        m_prev = true;
        m_next = true;
    } else {
        // Already on the first entry: the shown text stays, and forward is possible only if there
        // is a second entry.
        m_prev = false;
        m_next = m_pos < m_entries.size() - 1;
    }
}

} // namespace tp::business
