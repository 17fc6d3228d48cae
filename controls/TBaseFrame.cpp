#include "TBaseFrame.h"

#include "SelectOnFocus.h"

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
    return fromBgr(15331304);
}

TBaseFrame::TBaseFrame(QWidget* parent) : QFrame(parent)
{
    QFont f = font();
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei")});
    setFont(f);
    setFrameShape(QFrame::NoFrame);
    paintWith(this, frameColor());

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setProperty("tag", 99);
    Panel1->setFrameShape(QFrame::NoFrame);
    paintWith(Panel1, frameColor());
    Panel1->setGeometry(rect());
    Panel1->lower();
    tp::installSelectOnFocus();
}

void TBaseFrame::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    Panel1->setGeometry(rect());
}
