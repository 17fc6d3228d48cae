/*
 * Runs the modal member list: a toolbar, a search box, a grid over a query model and a status bar.
 * Searches, filters and the reloads after a dialog saves all end in showQuery, which keeps the
 * statement in m_query and gives it to the model. Printing and allRows run m_query again, so they
 * cover the whole search and not just the rows loaded in the grid. The first show loads the list,
 * applies the user's rights and restores the grid layout; the destructor writes that layout back.
 */
#include "TMemMngFrm.h"

#include "AppGlobals.h"
#include "ApplyRights.h"
#include "DataGrid.h"
#include "DisplayFormat.h"
#include "ExportGrid.h"
#include "IniFile.h"
#include "MemberList.h"
#include "MemberUi.h"
#include "MsgBox.h"
#include "QueryModel.h"
#include "ReportPreview.h"
#include "SafeFile.h"
#include "ShowOutcome.h"
#include "TChangeCardFrm.h"
#include "TMemCardZZFrm.h"
#include "TMemFillMoneyFrm.h"
#include "TMemJFChangeLogFrm.h"
#include "TMemberEditFrm.h"
#include "TNoSaleFrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace tp::members;

namespace
{

// Names the section of GridLayout.ini that showEvent reads and the destructor writes. With another
// name, layouts already saved would no longer be found.
const QString kLayoutSection = QStringLiteral("MemMngDBGridEh1");

// One grid column. Both texts are narrow literals: setupColumns reads the field as Latin-1 and the
// title as UTF-8, so the Chinese titles need a build that keeps UTF-8 in them.
struct Col {
    const char* field;
    const char* title;
    int width;
};

// The order here is the order in which the columns are added. The constructor freezes two columns,
// so moving memid or mname changes what stays in view while scrolling sideways. The field names
// must match those of the member queries; memid, mname, state and balance are also read or set up
// by name elsewhere in this code.
const Col kColumns[] = {
    {"memid", "会员编号", 100},    {"mname", "会员姓名", 80},        {"sex", "性别", 40},
    {"birthday", "出生日期", 85},  {"birthdaytype", "生日类型", 60}, {"mtypename", "会员类型", 65},
    {"levelname", "会员级别", 65}, {"memrebate", "指定折扣", 60},    {"state", "状态", 40},
    {"indate", "加入日期", 85},    {"balance", "卡内余额", 70},      {"integral", "当前积分", 60},
    {"cardtype", "证件类型", 60},  {"cardid", "证件号码", 100},      {"tel", "电话", 100},
    {"mobile", "移动电话", 100},   {"profession", "职业", 70},       {"address", "联系地址", 150},
    {"email", "电子邮箱", 100},    {"exprisedate", "失效日期", 85},  {"remark", "备注信息", 150},
};

void setupColumns(tp::DataGrid* grid)
{
    for (const Col& c : kColumns)
        grid->addColumn(QLatin1String(c.field), QString::fromUtf8(c.title), c.width);
    grid->setColumnDisplayFormat(QStringLiteral("balance"), QStringLiteral("￥0.00"));
}

// Shows the wait cursor for the length of a scope. Qt keeps override cursors on a stack, so each
// set needs its restore; the destructor does that on an early return or an exception too.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TMemMngFrm::TMemMngFrm(QWidget* parent) : TBaseFrm(parent)
{
    setObjectName(QStringLiteral("MemMngFrm"));
    setWindowTitle(QStringLiteral("会员资料管理"));

    // Must exist, with its layout, before the first addTool call, which parents the button to
    // toolBar and adds it to toolBar->layout().
    toolBar = new QWidget(this);
    auto* tools = new QHBoxLayout(toolBar);
    tools->setContentsMargins(0, 0, 0, 0);
    auto* add = addTool("ToolButton1", QStringLiteral("添加"), 201);
    auto* edit = addTool("ToolButton2", QStringLiteral("修改"), 202);
    auto* del = addTool("ToolButton3", QStringLiteral("删除"), 203);
    auto* fill = addTool("ToolButton4", QStringLiteral("充值"), 204);
    auto* transfer = addTool("ToolButton5", QStringLiteral("卡间转账"), 206);
    auto* changeCard = addTool("ToolButton6", QStringLiteral("换卡"), 207);
    auto* print = addTool("ToolButton8", QStringLiteral("打印"), 211);
    auto* exportButton = addTool("ToolButton9", QStringLiteral("导出EXCEL"), 212);
    auto* filterButton = addTool("ToolButton10", QStringLiteral("状态过滤"), 0);
    auto* pointsLog = addTool("ToolButton11", QStringLiteral("积分跟踪"), 0);
    auto* reset = addTool("ToolButton12", QStringLiteral("积分清零"), 213);
    auto* close = addTool("ToolButton13", QStringLiteral("关闭"), 0);
    tools->addStretch(1);

    auto* exportMenu = new QMenu(exportButton);
    exportMenu->setObjectName(QStringLiteral("PopupMenu1"));
    // The helper captures by reference and is used just inside this constructor. The inner lambda
    // outlives it and so copies the tag: choosing the item later calls exportClick with that
    // number.
    auto exportItem = [&](QMenu* menu, const QString& text, int tag) {
        QAction* a = menu->addAction(text);
        tp::setTag(a, tag);
        connect(a, &QAction::triggered, this, [this, tag] { exportClick(tag); });
    };
    exportItem(exportMenu, QStringLiteral("导出所有数据"), 0);
    exportItem(exportMenu, QStringLiteral("导出所有电子信箱"), 1);
    exportItem(exportMenu, QStringLiteral("导出所有移动电话"), 2);
    QMenu* birthdays = exportMenu->addMenu(QStringLiteral("导出今天生日会员移动电话"));
    // Marks the submenu's own entry. It leads to the three birthday items and exports nothing
    // itself; exportClick also turns tag 3 away.
    tp::setTag(birthdays->menuAction(), 3);
    exportItem(birthdays, QStringLiteral("农历生日"), 10);
    exportItem(birthdays, QStringLiteral("阳历生日"), 11);
    exportItem(birthdays, QStringLiteral("所有"), 12);
    exportButton->setMenu(exportMenu);
    // The button has two parts: its face exports all data through the clicked connection below,
    // its arrow opens the menu. The filter button uses InstantPopup instead, where a click just
    // opens the menu, so it has no clicked connection.
    exportButton->setPopupMode(QToolButton::MenuButtonPopup);

    auto* filterMenu = new QMenu(filterButton);
    filterMenu->setObjectName(QStringLiteral("PopupMenu2"));
    // Each text is both the caption and the value given to stateFilter, so translating a caption
    // would also change the state searched for.
    for (const QString& s : {QStringLiteral("所有"), QStringLiteral("正常"), QStringLiteral("挂失"),
                             QStringLiteral("禁用"), QStringLiteral("失效")})
        connect(filterMenu->addAction(s), &QAction::triggered, this, [this, s] { stateFilter(s); });
    filterMenu->addSeparator();
    connect(filterMenu->addAction(QStringLiteral("最近无消费")), &QAction::triggered, this,
            [this] { salesFilter(false); });
    connect(filterMenu->addAction(QStringLiteral("最近有消费")), &QAction::triggered, this,
            [this] { salesFilter(true); });
    filterButton->setMenu(filterMenu);
    filterButton->setPopupMode(QToolButton::InstantPopup);
    // The menu's arrow is drawn inside the button: room for it beside the caption.
    filterButton->setMinimumWidth(filterButton->sizeHint().width() +
                                  filterButton->style()->pixelMetric(QStyle::PM_MenuButtonIndicator));

    auto* searchBox = new QGroupBox(QStringLiteral("会员查询"), this);
    auto* sl = new QHBoxLayout(searchBox);
    findEdit = new QLineEdit(searchBox);
    findEdit->setObjectName(QStringLiteral("edtFind"));
    auto* search = new QPushButton(QStringLiteral("查询"), searchBox);
    search->setObjectName(QStringLiteral("BitBtn1"));
    exactCheck = new QCheckBox(QStringLiteral("精确查询"), searchBox);
    exactCheck->setObjectName(QStringLiteral("CheckBox1"));
    sl->addWidget(new QLabel(QStringLiteral("请输入要查询内容："), searchBox));
    sl->addWidget(findEdit, 1);
    sl->addWidget(search);
    sl->addWidget(exactCheck);

    members = new tp::QueryModel(tp::currentShop().db, this);
    members->setMoneyFields({QStringLiteral("balance")});
    memberGrid = new tp::DataGrid(this);
    memberGrid->setObjectName(QStringLiteral("DBGridEh1"));
    setupColumns(memberGrid);
    memberGrid->setFrozenColumns(2);
    memberGrid->setFooterColor(Qt::yellow);
    memberGrid->setColumnFooter(QStringLiteral("memid"), tp::FooterKind::Count,
                                QStringLiteral("共：0个记录"));
    memberGrid->setColumnFooter(QStringLiteral("balance"), tp::FooterKind::Sum, QStringLiteral("￥0.00"));
    // The summed fields come from the grid's footers, so this has to follow the setColumnFooter
    // calls; asked earlier, the grid would not yet know that balance needs a total.
    members->setSumFields(memberGrid->sumFooterFields());
    memberGrid->setSourceModel(members);
    // Colours a row by its state: white when it equals normalState(), pink for anything else, an
    // empty state included.
    memberGrid->setCellParamsHook([this](int row, const QString&, tp::CellParams& p) {
        const bool normal =
            tp::variantText(members->fieldValue(row, QStringLiteral("state"))) == normalState();
        p.background = normal ? QColor(Qt::white) : QColor(250, 163, 237);
    });
    statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("StatusBar1"));
    statusBar->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addWidget(searchBox);
    layout->addWidget(memberGrid, 1);
    layout->addWidget(statusBar);
    resize(900, 560);

    // Column titles a shop may rename in lang.dat; a key it lacks leaves the title empty.
    const QString lang = AppPath + QStringLiteral("lang.dat");
    if (QFile::exists(lang)) {
        const QHash<QString, QString> names = loadNameValues(lang);
        // The first of each pair is the grid's field name, the second the key in lang.dat. They
        // may differ in case, as postCode and PostCode do, and the field is compared with case.
        const QPair<QString, QString> renamed[] = {
            {QStringLiteral("tel"), QStringLiteral("tel")},
            {QStringLiteral("profession"), QStringLiteral("profession")},
            {QStringLiteral("postCode"), QStringLiteral("PostCode")},
            {QStringLiteral("email"), QStringLiteral("email")}};
        for (const auto& [field, key] : renamed)
            for (int c = 0; c < memberGrid->columnCount(); ++c)
                if (memberGrid->column(c).field == field)
                    memberGrid->setColumnTitle(field, names.value(key));
    }

    connect(add, &QToolButton::clicked, this, &TMemMngFrm::addClick);
    connect(edit, &QToolButton::clicked, this, &TMemMngFrm::editClick);
    // A double click edits just like the button, but bypasses it. Asking whether the button is
    // enabled keeps a user whose edit button is disabled from getting in this way.
    connect(memberGrid, &tp::DataGrid::rowDoubleClicked, this, [this, edit] {
        if (edit->isEnabled())
            editClick();
    });
    connect(del, &QToolButton::clicked, this, &TMemMngFrm::deleteClick);
    connect(fill, &QToolButton::clicked, this, &TMemMngFrm::rechargeClick);
    connect(transfer, &QToolButton::clicked, this, &TMemMngFrm::transferClick);
    connect(changeCard, &QToolButton::clicked, this, &TMemMngFrm::changeCardClick);
    connect(pointsLog, &QToolButton::clicked, this, &TMemMngFrm::pointsLogClick);
    connect(print, &QToolButton::clicked, this, &TMemMngFrm::printClick);
    connect(exportButton, &QToolButton::clicked, this, [this] { exportClick(0); });
    connect(reset, &QToolButton::clicked, this, &TMemMngFrm::resetPointsClick);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    connect(search, &QPushButton::clicked, this, &TMemMngFrm::BitBtn1Click);
    connect(findEdit, &QLineEdit::returnPressed, this, &TMemMngFrm::BitBtn1Click);
}

TMemMngFrm::~TMemMngFrm()
{
    if (!m_shown)
        return; // the layout it would save was never restored
    // An exception that leaves a destructor ends the program, so a failed write is caught here.
    // The grid is still alive at this point, as Qt deletes child widgets after this body has run.
    try {
        tp::IniFile ini(AppPath + QStringLiteral("GridLayout.ini"));
        memberGrid->saveLayout(ini, kLayoutSection);
    } catch (const std::exception&) {
        // A layout that cannot be kept is not worth a message.
    }
}

// Buttons appear in the order of the calls. A tag of 0 means none is set. Without focus the
// buttons leave the keyboard where it was, for instance in the search field.
QToolButton* TMemMngFrm::addTool(const char* name, const QString& text, int tag)
{
    auto* b = new QToolButton(toolBar);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setFocusPolicy(Qt::NoFocus);
    if (tag > 0)
        tp::setTag(b, tag);
    toolBar->layout()->addWidget(b);
    return b;
}

void TMemMngFrm::ShowMemMng(QWidget* parent)
{
    TMemMngFrm frm(parent);
    frm.exec();
}

// Does its work on the first show alone. Qt sends further show events, for example when a
// minimized window comes back, and those must not reload the list or undo column changes made
// since.
void TMemMngFrm::showEvent(QShowEvent* event)
{
    TBaseFrm::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    RefreshMemberList(QString());
    guarded(this, [&] { statusBar->showMessage(levelCountText(tp::currentShop())); });
    ApplyRights(this);
    memberGrid->restoreLayout(tp::IniFile(AppPath + QStringLiteral("GridLayout.ini")), kLayoutSection,
                              tp::DataGrid::LayoutOrder);
}

QString TMemMngFrm::statusText() const
{
    return statusBar->currentMessage();
}

// Shows a statement's rows and puts the cursor on a member: keepId if given and found, else the
// member that was current. The statement is stored for allRows, and with it for the report.
void TMemMngFrm::showQuery(const tp::Statement& q, const QString& keepId)
{
    m_query = q;
    // The row and its memid are read before setQuery, since the new result replaces the rows they
    // come from.
    const int row = memberGrid->currentSourceRow();
    const QString current = tp::variantText(memberGrid->currentValue(QStringLiteral("memid")));
    members->setQuery(q.sql, q.params, QStringLiteral("memid"));
    // A key that is not in the new result gives a negative row; the search for the former member
    // then takes over.
    if (!keepId.isEmpty()) {
        if (const int saved = members->rowOfKey(keepId); saved >= 0) {
            memberGrid->setCurrentSourceRow(saved);
            return;
        }
    }
    // Back to the member shown before, looked for near where it stood.
    const int from = std::max(0, row - members->pageSize());
    // Searches one page either way instead of the whole result. With row 250, a page of 100 and
    // 1000 rows it looks at rows 150 to 349; with 180 rows it stops at 179. If the result ends
    // before the window starts, the loop does not run. An empty current id, as with no row before,
    // also skips it.
    const int to = std::min(members->rowCount(), row + members->pageSize());
    for (int r = from; r < to && !current.isEmpty(); ++r)
        if (tp::variantText(members->fieldValue(r, QStringLiteral("memid"))) == current) {
            memberGrid->setCurrentSourceRow(r);
            break;
        }
}

// Builds the query from the search text and the exact-match box. An empty filter is what the rest
// of the code passes to get the unfiltered list.
void TMemMngFrm::RefreshMemberList(const QString& filter, const QString& keepId)
{
    try {
        showQuery(memberListQuery(filter, exactCheck->isChecked()), keepId);
    } catch (const std::exception&) {
        // The grid keeps what it showed.
    }
}

// Receives the saved signals that carry a member id. It drops the search text, because a member
// just added or changed might not match it and could then not be selected.
void TMemMngFrm::showSavedMember(const QString& memid)
{
    RefreshMemberList(QString(), memid);
}

void TMemMngFrm::BitBtn1Click()
{
    RefreshMemberList(findEdit->text().trimmed());
}

// "所有" is a menu entry and not a stored state, so it loads the unfiltered list. Other texts go to
// memberStateQuery; the text in the search field plays no part.
void TMemMngFrm::stateFilter(const QString& state)
{
    if (state == QStringLiteral("所有")) {
        RefreshMemberList(QString());
        return;
    }
    guarded(this, [&] { showQuery(memberStateQuery(state)); });
}

tp::Recordset TMemMngFrm::allRows() const
{
    return loadAllMembers(tp::currentShop(), m_query);
}

// Fills the report template with the members of the last query. The dataset name is the one the
// template's fields refer to, so both must change together. Errors pass to the caller; printClick
// turns them into a message.
tp::Report TMemMngFrm::memberReport() const
{
    tp::Report report;
    report.loadFromFile(AppPath + QStringLiteral("report/meminforpt.fr3"));
    report.setDataset(QStringLiteral("frxDB_meminfo"), allRows());
    return report;
}

void TMemMngFrm::addClick()
{
    TMemberEditFrm editor(this);
    // Tag 0 opens the editor for a new member, tag 1 in editClick for the one in EditMemId. Both
    // are set before exec, which returns after the dialog has closed.
    tp::setTag(&editor, 0);
    connect(&editor, &TMemberEditFrm::saved, this, &TMemMngFrm::showSavedMember);
    editor.exec();
}

void TMemMngFrm::editClick()
{
    if (memberGrid->rowCount() == 0)
        return;
    const QString id = tp::variantText(memberGrid->currentValue(QStringLiteral("memid")));
    const tp::Outcome o = checkEditMember(id);
    if (!o.ok) {
        tp::showOutcome(this, o);
        return;
    }
    TMemberEditFrm editor(this);
    tp::setTag(&editor, 1);
    editor.EditMemId = id;
    connect(&editor, &TMemberEditFrm::saved, this, &TMemMngFrm::showSavedMember);
    editor.exec();
}

// Checks first, so that a member who may not be deleted brings the reason and no question. Then it
// asks, deletes and reloads.
void TMemMngFrm::deleteClick()
{
    if (memberGrid->rowCount() == 0)
        return;
    const QString id = tp::variantText(memberGrid->currentValue(QStringLiteral("memid")));
    guarded(this, [&] {
        const tp::Outcome check = checkDeleteMember(tp::currentShop(), id);
        if (!check.ok) {
            tp::showOutcome(this, check);
            return;
        }
        if (!tp::MsgBox::question(this, QStringLiteral("是否确定删除？"), tp::MsgBox::defaultCaption(),
                                  QMessageBox::No))
            return;
        const tp::Outcome o = deleteMember(tp::currentShop(), id);
        if (!o.ok)
            tp::showOutcome(this, o);
        // Runs after a refused deletion too, so the list shows what is stored now. The empty
        // filter ends the current search.
        RefreshMemberList(QString());
    });
}

void TMemMngFrm::rechargeClick()
{
    TMemFillMoneyFrm frm(this);
    connect(&frm, &TMemFillMoneyFrm::saved, this, &TMemMngFrm::showSavedMember);
    frm.exec();
}

void TMemMngFrm::transferClick()
{
    TMemCardZZFrm frm(this);
    // The signal is used without a member id. The reload drops the filter, and showQuery looks for
    // the current member near its old row.
    connect(&frm, &TMemCardZZFrm::saved, this, [this] { RefreshMemberList(QString()); });
    frm.exec();
}

void TMemMngFrm::changeCardClick()
{
    TChangeCardFrm frm(this);
    connect(&frm, &TChangeCardFrm::saved, this, [this] { RefreshMemberList(QString()); });
    frm.exec();
}

void TMemMngFrm::pointsLogClick()
{
    if (memberGrid->rowCount() == 0)
        return;
    const QString id = tp::variantText(memberGrid->currentValue(QStringLiteral("memid")));
    const QString name = tp::variantText(memberGrid->currentValue(QStringLiteral("mname")));
    guarded(this, [&] {
        // For the walk-in member the log does not open, and no message is shown.
        if (isWalkInMember(tp::currentShop(), id))
            return;
        TMemJFChangeLogFrm frm(this);
        // The two-value arg fills both places in one pass, so a percent sign in the id is not
        // taken for a place. Id 1001 and name 王 give 【1001】王.
        frm.SetMemberTitle(QStringLiteral("【%1】%2").arg(id, name));
        frm.LoadPointsLog(id);
        frm.exec();
    });
}

void TMemMngFrm::salesFilter(bool withSales)
{
    TNoSaleFrm period(this);
    tp::setTag(&period, withSales ? 1 : 0);
    if (period.exec() != QDialog::Accepted)
        return;
    // Set after the period dialog has closed, so the dialog keeps the normal cursor and just the
    // query runs under the wait cursor. Cancelling returns earlier and leaves the list as it was.
    WaitCursor wait;
    guarded(this, [&] { showQuery(memberSalesQuery(withSales, period.fromDate(), period.toDate())); });
}

void TMemMngFrm::printClick()
{
    if (memberGrid->rowCount() == 0)
        return;
    try {
        tp::ReportPreview::showReport(memberReport(), this);
    } catch (const std::exception&) {
        tp::MsgBox::error(this, QStringLiteral("打印出错！"));
    }
}

// Tag 0 exports the grid. Tags 1, 2 and 10 to 12 write a text list, and tag 3 is the submenu.
void TMemMngFrm::exportClick(int tag)
{
    if (memberGrid->rowCount() == 0 || tag == 3)
        return;
    if (tag == 0) {
        // The grid's export reads every match of the query, not only the rows on screen.
        guarded(this, [&] { ExportGrid(memberGrid); });
        return;
    }
    guarded(this, [&] {
        // The menu tag is cast straight to TextList, so the numbers given in the constructor must
        // equal that enum's values. The list is built before a file is asked for: if it is
        // refused, the user sees why and picks no file.
        const TextListResult list = memberTextList(tp::currentShop(), TextList(tag), tp::Clock::today());
        if (!list.outcome.ok) {
            tp::showOutcome(this, list.outcome);
            return;
        }
        const QString path = askTextFile(this);
        // An empty path means no file was chosen, and nothing is written.
        if (!path.isEmpty())
            tp::writeFileSafely(path, list.bytes);
    });
}

void TMemMngFrm::resetPointsClick()
{
    if (!tp::MsgBox::question(this, QStringLiteral("确定将会员积分清零吗？"), tp::MsgBox::defaultCaption(),
                              QMessageBox::No))
        return;
    guarded(this, [&] {
        // Takes the shop alone: a search or state filter on screen does not limit whose points are
        // cleared.
        resetPoints(tp::currentShop());
        RefreshMemberList(QString());
    });
}
