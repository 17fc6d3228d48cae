/*
 * Pairs an edit with a label that is its sibling rather than its child, so position, visibility
 * and enabled state have to be carried over by hand. event() does that after the base class has
 * handled each change, and placeLabel leaves the label alone wherever a layout is in charge.
 */
#include "TZemLabeledEdit.h"
#include "DisableFocus.h"

#include <QEvent>
#include <QLayout>
#include <QMouseEvent>

namespace
{

// Searches nested layouts too; an item that holds no layout passes null and ends the recursion.
bool inLayout(const QLayout* layout, const QWidget* w)
{
    if (!layout)
        return false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w || inLayout(item->layout(), w))
            return true;
    }
    return false;
}

} // namespace

TZemLabeledEdit::TZemLabeledEdit(QWidget* parent) : QLineEdit(parent)
{
    m_label = new QLabel(parent);
    m_label->setBuddy(this);
    m_focusPolicy = focusPolicy();
    placeLabel();
}

TZemLabeledEdit* TZemLabeledEdit::create(QWidget* parent, const char* name, const QString& caption)
{
    auto* e = new TZemLabeledEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setCaption(caption);
    return e;
}

TZemLabeledEdit::~TZemLabeledEdit()
{
    // The label belongs to the form, so it would outlive the edit. If the form deleted it first,
    // the QPointer is already null.
    if (m_label && m_label->parent() != this)
        delete m_label;
}

QString TZemLabeledEdit::caption() const
{
    return m_label ? m_label->text() : QString();
}

void TZemLabeledEdit::setCaption(const QString& caption)
{
    if (m_label) {
        m_label->setText(caption);
        m_label->adjustSize();
        placeLabel();
    }
}

void TZemLabeledEdit::setDisableFocus(bool on)
{
    if (on == m_disableFocus)
        return;
    m_disableFocus = on;
    tp::applyDisableFocus(this, on, m_focusPolicy);
}

void TZemLabeledEdit::placeLabel()
{
    if (!m_label)
        return;
    // A label the form lays out itself (in another row than the edit's) stays where it is.
    if (m_label->parentWidget() && inLayout(m_label->parentWidget()->layout(), m_label))
        return;
    if (m_label->parentWidget() != parentWidget())
        m_label->setParent(parentWidget());
    if (!parentWidget())
        return;
    if (inLayout(parentWidget()->layout(), this) || inLayout(parentWidget()->layout(), m_label))
        return; // the form lays them out
    m_label->adjustSize();
    // An edit at y 50 with a label 16 high puts the label at 31, leaving a gap of 3.
    m_label->move(x(), y() - m_label->height() - 3);
    // Asks relative to the parent, so the answer is right even before the form itself is shown.
    m_label->setVisible(isVisibleTo(parentWidget()));
}

bool TZemLabeledEdit::event(QEvent* event)
{
    const bool r = QLineEdit::event(event);
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        placeLabel();
        break;
    case QEvent::EnabledChange:
        if (m_label)
            m_label->setEnabled(isEnabled());
        break;
    default:
        break;
    }
    return r;
}
