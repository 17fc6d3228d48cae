#pragma once

#include "Outcome.h"
#include "Shop.h"
#include "Statement.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>

namespace tp::business
{

// The kinds of a reminder, in the order of the editor's choice; their texts are stored in
// remind.category.
enum class RemindKind { Once = 0, Weekly = 1, Monthly = 2, Yearly = 3 };
QString remindKindText(RemindKind kind);
// The kind whose text is `category`; "一次性" for an unknown text.
RemindKind remindKindOf(const QString& category);

// One reminder as the editor holds it. Only the fields of its kind are stored: the others
// are written Null (weekdays No).
struct Reminder {
    int id = 0; // 0: not stored yet
    QString content;
    QString result;
    RemindKind kind = RemindKind::Once;
    QDate date;                     // once
    std::array<bool, 7> weekdays{}; // weekly, Monday first
    int monthDay = 1;               // monthly, 1..28
    int yearMonth = 1;              // yearly, 1..12
    int yearDay = 1;                // yearly
};

// The stored reminder `id` (id 0 when there is none).
Reminder loadReminder(Connection& db, int id);

// Stores the reminder (adds it when its id is 0, else replaces the row) with the shop's
// operator as its operator; content and result are kept trimmed. Refuses an empty content
// ("请填写提醒内容！", focus Memo1). On success `reminder.id` is the row's id.
Outcome saveReminder(const Shop& shop, Reminder& reminder);

void deleteReminder(Connection& db, int id);

// The reminder list: every reminder whose operator exists, with opername; key field `id`.
// A search text (trimmed) keeps those whose content or result contains it.
Statement reminderListQuery(const QString& search = QString());
// The reminders due on `day` (the list's columns, only id and content filled): those whose
// date, day of the month, month and day, or weekday column is that day's, whatever their
// operator. Key field `id`.
Statement dueRemindersQuery(const QDate& day);

// The entries of the today's-reminders window: when `birthdays` is on and members have
// their birthday on `day` (solar "公历" by month and day, lunar "农历" by lunar month and
// day), one entry of one line per member first; then the content of each reminder due.
QStringList todayEntries(Connection& db, const QDate& day, bool birthdays);
// The members whose birthday is `day` (solar) or its lunar month and day (lunar), one line each.
Statement birthdaysQuery(const QDate& day);

// Stepping through the entries with "上一条" and "下一条" as a record cursor does: a step
// past either end leaves the shown entry and disables that direction's button.
class EntrySteps
{
public:
    explicit EntrySteps(QStringList entries);
    bool isEmpty() const { return m_entries.isEmpty(); }
    // What the memo shows: the current entry, or "今日无提醒" with no entries.
    QString shown() const;
    bool previousEnabled() const { return m_prev; }
    bool nextEnabled() const { return m_next; }
    void next();
    void previous();

private:
    QStringList m_entries;
    int m_pos = 0;   // the cursor, -1 before the first, size() past the last
    int m_shown = 0; // the entry on view
    bool m_prev = false;
    bool m_next = false;
};

} // namespace tp::business
