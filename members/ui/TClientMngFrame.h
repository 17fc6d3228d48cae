#pragma once

#include "TBaseFrame.h"

class QFrame;

// The members page: eight buttons, one per member dialog, given by the main window's command
// table with their right ids and openers, on a panel kept centred. The main window's member
// menu commands click these buttons.
class TClientMngFrame : public TBaseFrame
{
    Q_OBJECT
public:
    explicit TClientMngFrame(const QList<PageButton>& buttons, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FrameResize();

    QFrame* buttonPanel = nullptr;
};
