#pragma once

#include "Connection.h"
#include "Outcome.h"

#include <QString>

namespace tp::admin
{

// Every pay mode (pmid, paymode, remark, issys), in id order.
Recordset payModeList(Connection& db);

// The id of a new pay mode: "PM" and the number after the highest numeric tail of the ids
// (ids without one are skipped), at least three digits: PM008 after PM007, PM100 after PM099,
// PM1000 after PM999. PM001 when there is none.
QString nextPayModeId(Connection& db);

// Whether a pay mode may be changed: system rows may not ("系统默认项不能修改！").
Outcome checkPayModeEdit(Connection& db, const QString& pmid);
// Deletes a pay mode without a question; refused for a system row ("系统默认项不能删除！")
// and for a mode a settled bill used ("此项目已使用，不能删除！").
Outcome deletePayMode(Connection& db, const QString& pmid);

// Saves a pay mode's name: adding (empty pmid) under nextPayModeId(), editing the row of
// `pmid`. An empty name is refused ("请填写付款方式！"), so is the name of another pay mode
// (trimmed; the settlement finds the member card by its name) and a system row. `savedId`
// receives the row's id. Editing answers "操作完成！" to show.
Outcome savePayMode(Connection& db, const QString& pmid, const QString& name, QString* savedId = nullptr);

} // namespace tp::admin
