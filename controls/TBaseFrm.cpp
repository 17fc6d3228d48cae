/*
 * Gives dialogs their shared keyboard handling, placement and clearing of inputs. Each dialog
 * filters the application's events from construction to destruction and picks out the key presses
 * of its own window. Such a key goes first to FormKeyDown, then, if it is Enter, to a focused push
 * button, to the default button through dialogKey, and last to EnterKeyNext. What none of these
 * consumes goes on to the control. setVisible prepares the push buttons so that this order holds.
 */
#include "TBaseFrm.h"

#include "ApplyRights.h"
#include "EnterKey.h"
#include "SelectOnFocus.h"
#include "TATCurrencyEdit.h"
#include "TButtonEdit.h"
#include "TZemLabeledEdit.h"
#include "TZemNumEdit.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace
{

int tagOf(const QObject* o)
{
    // A missing tag reads as 0, so an untagged control is never taken for one with tag -1.
    const QVariant v = o->property("tag");
    return v.isValid() ? v.toInt() : 0;
}

// Controls whose own parts (inner edits, viewports, buttons) are not inputs of the form.
bool isLeafControl(const QObject* o)
{
    return qobject_cast<const QLineEdit*>(o) || qobject_cast<const QComboBox*>(o) ||
           qobject_cast<const QAbstractSpinBox*>(o) || qobject_cast<const QAbstractItemView*>(o) ||
           qobject_cast<const QTextEdit*>(o) || qobject_cast<const QPlainTextEdit*>(o) ||
           qobject_cast<const QAbstractButton*>(o);
}

bool isEnter(const QKeyEvent* e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

} // namespace

TBaseFrm::TBaseFrm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("baseform"));
    QFont f = font();
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei")});
    setFont(f);
    setBackgroundRole(QPalette::Button);
    qApp->installEventFilter(this);
    tp::installSelectOnFocus();
}

TBaseFrm::~TBaseFrm()
{
    qApp->removeEventFilter(this);
}

void TBaseFrm::setVisible(bool visible)
{
    if (visible) {
        // No push button becomes the default by taking the focus or by being the first:
        // only one a form made default answers Enter.
        for (QPushButton* b : findChildren<QPushButton*>()) {
            // This has to come before QDialog::setVisible, which on showing picks an auto-default
            // button as the default if there is none. It runs at each showing, so buttons added
            // since the last one are covered too.
            if (!b->isDefault())
                b->setAutoDefault(false);
        }
    }
    QDialog::setVisible(visible);
}

void TBaseFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog with a parent is placed by QDialog. Without one it is centred at its first showing
    // only, so a later showing keeps the place the user moved it to.
    if (m_centred || parentWidget())
        return;
    m_centred = true;
    // Centred on the main window (the active one when the dialog opens).
    QWidget* main = QApplication::activeWindow();
    if (main && main != this && main->isVisible()) {
        QRect r = frameGeometry();
        r.moveCenter(main->frameGeometry().center());
        move(r.topLeft());
    }
}

bool TBaseFrm::dialogKey(QWidget* from, int key)
{
    if (!from || (key != Qt::Key_Return && key != Qt::Key_Enter))
        return false;
    QWidget* win = from->window();
    for (QPushButton* b : win->findChildren<QPushButton*>()) {
        // findChildren also finds buttons in windows nested below this one; the window() test
        // leaves those out.
        if (b->window() == win && b->isDefault() && b->isVisible()) {
            // A visible default button that is disabled is not clicked, but the key still counts
            // as taken and the search ends.
            if (b->isEnabled())
                b->click();
            return true;
        }
    }
    return false;
}

void TBaseFrm::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // The accepted flag is how eventFilter learns that the key was handled and must not reach
        // the control.
        event->accept();
        close();
    }
}

bool TBaseFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QDialog::eventFilter(watched, event);
    auto* w = static_cast<QWidget*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);
    // The filter sits on the application and sees the keys of every window, so those of other
    // windows pass through untouched.
    if (w->window() != this || !isVisible())
        return false;
    QWidget* focus = QApplication::focusWidget();
    // A key the focused control ignores is offered to its parents in turn, and the filter runs
    // again for each; the parents between the control and the dialog are passed over here.
    if (w != this && w != focus)
        return false; // only once, where the key starts

    // Key preview: the dialog's key-down comes first.
    const bool wasAccepted = key->isAccepted();
    // Key events arrive accepted, so the flag is cleared first: if it is set afterwards,
    // FormKeyDown took the key. Otherwise the old state is put back for the control.
    key->setAccepted(false);
    FormKeyDown(key);
    if (key->isAccepted())
        return true;
    key->setAccepted(wasAccepted);

    // Enter on the number pad carries KeypadModifier and still counts; with Shift, Ctrl or Alt
    // held, Enter goes to the control as an ordinary key.
    if (isEnter(key) && !(key->modifiers() & ~Qt::KeypadModifier)) {
        // Dialog keys: a focused push button, else the default button.
        if (auto* button = qobject_cast<QPushButton*>(focus); button && button->window() == this) {
            button->click();
            return true;
        }
        // A control that takes Enter itself keeps it (tp::takesEnter).
        if (!tp::takesEnter(w) && dialogKey(this, key->key()))
            return true;
        // Then the control's key press: Enter walks on where the form asked for it.
        if (w->property("tp_enterKeyNext").toBool())
            EnterKeyNext(w, QChar(u'\r'));
    }
    // Enter is not consumed by EnterKeyNext, so w still gets the key press after the focus has
    // moved on.
    return false;
}

void TBaseFrm::EnterKeyNext(QObject* /*sender*/, QChar key)
{
    if (key == QChar(u'\r'))
        focusNextPrevChild(true);
}

void TBaseFrm::setEnterKeyNext(std::initializer_list<QWidget*> controls)
{
    for (QWidget* w : controls) {
        w->setProperty("tp_enterKeyNext", true);
    }
}

void TBaseFrm::ClearControls(QObject* root)
{
    const QObjectList children = root->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        QObject* c = *it;
        // The recursion comes before the tag test, so tag -1 on a panel does not protect the
        // inputs lying on it.
        if (!c->children().isEmpty() && !isLeafControl(c))
            ClearControls(c);
        if (tagOf(c) == -1)
            continue;
        // The order of the casts matters: TATCurrencyEdit and TButtonEdit are line edits
        // themselves, and the QLineEdit branch would empty them if it came first.
        if (auto* num = qobject_cast<TZemNumEdit*>(c)) {
            num->setValue(0);
        } else if (auto* cur = qobject_cast<TATCurrencyEdit*>(c)) {
            cur->setValue(0);
        } else if (qobject_cast<TButtonEdit*>(c)) {
            // keeps its text
        } else if (auto* edit = qobject_cast<QLineEdit*>(c)) {
            // The recursion does not enter leaf controls, so this case arises only when root
            // itself is such a control.
            if (edit->parentWidget() && isLeafControl(edit->parentWidget()))
                continue; // the edit inside a combo box or spin box
            edit->clear();
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(c)) {
            memo->clear();
        } else if (auto* rich = qobject_cast<QTextEdit*>(c)) {
            rich->clear();
        } else if (auto* box = qobject_cast<QCheckBox*>(c)) {
            box->setCheckState(Qt::Unchecked);
        }
    }
}

QHBoxLayout* TBaseFrm::confirmCancelRow(const QString& confirmText, QPushButton*& confirm)
{
    // The dialog owns both buttons, but the row has no parent until the caller adds it to a
    // layout. Only cancel is connected here; the caller connects confirm and decides whether it is
    // the default button.
    confirm = new QPushButton(confirmText, this);
    confirm->setObjectName(QStringLiteral("BitBtn1"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(confirm);
    row->addWidget(cancel);
    return row;
}

QToolButton* addToolBarButton(QToolBar* bar, const char* name, const QString& caption, int rightTag)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // With 0 no tag is set at all.
    if (rightTag)
        tp::setTag(b, rightTag);
    bar->addWidget(b);
    return b;
}
