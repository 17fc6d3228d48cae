#pragma once

#include "TBaseFrame.h"

// The daily-business page of the main window: one button per daily-business window, given by
// the main window's command table with its right id and opener. The main window's "日常业务"
// menu clicks these buttons.
class TDayToDayFrame : public TBaseFrame
{
    Q_OBJECT
public:
    explicit TDayToDayFrame(const QList<PageButton>& buttons, QWidget* parent = nullptr);
};
