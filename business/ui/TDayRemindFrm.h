#pragma once

#include "Reminders.h"
#include "TBaseFrm.h"

#include <memory>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

// "每日提醒": what is due today, one entry at a time: the members whose birthday is today
// (when birthday reminders are on), then each reminder due. Its check box switches the
// opening at start-up off or on, saved at once.
class TDayRemindFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TDayRemindFrm(QWidget* parent = nullptr);
    ~TDayRemindFrm() override;

public slots:
    void CheckBox1Click();
    void BitBtn1Click(); // previous
    void BitBtn2Click(); // next

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void showStep();

    std::unique_ptr<tp::business::EntrySteps> m_steps;
    QPlainTextEdit* entryMemo = nullptr;
    QCheckBox* runAtStartBox = nullptr;
    QPushButton* previousButton = nullptr;
    QPushButton* nextButton = nullptr;
    QPushButton* closeButton = nullptr;
};

void ShowDayRemind(QWidget* parent);
