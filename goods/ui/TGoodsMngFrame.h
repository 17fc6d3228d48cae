#pragma once

#include "TBaseFrame.h"

// The goods page of the main window: one button per goods and stock window, given by the main
// window's command table with its right id and opener. The main window's goods menu clicks
// these buttons.
class TGoodsMngFrame : public TBaseFrame
{
    Q_OBJECT
public:
    explicit TGoodsMngFrame(const QList<PageButton>& buttons, QWidget* parent = nullptr);
};
