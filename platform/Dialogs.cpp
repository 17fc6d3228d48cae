/*
 * Puts a file, folder or choice question to the user, or to an installed script that answers
 * instead. Each asking method fills a DialogCall and hands it to ask() with a lambda that builds
 * and runs the real dialog; under a script that lambda never runs, so no dialog is created. A
 * cancelled dialog travels back as an empty optional, which the file and folder methods turn into
 * an empty string. The script is one static shared by all callers until setScript() replaces it.
 */
#include "Dialogs.h"

#include "NumberFormat.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLocale>

namespace tp
{

namespace
{
Dialogs::Script g_script;

// The file list's size and date columns as the program writes them; the platform's model
// words them in the system's locale ("18 Dec", "2 KiB").
class FileListTexts : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        // These numbers follow QFileSystemModel's column order: name 0, size 1, type 2, date 3.
        enum { SizeColumn = 1, TimeColumn = 3 };
        // With no source model, or one of another type, the cast yields null and the cell passes
        // through unchanged.
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (!files || role != Qt::DisplayRole ||
            (index.column() != SizeColumn && index.column() != TimeColumn))
            return QIdentityProxyModel::data(index, role);
        // The index belongs to this proxy, so it has to be mapped before the file model can look
        // it up.
        const QFileInfo info = files->fileInfo(mapToSource(index));
        if (index.column() == TimeColumn)
            return info.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        if (info.isDir())
            return QString();
        return fileSizeText(info.size());
    }
};

} // namespace

void Dialogs::prepare(QFileDialog& dialog)
{
    // A native dialog would ignore the proxy model set below, so the columns depend on this
    // option.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setLocale(QLocale(QLocale::Chinese, QLocale::China));
    // The dialog is the proxy's parent and deletes it; setProxyModel() also gives the proxy its
    // source model.
    dialog.setProxyModel(new FileListTexts(&dialog));
}

void Dialogs::setScript(Script script)
{
    g_script = std::move(script);
}

Dialogs::Answer Dialogs::ask(const DialogCall& call, const std::function<Answer()>& show)
{
    // The script's answer is returned as it is, so a caller that needs a valid value must test it,
    // as choice() does.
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
    // "A (*.a);;B (*.b)" gives the script two entries, while the real dialog takes the unsplit
    // string.
    call.filters = filters.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    const Answer answer = ask(call, [&]() -> Answer {
        QFileDialog dlg(parent, caption, start, filters);
        prepare(dlg);
        dlg.setFileMode(QFileDialog::ExistingFile);
        // An accepted dialog with nothing selected counts as cancelled, which keeps first() off an
        // empty list.
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return std::nullopt;
        return DialogAnswer{dlg.selectedFiles().first()};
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
        prepare(dlg);
        if (!objectName.isEmpty())
            dlg.setObjectName(objectName);
        // Any kind other than SaveFile is treated as opening an existing file.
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
        QFileDialog dlg(parent, caption, start);
        prepare(dlg);
        dlg.setFileMode(QFileDialog::Directory);
        dlg.setOption(QFileDialog::ShowDirsOnly);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return std::nullopt;
        return DialogAnswer{dlg.selectedFiles().first()};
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
    // value() gives an empty string when `current` lies outside the list, where at() would assert.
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
    // The answer comes back as text and the first equal item gives the index, so the items should
    // be distinct.
    const int at = int(items.indexOf(answer->value));
    if (at < 0)
        return std::nullopt;
    return at;
}

} // namespace tp
