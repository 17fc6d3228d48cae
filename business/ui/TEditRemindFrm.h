#pragma once

#include "TBaseFrm.h"

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QPlainTextEdit;
class QStackedWidget;
class TZemNumEdit;

// The reminder editor "提醒编辑": adds a reminder (mode 0) or edits the one given (mode 1).
// Emits saved(id) after a save; the list that opened it refreshes itself.
class TEditRemindFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TEditRemindFrm(int mode, int id = 0, QWidget* parent = nullptr);

signals:
    void saved(int id);

public slots:
    void RadioGroup1Click();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();

    int m_mode;
    int m_id;
    QButtonGroup* kindGroup = nullptr;
    QStackedWidget* kindPages = nullptr;
    QDateEdit* onceDate = nullptr;
    QCheckBox* weekdayBoxes[7] = {};
    TZemNumEdit* monthDayEdit = nullptr;
    TZemNumEdit* yearMonthEdit = nullptr;
    TZemNumEdit* yearDayEdit = nullptr;
    QPlainTextEdit* contentMemo = nullptr;
    QPlainTextEdit* resultMemo = nullptr;
    QPushButton* saveButton = nullptr;
};
