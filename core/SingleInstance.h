#pragma once

#include <QString>

namespace tp
{

// The single-instance guard: an exclusive lock on a file named after the guard in the
// user's runtime folder. The operating system releases it when the process ends.
class SingleInstance
{
public:
    explicit SingleInstance(const QString& name);
    ~SingleInstance();
    // False when another process holds the guard.
    bool acquire();
    void release();
    QString lockPath() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
};

} // namespace tp
