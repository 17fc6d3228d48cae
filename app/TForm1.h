#pragma once

#include <QAction>
#include <QMainWindow>
#include <functional>

class QLabel;
class QStackedWidget;
class QTimer;
class QToolButton;
class TPosSaleFrame;

// The main window: five pages, the page buttons, the main menu and the status bar.
class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    enum Page { PosPage, DayToDayPage, ClientPage, GoodsPage, StatisticalPage };
    void showPage(Page page);
    Page currentPage() const;
    bool cashierPageShowing() const { return currentPage() == PosPage; }

    // The frame of a page (built now if it was not yet).
    QWidget* pageFrame(Page page);
    // The cashier page (null when another frame was installed in its place).
    TPosSaleFrame* posSaleFrame() const;

    QLabel* statusPanel(int index) const;
    // The menu command with this caption (the first one found), or null.
    QAction* command(const QString& caption) const;

    // Replaces a page frame (the subsystems install their frames here).
    void setPageFrame(Page page, QWidget* frame);

    // Status-bar clock text: date and time, weekday and lunar date.
    static QString clockText(const QDateTime& now);

public slots:
    void FormShow();
    void Timer1Timer();
    void N25Click(); // shift change
    void SqlConsoleClick();
    // Opens the SMS module's sending window (the administrator only).
    void ShowSMSClick();
    // After a restore the cashier page shows data that is gone: it starts a new sale.
    void RestoreDone();

    // Key routing of the main window, seen before the focused control: the cashier keys
    // and the hotkeys of hotkey.dat. Answers nothing; the key always goes on to the control.
    void FormKeyDown(int qtKey, Qt::KeyboardModifiers modifiers);
    // Runs hotkey action 0..9.
    void runHotkeyAction(int action);
    // The first activation: today's reminders when the setting asks for them.
    void FormActivate();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The closing rules of the exit setting; false keeps the window open.
    bool FormCloseQuery();
    // Closes the database and copies it into the folder; false when the folder cannot be made.
    bool backupOnExit(const QString& folder);
    bool m_activated = false;
    const QEvent* m_routedKey = nullptr; // the key being routed, while it travels to the parents
    void buildPages();
    void ensurePage(Page page);
    bool m_built[5] = {false, false, false, false, false};
    // The bar above the pages and the menu bar, from the command table.
    void buildButtons(QWidget* bar);
    void buildMenus();

    // The page frames.
    QWidget* posPage = nullptr;
    QWidget* goodsPage = nullptr;
    QWidget* membersPage = nullptr;
    QWidget* dayToDayPage = nullptr;
    QWidget* statisticsPage = nullptr;

    QStackedWidget* m_pages = nullptr;
    QList<QToolButton*> m_pageButtons; // the bar's button of each page
    QLabel* m_status[3] = {nullptr, nullptr, nullptr};
    QTimer* m_timer = nullptr;
    QList<QAction*> m_administratorCommands; // 短信群发
};

extern TForm1* Form1;

namespace tp
{
// The colour of every page: RGB (232, 239, 233), stored in old settings as the number 15331304
// (blue, green and red bytes, red lowest).
QColor pageColour();
} // namespace tp
