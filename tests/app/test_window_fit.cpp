#include "AppGlobals.h"
#include "Schema.h"
#include "TForm1.h"
#include "TestSupport.h"
#include "Translations.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QStackedWidget>
#include <QStyleOptionComboBox>
#include <QTemporaryFile>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <algorithm>

using namespace tp;

// Every window of the program on a screen of 1024×768, the smallest the shops use: the main
// window with each page, and each window its menus and page buttons open. A window fits when
// it lies on the screen, each control lies inside the window and inside the panel holding it,
// no tool-bar button is pushed out of its bar, and each control is wide enough for its text.

namespace
{

const QRect kScreen(0, 0, 1024, 768);

QString plainText(QString text)
{
    text.remove(QLatin1Char('&'));
    return text;
}

int textWidth(const QWidget* w, const QString& text)
{
    int widest = 0;
    for (const QString& line : plainText(text).split(QLatin1Char('\n')))
        widest = qMax(widest, w->fontMetrics().horizontalAdvance(line));
    return widest;
}

QString nameOf(const QWidget* w)
{
    QString text;
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        text = b->text();
    else if (auto* l = qobject_cast<const QLabel*>(w))
        text = l->text();
    else if (auto* g = qobject_cast<const QGroupBox*>(w))
        text = g->title();
    QString name = w->objectName().isEmpty() ? QLatin1String(w->metaObject()->className()) : w->objectName();
    if (!text.isEmpty())
        name += QStringLiteral(" \"%1\"").arg(plainText(text).left(30));
    return name;
}

// Inside a scrolled view (a grid's cells, a scroll area's page) a control may lie beyond the
// visible part: the view scrolls to it.
bool scrolls(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget());
            area && area->viewport() == p)
            return true;
    return false;
}

// Part of a composite control, checked as the composite.
bool partOfComposite(const QWidget* w)
{
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p))
            return true;
    return false;
}

// The smallest width a field a person types into is useful at: four characters.
int fieldFloor(const QWidget* w)
{
    return w->fontMetrics().horizontalAdvance(QStringLiteral("商品名称"));
}

// The width the control's text needs beyond what it has; 0 when it fits.
int shortOfText(QWidget* w)
{
    if (auto* l = qobject_cast<QLabel*>(w)) {
        if (l->wordWrap() || l->text().isEmpty() || l->textFormat() == Qt::RichText ||
            (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text())))
            return 0;
        return qMax(0, l->sizeHint().width() - l->width());
    }
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
        return qMax(0, w->sizeHint().width() - w->width());
    if (auto* b = qobject_cast<QToolButton*>(w)) {
        if (b->text().isEmpty() || b->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return 0;
        return qMax(0, textWidth(b, b->text()) + 4 - b->width());
    }
    if (auto* b = qobject_cast<QPushButton*>(w)) {
        const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
        return qMax(0, textWidth(b, b->text()) + icon + 8 - b->width());
    }
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title().isEmpty() ? 0 : qMax(0, textWidth(g, g->title()) + 16 - g->width());
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        opt.frame = c->hasFrame();
        const int field =
            c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c).width();
        int need = c->isEditable() ? fieldFloor(c) : 0;
        for (int i = 0; i < c->count(); ++i)
            need = qMax(need, textWidth(c, c->itemText(i)));
        return qMax(0, need - field);
    }
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) {
        const QLineEdit* edit = s->findChild<QLineEdit*>();
        const int have = edit ? edit->width() - 4 : s->width();
        return qMax(0, textWidth(s, s->text()) - have);
    }
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        const QMargins m = e->textMargins();
        const int have = e->contentsRect().width() - m.left() - m.right() - 4 - (e->hasFrame() ? 4 : 0);
        // What the field holds comes from the shop (a name, a folder of the temporary program
        // folder here) and scrolls; the field itself must show its floor and its placeholder.
        const int need = qMax(fieldFloor(e), textWidth(e, e->placeholderText()));
        return qMax(0, need - have);
    }
    return 0;
}

bool isControl(const QWidget* w)
{
    if (auto* l = qobject_cast<const QLabel*>(w); l && l->text().isEmpty() && l->pixmap().isNull())
        return false; // a label without text or picture shows nothing
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QLabel*>(w) || qobject_cast<const QGroupBox*>(w) ||
           qobject_cast<const QAbstractItemView*>(w);
}

// What does not fit in `window` as it shows now.
QStringList misfits(QWidget* window)
{
    QStringList found;
    const QRect frame = window->frameGeometry();
    if (!kScreen.contains(frame))
        found << QStringLiteral("the window lies beyond the screen: %1,%2 %3×%4")
                     .arg(frame.x())
                     .arg(frame.y())
                     .arg(frame.width())
                     .arg(frame.height());
    for (QToolBar* bar : window->findChildren<QToolBar*>()) {
        if (!bar->isVisibleTo(window))
            continue;
        for (QAction* a : bar->actions())
            if (a->isVisible() && !a->isSeparator())
                if (QWidget* b = bar->widgetForAction(a); b && !b->isVisibleTo(window))
                    found << QStringLiteral("%1 is pushed out of its tool bar").arg(nameOf(b));
    }
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isWindow() || !w->isVisibleTo(window) || !isControl(w) || partOfComposite(w) ||
            scrolls(w, window))
            continue;
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
            const QRect r(w->mapTo(p, QPoint(0, 0)), w->size());
            if (!p->rect().contains(r)) {
                found << QStringLiteral("%1 lies outside %2 (%3,%4 %5×%6 in %7×%8)")
                             .arg(nameOf(w), p == window ? QStringLiteral("the window") : nameOf(p))
                             .arg(r.x())
                             .arg(r.y())
                             .arg(r.width())
                             .arg(r.height())
                             .arg(p->width())
                             .arg(p->height());
                break;
            }
            if (p == window)
                break;
        }
        if (const int short_ = shortOfText(w))
            found << QStringLiteral("%1 is %2 px narrower than its text (%3 px wide)")
                         .arg(nameOf(w))
                         .arg(short_)
                         .arg(w->width());
    }
    return found;
}

// A date range opens on its first preset ("当天", on a monthly list "当月").
QStringList unsetPresets(QWidget* window)
{
    QStringList found;
    for (QComboBox* c : window->findChildren<QComboBox*>()) {
        const bool presets =
            c->count() >= 5 && c->itemText(c->count() - 1) == QStringLiteral("所有") &&
            (c->itemText(0) == QStringLiteral("当天") || c->itemText(0) == QStringLiteral("当月"));
        if (presets && c->currentIndex() != 0)
            found << QStringLiteral("the date range %1 opens on \"%2\", not \"%3\"")
                         .arg(c->objectName(), c->currentText(), c->itemText(0));
    }
    return found;
}

// Inspects each modal window as it shows (once per window kind) and closes it, whoever opened
// it: the walk below then goes on to the next command. In a window opened from a page or a
// menu it first presses the buttons that open an editor ("添加", "修改", …), so the editors are
// inspected too.
class ModalInspector : public QObject
{
public:
    explicit ModalInspector(QStringList& faults) : m_faults(faults) { next(); }
    ~ModalInspector() override { m_stopped = true; }
    void setCommand(const QString& command) { m_command = command; }
    QStringList windows() const { return m_windows; }

private:
    // A new timer each time: a tick running a nested window's loop lets the next one run.
    void next()
    {
        QTimer::singleShot(10, this, [this] {
            if (!m_stopped)
                tick();
        });
    }

    static bool opensEditor(const QAbstractButton* b)
    {
        static const QStringList words{QStringLiteral("添加"), QStringLiteral("新增"),
                                       QStringLiteral("增加"), QStringLiteral("修改"),
                                       QStringLiteral("编辑"), QStringLiteral("设计")};
        const QString text = plainText(b->text());
        return std::any_of(words.begin(), words.end(),
                           [&](const QString& w) { return text.startsWith(w) || b->toolTip().contains(w); });
    }

    void tick()
    {
        next();
        if (m_busy)
            return;
        QPointer<QWidget> w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || m_walking.contains(w.data()))
            return;
        m_busy = true;
        const QString kind = w->objectName() + QLatin1Char('|') + w->windowTitle();
        const bool first = !m_seen.contains(kind);
        if (first) {
            m_seen << kind;
            QTest::qWait(50); // the window's own start-up work, queued as it shows
            if (w) {
                m_windows << w->windowTitle();
                for (const QString& f : misfits(w) + unsetPresets(w))
                    m_faults << QStringLiteral("%1 (%2, %3): %4")
                                    .arg(w->windowTitle(), w->objectName(), m_command, f);
            }
        }
        m_busy = false;
        if (first && w && m_walking.isEmpty()) {
            m_walking << w.data();
            const QString opener = m_command;
            for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
                if (!w || !b->isVisibleTo(w) || !b->isEnabled() || !opensEditor(b))
                    continue;
                m_command = opener + QLatin1Char('/') + plainText(b->text());
                b->click();
                QTest::qWait(20);
            }
            m_command = opener;
            m_walking.clear();
        }
        if (auto* d = qobject_cast<QDialog*>(w.data()))
            d->done(QDialog::Rejected);
        else if (w)
            w->close();
        // A window that only its confirm button closes (the lock screen, whose password is
        // empty here).
        if (w && w->isVisible())
            for (QPushButton* b : w->findChildren<QPushButton*>())
                if (b->isDefault() && b->isVisible()) {
                    b->click();
                    break;
                }
    }

    QStringList& m_faults;
    QString m_command;
    QSet<QString> m_seen;
    QList<QWidget*> m_walking;
    QStringList m_windows;
    bool m_busy = false;
    bool m_stopped = false;
};

// Commands that leave the program or start something outside it, and the lock screen (over
// the whole screen whatever its size, opened only by the password).
bool leftOut(const QString& caption)
{
    static const QStringList captions{QStringLiteral("退出系统"), QStringLiteral("操作员交班"),
                                      QStringLiteral("计算器"),   QStringLiteral("记事本"),
                                      QStringLiteral("系统帮助"), QStringLiteral("软件主页"),
                                      QStringLiteral("短信群发"), QStringLiteral("锁屏")};
    return captions.contains(plainText(caption));
}

} // namespace

class TestWindowFit : public QObject
{
    Q_OBJECT
private slots:
    void theScreenIs1024By768();
    void everyWindowFitsTheScreen();
};

void TestWindowFit::theScreenIs1024By768()
{
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), kScreen);
}

void TestWindowFit::everyWindowFitsTheScreen()
{
    test::TestProgramDir dir;
    installChineseTranslations();
    test::MsgBoxRecorder boxes;
    test::DialogScript dialogs;
    QStringList faults;
    ModalInspector inspector(faults);
    // The administrator, holding every right.
    CurOperId = QStringLiteral("000");
    CurOperName = QStringLiteral("系统管理员");
    RightsList = Schema::rightIds();

    TForm1 w;
    w.showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(50);

    // The main window with each of its pages.
    QList<QToolButton*> pageButtons;
    for (const char* name : {"fcImageBtn1", "fcImageBtn6", "fcImageBtn3", "fcImageBtn4", "fcImageBtn5"})
        pageButtons << test::mainPageButton(&w, name);
    auto* pages = w.findChild<QStackedWidget*>();
    for (QToolButton* b : pageButtons) {
        inspector.setCommand(plainText(b->text()));
        b->click();
        QTest::qWait(20);
        for (const QString& f : misfits(&w))
            faults << QStringLiteral("%1 (page %2): %3").arg(w.windowTitle(), plainText(b->text()), f);
    }

    // Each command of the menus.
    for (QAction* top : w.menuBar()->actions()) {
        if (!top->menu())
            continue;
        for (QAction* a : top->menu()->actions()) {
            if (a->isSeparator() || a->menu() || !a->isEnabled() || leftOut(a->text()))
                continue;
            inspector.setCommand(top->text() + QLatin1Char('/') + plainText(a->text()));
            a->trigger();
            QTest::qWait(20);
        }
    }

    // Each button of each page.
    for (QToolButton* pageButton : pageButtons) {
        pageButton->click();
        QWidget* page = pages->currentWidget();
        for (QToolButton* b : page->findChildren<QToolButton*>()) {
            if (!b->isVisibleTo(page) || !b->isEnabled() || b->text().isEmpty() || leftOut(b->text()))
                continue;
            inspector.setCommand(plainText(pageButton->text()) + QLatin1Char('/') + plainText(b->text()));
            b->click();
            QTest::qWait(20);
        }
    }

    // The walk reached the windows.
    const QStringList seen = inspector.windows();
    QVERIFY2(seen.size() >= 40, qPrintable(seen.join(QLatin1Char(' '))));
    faults.removeDuplicates();
    for (const QString& f : faults)
        qWarning().noquote() << f;
    QVERIFY2(
        faults.isEmpty(),
        qPrintable(QStringLiteral("%1 misfits (above) in %2 windows").arg(faults.size()).arg(seen.size())));
}

// The offscreen screen of 1024×768, as the smallest shop screens are.
int main(int argc, char** argv)
{
    QTemporaryFile screens;
    screens.open();
    screens.write(R"({"screens": [{"name": "shop", "x": 0, "y": 0, "width": 1024, "height": 768,
                      "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    screens.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
    QApplication app(argc, argv);
    TestWindowFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_window_fit.moc"
