#pragma once

#include "AppGlobals.h"
#include "Recordset.h"

#include <QString>
#include <QVariant>

// Small routines shared by the windows: system log, category table, reminders and
// promotions of today, hotkey map.

// Appends a syslog row (now, event type, content, current operator).
void WriteSysLog(const QString& eventType, const QString& content);

namespace tp
{
struct Shop;
// Appends a syslog row on the shop's connection: now, event type, content, the shop's operator.
void writeSysLog(const Shop& shop, const QString& eventType, const QString& content);
} // namespace tp

// Fill CategoryArray from goodscategory / rightsinfo, ordered by id. The table is
// emptied first in both cases, so one kind never shows rows of the other.
void LoadGoodsCategories();
void LoadRightsInfo();

// remind column of today's weekday ("week_1" Monday ... "week_7" Sunday).
QString TodayWeekKey();
// content of every reminder due today (null when none).
void OpenTodayReminders(tp::Recordset& rs);
// Promotions of the goods item that run today, both ends inclusive (null when none).
void OpenGoodsActions(const QString& goodsId, tp::Recordset& rs);
// Loads hotkey.dat of the program folder into HotkeyList; a missing file leaves it.
void LoadHotkeys();

QVariant VarIIf(bool condition, const QVariant& ifTrue, const QVariant& ifFalse);
bool TransCodeExists(const QString& transCode);

namespace tp
{
// Children of a parent id in CategoryArray order; a walk that meets an id again
// (a cycle in the table) stops there instead of recursing without end.
template <typename AddNode, typename Node>
void walkCategoryTree(const QString& parentId, Node parentNode, AddNode&& addNode, QStringList& seen)
{
    for (const auto& rec : CategoryArray) {
        if (rec.ParentId != parentId || seen.contains(rec.Id))
            continue;
        seen << rec.Id;
        Node child = addNode(parentNode, rec);
        walkCategoryTree(rec.Id, child, addNode, seen);
    }
}
} // namespace tp
