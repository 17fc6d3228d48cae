#pragma once

#include "UserMessage.h"

#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

namespace tp
{

struct MsgBoxCall {
    QString text;
    QString caption;
    MsgIcon icon;
    QMessageBox::StandardButtons buttons;
    // The button Enter presses (NoButton: the box's own choice).
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Every message box of the program goes through here: input checks use the caption
// "系统提示" and the error icon, questions ask Yes/No, completion notices inform.
// Tests install a hook that reads each call and scripts the answer.
class MsgBox
{
public:
    static QString defaultCaption() { return QStringLiteral("系统提示"); }

    static void error(QWidget* parent, const QString& text, const QString& caption = defaultCaption());
    static void warning(QWidget* parent, const QString& text, const QString& caption = defaultCaption());
    static void information(QWidget* parent, const QString& text, const QString& caption = defaultCaption());
    // Yes/No with the question icon; true for Yes.
    static bool question(QWidget* parent, const QString& text, const QString& caption = defaultCaption(),
                         QMessageBox::StandardButton defaultButton = QMessageBox::Yes);
    static QMessageBox::StandardButton
    show(QWidget* parent, const QString& text, const QString& caption, MsgIcon icon,
         QMessageBox::StandardButtons buttons,
         QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    using Hook = std::function<QMessageBox::StandardButton(const MsgBoxCall&)>;
    // Replaces the real dialog; an empty hook restores it.
    static void setHook(Hook hook);
};

// Shows the logic's messages in order, each with its own icon and the caption "系统提示".
void showMessages(QWidget* parent, const UserMessages& messages);

} // namespace tp
