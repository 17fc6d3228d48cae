/*
 * Draws a panel with a gradient header, a caption and optional one-pixel border lines. Setters
 * that affect only the look store the value and request a repaint, while those that change the
 * space left for the content go through updateFrame, which also resets the margins. The mouse
 * handlers track whether the header is hovered or pressed in m_state.
 */
#include "TACategoryPanel.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

TACategoryPanel::TACategoryPanel(QWidget* parent)
    : QWidget(parent), m_headerFont(font()), m_startColor(palette().color(QPalette::Button)),
      m_endColor(palette().color(QPalette::Base))
{
    // Without tracking, move events arrive only while a button is held, and hovering could not set
    // Hot.
    setMouseTracking(true);
    updateFrame();
}

void TACategoryPanel::setHeaderCaption(const QString& caption)
{
    m_caption = caption;
    update();
}

void TACategoryPanel::setHeaderFont(const QFont& font)
{
    m_headerFont = font;
    update();
}

void TACategoryPanel::setHeaderAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void TACategoryPanel::setHeaderHeight(int height)
{
    if (height == m_headerHeight)
        return;
    m_headerHeight = height;
    updateFrame();
}

void TACategoryPanel::setHeaderStartColor(const QColor& color)
{
    m_startColor = color;
    update();
}

void TACategoryPanel::setHeaderEndColor(const QColor& color)
{
    m_endColor = color;
    update();
}

void TACategoryPanel::setDisplayBorder(bool display)
{
    if (display == m_displayBorder)
        return;
    m_displayBorder = display;
    updateFrame();
}

void TACategoryPanel::setBorderColor(const QColor& color)
{
    if (color == m_borderColor)
        return;
    m_borderColor = color;
    update();
}

void TACategoryPanel::setBorderEdges(BorderEdgeSet edges)
{
    if (edges == m_edges)
        return;
    m_edges = edges;
    updateFrame();
}

// Reserves the header and the side and bottom lines so that a layout's content does not cover
// them. With a 24-pixel header and all edges shown, the margins are 1, 24, 1, 1. The top and
// caption lines lie inside the header and need no margin.
void TACategoryPanel::updateFrame()
{
    const bool b = m_displayBorder;
    setContentsMargins(b && (m_edges & beLeft) ? 1 : 0, m_headerHeight, b && (m_edges & beRight) ? 1 : 0,
                       b && (m_edges & beBottom) ? 1 : 0);
    update();
}

void TACategoryPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    const QRect header(0, 0, r.width(), m_headerHeight);
    QLinearGradient g(header.topLeft(), header.bottomLeft());
    g.setColorAt(0, m_startColor);
    g.setColorAt(1, m_endColor);
    p.fillRect(header, g);
    if (m_displayBorder) {
        p.setPen(QPen(m_borderColor, 1, Qt::SolidLine));
        if (m_edges & beTop)
            p.drawLine(0, 0, r.right(), 0);
        // This is the header's last pixel row; content starts one row lower, at m_headerHeight.
        if (m_edges & beCaption)
            p.drawLine(0, m_headerHeight - 1, r.right(), m_headerHeight - 1);
        // QRect's bottom() and right() are height - 1 and width - 1, so these lines fall on the
        // last visible row and column.
        if (m_edges & beBottom)
            p.drawLine(0, r.bottom(), r.right(), r.bottom());
        if (m_edges & beLeft)
            p.drawLine(0, 0, 0, r.bottom());
        if (m_edges & beRight)
            p.drawLine(r.right(), 0, r.right(), r.bottom());
    }
    // Only the horizontal part of the alignment is used, as the caption is centred vertically in
    // any case; with no horizontal flag it goes left.
    Qt::Alignment h = m_alignment & Qt::AlignHorizontal_Mask;
    if (!h)
        h = Qt::AlignLeft;
    p.setFont(m_headerFont);
    p.setPen(palette().color(QPalette::WindowText));
    // Leaves 8 pixels on each side, so a 200-pixel panel has 184 for text, and keeps clear of the
    // caption line's row.
    const QRect text(8, 0, r.width() - 16, m_headerHeight - 1);
    p.drawText(text,
               int(QStyle::visualAlignment(layoutDirection(), h)) | Qt::AlignVCenter | Qt::TextSingleLine |
                   Qt::TextExpandTabs,
               m_caption);
}

void TACategoryPanel::mouseMoveEvent(QMouseEvent* e)
{
    QWidget::mouseMoveEvent(e);
    m_mouseIn = true;
    // Only Normal turns to Hot, so moving during a press keeps Pressed. Moving down out of the
    // header keeps Hot until the pointer leaves the panel.
    if (e->position().y() < m_headerHeight && m_state == Normal)
        m_state = Hot;
}

void TACategoryPanel::mousePressEvent(QMouseEvent* e)
{
    QWidget::mousePressEvent(e);
    if (e->position().y() < m_headerHeight) {
        m_state = Pressed;
        // Focus is taken only if the panel's policy includes tabbing.
        if (focusPolicy() & Qt::TabFocus)
            setFocus(Qt::MouseFocusReason);
    }
}

void TACategoryPanel::mouseReleaseEvent(QMouseEvent* e)
{
    QWidget::mouseReleaseEvent(e);
    if (m_state == Pressed)
        m_state = Hot;
}

void TACategoryPanel::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    m_mouseIn = false;
    m_state = Normal;
}
