#include "Dialogs.h"

#include <QFileDialog>
#include <QInputDialog>

namespace tp
{

namespace
{
Dialogs::Script g_script;
}

void Dialogs::setScript(Script script)
{
    g_script = std::move(script);
}

Dialogs::Answer Dialogs::ask(const DialogCall& call, const std::function<Answer()>& show)
{
    if (g_script)
        return g_script(call);
    return show();
}

QString Dialogs::openFile(QWidget* parent, const QString& caption, const QString& filters,
                          const QString& start)
{
    DialogCall call;
    call.kind = DialogKind::OpenFile;
    call.caption = caption;
    call.start = start;
    call.filters = filters.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    const Answer answer = ask(call, [&]() -> Answer {
        const QString file = QFileDialog::getOpenFileName(parent, caption, start, filters);
        if (file.isEmpty())
            return std::nullopt;
        return DialogAnswer{file};
    });
    return answer ? answer->value : QString();
}

QString Dialogs::file(QWidget* parent, DialogKind kind, const QString& filter, const QString& suffix,
                      const QString& start, const QString& objectName)
{
    DialogCall call;
    call.kind = kind;
    call.start = start;
    call.filters = QStringList{filter};
    const Answer answer = ask(call, [&]() -> Answer {
        QFileDialog dlg(parent, QString(), start, filter);
        if (!objectName.isEmpty())
            dlg.setObjectName(objectName);
        const bool save = kind == DialogKind::SaveFile;
        dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dlg.setDefaultSuffix(suffix);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return std::nullopt;
        return DialogAnswer{dlg.selectedFiles().first()};
    });
    return answer ? answer->value : QString();
}

QString Dialogs::folder(QWidget* parent, const QString& caption, const QString& start)
{
    DialogCall call;
    call.kind = DialogKind::Folder;
    call.caption = caption;
    call.start = start;
    const Answer answer = ask(call, [&]() -> Answer {
        const QString dir =
            QFileDialog::getExistingDirectory(parent, caption, start, QFileDialog::ShowDirsOnly);
        if (dir.isEmpty())
            return std::nullopt;
        return DialogAnswer{dir};
    });
    return answer ? answer->value : QString();
}

std::optional<int> Dialogs::choice(QWidget* parent, const QString& caption, const QString& prompt,
                                   const QStringList& items, int current)
{
    DialogCall call;
    call.kind = DialogKind::Choice;
    call.caption = caption;
    call.prompt = prompt;
    call.items = items;
    call.start = items.value(current);
    const Answer answer = ask(call, [&]() -> Answer {
        bool ok = false;
        const QString item = QInputDialog::getItem(parent, caption, prompt, items, current, false, &ok);
        if (!ok)
            return std::nullopt;
        return DialogAnswer{item};
    });
    if (!answer)
        return std::nullopt;
    const int at = int(items.indexOf(answer->value));
    if (at < 0)
        return std::nullopt;
    return at;
}

} // namespace tp
