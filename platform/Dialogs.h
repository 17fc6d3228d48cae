#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QFileDialog;
class QWidget;

namespace tp
{

enum class DialogKind { OpenFile, SaveFile, Folder, Picker, Input, Choice };

// One file, folder, picker or input dialog as the program asks it.
struct DialogCall {
    DialogKind kind = DialogKind::OpenFile;
    QString caption;     // the window title; a picker: its form's object name
    QString prompt;      // an input box's prompt; a picker: the search text it starts with
    QString start;       // the file or folder proposed, an input box's initial text
    QStringList filters; // a file dialog's name filters
    bool hidden = false; // an input box for a password
    QStringList items;   // a choice: the items offered (`start` is the one proposed)
};

struct DialogAnswer {
    QString value;       // the file, folder, id or text chosen
    int filterIndex = 1; // a save dialog: the name filter chosen, counted from 1
};

// Every file, folder, picker and input dialog of the program goes through here, as message
// boxes go through tp::MsgBox. The caller gives the real dialog; tests install a script that
// reads each call and answers in its place.
class Dialogs
{
public:
    using Answer = std::optional<DialogAnswer>; // nothing: cancelled
    using Script = std::function<Answer(const DialogCall&)>;

    // The script's answer when one is installed, else the real dialog's (`show`).
    static Answer ask(const DialogCall& call, const std::function<Answer()>& show);

    // A file to open (one of `filters`, ";;"-separated); empty when cancelled.
    static QString openFile(QWidget* parent, const QString& caption, const QString& filters,
                            const QString& start = QString());
    // A file in a dialog of one name filter ("*.txt (*.txt)"): an existing file to open
    // (DialogKind::OpenFile) or a file to save (DialogKind::SaveFile), `suffix` added to a name
    // typed without one; empty when cancelled.
    static QString file(QWidget* parent, DialogKind kind, const QString& filter, const QString& suffix,
                        const QString& start = QString(), const QString& objectName = QString());
    // A folder; empty when cancelled.
    static QString folder(QWidget* parent, const QString& caption, const QString& start);
    // One of `items` (`current` proposed); nothing when cancelled or when the answer is none
    // of them.
    static std::optional<int> choice(QWidget* parent, const QString& caption, const QString& prompt,
                                     const QStringList& items, int current = 0);

    // Readies a real file dialog before it shows: the program's own dialog (not the desktop's),
    // sizes and dates in the program's words ("1.5 KB", "2026-12-18 09:30") and the Chinese
    // locale. Every file and folder dialog passes here.
    static void prepare(QFileDialog& dialog);

    // Replaces the real dialogs; an empty script restores them.
    static void setScript(Script script);
};

} // namespace tp
