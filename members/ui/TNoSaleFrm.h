#pragma once

#include "TBaseFrm.h"

#include <QDate>

class QComboBox;
class QDateEdit;
class QPushButton;

// The period of the member list's filters "最近无消费" (tag 0) and "最近有消费" (tag 1): the
// dialog only picks the two dates; the list reads them after OK and runs its query.
class TNoSaleFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TNoSaleFrm(QWidget* parent = nullptr);

    QDate fromDate() const;
    QDate toDate() const;

public slots:
    void ComboBox1Change();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QComboBox* presetBox;
    QDateEdit* fromPicker;
    QDateEdit* toPicker;
};
