#pragma once

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace tp::sms
{
// The busy flag of a button whose handler waits for the gateway: while it is set the button is
// disabled, so a second click cannot start a second call, and the application shows the wait
// cursor (one override per busy button, taken back when the flag clears or the button goes).
template <typename Base> class BusyGuarded : public Base
{
public:
    using Base::Base;
    ~BusyGuarded() override
    {
        if (FIsBusy)
            QApplication::restoreOverrideCursor();
    }

    bool IsBusy() const { return FIsBusy; }
    // The button is enabled exactly when it is not busy.
    void setIsBusy(bool busy)
    {
        if (FIsBusy == busy)
            return;
        FIsBusy = busy;
        this->setEnabled(!busy);
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    }
    // True when a handler must end at once: the button is busy.
    bool CheckBusy() const { return FIsBusy; }
    // True when a handler must end at once: the button is disabled.
    bool CanUsed() const { return !this->isEnabled(); }

private:
    bool FIsBusy = false;
};
} // namespace tp::sms

// The module's push and tool buttons, with the busy flag.
class TButton : public tp::sms::BusyGuarded<QPushButton>
{
    Q_OBJECT
    Q_PROPERTY(bool IsBusy READ IsBusy WRITE setIsBusy)
public:
    using BusyGuarded::BusyGuarded;
};

class TToolButton : public tp::sms::BusyGuarded<QToolButton>
{
    Q_OBJECT
    Q_PROPERTY(bool IsBusy READ IsBusy WRITE setIsBusy)
public:
    using BusyGuarded::BusyGuarded;
};

namespace tp::sms
{
// Marks a busy-guard button busy for its lifetime: the mark clears however the handler ends.
template <typename Button> class BusyMark
{
public:
    explicit BusyMark(Button* button) : m_button(button) { button->setIsBusy(true); }
    ~BusyMark()
    {
        if (m_button)
            m_button->setIsBusy(false);
    }
    BusyMark(const BusyMark&) = delete;
    BusyMark& operator=(const BusyMark&) = delete;

private:
    QPointer<Button> m_button;
};
} // namespace tp::sms
