#pragma once

#include "QueryListFrm.h"

// "查看冲减记录": the settlements of one document.
tp::QueryListDescription lookCJRecDescription(const QString& transcode);
void ShowLookCJRec(const QString& transcode, QWidget* parent);
