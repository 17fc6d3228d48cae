/*
 * Builds and runs modal message boxes with Chinese button captions. The error, warning,
 * information and question helpers and showMessages() all end in MsgBox::show(), which either
 * hands the call to the installed hook or runs a real QMessageBox and returns the button pressed.
 * The hook is the one piece of shared state, so it has to be set before the call it should answer.
 */
#include "MsgBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QSpacerItem>

namespace tp
{

namespace
{
// Empty at start, so real dialogs appear until setHook() is called. It is one object for the whole
// program and has no lock.
MsgBox::Hook g_hook;
}

void MsgBox::setHook(Hook hook)
{
    g_hook = std::move(hook);
}

QMessageBox::StandardButton MsgBox::show(QWidget* parent, const QString& text, const QString& caption,
                                         MsgIcon icon, QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton)
{
    // The hook answers before any widget is created, and its result is returned as it is, without
    // a check that the button was among those offered.
    if (g_hook)
        return g_hook(MsgBoxCall{text, caption, icon, buttons, defaultButton});
    // Without a parent the box attaches to the active window, which may itself be null.
    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
    case MsgIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MsgIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MsgIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    box.setStandardButtons(buttons);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    // The captions come after setStandardButtons(), because button() returns null for a button the
    // box doesn't have. Other standard buttons keep Qt's own text.
    const std::pair<QMessageBox::StandardButton, const char*> captions[] = {{QMessageBox::Yes, "是(&Y)"},
                                                                            {QMessageBox::No, "否(&N)"},
                                                                            {QMessageBox::Ok, "确定"},
                                                                            {QMessageBox::Cancel, "取消"}};
    for (const auto& [b, text] : captions)
        if (QAbstractButton* button = box.button(b))
            button->setText(QString::fromUtf8(text));
    // A short text makes a narrow box whose title bar cuts the caption ("系…"): the box is wide
    // enough for its caption beside the title bar's buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // A caption 60 pixels wide gives 220 and is raised to 240; one of 120 pixels gives 280.
        const int width = qMax(240, box.fontMetrics().horizontalAdvance(caption) + 160);
        // The zero-height spacer takes a new last row across all columns, so it widens the box
        // without making it taller.
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(),
                      0, 1, grid->columnCount());
    }
    return QMessageBox::StandardButton(box.exec());
}

void MsgBox::error(QWidget* parent, const QString& text, const QString& caption)
{
    show(parent, text, caption, MsgIcon::Error, QMessageBox::Ok);
}

void MsgBox::warning(QWidget* parent, const QString& text, const QString& caption)
{
    show(parent, text, caption, MsgIcon::Warning, QMessageBox::Ok);
}

void MsgBox::information(QWidget* parent, const QString& text, const QString& caption)
{
    show(parent, text, caption, MsgIcon::Information, QMessageBox::Ok);
}

bool MsgBox::question(QWidget* parent, const QString& text, const QString& caption,
                      QMessageBox::StandardButton defaultButton)
{
    // Whatever the answer, anything other than Yes counts as false.
    return show(parent, text, caption, MsgIcon::Question, QMessageBox::Yes | QMessageBox::No,
                defaultButton) == QMessageBox::Yes;
}

void showMessages(QWidget* parent, const UserMessages& messages)
{
    // Each box blocks until it is closed, so the messages appear one after another.
    for (const UserMessage& m : messages)
        MsgBox::show(parent, m.text, MsgBox::defaultCaption(), m.icon, QMessageBox::Ok);
}

} // namespace tp
