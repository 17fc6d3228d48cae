#pragma once

#include <QDialog>
#include <QPointer>

class QHBoxLayout;
class QPushButton;
class QToolBar;
class QToolButton;

// Base of every dialog of the main program. The dialog sees each key before the focused
// control: Esc closes it (a modal dialog ends rejected). Enter clicks a focused push
// button or the dialog's default button when a form has set one (setDefault(true));
// push buttons never become default on their own, so that Enter reaches the fields,
// which call EnterKeyNext to walk through the tab order.
class TBaseFrm : public QDialog
{
    Q_OBJECT

public:
    explicit TBaseFrm(QWidget* parent = nullptr);
    ~TBaseFrm() override;

    // Moves the focus to the next control in tab order (after the last, to the first)
    // when key is Enter ("\r"). The key is not consumed.
    void EnterKeyNext(QObject* sender, QChar key);
    // Makes Enter in these controls (edits, combo boxes) call EnterKeyNext.
    void setEnterKeyNext(std::initializer_list<QWidget*> controls);

    // Resets the inputs owned by root, last to first, children first: number and currency
    // edits to 0, plain and labelled edits and memos emptied, check boxes unchecked;
    // a control with tag -1 is skipped. Combo boxes, date pickers, grids and button
    // edits are left alone.
    static void ClearControls(QObject* root);

    // Offers Enter to the window of `from` as a dialog key: its default push button,
    // when visible and enabled, is clicked. True when a button took it.
    static bool dialogKey(QWidget* from, int key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Key-down of the dialog, seen before the focused control: Esc closes.
    virtual void FormKeyDown(QKeyEvent* event);
    void showEvent(QShowEvent* event) override;
    // The dialog's right-aligned confirm and cancel buttons (BitBtn1 and BitBtn2; cancel
    // rejects the dialog). The confirm button is answered through `confirm`.
    QHBoxLayout* confirmCancelRow(const QString& confirmText, QPushButton*& confirm);

public:
    void setVisible(bool visible) override;

private:
    bool m_centred = false;
};

// A text button named `name` added to a window's toolbar; a right id other than 0 becomes
// its tag, so the operator's rights enable it.
QToolButton* addToolBarButton(QToolBar* bar, const char* name, const QString& caption, int rightTag = 0);
