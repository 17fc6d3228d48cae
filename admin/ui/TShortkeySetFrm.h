#pragma once

#include "TBaseFrm.h"

#include <QLineEdit>
#include <QList>

// A field that takes one key with its modifiers and holds it as a hotkey value (the
// virtual-key code in the low byte, plus Shift, Ctrl and Alt).
class THotkeyEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit THotkeyEdit(QWidget* parent = nullptr);
    int hotkey() const { return m_value; }
    void setHotkey(int value);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_value = 0;
};

// The keys of the ten configurable cashier actions, written to hotkey.dat.
class TShortkeySetFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TShortkeySetFrm(QWidget* parent = nullptr);

    // Fills the keys from the hotkey list; false (the message shown) when a line of it is bad:
    // the dialog is then not to be shown.
    bool FormShow();
    // The keys as they stand, in control order.
    QList<int> keys() const;

public slots:
    void BitBtn1Click();

private:
    QList<THotkeyEdit*> keyEdits; // hkOpenMem ... hkZS
    QPushButton* saveButton = nullptr;
};
