#pragma once

#include "QueryListFrm.h"

// "查看所有冲减记录": the settlements of a date range of members (mode 0) or suppliers
// (mode 1), searched in document number, party id or name. Export and print carry the
// rights 411 and 412.
tp::QueryListDescription hkfkLogDescription(int mode);
void ShowHkfkLog(int mode, QWidget* parent);
