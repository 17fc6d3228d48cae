#pragma once

#include <QList>
#include <QString>

namespace tp
{

// The kind of a message for the user; it picks the icon the message is shown with.
enum class MsgIcon { Information, Warning, Error, Question };

// A message the logic wants shown. The logic never shows anything itself: the forms show
// these in order through tp::MsgBox (caption "系统提示").
struct UserMessage {
    QString text;
    MsgIcon icon = MsgIcon::Error;

    static UserMessage error(const QString& t) { return {t, MsgIcon::Error}; }
    static UserMessage info(const QString& t) { return {t, MsgIcon::Information}; }
    bool operator==(const UserMessage& o) const { return text == o.text && icon == o.icon; }
};

using UserMessages = QList<UserMessage>;

} // namespace tp
