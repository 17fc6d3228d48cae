#include "TForm1.h"
#include "DamageStop.h"
#include "DatabaseAdmin.h"

#include "AdminCommands.h"
#include "AppGlobals.h"
#include "ApplyRights.h"
#include "CalendarDialog.h"
#include "Clock.h"
#include "DesktopPrograms.h"
#include "DrawerPorts.h"
#include "FileCopier.h"
#include "InputBox.h"
#include "Lunar.h"
#include "MsgBox.h"
#include "OperatorLogin.h"
#include "ReportWindows.h"
#include "SharedRoutines.h"
#include "StockLists.h"
#include "TBaseFrame.h"
#include "TClientMngFrame.h"
#include "TDM.h"
#include "TDayToDayFrame.h"
#include "TExitHintFrm.h"
#include "TGoodsAxtionMngFrm.h"
#include "TGoodsMngFrame.h"
#include "TJFChangeFrm.h"
#include "TLoginFrm.h"
#include "TPosSaleFrame.h"
#include "TStatisticalFrame.h"
#include "TStoragePDFrm.h"
#include "TSysSetCls.h"
#include "VirtualKeys.h"

#include "DataGrid.h"
#include "TZemLabeledEdit.h"
#include <QApplication>

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QMenuBar>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

TForm1* Form1 = nullptr;

// The product's home page, opened from the help menu.
static const char kHomePage[] = "https://tradepost.example.com/";

namespace tp
{
QColor pageColour()
{
    return TBaseFrame::frameColor();
}
} // namespace tp

namespace
{

QWidget* placeholderPage(const QString& name, QWidget* parent)
{
    auto* w = new TBaseFrame(parent);
    w->setObjectName(name);
    return w;
}

} // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    // The window sees every key of its controls first.
    qApp->installEventFilter(this);
    setWindowTitle(QStringLiteral("VeltroTavelo--标准版 V8.7"));
    QApplication::setApplicationDisplayName(QString());
    QApplication::setApplicationName(QStringLiteral("VeltroTavelo--标准版"));
    setMinimumSize(1000, 680);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, tp::pageColour());
    setPalette(pal);

    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* banner = new QLabel(QStringLiteral("  VeltroTavelo 商业管理系统"), central);
    banner->setObjectName(QStringLiteral("pnlBanner"));
    banner->setFixedHeight(82);
    banner->setStyleSheet(
        QStringLiteral("QLabel { color: white; font-size: 26px; font-weight: bold; "
                       "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #2b5d8a, "
                       "stop:1 #7fb2d9); }"));
    outer->addWidget(banner);

    auto* body = new QHBoxLayout();
    body->setContentsMargins(16, 0, 18, 0);
    auto* middle = new QVBoxLayout();
    middle->setSpacing(0);
    auto* bar = new QWidget(central);
    bar->setObjectName(QStringLiteral("pnlPageButtons"));
    bar->setFixedHeight(37);
    buildButtons(bar);
    middle->addWidget(bar);
    m_pages = new QStackedWidget(central);
    middle->addWidget(m_pages, 1);
    body->addLayout(middle, 1);
    outer->addLayout(body, 1);
    setCentralWidget(central);

    buildPages();
    buildMenus();

    const int widths[3] = {180, 300, 50};
    for (int i = 0; i < 3; ++i) {
        m_status[i] = new QLabel(this);
        m_status[i]->setObjectName(QStringLiteral("StatusBar1_%1").arg(i));
        m_status[i]->setMinimumWidth(widths[i]);
        statusBar()->addWidget(m_status[i], i == 2 ? 1 : 0);
    }
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    m_status[2]->setText(QStringLiteral("欢迎使用"));

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &TForm1::Timer1Timer);
    m_timer->start();

    showPage(PosPage);
}

void TForm1::buildButtons(QWidget* bar)
{
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 1, 0, 1);
    layout->setSpacing(2);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    struct B {
        const char* name;
        const char* caption;
        QToolButton** slot;
        int page; // -1: the shift change
    };
    const B buttons[] = {
        {"fcImageBtn1", "前台营业", &posPageButton, PosPage},
        {"fcImageBtn6", "日常业务", &dayToDayPageButton, DayToDayPage},
        {"fcImageBtn3", "会员管理", &membersPageButton, ClientPage},
        {"fcImageBtn4", "商品管理", &goodsPageButton, GoodsPage},
        {"fcImageBtn5", "查询统计", &statisticsPageButton, StatisticalPage},
        {"fcImageBtn2", "操作员交班", &shiftChangeButton, -1},
    };
    for (const B& b : buttons) {
        auto* btn = new QToolButton(bar);
        btn->setObjectName(QLatin1String(b.name));
        btn->setText(QString::fromUtf8(b.caption));
        btn->setFixedSize(103, 35);
        btn->setCursor(Qt::PointingHandCursor);
        btn->setStyleSheet(QStringLiteral("QToolButton { font-size: 14px; font-weight: bold; }"
                                          "QToolButton:hover { color: #b8860b; }"
                                          "QToolButton:checked { background: #cfe0f0; }"));
        *b.slot = btn;
        layout->addWidget(btn);
        if (b.page >= 0) {
            btn->setCheckable(true);
            group->addButton(btn);
            m_pageButtons << btn;
            const Page page = Page(b.page);
            connect(btn, &QToolButton::clicked, this, [this, page] { showPage(page); });
        } else {
            connect(btn, &QToolButton::clicked, this, &TForm1::N25Click);
        }
    }
    layout->addStretch(1);
}

// The cashier page is built with the window; the others when first shown or asked for, so the
// window opens without them.
void TForm1::buildPages()
{
    auto* pos = new TPosSaleFrame(m_pages);
    connect(pos, &TPosSaleFrame::lockScreenRequested, this, [] { ShowLockScreen(); });
    posPage = pos;
    dayToDayPage = placeholderPage(QStringLiteral("DayToDayFrame1"), m_pages);
    membersPage = placeholderPage(QStringLiteral("ClientMngFrame1"), m_pages);
    goodsPage = placeholderPage(QStringLiteral("GoodsMngFrame1"), m_pages);
    statisticsPage = placeholderPage(QStringLiteral("StatisticalFrame1"), m_pages);
    for (QWidget* w : {posPage, dayToDayPage, membersPage, goodsPage, statisticsPage})
        m_pages->addWidget(w);
    m_built[PosPage] = true;
}

void TForm1::ensurePage(Page page)
{
    if (m_built[page])
        return;
    QWidget* frame = nullptr;
    switch (page) {
    case DayToDayPage:
        frame = new TDayToDayFrame();
        break;
    case ClientPage:
        frame = new TClientMngFrame();
        break;
    case GoodsPage:
        frame = new TGoodsMngFrame();
        break;
    case StatisticalPage:
        frame = new TStatisticalFrame();
        break;
    case PosPage:
        return;
    }
    setPageFrame(page, frame);
    // The rights of the operator logged in, as the window's own controls have them.
    ApplyRights(frame);
}

void TForm1::setPageFrame(Page page, QWidget* frame)
{
    QWidget** frames[] = {&posPage, &dayToDayPage, &membersPage, &goodsPage, &statisticsPage};
    QWidget* old = *frames[page];
    const bool wasCurrent = m_pages->currentWidget() == old;
    m_pages->insertWidget(page, frame);
    m_pages->removeWidget(old);
    delete old;
    *frames[page] = frame;
    m_built[page] = true;
    if (wasCurrent)
        m_pages->setCurrentWidget(frame);
}

void TForm1::showPage(Page page)
{
    ensurePage(page);
    m_pages->setCurrentIndex(page);
    if (page >= 0 && page < m_pageButtons.size())
        m_pageButtons.at(page)->setChecked(true);
}

QWidget* TForm1::pageFrame(Page page)
{
    ensurePage(page);
    QWidget* const frames[] = {posPage, dayToDayPage, membersPage, goodsPage, statisticsPage};
    return frames[page];
}

TPosSaleFrame* TForm1::posSaleFrame() const
{
    return qobject_cast<TPosSaleFrame*>(posPage);
}

TForm1::Page TForm1::currentPage() const
{
    return Page(m_pages->currentIndex());
}

QLabel* TForm1::statusPanel(int index) const
{
    return m_status[index];
}

QAction* TForm1::command(const QString& caption) const
{
    const auto actions = findChildren<QAction*>();
    for (QAction* a : actions)
        if (a->text() == caption && !a->isSeparator() && !a->menu())
            return a;
    return nullptr;
}

QAction* TForm1::addCommand(QMenu* menu, const QString& caption, int tag, std::function<void()> run)
{
    QAction* a = menu->addAction(caption);
    if (tag > 0)
        tp::setTag(a, tag);
    if (run)
        connect(a, &QAction::triggered, this, [run] { run(); });
    return a;
}

void TForm1::buildMenus()
{
    QMenuBar* mb = menuBar();
    mb->setObjectName(QStringLiteral("MainMenu1"));

    QMenu* sys = mb->addMenu(QStringLiteral("系统设置"));
    addCommand(sys, QStringLiteral("系统设置"), 501, [this] { ShowSysSetup(this); });
    addCommand(sys, QStringLiteral("管理员设置"), 502, [this] { ShowOperSet(this); });
    addCommand(sys, QStringLiteral("前台营业快捷键设置"), 503, [this] { ShowShortkeySet(this); });
    sys->addSeparator();
    addCommand(sys, QStringLiteral("付款方式设置"), 504, [this] { ShowPayMode(this); });
    sys->addSeparator();
    addCommand(sys, QStringLiteral("备份数据库"), 505, [this] { BackupDatabaseDialog(this); });
    addCommand(sys, QStringLiteral("恢复数据库"), 506, [this] {
        // The cashier page showed the replaced data: a new sale, without the last bill.
        if (RestoreDatabaseDialog(this))
            if (TPosSaleFrame* pos = posSaleFrame())
                pos->startOverWithNewData();
    });
    sys->addSeparator();
    addCommand(sys, QStringLiteral("数据库清理"), 507, [this] { ShowCleanDB(this); });
    sys->addSeparator();
    addCommand(sys, QStringLiteral("系统日志"), 508, [this] { ShowSysLog(this); });
    sys->addSeparator();
    addCommand(sys, QStringLiteral("修改密码"), 0, [this] { ShowModPsw(this); });
    addCommand(sys, QStringLiteral("操作员交班"), 0, [this] {
        N25Click();
    })->setObjectName(QStringLiteral("N25"));
    sys->addSeparator();
    addCommand(sys, QStringLiteral("退出系统"), 0, [this] { close(); });

    // The daily-business, member, goods and report commands run the matching button of their page, which
    // opens the window (the promotions command opens its list itself); a button the operator has no right to
    // does nothing.
    auto pageCommand = [this](Page page, const char* name) {
        return [this, page, name] {
            if (auto* frame = qobject_cast<TBaseFrame*>(pageFrame(page)))
                frame->runPageCommand(QLatin1String(name));
        };
    };
    QMenu* day = mb->addMenu(QStringLiteral("日常业务"));
    addCommand(day, QStringLiteral("积分兑换商品"), 105, pageCommand(DayToDayPage, "fcImageBtn4"));
    day->addSeparator();
    addCommand(day, QStringLiteral("费用支出"), 104, pageCommand(DayToDayPage, "fcImageBtn3"));
    addCommand(day, QStringLiteral("费用收入"), 103, pageCommand(DayToDayPage, "fcImageBtn2"));
    addCommand(day, QStringLiteral("收入支出查询"), 106, pageCommand(DayToDayPage, "fcImageBtn5"));
    day->addSeparator();
    addCommand(day, QStringLiteral("采购付款"), 102, pageCommand(DayToDayPage, "fcImageBtn1"));
    addCommand(day, QStringLiteral("销售收款"), 101, pageCommand(DayToDayPage, "fcImageBtn8"));
    day->addSeparator();
    addCommand(day, QStringLiteral("今日提醒"), 0, pageCommand(DayToDayPage, "fcImageBtn9"));
    addCommand(day, QStringLiteral("提醒管理"), 107, pageCommand(DayToDayPage, "fcImageBtn6"));
    day->addSeparator();
    addCommand(day, QStringLiteral("商品促销活动管理"), 111, [this] { ShowGoodsActionMng(this); });

    auto memberButton = [pageCommand](const char* name) { return pageCommand(ClientPage, name); };
    auto goodsButton = [pageCommand](const char* name) { return pageCommand(GoodsPage, name); };
    auto statButton = [pageCommand](const char* name) { return pageCommand(StatisticalPage, name); };
    QMenu* mem = mb->addMenu(QStringLiteral("会员管理"));
    addCommand(mem, QStringLiteral("添加会员"), 201, memberButton("fcImageBtn8"));
    addCommand(mem, QStringLiteral("会员充值"), 204, memberButton("fcImageBtn1"));
    addCommand(mem, QStringLiteral("会员换卡"), 207, memberButton("fcImageBtn4"));
    addCommand(mem, QStringLiteral("卡间转账"), 206, memberButton("fcImageBtn3"));
    addCommand(mem, QStringLiteral("积分增减"), 0, [this] { TJFChangeFrm::ShowJFChange(this); });
    mem->addSeparator();
    addCommand(mem, QStringLiteral("会员卡状态设置"), 205, memberButton("fcImageBtn2"));
    addCommand(mem, QStringLiteral("会员级别设置"), 208, memberButton("fcImageBtn5"));
    addCommand(mem, QStringLiteral("优惠方式设置"), 209, memberButton("fcImageBtn6"));
    mem->addSeparator();
    addCommand(mem, QStringLiteral("会员资料管理"), 210, memberButton("fcImageBtn9"));

    QMenu* goods = mb->addMenu(QStringLiteral("商品管理"));
    addCommand(goods, QStringLiteral("添加商品"), 301, goodsButton("fcImageBtn8"));
    addCommand(goods, QStringLiteral("采购进货"), 305, goodsButton("fcImageBtn1"));
    addCommand(goods, QStringLiteral("采购退货"), 306, goodsButton("fcImageBtn2"));
    goods->addSeparator();
    addCommand(goods, QStringLiteral("商品类别设置"), 308, goodsButton("fcImageBtn5"));
    addCommand(goods, QStringLiteral("供货商设置"), 314, goodsButton("fcImageBtn4"));
    goods->addSeparator();
    addCommand(goods, QStringLiteral("库存报警"), 311, goodsButton("fcImageBtn10"));
    addCommand(goods, QStringLiteral("当前库存查询"), 312, goodsButton("fcImageBtn7"));
    addCommand(goods, QStringLiteral("商品调价"), 313, goodsButton("fcImageBtn6"));
    goods->addSeparator();
    addCommand(goods, QStringLiteral("商品资料管理"), 307, goodsButton("fcImageBtn3"));
    goods->addSeparator();
    addCommand(goods, QStringLiteral("库存盘点"), 317, [this] { TStoragePDFrm::ShowStoragePD(this); });

    QMenu* stat = mb->addMenu(QStringLiteral("查询统计"));
    addCommand(stat, QStringLiteral("销售单查询"), 401, statButton("fcImageBtn8"));
    addCommand(stat, QStringLiteral("商品销售统计"), 403, statButton("fcImageBtn3"));
    addCommand(stat, QStringLiteral("商品销售明细"), 405, statButton("fcImageBtn7"));
    stat->addSeparator();
    addCommand(stat, QStringLiteral("采购单查询"), 402, statButton("fcImageBtn1"));
    addCommand(stat, QStringLiteral("商品采购统计"), 404, statButton("fcImageBtn10"));
    addCommand(stat, QStringLiteral("商品采购明细"), 406, statButton("fcImageBtn4"));
    stat->addSeparator();
    addCommand(stat, QStringLiteral("商品兑换查询"), 407, statButton("fcImageBtn6"));
    stat->addSeparator();
    addCommand(stat, QStringLiteral("商品综合统计"), 409, statButton("fcImageBtn9"));
    addCommand(stat, QStringLiteral("营业统计"), 408, statButton("fcImageBtn5"));
    stat->addSeparator();
    addCommand(stat, QStringLiteral("营业员销售统计"), 0, [this] {
        TOperSaleRptFrm f(this);
        f.exec();
    });
    stat->addSeparator();
    addCommand(stat, QStringLiteral("库存盘点查询"), 414, [this] { ShowQtKcBdRpt(this); });
    stat->addSeparator();
    addCommand(stat, QStringLiteral("收款方式统计"), 0, [this] {
        TGetMethodtjFrm f(this);
        f.exec();
    });

    QMenu* tools = mb->addMenu(QStringLiteral("辅助功能"));
    addCommand(tools, QStringLiteral("计算器"), 0, [this] {
        if (!tp::startDesktopProgram(QStringLiteral("calculator"), tp::calculatorPrograms()))
            tp::MsgBox::error(this, QStringLiteral("没有找到计算器程序！"));
    });
    addCommand(tools, QStringLiteral("记事本"), 0, [this] {
        if (!tp::startDesktopProgram(QStringLiteral("editor"), tp::editorPrograms()))
            tp::MsgBox::error(this, QStringLiteral("没有找到记事本程序！"));
    });
    addCommand(tools, QStringLiteral("万年历"), 0, [this] { tp::ShowCalender(this); });
    tools->addSeparator();
    addCommand(tools, QStringLiteral("SQL命令执行"), 0, [this] { SqlConsoleClick(); });

    QMenu* sms = mb->addMenu(QStringLiteral("短信群发"));
    smsCommand = addCommand(sms, QStringLiteral("短信群发"), 0, [this] { ShowSMSClick(); });

    QMenu* help = mb->addMenu(QStringLiteral("软件帮助"));
    // Without a help file or a program that opens it, the command says so.
    addCommand(help, QStringLiteral("系统帮助"), 0, [this] {
        const QString file = QDir::toNativeSeparators(AppPath + QStringLiteral("help.chm"));
        if (!QFileInfo::exists(file))
            tp::MsgBox::error(this, QStringLiteral("没有找到帮助文件 %1！").arg(file));
        else if (!tp::openWithDesktop(file))
            tp::MsgBox::error(this, QStringLiteral("没有可以打开帮助文件 %1 的程序！").arg(file));
    });
    addCommand(help, QStringLiteral("软件主页"), 0, [this] {
        if (!tp::openWithDesktop(QLatin1String(kHomePage)))
            tp::MsgBox::error(
                this, QStringLiteral("没有可以打开软件主页 %1 的浏览器！").arg(QLatin1String(kHomePage)));
    });
    help->addSeparator();
    addCommand(help, QStringLiteral("关于软件"), 0, [this] { ShowAbout(this); });
}

void TForm1::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void TForm1::FormShow()
{
    m_status[0]->setText(QStringLiteral("当前操作员：") + CurOperName);
    if (TPosSaleFrame* pos = posSaleFrame())
        pos->NewSale();
    LoadHotkeys();
    if (SysSet && SysSet->bUsedMoneyBox && SysSet->iPortTypeIdx == 1) {
        const bool ok = tp::SerialLink::com_init(SysSet->FiPortIdx + 1, 2400);
        WriteSysLog(QStringLiteral("串口初始化"),
                    ok ? QStringLiteral("串口初始化成功") : QStringLiteral("串口初始化失败"));
    }
    ApplyRights(this);
    // Sending spends the shop's credit, and no right id covers it: the administrator's alone.
    smsCommand->setEnabled(CurOperId == QLatin1String("000"));
    Timer1Timer();
}

void TForm1::ShowSMSClick()
{
    if (CurOperId != QLatin1String("000"))
        return;
    // The module stays loaded once loaded: its account lives while it is.
    QLibrary module(AppPath + QStringLiteral("libtextcast.so"));
    using ShowForm = int32_t (*)();
    const auto show = reinterpret_cast<ShowForm>(module.resolve("ShowSMSForm"));
    if (!show) {
        tp::MsgBox::error(
            this, QStringLiteral("无法加载短信群发模块 libtextcast.so：%1").arg(module.errorString()));
        return;
    }
    show();
}

void TForm1::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && !m_activated)
        FormActivate();
}

void TForm1::FormActivate()
{
    m_activated = true;
    if (SysSet && SysSet->bRunRemind)
        if (QAction* a = command(QStringLiteral("今日提醒")))
            a->trigger();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // Every key of the window passes here once, before the control it is meant for; keys of
    // a modal dialog on top of the window do not. A key the control leaves unused travels on
    // to its parents as the same event: that one was routed already.
    if (event->type() == QEvent::KeyRelease)
        m_routedKey = nullptr; // the next press is a new key, wherever it is kept
    if (event->type() == QEvent::KeyPress && event != m_routedKey && !QApplication::activeModalWidget()) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this) {
            auto* ke = static_cast<QKeyEvent*>(event);
            m_routedKey = event;
            FormKeyDown(ke->key(), ke->modifiers());
            m_routedKey = event;
            QTimer::singleShot(0, this, [this] { m_routedKey = nullptr; });
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::FormKeyDown(int qtKey, Qt::KeyboardModifiers modifiers)
{
    TPosSaleFrame* pos = posSaleFrame();
    const bool onPos = cashierPageShowing() && pos;
    switch (qtKey) {
    case Qt::Key_Escape:
        if (onPos)
            pos->CancelSale();
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!onPos || pos->cart().isEmpty() || pos->cartHasFocus())
            return;
        pos->MoveCurrentLine(qtKey == Qt::Key_Up ? -1 : 1);
        break;
    case Qt::Key_Delete:
        if (onPos) {
            if (pos->cart().isEmpty())
                return;
            if (!tp::MsgBox::question(this, QStringLiteral("确定删除选择的商品吗？")))
                return;
            pos->DeleteCurrentLine();
        }
        break;
    case Qt::Key_F2:
        if (onPos)
            pos->setFocusToMemberField();
        break;
    case Qt::Key_F4:
        if (onPos)
            pos->setFocusToGoodsField();
        break;
    default:
        break;
    }
    const int action = tp::hotkeyAction(HotkeyList, qtKey, modifiers);
    if (action >= 0)
        runHotkeyAction(action);
}

void TForm1::runHotkeyAction(int action)
{
    TPosSaleFrame* pos = posSaleFrame();
    if (!pos)
        return;
    if (action == 4) {
        pos->OpenCashDrawer();
        return;
    }
    if (action == 7) {
        ShowLockScreen();
        return;
    }
    if (!cashierPageShowing())
        return;
    switch (action) {
    case 0:
        pos->Checkout(false);
        break;
    case 1:
        pos->EditCurrentLine();
        break;
    case 2:
        pos->MarkLineAsGift();
        break;
    case 3:
        pos->Checkout(true);
        break;
    case 5:
        pos->HangBill();
        break;
    case 6:
        pos->RecallHungBill();
        break;
    case 8:
        pos->SpeedButton2Click();
        break;
    case 9:
        pos->SpeedButton1Click();
        break;
    default:
        break;
    }
}

void TForm1::closeEvent(QCloseEvent* e)
{
    if (FormCloseQuery())
        e->accept();
    else
        e->ignore();
}

bool TForm1::FormCloseQuery()
{
    const int hint = SysSet ? SysSet->iExitHint : 1;
    switch (hint) {
    case 0:
        backupOnExit(SysSet->sBackPath);
        return true;
    case 1:
        return true;
    case 2: {
        TExitHintFrm prompt(nullptr);
        prompt.setBackupFolder(SysSet->sBackPath);
        const int result = prompt.exec();
        const QString folder = prompt.backupFolder();
        if (result == TExitHintFrm::BackupAndExit)
            return backupOnExit(folder);
        if (result == TExitHintFrm::Cancel)
            return false;
        return true;
    }
    default:
        return true;
    }
}

bool TForm1::backupOnExit(const QString& folder)
{
    // Only a file whose damage check passed is copied: a damaged one stops the program
    // without a backup.
    if (!tp::waitForDamageCheck(this))
        return true;
    if (DM)
        DM->closeConnection();
    if (!QDir().mkpath(folder)) {
        tp::MsgBox::error(this, QStringLiteral("无法创建备份目录：") + folder);
        return false;
    }
    // What a stopped backup left in the folder goes first.
    tp::admin::removeBackupLeftovers(folder);
    const QString source =
        DM && !DM->databasePath().isEmpty() ? DM->databasePath() : AppPath + QStringLiteral("data/vtdb.mdb");
    const QString key = DM ? DM->databaseKey() : QString();
    const QString target = QDir(folder).filePath(tp::Clock::now().toString(QStringLiteral("yyyyMMddHHmmss")) +
                                                 QStringLiteral(".dbbak"));
    QString why;
    if (!tp::backupDatabaseFile(this, source, key, target, &why))
        tp::MsgBox::error(this, QStringLiteral("数据备份失败：") + why);
    return true;
}

QString TForm1::clockText(const QDateTime& now)
{
    static const char* const weekdays[] = {"星期一", "星期二", "星期三", "星期四",
                                           "星期五", "星期六", "星期天"};
    return tp::momentText(now) + QLatin1Char(' ') + QString::fromUtf8(weekdays[now.date().dayOfWeek() - 1]) +
           QStringLiteral(" 农历：") + tp::LunarDateName(now.date());
}

void TForm1::Timer1Timer()
{
    m_status[1]->setText(clockText(tp::Clock::now()));
}

void TForm1::N25Click()
{
    if (!tp::MsgBox::question(this, QStringLiteral("确定交班吗？")))
        return;
    hide();
    {
        TLoginFrm login(nullptr);
        tp::setTag(&login, 0);
        if (login.exec() == QDialog::Accepted) {
            ApplyRights(this);
            posPageButton->click();
        }
    }
    // Showing again refreshes the status bar, the sale, the hotkeys, the port and the rights.
    showMaximized();
}

void TForm1::SqlConsoleClick()
{
    SqlConsoleCommand(this);
}
