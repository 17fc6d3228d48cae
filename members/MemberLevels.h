#pragma once

#include "MemberEditor.h"

namespace tp::members
{

// Level ids are "MV" and scheme ids "YH" followed by a running number of at least two
// digits: the row count + 1, moved on while that id is taken. A failing query raises DbError.
QString nextLevelId(Connection& db);
QString nextSchemeId(Connection& db);

struct LevelInput {
    QString levelid; // edit mode: the level to change
    QString name;
    double rebate = 1;
    double points = 0;
};
// Adds (levelid empty: a new id) or changes a level; the answer carries the id written.
Outcome saveLevel(const Shop& shop, const LevelInput& in, QString* writtenId = nullptr);
// Refuses a level any member holds; otherwise answers ok (the caller asks, then deletes).
Outcome checkDeleteLevel(const Shop& shop, const QString& levelid);
void deleteLevel(const Shop& shop, const QString& levelid);

// The two kinds of bonus scheme, by their index in the editor.
QStringList schemeKinds(); // "充值优惠", "消费金额转现金"
QString schemeRemark(int kind, double factor, double spend, double credit);

struct SchemeInput {
    QString yhid; // edit mode: the scheme to change
    int kind = 0; // add mode only: the kind of an existing scheme never changes
    QString name;
    double factor = 1;
    double spend = 0;
    double credit = 0;
};
// Adds (yhid empty) or changes a scheme; a name another scheme holds is refused.
Outcome saveScheme(const Shop& shop, const SchemeInput& in, QString* writtenId = nullptr);
Outcome checkDeleteScheme(const Shop& shop, const QString& yhid);
void deleteScheme(const Shop& shop, const QString& yhid);

} // namespace tp::members
