#pragma once

#include "QueryListFrm.h"

// "收支查询": the income and expense records of a date range with their totals, printed from
// report/moneyinoutrpt.fr3; expense rows are painted pink.
tp::QueryListDescription inOutMoneyRepDescription();
// Makes the query window (its row colours set) for `parent`; the caller shows it.
std::unique_ptr<tp::QueryListFrm> makeInOutMoneyRep(QWidget* parent);
void ShowInOutMoneyRep(QWidget* parent);
