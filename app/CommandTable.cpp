/*
 * Describes the main window's commands as one constant table and derives menu titles, page buttons
 * and a Markdown map from it. A row ties a caption to its right id, its places in the menu, on a
 * page or on the bar, and its opener. Openers are lambdas without captures, stored as plain
 * function pointers, so what they need reaches them through the parent widget, globals or
 * constants. The functions at the end only read the table: one hands it out whole, one filters and
 * sorts it for a page, one prints it. Two name arrays are indexed by the Menu and Page enums and
 * must keep their order.
 */
#include "CommandTable.h"

#include "AdminCommands.h"
#include "AppGlobals.h"
#include "CalendarDialog.h"
#include "DesktopPrograms.h"
#include "MsgBox.h"
#include "ReportWindows.h"
#include "StockLists.h"
#include "TChangeCardFrm.h"
#include "TChgGoodsMngFrm.h"
#include "TDayRemindFrm.h"
#include "TDayReportFrm.h"
#include "TDuiHuanFrm.h"
#include "TEdtIOMoneyFrm.h"
#include "TGoodsAxtionMngFrm.h"
#include "TGoodsCPFrm.h"
#include "TGoodsEditFrm.h"
#include "TGoodsMngFrm.h"
#include "TGoodsTypeMngFrm.h"
#include "TInOutMoneyRepFrm.h"
#include "TJFChangeFrm.h"
#include "TLookSaleFrm.h"
#include "TMemCardGSFrm.h"
#include "TMemCardZZFrm.h"
#include "TMemFillMoneyFrm.h"
#include "TMemLevelSetFrm.h"
#include "TMemMngFrm.h"
#include "TMemYHFSFrm.h"
#include "TMemberEditFrm.h"
#include "TPGMoneyMngFrm.h"
#include "TRemindMngFrm.h"
#include "TStockFrm.h"
#include "TStoragePDFrm.h"
#include "TSupplierMngFrm.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>

namespace tp
{

namespace
{

// The product's home page, opened from the help menu.
const char kHomePage[] = "https://tradepost.example.com/";

// Runs a slot of the main window (the shift change, closing, the SQL console, the SMS module).
void mainWindowSlot(QWidget* parent, const char* slot)
{
    // The slot is looked up by name at run time, so renaming it in the main window still compiles
    // here and the command then does nothing but log a Qt warning. window() climbs from a page's
    // frame or button to the top-level widget that has the slot; a parent that is itself a
    // separate top-level window would be asked instead. Within one thread the call is direct, so
    // the slot has finished when this returns. With a null parent nothing runs.
    if (parent)
        QMetaObject::invokeMethod(parent->window(), slot);
}

// Every command of the main window. The menus list their commands by `menuPlace`, a page its
// buttons by `pagePlace`, the bar its buttons by `barPlace`.
const Command kCommands[] = {
    // 系统设置
    {.caption = "系统设置",
     .right = 501,
     .menu = Menu::System,
     .menuPlace = 11,
     .open = [](QWidget* p) { ShowSysSetup(p); },
     .window = "TSysSetupFrm",
     .logic = "admin/AdminSettings.cpp"},
    {.caption = "管理员设置",
     .right = 502,
     .menu = Menu::System,
     .menuPlace = 12,
     .open = [](QWidget* p) { ShowOperSet(p); },
     .window = "TOperSetFrm",
     .logic = "admin/Operators.cpp"},
    {.caption = "前台营业快捷键设置",
     .right = 503,
     .menu = Menu::System,
     .menuPlace = 13,
     .open = [](QWidget* p) { ShowShortkeySet(p); },
     .window = "TShortkeySetFrm",
     .logic = "admin/HotkeySetup.cpp"},
    {.caption = "付款方式设置",
     .right = 504,
     .menu = Menu::System,
     .menuPlace = 21,
     .open = [](QWidget* p) { ShowPayMode(p); },
     .window = "TPayModeFrm",
     .logic = "admin/PayModes.cpp"},
    {.caption = "备份数据库",
     .right = 505,
     .menu = Menu::System,
     .menuPlace = 31,
     .open = [](QWidget* p) { BackupDatabaseDialog(p); },
     .window = "TBackDBFrm",
     .logic = "admin/DatabaseAdmin.cpp"},
    {.caption = "恢复数据库",
     .right = 506,
     .menu = Menu::System,
     .menuPlace = 32,
     .open =
         [](QWidget* p) {
             // The main window is told only after the dialog has returned true; any other outcome
             // leaves it untouched. The dialog call has ended by then, so RestoreDone does not run
             // inside it.
             if (RestoreDatabaseDialog(p))
                 mainWindowSlot(p, "RestoreDone");
         },
     .window = "TBackDBFrm",
     .logic = "admin/DatabaseAdmin.cpp"},
    {.caption = "数据库清理",
     .right = 507,
     .menu = Menu::System,
     .menuPlace = 41,
     .open = [](QWidget* p) { ShowCleanDB(p); },
     .window = "TCleanDBFrm",
     .logic = "admin/DatabaseAdmin.cpp"},
    {.caption = "系统日志",
     .right = 508,
     .menu = Menu::System,
     .menuPlace = 51,
     .open = [](QWidget* p) { ShowSysLog(p); },
     .window = "TSysLogFrm",
     .logic = "admin/DatabaseAdmin.cpp"},
    {.caption = "修改密码",
     .menu = Menu::System,
     .menuPlace = 61,
     .open = [](QWidget* p) { ShowModPsw(p); },
     .window = "TModPswFrm",
     .logic = "admin/Operators.cpp"},
    {.caption = "操作员交班",
     .menu = Menu::System,
     .menuPlace = 62,
     .menuName = "N25",
     .barButton = "fcImageBtn2",
     .barPlace = 5,
     .open = [](QWidget* p) { mainWindowSlot(p, "N25Click"); },
     .window = "the question \"确定交班吗？\", then TLoginFrm",
     .logic = "core/OperatorLogin.cpp"},
    {.caption = "退出系统",
     .menu = Menu::System,
     .menuPlace = 71,
     .open = [](QWidget* p) { mainWindowSlot(p, "close"); },
     .window = "closes the main window (TExitHintFrm by the exit setting)",
     .logic = "admin/DatabaseAdmin.cpp"},

    // 日常业务
    {.caption = "积分兑换商品",
     .right = 105,
     .menu = Menu::Daily,
     .menuPlace = 11,
     .page = Page::DayToDay,
     .button = "fcImageBtn4",
     .pagePlace = 4,
     .menuClicksButton = true,
     .open = [](QWidget* p) { TDuiHuanFrm::ShowDuiHuan(p); },
     .window = "TDuiHuanFrm",
     .logic = "members/MemberPoints.cpp"},
    {.caption = "费用支出",
     .right = 104,
     .menu = Menu::Daily,
     .menuPlace = 21,
     .page = Page::DayToDay,
     .button = "fcImageBtn3",
     .buttonCaption = "其它支出",
     .pagePlace = 3,
     .menuClicksButton = true,
     .open = [](QWidget* p) { TEdtIOMoneyFrm::ShowEdtIOMoney(1, p); },
     .window = "TEdtIOMoneyFrm",
     .logic = "business/IncomeExpense.cpp"},
    {.caption = "费用收入",
     .right = 103,
     .menu = Menu::Daily,
     .menuPlace = 22,
     .page = Page::DayToDay,
     .button = "fcImageBtn2",
     .buttonCaption = "其它收入",
     .pagePlace = 2,
     .menuClicksButton = true,
     .open = [](QWidget* p) { TEdtIOMoneyFrm::ShowEdtIOMoney(0, p); },
     .window = "TEdtIOMoneyFrm",
     .logic = "business/IncomeExpense.cpp"},
    {.caption = "收入支出查询",
     .right = 106,
     .menu = Menu::Daily,
     .menuPlace = 23,
     .page = Page::DayToDay,
     .button = "fcImageBtn5",
     .buttonCaption = "收支查询",
     .pagePlace = 5,
     .menuClicksButton = true,
     .open = [](QWidget* p) { ShowInOutMoneyRep(p); },
     .window = "tp::QueryListFrm (InOutMoneyRepFrm)",
     .logic = "business/IncomeExpense.cpp"},
    {.caption = "采购付款",
     .right = 102,
     .menu = Menu::Daily,
     .menuPlace = 31,
     .page = Page::DayToDay,
     .button = "fcImageBtn1",
     .pagePlace = 1,
     .menuClicksButton = true,
     .open = [](QWidget* p) { TPGMoneyMngFrm::ShowPGMoneyMng(1, p); },
     .window = "TPGMoneyMngFrm",
     .logic = "business/Settlements.cpp"},
    {.caption = "销售收款",
     .right = 101,
     .menu = Menu::Daily,
     .menuPlace = 32,
     .page = Page::DayToDay,
     .button = "fcImageBtn8",
     .pagePlace = 0,
     .menuClicksButton = true,
     .open = [](QWidget* p) { TPGMoneyMngFrm::ShowPGMoneyMng(0, p); },
     .window = "TPGMoneyMngFrm",
     .logic = "business/Settlements.cpp"},
    {.caption = "今日提醒",
     .menu = Menu::Daily,
     .menuPlace = 41,
     .page = Page::DayToDay,
     .button = "fcImageBtn9",
     .pagePlace = 8,
     .menuClicksButton = true,
     .open = [](QWidget* p) { ShowDayRemind(p); },
     .window = "TDayRemindFrm",
     .logic = "business/Reminders.cpp"},
    {.caption = "提醒管理",
     .right = 107,
     .menu = Menu::Daily,
     .menuPlace = 42,
     .page = Page::DayToDay,
     .button = "fcImageBtn6",
     .pagePlace = 6,
     .menuClicksButton = true,
     .open = [](QWidget* p) { ShowRemindMng(p); },
     .window = "TRemindMngFrm",
     .logic = "business/Reminders.cpp"},
    // The menu command opens the list itself.
    {.caption = "商品促销活动管理",
     .right = 111,
     .menu = Menu::Daily,
     .menuPlace = 51,
     .page = Page::DayToDay,
     .button = "fcImageBtn7",
     .pagePlace = 7,
     .open = [](QWidget* p) { ShowGoodsActionMng(p); },
     .window = "TGoodsAxtionMngFrm",
     .logic = "goods/Promotions.cpp"},

    // 会员管理
    {.caption = "添加会员",
     .right = 201,
     .menu = Menu::Members,
     .menuPlace = 11,
     .page = Page::Client,
     .button = "fcImageBtn8",
     .pagePlace = 0,
     .menuClicksButton = true,
     .open = [](QWidget* p) { TMemberEditFrm::ShowMemberEdit(0, p); },
     .window = "TMemberEditFrm",
     .logic = "members/MemberEditor.cpp"},
    {.caption = "会员充值",
     .right = 204,
     .menu = Menu::Members,
     .menuPlace = 12,
     .page = Page::Client,
     .button = "fcImageBtn1",
     .pagePlace = 1,
     .menuClicksButton = true,
     .open = [](QWidget* p) { TMemFillMoneyFrm::ShowMemFillMoney(p); },
     .window = "TMemFillMoneyFrm",
     .logic = "members/MemberCards.cpp"},
    {.caption = "会员换卡",
     .right = 207,
     .menu = Menu::Members,
     .menuPlace = 13,
     .page = Page::Client,
     .button = "fcImageBtn4",
     .pagePlace = 4,
     .menuClicksButton = true,
     .open = [](QWidget* p) { TChangeCardFrm::ShowChangeCard(p); },
     .window = "TChangeCardFrm",
     .logic = "members/MemberMoves.cpp"},
    {.caption = "卡间转账",
     .right = 206,
     .menu = Menu::Members,
     .menuPlace = 14,
     .page = Page::Client,
     .button = "fcImageBtn3",
     .pagePlace = 3,
     .menuClicksButton = true,
     .open = [](QWidget* p) { TMemCardZZFrm::ShowMemCardZZ(p); },
     .window = "TMemCardZZFrm",
     .logic = "members/MemberMoves.cpp"},
    {.caption = "积分增减",
     .menu = Menu::Members,
     .menuPlace = 15,
     .open = [](QWidget* p) { TJFChangeFrm::ShowJFChange(p); },
     .window = "TJFChangeFrm",
     .logic = "members/MemberPoints.cpp"},
    {.caption = "会员卡状态设置",
     .right = 205,
     .menu = Menu::Members,
     .menuPlace = 21,
     .page = Page::Client,
     .button = "fcImageBtn2",
     .pagePlace = 2,
     .menuClicksButton = true,
     .open = [](QWidget* p) { TMemCardGSFrm::ShowMemCardGS(p); },
     .window = "TMemCardGSFrm",
     .logic = "members/MemberCards.cpp"},
    {.caption = "会员级别设置",
     .right = 208,
     .menu = Menu::Members,
     .menuPlace = 22,
     .page = Page::Client,
     .button = "fcImageBtn5",
     .pagePlace = 5,
     .menuClicksButton = true,
     .open = [](QWidget* p) { TMemLevelSetFrm::ShowMemLevelSet(p); },
     .window = "TMemLevelSetFrm",
     .logic = "members/MemberLevels.cpp"},
    {.caption = "优惠方式设置",
     .right = 209,
     .menu = Menu::Members,
     .menuPlace = 23,
     .page = Page::Client,
     .button = "fcImageBtn6",
     .pagePlace = 6,
     .menuClicksButton = true,
     .open = [](QWidget* p) { TMemYHFSFrm::ShowMemYHFS(p); },
     .window = "TMemYHFSFrm",
     .logic = "members/MemberLevels.cpp"},
    {.caption = "会员资料管理",
     .right = 210,
     .menu = Menu::Members,
     .menuPlace = 31,
     .page = Page::Client,
     .button = "fcImageBtn9",
     .pagePlace = 7,
     .menuClicksButton = true,
     .open = [](QWidget* p) { TMemMngFrm::ShowMemMng(p); },
     .window = "TMemMngFrm",
     .logic = "members/MemberList.cpp"},

    // 商品管理
    {.caption = "添加商品",
     .right = 301,
     .menu = Menu::Goods,
     .menuPlace = 11,
     .page = Page::Goods,
     .button = "fcImageBtn8",
     .pagePlace = 0,
     .menuClicksButton = true,
     .open = [](QWidget* p) { ShowGoodsEdit(p); },
     .window = "TGoodsEditFrm",
     .logic = "goods/GoodsCatalog.cpp"},
    {.caption = "采购进货",
     .right = 305,
     .menu = Menu::Goods,
     .menuPlace = 12,
     .page = Page::Goods,
     .button = "fcImageBtn1",
     .pagePlace = 1,
     .menuClicksButton = true,
     .open = [](QWidget* p) { TStockFrm::ShowStock(0, p); },
     .window = "TStockFrm",
     .logic = "goods/StockDocument.cpp"},
    {.caption = "采购退货",
     .right = 306,
     .menu = Menu::Goods,
     .menuPlace = 13,
     .page = Page::Goods,
     .button = "fcImageBtn2",
     .pagePlace = 2,
     .menuClicksButton = true,
     .open = [](QWidget* p) { TStockFrm::ShowStock(1, p); },
     .window = "TStockFrm",
     .logic = "goods/StockDocument.cpp"},
    {.caption = "商品类别设置",
     .right = 308,
     .menu = Menu::Goods,
     .menuPlace = 21,
     .page = Page::Goods,
     .button = "fcImageBtn5",
     .pagePlace = 4,
     .menuClicksButton = true,
     .open = [](QWidget* p) { ShowGoodsTypeMng(p); },
     .window = "TGoodsTypeMngFrm",
     .logic = "goods/GoodsCategories.cpp"},
    {.caption = "供货商设置",
     .right = 314,
     .menu = Menu::Goods,
     .menuPlace = 22,
     .page = Page::Goods,
     .button = "fcImageBtn4",
     .pagePlace = 9,
     .menuClicksButton = true,
     .open = [](QWidget* p) { ShowSupplierMng(p); },
     .window = "TSupplierMngFrm",
     .logic = "goods/Suppliers.cpp"},
    {.caption = "库存报警",
     .right = 311,
     .menu = Menu::Goods,
     .menuPlace = 31,
     .page = Page::Goods,
     .button = "fcImageBtn10",
     .pagePlace = 6,
     .menuClicksButton = true,
     .open = [](QWidget* p) { ShowStorageWorning(p); },
     .window = "TStorageWorningFrm",
     .logic = "goods/StockQueries.cpp"},
    {.caption = "当前库存查询",
     .right = 312,
     .menu = Menu::Goods,
     .menuPlace = 32,
     .page = Page::Goods,
     .button = "fcImageBtn7",
     .pagePlace = 7,
     .menuClicksButton = true,
     .open = [](QWidget* p) { ShowCurStorage(p); },
     .window = "tp::QueryListFrm (CurStorageFrm)",
     .logic = "goods/StockQueries.cpp"},
    {.caption = "商品调价",
     .right = 313,
     .menu = Menu::Goods,
     .menuPlace = 33,
     .page = Page::Goods,
     .button = "fcImageBtn6",
     .pagePlace = 8,
     .menuClicksButton = true,
     .open = [](QWidget* p) { ShowGoodsCP(p); },
     .window = "TGoodsCPFrm",
     .logic = "goods/GoodsCatalog.cpp"},
    {.caption = "商品资料管理",
     .right = 307,
     .menu = Menu::Goods,
     .menuPlace = 41,
     .page = Page::Goods,
     .button = "fcImageBtn3",
     .pagePlace = 3,
     .menuClicksButton = true,
     .open = [](QWidget* p) { ShowGoodsMng(p); },
     .window = "TGoodsMngFrm",
     .logic = "goods/GoodsCatalog.cpp"},
    {.caption = "库存盘点",
     .right = 317,
     .menu = Menu::Goods,
     .menuPlace = 51,
     .open = [](QWidget* p) { TStoragePDFrm::ShowStoragePD(p); },
     .window = "TStoragePDFrm",
     .logic = "goods/StockTaking.cpp"},
    {.caption = "兑换商品管理",
     .right = 310,
     .page = Page::Goods,
     .button = "fcImageBtn11",
     .pagePlace = 5,
     .open = [](QWidget* p) { ShowChgGoodsMng(p); },
     .window = "TChgGoodsMngFrm",
     .logic = "goods/ExchangeGoods.cpp"},

    // 查询统计
    {.caption = "销售单查询",
     .right = 401,
     .menu = Menu::Statistics,
     .menuPlace = 11,
     .page = Page::Statistical,
     .button = "fcImageBtn8",
     .pagePlace = 0,
     .menuClicksButton = true,
     .open = [](QWidget* p) { TLookSaleFrm::ShowLookSale(0, p); },
     .window = "TLookSaleFrm",
     .logic = "business/BillQuery.cpp"},
    {.caption = "商品销售统计",
     .right = 403,
     .menu = Menu::Statistics,
     .menuPlace = 12,
     .page = Page::Statistical,
     .button = "fcImageBtn3",
     .pagePlace = 3,
     .menuClicksButton = true,
     .open = [](QWidget* p) { TGoodsSaleReportFrm::ShowGoodsSaleReport(0, p); },
     .window = "tp::QueryListFrm (GoodsSaleReportFrm)",
     .logic = "business/ReportQueries.cpp"},
    {.caption = "商品销售明细",
     .right = 405,
     .menu = Menu::Statistics,
     .menuPlace = 13,
     .page = Page::Statistical,
     .button = "fcImageBtn7",
     .pagePlace = 5,
     .menuClicksButton = true,
     .open = [](QWidget* p) { TStockSaleListFrm::ShowStockSaleList(0, p); },
     .window = "TStockSaleListFrm",
     .logic = "business/ReportQueries.cpp"},
    {.caption = "采购单查询",
     .right = 402,
     .menu = Menu::Statistics,
     .menuPlace = 21,
     .page = Page::Statistical,
     .button = "fcImageBtn1",
     .pagePlace = 1,
     .menuClicksButton = true,
     .open = [](QWidget* p) { TLookSaleFrm::ShowLookSale(1, p); },
     .window = "TLookSaleFrm",
     .logic = "business/BillQuery.cpp"},
    {.caption = "商品采购统计",
     .right = 404,
     .menu = Menu::Statistics,
     .menuPlace = 22,
     .page = Page::Statistical,
     .button = "fcImageBtn10",
     .pagePlace = 4,
     .menuClicksButton = true,
     .open = [](QWidget* p) { TGoodsSaleReportFrm::ShowGoodsSaleReport(1, p); },
     .window = "tp::QueryListFrm (GoodsSaleReportFrm)",
     .logic = "business/ReportQueries.cpp"},
    {.caption = "商品采购明细",
     .right = 406,
     .menu = Menu::Statistics,
     .menuPlace = 23,
     .page = Page::Statistical,
     .button = "fcImageBtn4",
     .pagePlace = 6,
     .menuClicksButton = true,
     .open = [](QWidget* p) { TStockSaleListFrm::ShowStockSaleList(1, p); },
     .window = "TStockSaleListFrm",
     .logic = "business/ReportQueries.cpp"},
    {.caption = "商品兑换查询",
     .right = 407,
     .menu = Menu::Statistics,
     .menuPlace = 31,
     .page = Page::Statistical,
     .button = "fcImageBtn6",
     .pagePlace = 7,
     .menuClicksButton = true,
     .open = [](QWidget* p) { ShowDhQuery(p); },
     .window = "TDhQueryFrm",
     .logic = "business/ReportQueries.cpp"},
    {.caption = "商品综合统计",
     .right = 409,
     .menu = Menu::Statistics,
     .menuPlace = 41,
     .page = Page::Statistical,
     .button = "fcImageBtn9",
     .pagePlace = 9,
     .menuClicksButton = true,
     .open = [](QWidget* p) { ShowWNStorageStat(p); },
     .window = "tp::QueryListFrm (WNStorageStatFrm)",
     .logic = "business/GoodsSummary.cpp"},
    {.caption = "营业统计",
     .right = 408,
     .menu = Menu::Statistics,
     .menuPlace = 42,
     .page = Page::Statistical,
     .button = "fcImageBtn5",
     .pagePlace = 8,
     .menuClicksButton = true,
     .open = [](QWidget* p) { ShowDayReport(p); },
     .window = "TDayReportFrm",
     .logic = "business/BusinessStats.cpp"},
    {.caption = "营业员销售统计",
     .menu = Menu::Statistics,
     .menuPlace = 51,
     .open =
         [](QWidget* p) {
             // The window lives on the stack for one modal run: exec() blocks until it is closed,
             // and it is destroyed when the lambda returns. The next opening therefore starts with
             // a new window and keeps nothing from this one. The result of exec() is not used.
             TOperSaleRptFrm f(p);
             f.exec();
         },
     .window = "TOperSaleRptFrm",
     .logic = "business/ReportQueries.cpp"},
    {.caption = "库存盘点查询",
     .right = 414,
     .menu = Menu::Statistics,
     .menuPlace = 61,
     .open = [](QWidget* p) { ShowQtKcBdRpt(p); },
     .window = "TQtKcBdRptFrm",
     .logic = "goods/StockQueries.cpp"},
    {.caption = "收款方式统计",
     .menu = Menu::Statistics,
     .menuPlace = 71,
     .open =
         [](QWidget* p) {
             // Same pattern as the salesperson statistics: exec() has to block here, because a
             // non-modal show() would return at once and destroy the window with the lambda's
             // scope.
             TGetMethodtjFrm f(p);
             f.exec();
         },
     .window = "TGetMethodtjFrm",
     .logic = "business/ReportQueries.cpp"},
    {.caption = "会员充值查询",
     .right = 413,
     .page = Page::Statistical,
     .button = "fcImageBtn2",
     .pagePlace = 2,
     .open = [](QWidget* p) { ShowFillMoneyFlood(p); },
     .window = "tp::QueryListFrm (FillMoneyFloodFrm)",
     .logic = "business/ReportQueries.cpp"},

    // 辅助功能
    {.caption = "计算器",
     .menu = Menu::Tools,
     .menuPlace = 11,
     .open =
         [](QWidget* p) {
             // A false result is the only failure signal and is turned into a message over the
             // parent; without it the menu command would appear to do nothing. On success nothing
             // is shown and the started program is not tracked.
             if (!startDesktopProgram(QStringLiteral("calculator"), calculatorPrograms()))
                 MsgBox::error(p, QStringLiteral("没有找到计算器程序！"));
         },
     .window = "the desktop's calculator (without one: \"没有找到计算器程序！\")",
     .logic = "platform/DesktopPrograms.cpp"},
    {.caption = "记事本",
     .menu = Menu::Tools,
     .menuPlace = 12,
     .open =
         [](QWidget* p) {
             // Works as the calculator command does, with its own key and its own program list, so
             // the two calls must keep their key and list paired.
             if (!startDesktopProgram(QStringLiteral("editor"), editorPrograms()))
                 MsgBox::error(p, QStringLiteral("没有找到记事本程序！"));
         },
     .window = "the desktop's text editor (without one: \"没有找到记事本程序！\")",
     .logic = "platform/DesktopPrograms.cpp"},
    {.caption = "万年历",
     .menu = Menu::Tools,
     .menuPlace = 13,
     .open = [](QWidget* p) { ShowCalender(p); },
     .window = "tp::CalendarDialog",
     .logic = "core/Lunar.cpp"},
    {.caption = "SQL命令执行",
     .menu = Menu::Tools,
     .menuPlace = 21,
     .open = [](QWidget* p) { mainWindowSlot(p, "SqlConsoleClick"); },
     .window = "the administrator's password (tp::Dialogs), then TSqlFrm",
     .logic = "core/OperatorLogin.cpp"},

    // 短信群发: sending spends the shop's credit, and no right id covers it.
    {.caption = "短信群发",
     .menu = Menu::Sms,
     .menuPlace = 11,
     .administratorOnly = true,
     .open = [](QWidget* p) { mainWindowSlot(p, "ShowSMSClick"); },
     .window = "the SMS module's sending window (libtextcast.so)",
     .logic = "sms/textcast/TextCastExports.cpp"},

    // 软件帮助: without a help file or a program that opens it, the command says so.
    {.caption = "系统帮助",
     .menu = Menu::Help,
     .menuPlace = 11,
     .open =
         [](QWidget* p) {
             // The file name is appended directly, so AppPath has to end with a separator. The
             // path is put in native form once and then serves the existence test, the opening and
             // both messages. The test comes first so that a missing file and a missing viewer
             // give different messages; in the other order both would look like a failed opening.
             const QString file = QDir::toNativeSeparators(AppPath + QStringLiteral("help.chm"));
             if (!QFileInfo::exists(file))
                 MsgBox::error(p, QStringLiteral("没有找到帮助文件 %1！").arg(file));
             else if (!openWithDesktop(file))
                 MsgBox::error(p, QStringLiteral("没有可以打开帮助文件 %1 的程序！").arg(file));
         },
     .window = "help.chm with the desktop's viewer",
     .logic = "platform/DesktopPrograms.cpp"},
    {.caption = "软件主页",
     .menu = Menu::Help,
     .menuPlace = 12,
     .open =
         [](QWidget* p) {
             // The address is plain ASCII, so Latin-1 conversion keeps it unchanged. If the
             // desktop cannot open it, the message includes the address, which leaves the user
             // something to type into a browser.
             if (!openWithDesktop(QLatin1String(kHomePage)))
                 MsgBox::error(p, QStringLiteral("没有可以打开软件主页 %1 的浏览器！").arg(QLatin1String(kHomePage)));
         },
     .window = "the home page in the desktop's browser",
     .logic = "platform/DesktopPrograms.cpp"},
    {.caption = "关于软件",
     .menu = Menu::Help,
     .menuPlace = 21,
     .open = [](QWidget* p) { ShowAbout(p); },
     .window = "TAboutFrm",
     .logic = "admin/DatabaseAdmin.cpp"},

    // The main window's bar: the pages (the shift change is above).
    {.caption = "前台营业",
     .barButton = "fcImageBtn1",
     .barPlace = 0,
     .shows = Page::Pos,
     .window = "the cashier page (TPosSaleFrame)",
     .logic = "pos/PosSession.cpp"},
    {.caption = "日常业务",
     .barButton = "fcImageBtn6",
     .barPlace = 1,
     .shows = Page::DayToDay,
     .window = "the daily-business page (TDayToDayFrame)",
     .logic = "—"},
    {.caption = "会员管理",
     .barButton = "fcImageBtn3",
     .barPlace = 2,
     .shows = Page::Client,
     .window = "the members page (TClientMngFrame)",
     .logic = "—"},
    {.caption = "商品管理",
     .barButton = "fcImageBtn4",
     .barPlace = 3,
     .shows = Page::Goods,
     .window = "the goods page (TGoodsMngFrame)",
     .logic = "—"},
    {.caption = "查询统计",
     .barButton = "fcImageBtn5",
     .barPlace = 4,
     .shows = Page::Statistical,
     .window = "the statistics page (TStatisticalFrame)",
     .logic = "—"},
};

// Indexed by int(Menu), so the order must be that of the enum from System (0) to Help (7):
// Menu::Goods is 3 and gives "商品管理". Menu::None is -1 and must never be used as an index. A menu
// added to the enum needs its title at the same position here; the compiler does not check this.
const char* const kMenuTitles[] = {"系统设置", "日常业务", "会员管理", "商品管理",
                                   "查询统计", "辅助功能", "短信群发", "软件帮助"};

// Indexed by int(Page) from Pos (0) to Statistical (4), so Page::Client, 2, gives
// "ClientMngFrame1". Only the command map uses these names, to qualify a button's object name:
// different pages reuse names such as "fcImageBtn8", and the button name alone would be ambiguous.
const char* const kPageNames[] = {"PosSaleFrame1", "DayToDayFrame1", "ClientMngFrame1", "GoodsMngFrame1",
                                  "StatisticalFrame1"};

// Makes a text fit for one cell of a Markdown table: "a|b" becomes "a\|b", because a bare pipe
// would end the cell and shift the columns after it. Nothing else is escaped, so a text with a
// line break would still split its row; the table's texts are kept on one line.
QString cell(const QString& text)
{
    // QString::replace() changes the string in place, hence the copy of the const argument.
    QString t = text;
    return t.replace(QLatin1Char('|'), QStringLiteral("\\|"));
}

} // namespace

// Gives a read-only view of the whole table without copying. The array has static storage, so the
// span and the pointers to its rows may be kept as long as the program runs. Rows come in the
// order they are written, which is not the order on screen: the row "兑换商品管理" has no menu place at
// all, and page places jump about. A caller that builds a menu or the bar has to select by the
// fields and order by menuPlace or barPlace itself.
std::span<const Command> commands()
{
    // The span takes its length from the array type, so a new row is counted without a number to
    // update.
    return kCommands;
}

// Returns an empty string for Menu::None, so a caller may pass the menu of a command that appears
// only on a page or on the bar.
QString menuTitle(Menu menu)
{
    // The test must come before the lookup, since None would index one element before the array.
    // The titles are Chinese text in UTF-8, which a Latin-1 conversion would garble.
    return menu == Menu::None ? QString() : QString::fromUtf8(kMenuTitles[int(menu)]);
}

// Collects a page's buttons in two steps: a pass over the table picks the matching rows, then a
// sort puts them in display order. A page without button rows, such as Page::Pos, gives an empty
// list. The bar's buttons for pages do not turn up here, because they name their page in `shows`
// and leave `page` at None.
QList<TBaseFrame::PageButton> pageButtons(Page page)
{
    QList<TBaseFrame::PageButton> out;
    // Both conditions count: rows without a page hold Page::None and no button, so asking for None
    // also yields an empty list. The button takes its own caption where there is one, so "费用支出" in
    // the menu reads "其它支出" on the page, while "采购付款" has none and uses the menu's caption. The
    // right id is passed on as it stands, including 0 for "今日提醒". The opener is the same function
    // pointer as in the row, so the button and the table cannot drift apart.
    for (const Command& c : kCommands)
        if (c.page == page && c.button)
            out << TBaseFrame::PageButton{QLatin1String(c.button),
                                          QString::fromUtf8(c.buttonCaption ? c.buttonCaption : c.caption),
                                          c.right, c.pagePlace, c.open};
    // The table is grouped by menu, so the rows arrive out of page order: for Page::DayToDay the
    // places come as 4, 3, 2, 5, 1, 0, 8, 6, 7 and leave as 0 to 8, with "销售收款" first. If two rows
    // ever share a place, the stable sort keeps them in table order, which makes the layout
    // predictable.
    std::stable_sort(out.begin(), out.end(),
                     [](const TBaseFrame::PageButton& a, const TBaseFrame::PageButton& b) {
                         // The comparison must stay strict: with <= two equal places would each
                         // come before the other, which breaks the ordering that std::stable_sort
                         // requires.
                         return a.position < b.position;
                     });
    return out;
}

// Builds the map in one pass, a row for each command in table order. The text depends on nothing
// but the table and the two name arrays, so it is the same on every run and can be compared with a
// stored copy. A change to a caption, place, right id, window or logic text changes the output,
// and a stored copy then has to be replaced.
QString commandMapMarkdown()
{
    QStringList lines;
    // The heading and the rule below it have five columns; the row pattern at the end of the loop
    // must have the same five in the same order, or the table no longer renders properly.
    lines << QStringLiteral("| command | where | right | window | logic |")
          << QStringLiteral("|---|---|---|---|---|");
    for (const Command& c : kCommands) {
        // Gathers up to three places, in the order menu, page, bar. The shift change has two and
        // reads "menu 系统设置 6.2 (`N25`); bar `fcImageBtn2`". A row with none of them would still be
        // listed, with an empty cell.
        QStringList where;
        // The place is split into group and position: menuPlace 23 gives 23 / 10 = 2 and 23 % 10 =
        // 3, printed "2.3". This holds for one to nine commands in a group; a tenth would carry
        // into the next group's numbers. Each chained arg() fills the lowest marker left, so the
        // calls must follow the order of the markers, and the last one is made even without an
        // object name, with an empty string, to remove its marker.
        if (c.menu != Menu::None)
            where << QStringLiteral("menu %1 %2.%3%4")
                         .arg(menuTitle(c.menu))
                         .arg(c.menuPlace / 10)
                         .arg(c.menuPlace % 10)
                         .arg(c.menuName ? QStringLiteral(" (`%1`)").arg(QLatin1String(c.menuName))
                                         : QString());
        // A row that names a button must also set its page, because the page is used below as an
        // array index without a further test.
        if (c.button) {
            // Built up in pieces, since the caption and the click note are optional. "费用支出" ends
            // as: page `DayToDayFrame1.fcImageBtn3` "其它支出", clicked by the menu command.
            QString w = QStringLiteral("page `%1.%2`")
                            .arg(QLatin1String(kPageNames[int(c.page)]), QLatin1String(c.button));
            // Printed only where the button's wording differs; otherwise the command column
            // already shows the caption that the button uses.
            if (c.buttonCaption)
                w += QStringLiteral(" \"%1\"").arg(QString::fromUtf8(c.buttonCaption));
            // The note marks rows whose menu command goes through the button and so depends on the
            // button being enabled. "商品促销活动管理" has both a menu place and a button but no note,
            // because its menu command calls the opener directly.
            if (c.menuClicksButton)
                w += QStringLiteral(", clicked by the menu command");
            where << w;
        }
        // Covers the page buttons as well as the shift change. The place on the bar and the page
        // shown are not printed; for the page buttons the window column describes the page.
        if (c.barButton)
            where << QStringLiteral("bar `%1`").arg(QLatin1String(c.barButton));
        // Id 0 means that no right is required, so it is printed as a dash and not as a number
        // that could be looked up in the rights list.
        QString right = c.right ? QString::number(c.right) : QStringLiteral("—");
        // Must follow the line above in order to replace its result: "短信群发" has right id 0 and
        // would otherwise get the dash of a command open to every operator.
        if (c.administratorOnly)
            right = QStringLiteral("administrator only");
        // The five texts go into one arg() call, which fills the markers in a single pass, so a
        // percent sign in a caption or window text is not taken for a marker. The places are
        // joined before they are escaped, so the whole cell is covered; the right needs no
        // escaping, being digits, a dash or fixed words. A logic text counts as a file path when
        // it contains a slash and is then set in backticks, while the bar pages' dash stays plain.
        lines << QStringLiteral("| %1 | %2 | %3 | %4 | %5 |")
                     .arg(cell(QString::fromUtf8(c.caption)), cell(where.join(QStringLiteral("; "))), right,
                          cell(QString::fromUtf8(c.window)),
                          cell(QString::fromUtf8(c.logic).contains(QLatin1Char('/'))
                                   ? QStringLiteral("`%1`").arg(QString::fromUtf8(c.logic))
                                   : QString::fromUtf8(c.logic)));
    }
    // join() puts line breaks only between the lines, so the last row gets its own here and text
    // placed after the map starts on a new line.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace tp
