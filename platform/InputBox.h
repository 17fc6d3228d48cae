#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace tp
{

// A small modal input box: caption, word-wrapped prompt, one edit (at most 255
// characters), "确定" and "取消". Answers the text, or nothing when cancelled.
// It goes through tp::Dialogs, where tests answer it.
class InputBox
{
public:
    static std::optional<QString> password(QWidget* parent, const QString& caption, const QString& prompt);
    static std::optional<QString> text(QWidget* parent, const QString& caption, const QString& prompt,
                                       const QString& initial = QString());

private:
    static std::optional<QString> ask(QWidget* parent, const QString& caption, const QString& prompt,
                                      const QString& initial, bool hidden);
    static std::optional<QString> show(QWidget* parent, const QString& caption, const QString& prompt,
                                       const QString& initial, bool hidden);
};

} // namespace tp
