#pragma once

#include "QueryListFrm.h"

class QComboBox;
class QPushButton;

// The stock lists, each a query list over a statement of the goods logic.

// "当前库存查询": the current stock of the stock goods with its value, by category, search text
// and the sign of the stock; prints through report/curstoragerpt.fr3.
tp::QueryListDescription curStorageDescription();
void ShowCurStorage(QWidget* parent = nullptr);

// "库存预警报表": the stock goods at or beyond their lower or upper limit. Choosing the other
// kind retitles the limit column at once; the list follows at the next run. Prints through
// report/storageworningrpt.fr3 with the kind shown now.
class TStorageWorningFrm : public tp::QueryListFrm
{
    Q_OBJECT
public:
    explicit TStorageWorningFrm(QWidget* parent = nullptr);

private:
    QComboBox* kindBox = nullptr;
};
tp::QueryListDescription storageWorningDescription();
void ShowStorageWorning(QWidget* parent = nullptr);

// "库存盘点报表": the lines of the stock-takings of a date range. "汇总" lists the range without
// the search text; typing lists it with the text. Prints through report/otherstoragebdrpt.fr3.
class TQtKcBdRptFrm : public tp::QueryListFrm
{
    Q_OBJECT
public:
    explicit TQtKcBdRptFrm(QWidget* parent = nullptr);

    // "汇总": the range without the search text (which stays in its field).
    void summaryClick();

protected:
    void readValues(tp::QueryListValues& values) const override;

private:
    QPushButton* summaryButton = nullptr;
    bool m_withoutText = false;
};
tp::QueryListDescription qtKcBdRptDescription();
void ShowQtKcBdRpt(QWidget* parent = nullptr);
