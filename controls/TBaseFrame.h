#pragma once

#include <QFrame>
#include <QList>
#include <QString>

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

    // A page's command button: object name, caption, the right id it carries as its tag, its
    // place among the page's buttons (counted from 0: left column top down, then the right one,
    // or row by row on a page of four to a row) and the opener a click runs over the page's window.
    struct PageButton {
        QString name;
        QString caption;
        int right = 0;
        int position = 0;
        void (*open)(QWidget* parent) = nullptr;
    };
    // Runs the command of the page's button with this object name as a click would: nothing
    // when there is no such button or it is disabled (the operator lacks the right).
    void runPageCommand(const QString& name);

protected:
    // The page's button with this object name, or null.
    QToolButton* pageButton(const QString& name) const;
    // A panel (tag 99) of the page's buttons, four to a row in the order of their places,
    // centred near the page's top.
    QFrame* addButtonPanel(const QString& panelName, const QList<PageButton>& buttons);
    // A command button of the page on `panel`, tagged with its right, opening its window on a click.
    QToolButton* addPageButton(QWidget* panel, const PageButton& button);

    void resizeEvent(QResizeEvent* event) override;

private:
    QFrame* backPanel = nullptr;
};
