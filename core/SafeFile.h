#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace tp
{

// Raised when a file cannot be written in full; the text says which file and why
// (the system's error text, e.g. "No space left on device").
class FileWriteError : public std::runtime_error
{
public:
    explicit FileWriteError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message), m_explained(message)
    {
    }
    // `what` failed on `path` with the system's error `err`.
    FileWriteError(const QString& what, const QString& path, int err);
    QString message() const { return m_message; }
    // The message with the reason in Chinese words (fileErrorText) instead of the system's text.
    QString explained() const { return m_explained; }

private:
    QString m_message;
    QString m_explained;
};

// The reason of a system error number (errno) in words for the shop: a full disk, a read-only
// disk or folder, missing rights, a missing folder, a disk error; the number for the others.
QString fileErrorText(int err);

// Replaces a file only with a complete new one. The content goes to a temporary file in
// the same folder; every write is checked, commit() flushes and syncs it, renames it over
// the target and syncs the folder. Any failure raises FileWriteError, removes the
// temporary file and leaves the old file as it was. Dropping the writer without commit()
// removes the temporary file too.
class SafeFileWriter
{
public:
    // `mode` is the new file's permission bits; -1 keeps those of an existing target
    // (0644 less the umask for a new one).
    explicit SafeFileWriter(const QString& path, int mode = -1);
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    void write(const char* data, qint64 size);
    void write(const QByteArray& bytes) { write(bytes.constData(), bytes.size()); }
    // Flushes what was written to the disk, so the temporary file can be checked before
    // commit() puts it in place.
    void sync();
    void commit();
    // Removes the temporary file; the target is untouched.
    void discard();

    QString path() const { return m_path; }
    // The file being written, until commit() or discard().
    QString tempPath() const { return m_tempPath; }
    qint64 written() const { return m_written; }

private:
    [[noreturn]] void fail(const QString& what, int err);

    QString m_path;
    QString m_tempPath;
    int m_fd = -1;
    qint64 m_written = 0;
};

// The whole content at once, through SafeFileWriter.
void writeFileSafely(const QString& path, const QByteArray& bytes, int mode = -1);

// Flushes a folder's entry list to disk (after a rename into it); false when it cannot.
bool syncFolder(const QString& folder);

} // namespace tp
