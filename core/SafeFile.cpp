/*
 * Writes a file under a temporary name and then renames it over the target, so a reader finds the
 * old content or the new, not a part. The constructor creates the temporary file and sets its
 * permissions, write() fills it, and commit() syncs, closes and renames it and syncs the folder.
 * Failed system calls in the writer go through fail(), which cleans up before it throws; after
 * that the descriptor is -1 and further writes are refused.
 */
#include "SafeFile.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tp
{

namespace
{
QString errorText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}
} // namespace

FileWriteError::FileWriteError(const QString& what, const QString& path, int err)
    : FileWriteError(QStringLiteral("%1：%2（%3）").arg(what, path, errorText(err)))
{
    // The delegated constructor gave both texts the system's wording; this replaces one.
    m_explained = QStringLiteral("%1：%2（%3）").arg(what, path, fileErrorText(err));
}

QString fileErrorText(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘空间已满");
    case EROFS:
        return QStringLiteral("磁盘只能读取，不能写入");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入或读取的权限");
    case ENOENT:
        return QStringLiteral("文件或文件夹不存在");
    case ENOTDIR:
        return QStringLiteral("路径中有一段不是文件夹");
    case EISDIR:
        return QStringLiteral("这是一个文件夹，不是文件");
    case EIO:
        return QStringLiteral("磁盘读写出错");
    case ENAMETOOLONG:
        return QStringLiteral("文件名太长");
    case EEXIST:
        return QStringLiteral("文件已经存在");
    case EXDEV:
        return QStringLiteral("不在同一个磁盘上");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("文件正被占用");
    case EMLINK:
        return QStringLiteral("文件的链接数已达上限");
    case ENOTSUP:
        return QStringLiteral("磁盘不支持此操作");
    default:
        return QStringLiteral("系统错误 %1").arg(err);
    }
}

SafeFileWriter::SafeFileWriter(const QString& path, int mode) : m_path(path)
{
    // Beside the target, because rename() cannot cross file systems. mkstemp() writes the chosen
    // name back into this buffer.
    QByteArray pattern = QFile::encodeName(path) + ".tmp-XXXXXX";
    m_fd = ::mkstemp(pattern.data());
    if (m_fd < 0)
        fail(QStringLiteral("无法创建临时文件"), errno);
    m_tempPath = QFile::decodeName(pattern);

    struct stat st;
    mode_t bits;
    if (mode >= 0) {
        bits = mode_t(mode);
    } else if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        bits = st.st_mode & 07777;
    } else {
        // umask() can only be read by setting it, so it is put back at once. With a mask of 022,
        // 0666 becomes 0644.
        mode_t mask = ::umask(0);
        ::umask(mask);
        bits = 0666 & ~mask;
    }
    // mkstemp() creates the file for its owner alone, so the bits must be set.
    if (::fchmod(m_fd, bits) != 0)
        fail(QStringLiteral("无法设置文件权限"), errno);
}

SafeFileWriter::~SafeFileWriter()
{
    discard();
}

void SafeFileWriter::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.isEmpty()) {
        ::unlink(QFile::encodeName(m_tempPath).constData());
        m_tempPath.clear();
    }
}

void SafeFileWriter::fail(const QString& what, int err)
{
    // Needed for the constructor too: when it throws, the destructor does not run.
    discard();
    throw FileWriteError(what, m_path, err);
}

void SafeFileWriter::write(const char* data, qint64 size)
{
    if (m_fd < 0)
        throw FileWriteError(QStringLiteral("文件已关闭：%1").arg(m_path));
    while (size > 0) {
        ssize_t n = ::write(m_fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(QStringLiteral("写入文件失败"), errno);
        }
        // A write that takes nothing counts as a full disk; retrying could loop forever.
        if (n == 0)
            fail(QStringLiteral("写入文件失败"), ENOSPC);
        // write() may take only a part: of 10000 bytes with 4096 taken, 5904 remain for the next
        // round.
        data += n;
        size -= n;
        m_written += n;
    }
}

void SafeFileWriter::sync()
{
    if (m_fd < 0)
        throw FileWriteError(QStringLiteral("文件已关闭：%1").arg(m_path));
    if (::fsync(m_fd) != 0)
        fail(QStringLiteral("写入文件失败"), errno);
}

void SafeFileWriter::commit()
{
    sync();
    int fd = m_fd;
    // Cleared before close(), so a failing close() does not lead discard() to close the same
    // number twice.
    m_fd = -1;
    if (::close(fd) != 0)
        fail(QStringLiteral("写入文件失败"), errno);
    if (::rename(QFile::encodeName(m_tempPath).constData(), QFile::encodeName(m_path).constData()) != 0)
        fail(QStringLiteral("无法替换文件"), errno);
    // The temporary name no longer exists, so discard() must have nothing left to unlink.
    m_tempPath.clear();
    // The new file is in place, but until its folder is synced a crash may bring the old one back.
    if (!syncFolder(QFileInfo(m_path).absolutePath()))
        fail(QStringLiteral("无法同步文件所在的目录"), errno);
}

void writeFileSafely(const QString& path, const QByteArray& bytes, int mode)
{
    SafeFileWriter w(path, mode);
    w.write(bytes);
    w.commit();
}

bool syncFolder(const QString& folder)
{
    int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace tp
