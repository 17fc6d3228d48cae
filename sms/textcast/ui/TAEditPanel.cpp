/*
 * Draws a two-part line of label and value and turns mouse clicks into signals. Each part paints
 * its own background and caption and reports a left click through clicked(); the panel forwards
 * that with itself as sender. The panel paints only the edge lines, and its layout margins keep
 * the parts off those pixels. Setters pass values on to the parts, which hold the captions,
 * colours and fonts.
 */
#include "TAEditPanel.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

TSubDspText::TSubDspText(QWidget* parent) : QWidget(parent)
{
    setMinimumWidth(0);
    resize(70, 25);
}

void TSubDspText::setCaption(const QString& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
}

void TSubDspText::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

// Switching off must drop the hand cursor here: leaveEvent resets it only while m_useHot is still
// true, so it would otherwise stay. Switching on takes effect at the next enter event.
void TSubDspText::setUseHot(bool hot)
{
    m_useHot = hot;
    if (!hot)
        unsetCursor();
    update();
}

void TSubDspText::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void TSubDspText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_color);
    if (m_caption.isEmpty())
        return;
    // In a 70-pixel part the text gets x 8 to 61, 54 pixels wide. Pressing a hot part shifts only
    // this rectangle, so the background stays put.
    QRect r = rect().adjusted(8, 0, -8, 0);
    if (m_pressed && m_useHot)
        r.translate(1, 2);
    // Vertical flags are dropped because the text is centred vertically anyway; a value such as
    // Qt::AlignTop alone leaves 0 and falls back to left.
    Qt::Alignment h = m_alignment & Qt::AlignHorizontal_Mask;
    if (!h)
        h = Qt::AlignLeft;
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(r, int(h) | Qt::AlignVCenter | Qt::TextSingleLine, m_caption);
}

void TSubDspText::enterEvent(QEnterEvent* e)
{
    QWidget::enterEvent(e);
    if (m_useHot) {
        setCursor(Qt::PointingHandCursor);
        update();
    }
}

void TSubDspText::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    if (m_useHot) {
        unsetCursor();
        update();
    }
}

void TSubDspText::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
    }
}

// Qt sends the release to the widget that got the press, even when the pointer has left it, so
// dragging off and letting go cancels the click. The pressed state is cleared before the signal,
// so a slot that opens a dialog leaves no part drawn as pressed.
void TSubDspText::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const bool wasPressed = m_pressed;
    m_pressed = false;
    update();
    if (wasPressed && rect().contains(e->position().toPoint()))
        emit clicked();
}

TAEditPanel::TAEditPanel(QWidget* parent)
    : QWidget(parent), m_label(new TSubDspText(this)), m_value(new TSubDspText(this)),
      m_edges(Qt::TopEdge | Qt::LeftEdge | Qt::BottomEdge | Qt::RightEdge)
{
    resize(200, 25);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    const QColor window = palette().color(QPalette::Base);
    m_label->setColor(window);
    m_value->setColor(window);
    auto* row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->addWidget(m_label);
    // Stretch 1 gives the value what the fixed label leaves: at width 200 with both side lines,
    // 200 - 2 - 70 = 128 pixels.
    row->addWidget(m_value, 1);
    m_label->setFixedWidth(70);
    connect(m_label, &TSubDspText::clicked, this, [this] { emit OnLabelOnClick(this); });
    connect(m_value, &TSubDspText::clicked, this, [this] { emit OnLabValueOnClick(this); });
    // Needs the layout created above, since updateFrame sets its margins.
    updateFrame();
}

QString TAEditPanel::LabelCaption() const
{
    return m_label->Caption();
}

void TAEditPanel::setLabelCaption(const QString& caption)
{
    m_label->setCaption(caption);
}

QString TAEditPanel::LabValueCaption() const
{
    return m_value->Caption();
}

void TAEditPanel::setLabValueCaption(const QString& caption)
{
    m_value->setCaption(caption);
}

int TAEditPanel::LabelWidth() const
{
    return m_label->width();
}

void TAEditPanel::setLabelWidth(int width)
{
    m_label->setFixedWidth(width);
}

void TAEditPanel::setLabelHot(bool hot)
{
    m_label->setUseHot(hot);
}

void TAEditPanel::setLabValueHot(bool hot)
{
    m_value->setUseHot(hot);
}

void TAEditPanel::setLabelColor(const QColor& color)
{
    m_label->setColor(color);
}

void TAEditPanel::setLabValueColor(const QColor& color)
{
    m_value->setColor(color);
}

void TAEditPanel::setLabelFont(const QFont& font)
{
    m_label->setFont(font);
    m_label->update();
}

void TAEditPanel::setLabValueFont(const QFont& font)
{
    m_value->setFont(font);
    m_value->update();
}

void TAEditPanel::setLabelAlignment(Qt::Alignment alignment)
{
    m_label->setAlignment(alignment);
}

void TAEditPanel::setLabValueAlignment(Qt::Alignment alignment)
{
    m_value->setAlignment(alignment);
}

void TAEditPanel::setBorderColor(const QColor& color)
{
    m_borderColor = color;
    update();
}

void TAEditPanel::setBevelEdges(Qt::Edges edges)
{
    m_edges = edges;
    updateFrame();
}

// Reserves one pixel per drawn edge, because child widgets paint over their parent. Left and
// bottom alone give margins 1, 0, 0, 1 (left, top, right, bottom).
void TAEditPanel::updateFrame()
{
    layout()->setContentsMargins(m_edges & Qt::LeftEdge ? 1 : 0, m_edges & Qt::TopEdge ? 1 : 0,
                                 m_edges & Qt::RightEdge ? 1 : 0, m_edges & Qt::BottomEdge ? 1 : 0);
    update();
}

void TAEditPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QPen(m_borderColor, 1, Qt::SolidLine));
    // QRect's right() and bottom() are the last pixels inside, 199 for width 200, so these lines
    // are not clipped.
    const QRect r = rect();
    if (m_edges & Qt::TopEdge)
        p.drawLine(r.left(), r.top(), r.right(), r.top());
    if (m_edges & Qt::LeftEdge)
        p.drawLine(r.left(), r.top(), r.left(), r.bottom());
    if (m_edges & Qt::BottomEdge)
        p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    if (m_edges & Qt::RightEdge)
        p.drawLine(r.right(), r.top(), r.right(), r.bottom());
}
