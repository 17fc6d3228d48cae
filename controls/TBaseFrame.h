#pragma once

#include <QFrame>

#include <initializer_list>

class QToolButton;

// Base of the pages of the main window: their colour (15331304, a Windows BGR value) and
// one borderless panel Panel1 of the same colour with tag 99, kept over the whole frame
// beneath the page's own controls.
class TBaseFrame : public QFrame
{
    Q_OBJECT

public:
    explicit TBaseFrame(QWidget* parent = nullptr);

    static QColor frameColor();

    // A page's command button: object name, caption and the right id it carries as its tag.
    struct PageButton {
        const char* name;
        const char* caption;
        int right;
    };
    // Runs the command of the page's button with this object name as a click would: nothing
    // when there is no such button or it is disabled (the operator lacks the right).
    void runPageCommand(const QString& name);

protected:
    // The page's button with this object name, or null.
    QToolButton* pageButton(const QString& name) const;
    // A panel (tag 99) of the page's buttons, four to a row, centred near the page's top.
    QFrame* addButtonPanel(const QString& panelName, std::initializer_list<PageButton> buttons);

    void resizeEvent(QResizeEvent* event) override;

private:
    QFrame* backPanel = nullptr;
};
