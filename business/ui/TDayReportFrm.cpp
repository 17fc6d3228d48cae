#include "TDayReportFrm.h"

#include "AppGlobals.h"
#include "ApplyRights.h"
#include "BusinessUi.h"
#include "Clock.h"
#include "DataGrid.h"
#include "ExportGrid.h"
#include "QueryModel.h"
#include "Report.h"
#include "ReportPreview.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace tp::business;
using tp::business::ui::named;

namespace
{

const char* const kMoney[] = {"cg", "xs", "ly", "ml", "outmoney", "inmoney"};

void setUpGrid(tp::DataGrid* grid)
{
    struct C {
        const char* field;
        const char* title;
    };
    const C cols[] = {{"transdate", "日期"},
                      {"cg", "采购|采购金额"},
                      {"ct", "采购|退货金额"},
                      {"xs", "销售|销售金额"},
                      {"xt", "销售|退货金额"},
                      {"yh", "销售|优惠金额"},
                      {"ly", "销售|实际销售"},
                      {"ml", "销售|销售毛利"},
                      {"fc", "销售|已收金额"},
                      {"qk", "销售|欠款"},
                      {"outmoney", "营业外支出/收入|支出"},
                      {"inmoney", "营业外支出/收入|收入"},
                      {"cz", "会员|会员充值"}};
    QVector<tp::DataGridColumn> columns;
    for (const C& c : cols) {
        tp::DataGridColumn col;
        col.field = QLatin1String(c.field);
        col.title = QString::fromUtf8(c.title);
        col.width = 80;
        for (const char* m : kMoney)
            if (qstrcmp(m, c.field) == 0)
                col.displayFormat = QStringLiteral("￥0.00");
        columns << col;
    }
    grid->setColumns(columns);
    grid->setColumnFooter(QStringLiteral("transdate"), tp::FooterKind::Text, QStringLiteral("合计"));
    for (int i = 1; i < columns.size(); ++i)
        grid->setColumnFooter(columns[i].field, tp::FooterKind::Sum);
    grid->setReadOnly(true);
    grid->setFooterVisible(true);
}

} // namespace

TDayReportFrm::TDayReportFrm(QWidget* parent) : TBaseFrm(parent)
{
    setObjectName(QStringLiteral("DayReportFrm"));
    setWindowTitle(QStringLiteral("营业统计分析"));
    auto* bar = new QToolBar(this);
    exportButton = addToolBarButton(bar, "ToolButton1", QStringLiteral("导出数据"), 411);
    printButton = addToolBarButton(bar, "ToolButton2", QStringLiteral("打印单据"), 412);
    closeButton = addToolBarButton(bar, "ToolButton3", QStringLiteral("返回系统"));

    tabs = named<QTabWidget>(this, "PageControl1");
    const QStringList full{QStringLiteral("当天"), QStringLiteral("当月"), QStringLiteral("上月"),
                           QStringLiteral("当年"), QStringLiteral("上年"), QStringLiteral("所有")};
    auto makeTab = [this, &full](const char* title, bool monthly, const char* combo, const char* from,
                                 const char* to, const char* btn, const char* gridName, QComboBox*& presets,
                                 QDateEdit*& f, QDateEdit*& t, QPushButton*& b, tp::DataGrid*& g,
                                 tp::QueryModel*& m) {
        auto* page = new QWidget(tabs);
        presets = named<QComboBox>(page, combo);
        presets->addItems(monthly ? full.mid(1) : full);
        f = ui::datePicker(page, from);
        t = ui::datePicker(page, to);
        b = named<QPushButton>(page, btn, QStringLiteral("汇总"));
        g = named<tp::DataGrid>(page, gridName);
        m = new tp::QueryModel(tp::currentShop().db, this);
        QStringList money;
        for (const char* c :
             {"cg", "ct", "xs", "xt", "yh", "ly", "ml", "fc", "qk", "outmoney", "inmoney", "cz", "cb", "sml"})
            money << QLatin1String(c);
        m->setMoneyFields(money);
        setUpGrid(g);
        auto* row = new QHBoxLayout();
        row->addWidget(presets);
        row->addWidget(f);
        row->addWidget(new QLabel(QStringLiteral("至"), page));
        row->addWidget(t);
        row->addWidget(b);
        row->addStretch(1);
        auto* col = new QVBoxLayout(page);
        col->addLayout(row);
        col->addWidget(g, 1);
        tabs->addTab(page, QString::fromUtf8(title));
    };
    makeTab("日营业统计", false, "ComboBox1", "DateTimePicker1", "DateTimePicker2", "BitBtn1", "DBGridEh1",
            dayPresets, dayFrom, dayTo, dayButton, dayGrid, dayModel);
    makeTab("月营业统计", true, "ComboBox3", "DateTimePicker3", "DateTimePicker4", "BitBtn2", "DBGridEh2",
            monthPresets, monthFrom, monthTo, monthButton, monthGrid, monthModel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(tabs, 1);
    resize(1000, 600);

    connect(dayPresets, &QComboBox::currentIndexChanged, this, &TDayReportFrm::ComboBox1Change);
    connect(monthPresets, &QComboBox::currentIndexChanged, this, &TDayReportFrm::ComboBox3Change);
    connect(dayButton, &QPushButton::clicked, this, &TDayReportFrm::BitBtn1Click);
    connect(monthButton, &QPushButton::clicked, this, &TDayReportFrm::BitBtn2Click);
    connect(exportButton, &QToolButton::clicked, this, &TDayReportFrm::ExportClick);
    connect(printButton, &QToolButton::clicked, this, &TDayReportFrm::PrintClick);
    connect(closeButton, &QToolButton::clicked, this, &QDialog::reject);
}

void TDayReportFrm::showEvent(QShowEvent* event)
{
    TBaseFrm::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TDayReportFrm::FormShow()
{
    const QDate today = tp::Clock::today();
    dayFrom->setDate(today);
    dayTo->setDate(today);
    monthFrom->setDate(QDate(today.year(), today.month(), 1));
    monthTo->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
    ApplyRights(this);
}

void TDayReportFrm::ComboBox1Change()
{
    ui::applyPreset(dayPresets, dayFrom, dayTo, false);
}

void TDayReportFrm::ComboBox3Change()
{
    ui::applyPreset(monthPresets, monthFrom, monthTo, true);
}

void TDayReportFrm::run(StatsPeriod period)
{
    const bool day = period == StatsPeriod::Day;
    const tp::Statement st = businessStatsQuery(period, day ? dayFrom->date() : monthFrom->date(),
                                                day ? dayTo->date() : monthTo->date());
    tp::QueryModel* model = day ? dayModel : monthModel;
    model->setQuery(st.sql, st.params, QStringLiteral("transdate"), {{QStringLiteral("transdate")}});
    (day ? dayGrid : monthGrid)->setSourceModel(model);
}

void TDayReportFrm::BitBtn1Click()
{
    run(StatsPeriod::Day);
}

void TDayReportFrm::BitBtn2Click()
{
    run(StatsPeriod::Month);
}

bool TDayReportFrm::monthShowing() const
{
    return tabs->currentIndex() == 1;
}

void TDayReportFrm::ExportClick()
{
    ExportGrid(monthShowing() ? monthGrid : dayGrid);
}

bool TDayReportFrm::prepareReport(tp::Report& report) const
{
    const bool month = monthShowing();
    if ((month ? monthGrid : dayGrid)->rowCount() == 0)
        return false;
    report.clearDatasets();
    report.setDataset(QStringLiteral("frxDBD_yingye"),
                      std::make_shared<ui::QueryModelDataset>(month ? *monthModel : *dayModel));
    report.loadFromFile(AppPath + QStringLiteral("report/yingyerpt.fr3"));
    const StatsPeriod period = month ? StatsPeriod::Month : StatsPeriod::Day;
    // each tab prints its own pickers' dates
    const QDate from = month ? monthFrom->date() : dayFrom->date();
    const QDate to = month ? monthTo->date() : dayTo->date();
    report.setValueHandler([period, from, to](const QString& name, QVariant& value) {
        value = businessStatsPrintValue(period, from, to, name);
        return value.isValid();
    });
    return true;
}

void TDayReportFrm::PrintClick()
{
    tp::Report report;
    if (prepareReport(report))
        tp::ReportPreview::showReport(report, this);
}

void ShowDayReport(QWidget* parent)
{
    TDayReportFrm f(parent);
    f.exec();
}
