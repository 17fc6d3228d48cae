/*
 * A line edit with a small button inside its right edge. The button's click goes through
 * ButtonClick, which emits buttonClick. Its icon comes either from kindGlyph, by kind, or from a
 * picture the caller supplies. layoutButton keeps the button's place and the text margin in step,
 * so whatever changes the button's width, its visibility or the size of the edit has to call it.
 */
#include "TButtonEdit.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace
{

// The glyph of each kind, drawn the first time the kind is used and shared after that.
QPixmap kindGlyph(TButtonEdit::TButtonKind kind)
{
    static QHash<int, QPixmap> cache;
    // A custom button has no glyph of its own; leaving before the lookup keeps the empty pixmap
    // out of the cache.
    if (kind == TButtonEdit::bkCustom)
        return QPixmap();
    auto it = cache.find(kind);
    if (it != cache.end())
        return *it;
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(Qt::black);
    switch (kind) {
    case TButtonEdit::bkLookup:
        // Three dots at x = 2, 6 and 10 make an ellipsis.
        for (int x : {2, 6, 10})
            p.drawEllipse(QPointF(x, 8), 1, 1);
        break;
    case TButtonEdit::bkDropDown: {
        const QPointF tri[] = {{2, 4}, {10, 4}, {6, 9}};
        p.drawPolygon(tri, 3);
        break;
    }
    case TButtonEdit::bkCalendar:
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1.5, 2.5, 9, 8));
        p.drawLine(QPointF(1.5, 5), QPointF(10.5, 5));
        p.drawLine(QPointF(4.5, 5), QPointF(4.5, 10.5));
        p.drawLine(QPointF(7.5, 5), QPointF(7.5, 10.5));
        break;
    case TButtonEdit::bkAccept:
        p.setPen(QPen(Qt::darkGreen, 2));
        p.drawPolyline(QPolygonF({{1.5, 6}, {4.5, 9.5}, {10.5, 2.5}}));
        break;
    case TButtonEdit::bkReject:
        p.setPen(QPen(Qt::darkRed, 2));
        p.drawLine(QPointF(2, 2), QPointF(10, 10));
        p.drawLine(QPointF(10, 2), QPointF(2, 10));
        break;
    case TButtonEdit::bkFolder: {
        QPainterPath path;
        path.moveTo(1, 3);
        path.lineTo(5, 3);
        path.lineTo(6, 4.5);
        path.lineTo(11, 4.5);
        path.lineTo(11, 10);
        path.lineTo(1, 10);
        path.closeSubpath();
        p.setBrush(QColor(230, 190, 80));
        p.drawPath(path);
        break;
    }
    case TButtonEdit::bkFind:
    case TButtonEdit::bkSearch:
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(5, 5), 3.2, 3.2);
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(QPointF(7.5, 7.5), QPointF(11, 11));
        // Both kinds share the lens and handle; bkSearch adds a short bar inside the lens, with
        // the pen set back from the handle's width of 2 to 1.
        if (kind == TButtonEdit::bkSearch) {
            p.setPen(QPen(Qt::black, 1));
            p.drawLine(QPointF(3.5, 5), QPointF(6.5, 5));
        }
        break;
    default:
        break;
    }
    // The painter has to finish before the pixmap is copied into the cache.
    p.end();
    cache.insert(kind, pm);
    return pm;
}

} // namespace

TButtonEdit::TButtonEdit(QWidget* parent) : QLineEdit(parent)
{
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("Button"));
    m_button->setCursor(Qt::ArrowCursor);
    // Without a focus policy the button leaves the focus in the edit when it is clicked.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_button->setFixedWidth(21);
    connect(m_button, &QToolButton::clicked, this, [this] { ButtonClick(); });
    resize(121, 21);
    setButtonKind(bkLookup);
    // A hidden widget gets its resize event only when it is about to be shown, so the first layout
    // is done directly.
    layoutButton();
}

void TButtonEdit::ButtonClick()
{
    emit buttonClick();
}

void TButtonEdit::setButtonKind(TButtonKind kind)
{
    m_kind = kind;
    // m_pic outlives a change to another kind, so going back to bkCustom shows the earlier picture
    // again; before any setButtonPic the icon is empty.
    if (kind != bkCustom)
        m_button->setIcon(QIcon(kindGlyph(kind)));
    else
        m_button->setIcon(QIcon(m_pic));
}

void TButtonEdit::setButtonPic(const QPixmap& pic)
{
    m_pic = pic;
    // Supplying a picture also switches the kind, so no call of setButtonKind is needed.
    m_kind = bkCustom;
    m_button->setIcon(QIcon(pic));
}

bool TButtonEdit::buttonFlat() const
{
    return m_button->autoRaise();
}
void TButtonEdit::setButtonFlat(bool flat)
{
    m_button->setAutoRaise(flat);
}
QString TButtonEdit::buttonHint() const
{
    return m_button->toolTip();
}
void TButtonEdit::setButtonHint(const QString& hint)
{
    m_button->setToolTip(hint);
}
int TButtonEdit::buttonWidth() const
{
    return m_button->width();
}

void TButtonEdit::setButtonWidth(int width)
{
    m_button->setFixedWidth(width);
    // The edit's own size does not change here, so no resize event would move the button.
    layoutButton();
}

void TButtonEdit::setButtonVisible(bool visible)
{
    // The flag is kept separately because isVisible() is false as long as the edit itself is not
    // shown, and the margin would then be too small.
    m_buttonVisible = visible;
    m_button->setVisible(visible);
    layoutButton();
}

void TButtonEdit::layoutButton()
{
    const QRect r = contentsRect();
    // QRect::right() is the last pixel inside, hence the + 1. For a contents rect from 0 to 120
    // and a button 21 wide, the left edge is 120 - 21 + 1 = 100, and the right text margin is 21 +
    // 2 = 23, or 2 with the button hidden.
    m_button->setGeometry(r.right() - m_button->width() + 1, r.top(), m_button->width(), r.height());
    // The text area ends where the button begins.
    setTextMargins(0, 0, (m_buttonVisible ? m_button->width() : 0) + 2, 0);
}

void TButtonEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    layoutButton();
}

QSize TButtonEdit::sizeHint() const
{
    QSize s = QLineEdit::sizeHint();
    // 121 is a lower limit, the same width the constructor sets; a wider hint from QLineEdit
    // stands.
    s.setWidth(std::max(s.width(), 121));
    return s;
}
