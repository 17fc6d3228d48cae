/*
 * Copies a file through a SafeFileWriter, with an optional progress window and an optional check
 * of the finished copy. PluginFormShow() reads and writes in pieces, compares the byte count,
 * syncs, runs the check and commits last, so each failure before that leaves the destination as it
 * was. Backing up a database is the same copy with the database check plugged in.
 */
#include "FileCopier.h"
#include "DatabaseCheck.h"
#include "SafeFile.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <cerrno>
#include <memory>
#include <sys/stat.h>

namespace tp
{

namespace
{
// Holds for the whole process, not for one copy.
bool progressShown = true;
}

void setCopyProgressShown(bool shown)
{
    progressShown = shown;
}

bool PluginFormShow(QWidget* owner, const QString& message, const QString& source, const QString& destination,
                    int mode, QString* error, const CopyCheck& check)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QFile in(source);
    // Cleared so that an old error number is not reported; if the open fails without setting one,
    // ENOENT is used.
    errno = 0;
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法读取文件 %1：%2").arg(source, fileErrorText(errno ? errno : ENOENT)));
    struct stat st;
    // The mask drops the file type and keeps the mode bits, so 0100644 becomes 0644; -1 tells the
    // writer that the mode is unknown.
    const int bits = ::fstat(in.handle(), &st) == 0 ? int(st.st_mode & 07777) : -1;

    std::unique_ptr<QProgressDialog> progress;
    // A widget needs a QApplication; under a plain QCoreApplication the cast fails and the copy
    // runs without a window.
    if (progressShown && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // The null button text leaves out the cancel button.
        progress = std::make_unique<QProgressDialog>(message, QString(), 0, 100, owner);
        progress->setWindowTitle(mode == 1 ? QStringLiteral("恢复数据库") : QStringLiteral("备份数据库"));
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
        progress->setValue(0);
    }
    try {
        SafeFileWriter out(destination, bits);
        // At least 1, so the percentage can never divide by zero.
        const qint64 total = qMax<qint64>(1, in.size());
        qint64 done = 0;
        QByteArray buf;
        buf.resize(1 << 20);
        for (;;) {
            errno = 0;
            const qint64 n = in.read(buf.data(), buf.size());
            if (n < 0)
                return fail(
                    QStringLiteral("无法读取文件 %1：%2").arg(source, fileErrorText(errno ? errno : EIO)));
            if (n == 0)
                break;
            out.write(buf.constData(), n);
            done += n;
            if (progress) {
                // A file of 3 MiB moves the bar to 33, 66 and 100.
                progress->setValue(int(done * 100 / total));
                QCoreApplication::processEvents();
            }
        }
        // The size is asked again here, so a file that shrank or grew during the copy is refused.
        if (done != in.size())
            return fail(QStringLiteral("%1: 只复制了 %2 / %3 字节").arg(source).arg(done).arg(in.size()));
        out.sync();
        // The check opens the temporary copy by its path, so it runs after the last write and
        // before commit() replaces the destination.
        if (check) {
            const QString why = check(out.tempPath());
            if (!why.isEmpty())
                return fail(why);
        }
        out.commit();
    } catch (const FileWriteError& e) {
        return fail(e.explained());
    }
    if (progress)
        progress->setValue(100);
    return true;
}

bool backupDatabaseFile(QWidget* owner, const QString& source, const QString& key, const QString& target,
                        QString* error)
{
    // The copy holds the file's bytes: when it fails the check, so does the file, and the
    // copy is dropped before it could take the place of a good backup.
    const auto copyIsGood = [&key](const QString& copy) {
        // SQLite's own words on the damage say nothing to the shop: the sentence does.
        const QString why = checkDatabaseFile(copy, key);
        return why.isEmpty()
                   ? why
                   : QStringLiteral("数据库文件已损坏或无法解密，没有备份（已有的备份文件没有被覆盖）。");
    };
    return PluginFormShow(owner, QStringLiteral("正在备份数据，请稍候....."), source, target, 0, error,
                          copyIsGood);
}

} // namespace tp
