/*
 * Gives pages a coloured frame, a back panel of the same colour stretched over it, and a grid of
 * command buttons. addButtonPanel sorts the button descriptions, has addPageButton make each
 * button and lays them out on the frame. The object name set there is what pageButton searches
 * for, and runPageCommand goes through that button.
 */
#include "TBaseFrame.h"

#include "ApplyRights.h"
#include "SelectOnFocus.h"

#include <QGridLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// A Windows colour value is 0x00BBGGRR.
QColor fromBgr(quint32 bgr)
{
    return QColor(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
}

void paintWith(QWidget* w, const QColor& c)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, c);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

} // namespace

QColor TBaseFrame::frameColor()
{
    // 15331304 is 0xE9EFE8: blue 0xE9, green 0xEF, red 0xE8, so the result is QColor(232, 239,
    // 233).
    return fromBgr(15331304);
}

TBaseFrame::TBaseFrame(QWidget* parent) : QFrame(parent)
{
    QFont f = font();
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei")});
    setFont(f);
    setFrameShape(QFrame::NoFrame);
    paintWith(this, frameColor());

    backPanel = new QFrame(this);
    backPanel->setObjectName(QStringLiteral("Panel1"));
    backPanel->setProperty("tag", 99);
    backPanel->setFrameShape(QFrame::NoFrame);
    paintWith(backPanel, frameColor());
    backPanel->setGeometry(rect());
    backPanel->lower();
    tp::installSelectOnFocus();
}

void TBaseFrame::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The back panel is in no layout, so it has to follow the frame's size here.
    backPanel->setGeometry(rect());
}

QToolButton* TBaseFrame::pageButton(const QString& name) const
{
    return findChild<QToolButton*>(name);
}

void TBaseFrame::runPageCommand(const QString& name)
{
    if (QToolButton* b = pageButton(name))
        b->click();
}

QToolButton* TBaseFrame::addPageButton(QWidget* panel, const PageButton& b)
{
    auto* btn = new QToolButton(panel);
    btn->setObjectName(b.name);
    btn->setText(b.caption);
    tp::setTag(btn, b.right);
    btn->setCursor(Qt::PointingHandCursor);
    // The caption lights up yellow while the mouse is over the button.
    btn->setStyleSheet(
        QStringLiteral("QToolButton { font-size: 14px; } QToolButton:hover { color: yellow; }"));
    // The opener is captured by value, because b may refer to a list entry that is gone when the
    // click comes. A null opener leaves the button unconnected.
    if (b.open)
        connect(btn, &QToolButton::clicked, this, [this, open = b.open] { open(window()); });
    return btn;
}

QFrame* TBaseFrame::addButtonPanel(const QString& panelName, const QList<PageButton>& buttons)
{
    auto* inner = new QFrame(this);
    inner->setObjectName(panelName);
    tp::setTag(inner, 99);
    auto* grid = new QGridLayout(inner);
    grid->setSpacing(24);
    QList<PageButton> ordered = buttons;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const PageButton& a, const PageButton& b) { return a.position < b.position; });
    int i = 0;
    for (const PageButton& b : ordered) {
        QToolButton* btn = addPageButton(inner, b);
        btn->setFixedSize(132, 72);
        // Positions only sort; the cell comes from the running index, so gaps in the numbering
        // leave no holes. The sixth button has i = 5 and lands in row 1, column 1.
        grid->addWidget(btn, i / 4, i % 4);
        ++i;
    }
    // A widget holds one layout, so this can be done once per page.
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(inner, 0, Qt::AlignHCenter);
    layout->addStretch(2);
    return inner;
}
