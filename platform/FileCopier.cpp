#include "FileCopier.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSaveFile>
#include <memory>

namespace tp {

bool PluginFormShow(QWidget* owner, const QString& message, const QString& source, const QString& destination,
                    int mode, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1: %2").arg(source, in.errorString()));
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("%1: %2").arg(destination, out.errorString()));

    std::unique_ptr<QProgressDialog> progress;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) &&
        QGuiApplication::platformName() != QLatin1String("offscreen")) {
        progress = std::make_unique<QProgressDialog>(message, QString(), 0, 100, owner);
        progress->setWindowTitle(mode == 1 ? QStringLiteral("恢复数据库") : QStringLiteral("备份数据库"));
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
        progress->setValue(0);
    }
    const qint64 total = qMax<qint64>(1, in.size());
    qint64 done = 0;
    QByteArray buf;
    buf.resize(1 << 20);
    for (;;) {
        const qint64 n = in.read(buf.data(), buf.size());
        if (n < 0)
            return fail(QStringLiteral("%1: %2").arg(source, in.errorString()));
        if (n == 0)
            break;
        if (out.write(buf.constData(), n) != n)
            return fail(QStringLiteral("%1: %2").arg(destination, out.errorString()));
        done += n;
        if (progress) {
            progress->setValue(int(done * 100 / total));
            QCoreApplication::processEvents();
        }
    }
    if (!out.commit())
        return fail(QStringLiteral("%1: %2").arg(destination, out.errorString()));
    if (progress)
        progress->setValue(100);
    return true;
}

} // namespace tp
