/*
 * Shows the reminders in a read-only grid and lets the user search, add, change, delete and export
 * them. Three queries (all, by text, due today) go through showList into one query model, so each
 * replaces the list of the one before. The rows are loaded when the window is shown, not in the
 * constructor. The editor reports a save by a signal, upon which the running query is refreshed
 * and the saved row is chosen.
 */
#include "TRemindMngFrm.h"

#include "ApplyRights.h"
#include "BusinessUi.h"
#include "Clock.h"
#include "DataGrid.h"
#include "ExportGrid.h"
#include "MsgBox.h"
#include "QueryModel.h"
#include "Reminders.h"
#include "TEditRemindFrm.h"
#include "TZemLabeledEdit.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace tp::business;
using tp::business::ui::named;

TRemindMngFrm::TRemindMngFrm(QWidget* parent) : TBaseFrm(parent)
{
    setObjectName(QStringLiteral("RemindMngFrm"));
    setWindowTitle(QStringLiteral("日常提醒"));
    auto* bar = new QToolBar(this);
    addButton = addToolBarButton(bar, "ToolButton1", QStringLiteral("添加提醒"), 108);
    editButton = addToolBarButton(bar, "ToolButton2", QStringLiteral("修改提醒"), 109);
    deleteButton = addToolBarButton(bar, "ToolButton3", QStringLiteral("删除提醒"), 110);
    exportButton = addToolBarButton(bar, "ToolButton5", QStringLiteral("导出数据"));
    closeButton = addToolBarButton(bar, "ToolButton7", QStringLiteral("返回系统"));

    searchEdit = TZemLabeledEdit::create(this, "ZemLabeledEdit1", QStringLiteral("查询（内容或结果）："));
    searchButton = named<QPushButton>(this, "BitBtn1", QStringLiteral("查询"));
    todayButton = named<QPushButton>(this, "BitBtn2", QStringLiteral("显示当天提醒"));
    allButton = named<QPushButton>(this, "BitBtn3", QStringLiteral("显示所有提醒"));
    auto* searchRow = new QHBoxLayout();
    searchRow->addWidget(searchEdit->EditLabel());
    searchRow->addWidget(searchEdit, 1);
    for (QPushButton* b : {searchButton, todayButton, allButton})
        searchRow->addWidget(b);

    remindGrid = named<tp::DataGrid>(this, "DBGridEh1");
    remindModel = new tp::QueryModel(tp::currentShop().db, this);
    struct C {
        const char* field;
        const char* title;
        int width;
    };
    // Titles hold Chinese text and are read as UTF-8 below, while the field names are plain ASCII.
    // DataGrid::exportTable turns the "|" of a title into a blank, so "每周|一" becomes "每周 一".
    const C cols[] = {
        {"id", "编号", 40},           {"content", "提醒内容", 240}, {"result", "处理结果", 160},
        {"category", "提醒方式", 60}, {"rdate", "一次性|日期", 80}, {"year_month", "每年|月", 36},
        {"year_day", "每年|日", 36},  {"month_day", "每月|日", 36}, {"week_1", "每周|一", 28},
        {"week_2", "每周|二", 28},    {"week_3", "每周|三", 28},    {"week_4", "每周|四", 28},
        {"week_5", "每周|五", 28},    {"week_6", "每周|六", 28},    {"week_7", "每周|日", 28},
        {"opername", "操作员", 70}};
    QVector<tp::DataGridColumn> columns;
    for (const C& c : cols) {
        tp::DataGridColumn col;
        col.field = QLatin1String(c.field);
        col.title = QString::fromUtf8(c.title);
        col.width = c.width;
        // The id column is hidden but kept: editing, deleting and finding a row again all go by
        // the id.
        col.visible = qstrcmp(c.field, "id") != 0;
        columns << col;
    }
    remindGrid->setColumns(columns);
    // setColumnFooter returns without effect when the field has no column, so the columns must be
    // set first.
    remindGrid->setColumnFooter(QStringLiteral("content"), tp::FooterKind::Count,
                                QStringLiteral("共有：0条提醒"));
    remindGrid->setFooterVisible(true);
    // Asks the grid for the columns with a Sum footer, so it has to follow the footer settings.
    // With the one Count footer above, the list is empty.
    remindModel->setSumFields(remindGrid->sumFooterFields());
    remindGrid->setReadOnly(true);
    // The source comes after setColumns; a grid without columns of its own would switch to
    // automatic ones here.
    remindGrid->setSourceModel(remindModel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addLayout(searchRow);
    layout->addWidget(remindGrid, 1);
    resize(900, 560);

    connect(addButton, &QToolButton::clicked, this, [this] { EditReminder(0); });
    connect(editButton, &QToolButton::clicked, this, [this] { EditReminder(1); });
    connect(deleteButton, &QToolButton::clicked, this, &TRemindMngFrm::ToolButton3Click);
    connect(exportButton, &QToolButton::clicked, this, &TRemindMngFrm::ToolButton5Click);
    connect(closeButton, &QToolButton::clicked, this, &QDialog::reject);
    connect(searchButton, &QPushButton::clicked, this, &TRemindMngFrm::BitBtn1Click);
    connect(todayButton, &QPushButton::clicked, this, &TRemindMngFrm::BitBtn2Click);
    connect(allButton, &QPushButton::clicked, this, &TRemindMngFrm::LoadAllReminders);
    // Enter goes through the button's click, so it does nothing while the button is disabled.
    connect(searchEdit, &QLineEdit::returnPressed, searchButton, &QPushButton::click);
}

void TRemindMngFrm::showEvent(QShowEvent* event)
{
    TBaseFrm::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. Loading again then would throw away the result of a search.
    if (event->spontaneous())
        return;
    LoadAllReminders();
    ApplyRights(this);
}

void TRemindMngFrm::showList(const QString& sql, const QVariantList& params)
{
    // Every list is keyed and ordered by id, whichever query it comes from.
    remindModel->setQuery(sql, params, QStringLiteral("id"), {{QStringLiteral("id"), Qt::AscendingOrder}});
}

void TRemindMngFrm::LoadAllReminders()
{
    // The text in the search box is not applied here, and it is not cleared either.
    const tp::Statement st = reminderListQuery();
    showList(st.sql, st.params);
}

void TRemindMngFrm::BitBtn1Click()
{
    const tp::Statement st = reminderListQuery(searchEdit->text());
    showList(st.sql, st.params);
}

void TRemindMngFrm::BitBtn2Click()
{
    // The day is read at each click, so a window left open past midnight asks for the new day.
    const tp::Statement st = dueRemindersQuery(tp::Clock::today());
    showList(st.sql, st.params);
}

void TRemindMngFrm::selectId(int id)
{
    // An id that the running query leaves out, such as a new reminder that does not match the
    // search, is not found, and the current row stays as it is.
    for (int r = 0; r < remindModel->rowCount(); ++r)
        if (remindModel->fieldValue(r, QStringLiteral("id")).toInt() == id) {
            remindGrid->setCurrentSourceRow(r);
            return;
        }
}

void TRemindMngFrm::EditReminder(int mode)
{
    // Changing needs a current row; adding (mode 0) does not and passes the id 0.
    if (mode == 1 && remindGrid->currentSourceRow() < 0)
        return;
    const int id = mode == 1 ? remindGrid->currentValue(QStringLiteral("id")).toInt() : 0;
    TEditRemindFrm editor(mode, id, this);
    // The handler runs while the editor is still open. The refresh must come before selectId,
    // because a new reminder is not yet among the old rows.
    connect(&editor, &TEditRemindFrm::saved, this, [this](int savedId) {
        remindModel->refresh();
        selectId(savedId);
    });
    editor.exec();
}

void TRemindMngFrm::ToolButton3Click()
{
    if (remindGrid->currentSourceRow() < 0)
        return;
    if (!tp::MsgBox::question(this, QStringLiteral("是否确定删除您选择的提醒？"),
                              tp::MsgBox::defaultCaption(), QMessageBox::No))
        return;
    deleteReminder(tp::currentShop().db, remindGrid->currentValue(QStringLiteral("id")).toInt());
    // The full list comes back after a deletion, even if a search or the day's reminders were
    // shown before.
    LoadAllReminders();
}

void TRemindMngFrm::ToolButton5Click()
{
    ExportGrid(remindGrid);
}

void ShowRemindMng(QWidget* parent)
{
    TRemindMngFrm f(parent);
    f.exec();
}
