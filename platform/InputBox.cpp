#include "InputBox.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tp
{

namespace
{
InputBox::Hook g_hook;
}

void InputBox::setHook(Hook hook)
{
    g_hook = std::move(hook);
}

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
    if (g_hook)
        return g_hook(caption, prompt);
    QDialog dlg(parent);
    dlg.setWindowTitle(caption);
    auto* layout = new QVBoxLayout(&dlg);
    auto* label = new QLabel(prompt, &dlg);
    label->setWordWrap(true);
    auto* edit = new QLineEdit(initial, &dlg);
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
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return edit->text();
}

} // namespace tp
