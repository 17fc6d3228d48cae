/*
 * Shows the entries due today in a read-only memo and lets the user step through them. Each show
 * by the program builds a fresh EntrySteps, which holds the position and the text to display; the
 * two step buttons move it and showStep copies its state to the widgets. The check box is separate
 * from the stepping and writes the start-up setting straight to the settings store.
 */
#include "TDayRemindFrm.h"

#include "AppGlobals.h"
#include "BusinessUi.h"
#include "Clock.h"
#include "Shop.h"
#include "StoredCheck.h"
#include "TSysSetCls.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using tp::business::ui::named;

TDayRemindFrm::TDayRemindFrm(QWidget* parent) : TBaseFrm(parent)
{
    setObjectName(QStringLiteral("DayRemindFrm"));
    setWindowTitle(QStringLiteral("每日提醒"));
    entryMemo = named<QPlainTextEdit>(this, "Memo1");
    entryMemo->setReadOnly(true);
    entryMemo->setProperty("tag", 99);
    entryMemo->setPlainText(QStringLiteral("每日提醒"));
    entryMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont f = entryMemo->font();
    f.setPixelSize(16);
    entryMemo->setFont(f);
    // The memo only shows: it takes no focus and ignores the mouse.
    entryMemo->setFocusPolicy(Qt::NoFocus);
    entryMemo->viewport()->setCursor(Qt::ArrowCursor);
    // A text edit gets its mouse events through its viewport, so the filter and the cursor are set
    // there and not on the memo itself.
    entryMemo->viewport()->installEventFilter(this);

    runAtStartBox = named<QCheckBox>(this, "CheckBox1", QStringLiteral("启动时运行"));
    previousButton = named<QPushButton>(this, "BitBtn1", QStringLiteral("上一条"));
    nextButton = named<QPushButton>(this, "BitBtn2", QStringLiteral("下一条"));
    closeButton = named<QPushButton>(this, "BitBtn3", QStringLiteral("关闭"));
    auto* row = new QHBoxLayout();
    row->addWidget(runAtStartBox);
    row->addStretch(1);
    for (QPushButton* b : {previousButton, nextButton, closeButton})
        row->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(entryMemo, 1);
    layout->addLayout(row);
    resize(460, 300);

    // clicked fires on user action but not on setChecked, so filling the box in FormShow does not
    // save the settings again.
    connect(runAtStartBox, &QCheckBox::clicked, this, &TDayRemindFrm::CheckBox1Click);
    connect(previousButton, &QPushButton::clicked, this, &TDayRemindFrm::BitBtn1Click);
    connect(nextButton, &QPushButton::clicked, this, &TDayRemindFrm::BitBtn2Click);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

// The memo is a child widget and outlives this destructor body, until the base class deletes its
// children. Taking the filter off first keeps its late events from reaching a half-destroyed form.
TDayRemindFrm::~TDayRemindFrm()
{
    entryMemo->viewport()->removeEventFilter(this);
}

// Returning true swallows moves, presses, double clicks and releases, so no text can be selected.
// Wheel events are not in the list and the scroll bar is a separate widget, so long entries can
// still be scrolled.
bool TDayRemindFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (entryMemo && watched == entryMemo->viewport()) {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
            return true;
        default:
            break;
        }
    }
    return TBaseFrm::eventFilter(watched, event);
}

void TDayRemindFrm::showEvent(QShowEvent* event)
{
    TBaseFrm::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TDayRemindFrm::FormShow()
{
    const tp::Shop shop = tp::currentShop();
    runAtStartBox->setChecked(shop.settings.bRunRemind);
    m_steps = std::make_unique<tp::business::EntrySteps>(
        tp::business::todayEntries(shop.db, tp::Clock::today(), shop.settings.bBirthdayRem));
    // With nothing due, shown() still supplies the text, and the step buttons are left as they
    // are; their handlers return early in that state.
    if (m_steps->isEmpty()) {
        entryMemo->setPlainText(m_steps->shown());
        return;
    }
    showStep();
}

void TDayRemindFrm::showStep()
{
    previousButton->setEnabled(m_steps->previousEnabled());
    nextButton->setEnabled(m_steps->nextEnabled());
    entryMemo->setPlainText(m_steps->shown());
}

void TDayRemindFrm::CheckBox1Click()
{
    TSysSetCls* store = tp::settingsStore();
    if (!store)
        return;
    // The switch takes effect only once the file holds it.
    const bool before = store->bRunRemind;
    // If saving throws, the old value goes back into the store before the exception travels on, so
    // memory does not claim a setting the file lacks.
    tp::storeCheckState(runAtStartBox, before, [store, before](bool on) {
        store->bRunRemind = on;
        try {
            store->SaveSettings();
        } catch (...) {
            store->bRunRemind = before;
            throw;
        }
    });
}

void TDayRemindFrm::BitBtn1Click()
{
    // m_steps is null until the first FormShow, and there is nothing to step through when the list
    // is empty.
    if (!m_steps || m_steps->isEmpty())
        return;
    m_steps->previous();
    showStep();
}

void TDayRemindFrm::BitBtn2Click()
{
    if (!m_steps || m_steps->isEmpty())
        return;
    m_steps->next();
    showStep();
}

void ShowDayRemind(QWidget* parent)
{
    TDayRemindFrm f(parent);
    f.exec();
}
