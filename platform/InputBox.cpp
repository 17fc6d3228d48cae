/*
 * Asks the user for one line of text. Both public entries go through ask, which describes the
 * question in a DialogCall and passes it to Dialogs::ask with a callback that builds the real box.
 * Cancelling travels back as an empty optional at each level.
 */
#include "InputBox.h"

#include "Dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tp
{

std::optional<QString> InputBox::password(QWidget* parent, const QString& caption, const QString& prompt)
{
    return ask(parent, caption, prompt, QString(), true);
}

std::optional<QString> InputBox::text(QWidget* parent, const QString& caption, const QString& prompt,
                                      const QString& initial)
{
    return ask(parent, caption, prompt, initial, false);
}

std::optional<QString> InputBox::ask(QWidget* parent, const QString& caption, const QString& prompt,
                                     const QString& initial, bool hidden)
{
    DialogCall call;
    call.kind = DialogKind::Input;
    call.caption = caption;
    call.prompt = prompt;
    call.start = initial;
    call.hidden = hidden;
    // The callback holds the arguments by reference, so it may run only while this call lasts.
    const Dialogs::Answer answer = Dialogs::ask(call, [&]() -> Dialogs::Answer {
        const std::optional<QString> typed = show(parent, caption, prompt, initial, hidden);
        if (!typed)
            return std::nullopt;
        return DialogAnswer{*typed};
    });
    if (!answer)
        return std::nullopt;
    return answer->value;
}

std::optional<QString> InputBox::show(QWidget* parent, const QString& caption, const QString& prompt,
                                      const QString& initial, bool hidden)
{
    // The dialog lives on the stack and owns the widgets created below, so they go when it does.
    QDialog dlg(parent);
    dlg.setWindowTitle(caption);
    auto* layout = new QVBoxLayout(&dlg);
    auto* label = new QLabel(prompt, &dlg);
    label->setWordWrap(true);
    auto* edit = new QLineEdit(initial, &dlg);
    // The limit also cuts the initial text: 300 characters would be shown as the first 255.
    edit->setMaxLength(255);
    if (hidden)
        edit->setEchoMode(QLineEdit::Password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    dlg.setMinimumWidth(dlg.fontMetrics().averageCharWidth() * 40);
    // Escape and the window's close button reject the dialog too, so they count as cancelling.
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    // An empty entry that was accepted comes back as an empty string, distinct from cancelling.
    return edit->text();
}

} // namespace tp
