/*
 * Puts two query lists, one by day and one by month, on the tabs of a single window with a shared
 * tool bar. statsList describes both from one recipe, varying the object names, the date pickers
 * and the period handed to the statistics query. Export, print and prepareReport go through
 * showing(), which picks the list of the current tab, so each acts with that tab's own dates. The
 * lists have their own tool bar and rights handling switched off, because the window provides
 * both.
 */
#include "TDayReportFrm.h"

#include "ApplyRights.h"
#include "BusinessStats.h"
#include "BusinessUi.h"
#include "QueryListFrm.h"

#include <QFontMetrics>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace tp::business;
using tp::business::ui::named;

namespace
{

// One tab: its presets, pickers, "汇总" button and grid, by the names of the day or month tab.
// `titles` measures the column titles in the window's font.
tp::QueryListDescription statsList(StatsPeriod period, const QFontMetrics& titles)
{
    const bool month = period == StatsPeriod::Month;
    tp::QueryListDescription d;
    d.objectName = QLatin1String(month ? "MonthList" : "DayList");
    // Tool bar and rights belong to the enclosing window, and the query waits for the tab's \"汇总\"
    // button instead of running on show.
    d.toolBar = false;
    d.applyRights = false;
    d.runOnShow = false;
    d.dates.on = true;
    d.dates.monthly = month;
    // Both tabs live in one window, so their widgets need different object names to be told apart.
    d.dates.presetsName = QLatin1String(month ? "ComboBox3" : "ComboBox1");
    d.dates.fromName = QLatin1String(month ? "DateTimePicker3" : "DateTimePicker1");
    d.dates.toName = QLatin1String(month ? "DateTimePicker4" : "DateTimePicker2");
    d.dates.fromText.clear();
    d.runName = QLatin1String(month ? "BitBtn2" : "BitBtn1");
    d.runText = QStringLiteral("汇总");
    d.gridName = QLatin1String(month ? "DBGridEh2" : "DBGridEh1");
    // The lambda outlives this function inside the description, so it captures the period by
    // value; the dates arrive in v when the query runs.
    d.statement = [period](const tp::QueryListValues& v) { return businessStatsQuery(period, v.from, v.to); };
    d.keyField = QStringLiteral("transdate");
    d.order = {{QStringLiteral("transdate")}};
    // One money column: the result field, a \"group|column\" title and a number format. Titles and
    // formats hold non-Latin text and must be read as UTF-8, while the field names are plain
    // ASCII.
    struct C {
        const char* field;
        const char* title;
        const char* format;
    };
    const C cols[] = {{"cg", "采购|采购金额", "￥0.00"},
                      {"ct", "采购|退货金额", ""},
                      {"xs", "销售|销售金额", "￥0.00"},
                      {"xt", "销售|退货金额", ""},
                      {"yh", "销售|优惠金额", ""},
                      {"ly", "销售|实际销售", "￥0.00"},
                      {"ml", "销售|销售毛利", "￥0.00"},
                      {"fc", "销售|已收金额", ""},
                      {"qk", "销售|欠款", ""},
                      {"outmoney", "营业外支出/收入|支出", "￥0.00"},
                      {"inmoney", "营业外支出/收入|收入", "￥0.00"},
                      {"cz", "会员|会员充值", ""}};
    d.columns << tp::QueryListColumn(QStringLiteral("transdate"), QStringLiteral("日期"), 80, {},
                                     tp::FooterKind::Text, QStringLiteral("合计"));
    for (const C& c : cols) {
        // A group's title stands above each of its columns: a column is wide enough for it.
        const QString title = QString::fromUtf8(c.title);
        // Takes the part before the bar, so \"销售|欠款\" is measured as \"销售\". A group title 100
        // pixels wide gives a column of 116, and one of 40 pixels gives the minimum of 80.
        const int width = qMax(80, titles.horizontalAdvance(title.section(QLatin1Char('|'), 0, 0)) + 16);
        // Each column in the table gets a sum in the footer, beside the \"合计\" label under the
        // date column.
        d.columns << tp::QueryListColumn(QLatin1String(c.field), title, width, QString::fromUtf8(c.format),
                                         tp::FooterKind::Sum, {}, true);
    }
    d.templateFile = QStringLiteral("yingyerpt.fr3");
    d.datasetName = QStringLiteral("frxDBD_yingye");
    // each tab prints its own pickers' dates
    d.printValue = [period](const tp::QueryListValues& v, const QString& name) {
        return businessStatsPrintValue(period, v.from, v.to, name);
    };
    return d;
}

} // namespace

TDayReportFrm::TDayReportFrm(QWidget* parent) : TBaseFrm(parent)
{
    setObjectName(QStringLiteral("DayReportFrm"));
    setWindowTitle(QStringLiteral("营业统计分析"));
    auto* bar = new QToolBar(this);
    QToolButton* exportButton = addToolBarButton(bar, "ToolButton1", QStringLiteral("导出数据"), 411);
    QToolButton* printButton = addToolBarButton(bar, "ToolButton2", QStringLiteral("打印单据"), 412);
    QToolButton* closeButton = addToolBarButton(bar, "ToolButton3", QStringLiteral("返回系统"));
    tabs = named<QTabWidget>(this, "PageControl1");
    // The metrics are needed just while the descriptions are built; statsList does not keep the
    // reference.
    const QFontMetrics titles(font());
    dayList = new tp::QueryListFrm(statsList(StatsPeriod::Day, titles), tabs);
    monthList = new tp::QueryListFrm(statsList(StatsPeriod::Month, titles), tabs);
    for (tp::QueryListFrm* list : {dayList, monthList})
        list->setWindowFlags(Qt::Widget);
    // The order of these two calls fixes the indexes that showing() relies on: day is 0 and month
    // is 1.
    tabs->addTab(dayList, QStringLiteral("日营业统计"));
    tabs->addTab(monthList, QStringLiteral("月营业统计"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(tabs, 1);
    resize(1000, 600);

    connect(exportButton, &QToolButton::clicked, this, &TDayReportFrm::ExportClick);
    connect(printButton, &QToolButton::clicked, this, &TDayReportFrm::PrintClick);
    connect(closeButton, &QToolButton::clicked, this, &QDialog::reject);
}

void TDayReportFrm::showEvent(QShowEvent* event)
{
    TBaseFrm::showEvent(event);
    // Rights are applied again at each show by the program, but not when the window system merely
    // restores the window.
    if (!event->spontaneous())
        ApplyRights(this);
}

// An index other than 1, including the -1 of a tab widget without a current page, falls back to
// the day list, so callers get a list in every case.
tp::QueryListFrm* TDayReportFrm::showing() const
{
    return tabs->currentIndex() == 1 ? monthList : dayList;
}

void TDayReportFrm::ExportClick()
{
    showing()->exportList();
}

// Builds the report without printing it, from the same list that PrintClick would use.
bool TDayReportFrm::prepareReport(tp::Report& report) const
{
    return showing()->prepareReport(report);
}

void TDayReportFrm::PrintClick()
{
    showing()->printList();
}

void ShowDayReport(QWidget* parent)
{
    TDayReportFrm f(parent);
    f.exec();
}
