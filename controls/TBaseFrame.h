#pragma once

#include <QFrame>

// Base of the pages of the main window: their colour (15331304, a Windows BGR value) and
// one borderless panel Panel1 of the same colour with tag 99, kept over the whole frame
// beneath the page's own controls.
class TBaseFrame : public QFrame
{
    Q_OBJECT

public:
    explicit TBaseFrame(QWidget* parent = nullptr);

    static QColor frameColor();

    QFrame* Panel1 = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
