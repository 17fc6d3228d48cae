/*
 * Guards against a second instance with a non-blocking exclusive flock on a per-name lock file.
 * The open descriptor in m_fd is the guard itself, so it stays open from acquire() to release().
 */
#include "SingleInstance.h"

#include <QDir>
#include <QStandardPaths>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tp
{

SingleInstance::SingleInstance(const QString& name)
{
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !QFileInfo(dir).isWritable())
        dir = QDir::tempPath() + QStringLiteral("/tradepost-%1").arg(getuid());
    QDir().mkpath(dir);
    m_path = dir + QLatin1Char('/') + name;
}

SingleInstance::~SingleInstance()
{
    release();
}

bool SingleInstance::acquire()
{
    if (m_fd >= 0)
        return true;
    const int fd = ::open(m_path.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // LOCK_NB makes a lock held elsewhere fail at once instead of waiting for its holder.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void SingleInstance::release()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

} // namespace tp
