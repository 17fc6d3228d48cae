#pragma once

#include "TBaseFrm.h"

class QTabWidget;

namespace tp
{
class QueryListFrm;
class Report;
} // namespace tp

// "营业统计分析": the shop's business per day and per month, one row per period; each tab is
// a query list, the tool bar's export and print act on the tab showing.
class TDayReportFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TDayReportFrm(QWidget* parent = nullptr);

    // The report of the showing tab (false when its grid is empty).
    bool prepareReport(tp::Report& report) const;

public slots:
    void ExportClick();
    void PrintClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    tp::QueryListFrm* showing() const;

    QTabWidget* tabs;
    tp::QueryListFrm* dayList;
    tp::QueryListFrm* monthList;
};

void ShowDayReport(QWidget* parent);
