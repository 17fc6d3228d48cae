#pragma once

#include "BusinessStats.h"
#include "TBaseFrm.h"

class QComboBox;
class QDateEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace tp
{
class DataGrid;
class QueryModel;
class Report;
} // namespace tp

// "营业统计分析": the shop's business per day and per month, one row per period.
class TDayReportFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TDayReportFrm(QWidget* parent = nullptr);

    // The report of the showing tab (false when its grid is empty).
    bool prepareReport(tp::Report& report) const;

public slots:
    void BitBtn1Click(); // 汇总, day tab
    void BitBtn2Click(); // 汇总, month tab
    void ComboBox1Change();
    void ComboBox3Change();
    void ExportClick();
    void PrintClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    bool monthShowing() const;
    void run(tp::business::StatsPeriod period);

    QTabWidget* tabs;
    QComboBox* dayPresets;
    QDateEdit* dayFrom;
    QDateEdit* dayTo;
    QPushButton* dayButton;
    tp::DataGrid* dayGrid;
    tp::QueryModel* dayModel;
    QComboBox* monthPresets;
    QDateEdit* monthFrom;
    QDateEdit* monthTo;
    QPushButton* monthButton;
    tp::DataGrid* monthGrid;
    tp::QueryModel* monthModel;
    QToolButton* exportButton;
    QToolButton* printButton;
    QToolButton* closeButton;
};

void ShowDayReport(QWidget* parent);
