/*
 * Lays the given page buttons out in two columns around a title on a fixed-size panel, and
 * re-centres that panel at every resize.
 */
#include "TClientMngFrame.h"

#include "ApplyRights.h"

#include <QLabel>
#include <QResizeEvent>
#include <QToolButton>

TClientMngFrame::TClientMngFrame(const QList<PageButton>& buttons, QWidget* parent) : TBaseFrame(parent)
{
    setObjectName(QStringLiteral("ClientMngFrame1"));
    buttonPanel = new QFrame(this);
    buttonPanel->setObjectName(QStringLiteral("Panel2"));
    buttonPanel->setFixedSize(680, 450);
    buttonPanel->setAutoFillBackground(true);
    QPalette pal = buttonPanel->palette();
    pal.setColor(QPalette::Window, frameColor());
    buttonPanel->setPalette(pal);
    tp::setTag(buttonPanel, 99);

    auto* picture = new QLabel(QStringLiteral("会员管理"), buttonPanel);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setAlignment(Qt::AlignCenter);
    picture->setGeometry(240, 150, 200, 150);
    picture->setStyleSheet(QStringLiteral("QLabel { font-size: 24px; font-weight: bold; color: #2b5d8a; }"));

    // Four to a column: the left column first, top down.
    for (const PageButton& b : buttons) {
        QToolButton* btn = addPageButton(buttonPanel, b);
        // Position 5 gives 5 / 4 = 1, the right column at x 480, and 5 % 4 = 1, so y = 20 + 105 =
        // 125. Positions must stay within 0 to 7: 8 would land exactly on top of 4.
        btn->setGeometry(b.position / 4 == 0 ? 20 : 480, 20 + b.position % 4 * 105, 180, 90);
    }
    buttonPanel->raise();
}

void TClientMngFrame::resizeEvent(QResizeEvent* event)
{
    TBaseFrame::resizeEvent(event);
    FrameResize();
}

void TClientMngFrame::FrameResize()
{
    // A frame 1000 wide puts the panel at x 160; one narrower than 680 gives a negative x, cutting
    // both sides equally.
    buttonPanel->move((width() - buttonPanel->width()) / 2, (height() - buttonPanel->height()) / 2);
}
