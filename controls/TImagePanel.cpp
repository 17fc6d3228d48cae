/*
 * Paints a background, then a picture or a centred caption, and repaints when a setter changes any
 * of them.
 */
#include "TImagePanel.h"

#include <QPainter>

TImagePanel::TImagePanel(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_OpaquePaintEvent); // no erase before painting
    m_color = palette().color(QPalette::Button);
    resize(105, 105);
}

void TImagePanel::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    // A picture set from within paintEvent must not schedule another paint, or the panel would
    // repaint endlessly.
    if (!m_painting)
        update();
}

void TImagePanel::setTileImage(bool on)
{
    m_tile = on;
    update();
}

void TImagePanel::setStretch(bool on)
{
    m_stretch = on;
    update();
}

void TImagePanel::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void TImagePanel::setCaption(const QString& caption)
{
    m_caption = caption;
    update();
}

void TImagePanel::paintEvent(QPaintEvent* /*event*/)
{
    m_painting = true;
    QPainter p(this);
    // The opaque attribute promises that every pixel gets painted, so this fill must cover the
    // whole widget before anything else is drawn.
    p.fillRect(rect(), m_color);
    drawFrame(&p);
    if (!m_picture.isNull()) {
        m_caption.clear();
        if (m_tile)
            p.fillRect(contentsRect(), QBrush(m_picture));
        else if (m_stretch)
            p.drawPixmap(contentsRect(), m_picture);
        else
            p.drawPixmap(contentsRect().topLeft(), m_picture);
    } else if (!m_caption.isEmpty()) {
        p.drawText(contentsRect(), Qt::AlignCenter, m_caption);
    }
    m_painting = false;
}
