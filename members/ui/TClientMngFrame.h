#pragma once

#include "TBaseFrame.h"

class QFrame;

// The members page: eight buttons, one per member dialog, on a panel kept centred. The main
// window's member menu commands click these buttons.
class TClientMngFrame : public TBaseFrame
{
    Q_OBJECT
public:
    explicit TClientMngFrame(QWidget* parent = nullptr);

public slots:
    void fcImageBtn8Click(); // add a member
    void fcImageBtn1Click(); // recharge
    void fcImageBtn2Click(); // card states
    void fcImageBtn3Click(); // card-to-card transfer
    void fcImageBtn4Click(); // card change
    void fcImageBtn5Click(); // levels
    void fcImageBtn6Click(); // bonus schemes
    void fcImageBtn9Click(); // member list

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FrameResize();

    QFrame* buttonPanel = nullptr;
};
