/*
 * Runs the main window, where bar buttons, menu entries and hotkeys lead to the page frames or to
 * functions from the command table. It can be constructed while the login is still open, so what
 * depends on the operator waits for FormShow(), which runs whenever the program shows the window.
 * One page number serves as stack index, button index and built flag, and pages other than the
 * cashier's are placeholders until ensurePage() swaps in the frame. Key presses come in through an
 * application-wide event filter, and closing goes through FormCloseQuery(), which may back up the
 * database first.
 */
#include "TForm1.h"
#include "DamageStop.h"

#include "AdminCommands.h"
#include "AppGlobals.h"
#include "ApplyRights.h"
#include "Clock.h"
#include "CommandTable.h"
#include "DrawerPorts.h"
#include "FileCopier.h"
#include "InputBox.h"
#include "Lunar.h"
#include "MsgBox.h"
#include "OperatorLogin.h"
#include "SharedRoutines.h"
#include "TBaseFrame.h"
#include "TClientMngFrame.h"
#include "TDM.h"
#include "TDayToDayFrame.h"
#include "TExitHintFrm.h"
#include "TGoodsMngFrame.h"
#include "TLoginFrm.h"
#include "TPosSaleFrame.h"
#include "TStatisticalFrame.h"
#include "TSysSetCls.h"
#include "VirtualKeys.h"

#include <QApplication>

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLibrary>
#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TForm1* Form1 = nullptr;

// buildButtons() and buildMenus() cast the command table's page values straight to TForm1::Page,
// so both enums must keep the same numbers.
static_assert(int(tp::Page::Pos) == TForm1::PosPage && int(tp::Page::DayToDay) == TForm1::DayToDayPage &&
              int(tp::Page::Client) == TForm1::ClientPage && int(tp::Page::Goods) == TForm1::GoodsPage &&
              int(tp::Page::Statistical) == TForm1::StatisticalPage);

namespace tp
{
QColor pageColour()
{
    return TBaseFrame::frameColor();
}
} // namespace tp

namespace
{

// An empty frame that holds a page's place in the stack, so that stack indexes equal Page values
// before the real frame exists.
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

    // The first two panels get stretch 0 and the last gets 1, so the spare width of the status bar
    // goes to the last panel.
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

    // Needs both the button list and the stack filled, so it comes after buildButtons() and
    // buildPages().
    showPage(PosPage);
}

void TForm1::buildButtons(QWidget* bar)
{
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 1, 0, 1);
    layout->setSpacing(2);
    auto* group = new QButtonGroup(this);
    // Only buttons that show a page join this group. Checking one unchecks the page shown before,
    // while buttons that merely run a command leave the marked page alone.
    group->setExclusive(true);
    QList<const tp::Command*> onBar;
    // The addresses of the entries are used after this loop, so the table has to outlive it.
    for (const tp::Command& c : tp::commands())
        if (c.barButton)
            onBar << &c;
    std::stable_sort(onBar.begin(), onBar.end(),
                     [](const tp::Command* a, const tp::Command* b) { return a->barPlace < b->barPlace; });
    // Entries start as null and are filled from the table below. showPage() and N25Click() use
    // them without a null check, so each page needs a bar button in the command table.
    m_pageButtons.resize(5);
    for (const tp::Command* c : onBar) {
        auto* btn = new QToolButton(bar);
        btn->setObjectName(QLatin1String(c->barButton));
        btn->setText(QString::fromUtf8(c->caption));
        btn->setFixedSize(103, 35);
        btn->setCursor(Qt::PointingHandCursor);
        btn->setStyleSheet(QStringLiteral("QToolButton { font-size: 14px; font-weight: bold; }"
                                          "QToolButton:hover { color: #b8860b; }"
                                          "QToolButton:checked { background: #cfe0f0; }"));
        if (c->right > 0)
            tp::setTag(btn, c->right);
        layout->addWidget(btn);
        if (c->shows != tp::Page::None) {
            btn->setCheckable(true);
            group->addButton(btn);
            const Page page = Page(c->shows);
            m_pageButtons[page] = btn;
            connect(btn, &QToolButton::clicked, this, [this, page] { showPage(page); });
        } else if (c->open) {
            // The function pointer is copied into the handler, which runs long after the loop
            // variable is gone.
            connect(btn, &QToolButton::clicked, this, [this, open = c->open] { open(this); });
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
    // The order here must follow the Page enum, because showPage() passes the page as the stack
    // index and currentPage() casts the index back. The members are declared in a different order
    // in the class.
    for (QWidget* w : {posPage, dayToDayPage, membersPage, goodsPage, statisticsPage})
        m_pages->addWidget(w);
    m_built[PosPage] = true;
}

// Swaps a page's placeholder for its real frame on first use and returns at once afterwards.
// showPage() and pageFrame() both call it before they touch a page, so neither hands out a
// placeholder.
void TForm1::ensurePage(Page page)
{
    if (m_built[page])
        return;
    QWidget* frame = nullptr;
    switch (page) {
    case DayToDayPage:
        frame = new TDayToDayFrame(tp::pageButtons(tp::Page::DayToDay));
        break;
    case ClientPage:
        frame = new TClientMngFrame(tp::pageButtons(tp::Page::Client));
        break;
    case GoodsPage:
        frame = new TGoodsMngFrame(tp::pageButtons(tp::Page::Goods));
        break;
    case StatisticalPage:
        frame = new TStatisticalFrame(tp::pageButtons(tp::Page::Statistical));
        break;
    // buildPages() has already made this one and set its flag.
    case PosPage:
        return;
    }
    // The frame was made without a parent; putting it into the stack gives it one, and with that
    // an owner.
    setPageFrame(page, frame);
    // The rights of the operator logged in, as the window's own controls have them.
    ApplyRights(frame);
}

// Puts a frame in a page's place and deletes the one that was there. The new frame must be a
// different widget, and pointers to the old one are invalid afterwards.
void TForm1::setPageFrame(Page page, QWidget* frame)
{
    // Addresses of the members in Page order, so that the member itself can be overwritten below.
    QWidget** frames[] = {&posPage, &dayToDayPage, &membersPage, &goodsPage, &statisticsPage};
    QWidget* old = *frames[page];
    // Noted before the stack changes, because removing the current widget makes the stack pick
    // another one.
    const bool wasCurrent = m_pages->currentWidget() == old;
    // Inserting before removing keeps the other indexes right. For ClientPage (2) the new frame
    // takes 2, the old one moves to 3 and the goods page to 4; the removal then brings the goods
    // page back to 3.
    m_pages->insertWidget(page, frame);
    m_pages->removeWidget(old);
    // removeWidget() only takes the widget out of the stack, it does not delete it.
    delete old;
    *frames[page] = frame;
    // Also keeps ensurePage() from replacing a frame that was installed from outside before the
    // page was first shown.
    m_built[page] = true;
    if (wasCurrent)
        m_pages->setCurrentWidget(frame);
}

void TForm1::showPage(Page page)
{
    ensurePage(page);
    m_pages->setCurrentIndex(page);
    // Keeps the bar in step when the page is changed by code instead of a click. setChecked() does
    // not emit clicked(), so this does not call showPage() again.
    if (page >= 0 && page < m_pageButtons.size())
        m_pageButtons.at(page)->setChecked(true);
}

// Builds the page if needed but does not bring it to the front, which lets a menu command work on
// a page that stays hidden.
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

// The index is not checked and must be 0 (operator), 1 (clock) or 2 (welcome text).
QLabel* TForm1::statusPanel(int index) const
{
    return m_status[index];
}

// Searches all actions below the window by exact text. Separators and the actions that stand for a
// submenu are passed over, so a menu title equal to a caption is not returned.
QAction* TForm1::command(const QString& caption) const
{
    const auto actions = findChildren<QAction*>();
    for (QAction* a : actions)
        if (a->text() == caption && !a->isSeparator() && !a->menu())
            return a;
    return nullptr;
}

void TForm1::buildMenus()
{
    QMenuBar* mb = menuBar();
    mb->setObjectName(QStringLiteral("MainMenu1"));
    QList<const tp::Command*> inMenus;
    for (const tp::Command& c : tp::commands())
        if (c.menu != tp::Menu::None)
            inMenus << &c;
    // Sorting by menu first brings the entries of one menu together; the loop below opens a new
    // menu at each change and would otherwise add the same title twice.
    std::stable_sort(inMenus.begin(), inMenus.end(), [](const tp::Command* a, const tp::Command* b) {
        return std::pair(a->menu, a->menuPlace) < std::pair(b->menu, b->menuPlace);
    });
    QMenu* menu = nullptr;
    const tp::Command* previous = nullptr;
    for (const tp::Command* c : inMenus) {
        // Within a menu, a change in the tens of menuPlace starts a new group: 12 and 15 stand
        // together, while 15 and 21 get a separator between them. The first entry of a menu takes
        // the other branch, so no menu begins with a separator.
        if (!previous || previous->menu != c->menu)
            menu = mb->addMenu(tp::menuTitle(c->menu));
        else if (previous->menuPlace / 10 != c->menuPlace / 10)
            menu->addSeparator();
        previous = c;
        QAction* a = menu->addAction(QString::fromUtf8(c->caption));
        if (c->menuName)
            a->setObjectName(QLatin1String(c->menuName));
        if (c->right > 0)
            tp::setTag(a, c->right);
        // Collected here and enabled or disabled in FormShow(), once the operator is known.
        if (c->administratorOnly)
            m_administratorCommands << a;
        if (c->menuClicksButton) {
            // The command runs its page's button, which opens the window; a button the operator
            // has no right to does nothing. The page in front stays.
            const Page page = Page(c->page);
            const QString button = QLatin1String(c->button);
            connect(a, &QAction::triggered, this, [this, page, button] {
                if (auto* frame = qobject_cast<TBaseFrame*>(pageFrame(page)))
                    frame->runPageCommand(button);
            });
        } else if (c->open) {
            connect(a, &QAction::triggered, this, [this, open = c->open] { open(this); });
        }
    }
}

void TForm1::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Running FormShow() for those would call NewSale() in the middle of a sale.
    if (!e->spontaneous())
        FormShow();
}

void TForm1::FormShow()
{
    m_status[0]->setText(QStringLiteral("当前操作员：") + CurOperName);
    if (TPosSaleFrame* pos = posSaleFrame())
        pos->NewSale();
    LoadHotkeys();
    // The port is opened only when the drawer is in use and the port type index is 1. FiPortIdx
    // counts from 0 and the call gets it plus one, so 0 becomes 1. A failure is logged and the
    // window opens all the same.
    if (SysSet && SysSet->bUsedMoneyBox && SysSet->iPortTypeIdx == 1) {
        const bool ok = tp::SerialLink::com_init(SysSet->FiPortIdx + 1, 2400);
        WriteSysLog(QStringLiteral("串口初始化"),
                    ok ? QStringLiteral("串口初始化成功") : QStringLiteral("串口初始化失败"));
    }
    // Goes before the loop below, so that the loop has the last word on the administrator's
    // commands.
    ApplyRights(this);
    // Commands no right id covers (sending spends the shop's credit): the administrator's alone.
    for (QAction* a : std::as_const(m_administratorCommands))
        a->setEnabled(CurOperId == QLatin1String("000"));
    // Fills the clock panel now instead of leaving it up to a second behind until the timer fires.
    Timer1Timer();
}

void TForm1::ShowSMSClick()
{
    // Repeated here because the slot can also be called without going through the menu entry that
    // FormShow() disables.
    if (CurOperId != QLatin1String("000"))
        return;
    // The module stays loaded once loaded: its account lives while it is.
    QLibrary module(AppPath + QStringLiteral("libtextcast.so"));
    using ShowForm = int32_t (*)();
    // resolve() loads the library when needed and gives null both when loading fails and when the
    // function is missing; errorString() below tells which. Destroying the local QLibrary does not
    // unload the module.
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
    // Activation changes are also reported when the window loses the focus, hence the
    // isActiveWindow() test.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && !m_activated)
        FormActivate();
}

void TForm1::FormActivate()
{
    // Set before the command runs: if that opens a window, closing it activates this one again,
    // and the reminder would come up a second time.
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
    // The filter sits on the application and sees events for every object, so the window test
    // below drops keys meant for other windows.
    if (event->type() == QEvent::KeyPress && event != m_routedKey && !QApplication::activeModalWidget()) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this) {
            auto* ke = static_cast<QKeyEvent*>(event);
            m_routedKey = event;
            FormKeyDown(ke->key(), ke->modifiers());
            // Set again because FormKeyDown() may open a message box, and a key release handled
            // while it is open clears the mark. Without it the same press would be routed once
            // more on its way to the parents.
            m_routedKey = event;
            // Cleared once control is back in the event loop, since a later key event may be
            // stored at the same address.
            QTimer::singleShot(0, this, [this] { m_routedKey = nullptr; });
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Handles the fixed cashier keys first, then looks the key up among the hotkeys. A break goes on
// to that lookup and a return skips it, so Delete with an empty cart or a refused question runs no
// hotkey.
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
        // When the cart has the focus the same key press still reaches it after this, so the line
        // is not moved here as well.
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
    // A negative answer means that no hotkey matches.
    if (action >= 0)
        runHotkeyAction(action);
}

void TForm1::runHotkeyAction(int action)
{
    TPosSaleFrame* pos = posSaleFrame();
    if (!pos)
        return;
    // Actions 4 and 7 work from any page and are therefore handled before the page test; the rest
    // act only while the cashier page is in front.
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
    // Without settings the value is 1, which closes without a backup. That is also why cases 0 and
    // 2 can use SysSet without a null check.
    const int hint = SysSet ? SysSet->iExitHint : 1;
    switch (hint) {
    case 0:
        // The result is dropped, so with this setting the window closes whether or not the backup
        // worked.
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
    // The program's own connection is closed before the file is copied. The path and key are read
    // from DM after this, so closeConnection() must leave both in place.
    if (DM)
        DM->closeConnection();
    if (!QDir().mkpath(folder)) {
        tp::MsgBox::error(this, QStringLiteral("无法创建备份目录：") + folder);
        return false;
    }
    const QString source =
        DM && !DM->databasePath().isEmpty() ? DM->databasePath() : AppPath + QStringLiteral("data/vtdb.mdb");
    const QString key = DM ? DM->databaseKey() : QString();
    // Named after the moment of the backup, down to the second: one made at 14:07:09 ends in
    // 140709.dbbak, and names sort by age.
    const QString target = QDir(folder).filePath(tp::Clock::now().toString(QStringLiteral("yyyyMMddHHmmss")) +
                                                 QStringLiteral(".dbbak"));
    QString why;
    // A failed copy is reported but does not stop the exit, as true is returned either way.
    if (!tp::backupDatabaseFile(this, source, key, target, &why))
        tp::MsgBox::error(this, QStringLiteral("数据备份失败：") + why);
    return true;
}

QString TForm1::clockText(const QDateTime& now)
{
    static const char* const weekdays[] = {"星期一", "星期二", "星期三", "星期四",
                                           "星期五", "星期六", "星期天"};
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so a Sunday picks entry 6. An invalid
    // date gives 0 and would read before the array, so the moment passed in must be valid.
    return tp::momentText(now) + QLatin1Char(' ') + QString::fromUtf8(weekdays[now.date().dayOfWeek() - 1]) +
           QStringLiteral(" 农历：") + tp::LunarDateName(now.date());
}

void TForm1::Timer1Timer()
{
    m_status[1]->setText(clockText(tp::Clock::now()));
}

void TForm1::RestoreDone()
{
    if (TPosSaleFrame* pos = posSaleFrame())
        pos->startOverWithNewData();
}

void TForm1::N25Click()
{
    if (!tp::MsgBox::question(this, QStringLiteral("确定交班吗？")))
        return;
    hide();
    {
        TLoginFrm login(nullptr);
        tp::setTag(&login, 0);
        // The rights of the new operator are applied before the click, because click() does
        // nothing on a disabled button. The login is destroyed at the end of this block, before
        // the window shows again.
        if (login.exec() == QDialog::Accepted) {
            ApplyRights(this);
            m_pageButtons.at(PosPage)->click();
        }
    }
    // Showing again refreshes the status bar, the sale, the hotkeys, the port and the rights.
    showMaximized();
}

void TForm1::SqlConsoleClick()
{
    SqlConsoleCommand(this);
}
