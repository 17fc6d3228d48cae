// Puts a shim between SQLite and its default VFS so that chosen I/O calls can be made to fail.
// install() copies the default VFS, swaps in xOpen and registers the copy as the new default.
// xOpen then opens the real file through the saved original and hands SQLite a File that carries
// this method table. Reads, writes and syncs first consult the countdowns in FailingVfs; the
// remaining file methods go straight to the real file.
#define SQLITE_HAS_CODEC 1
#include "FailingVfs.h"

#include <sqlcipher/sqlite3.h>

#include <cstring>

namespace tp::test
{
namespace
{

sqlite3_vfs* base = nullptr;
sqlite3_vfs vfs{};
sqlite3_io_methods methods{};

// SQLite allocates szOsFile bytes and sees only a sqlite3_file, so base must stay the first member
// for the cast in real() to hold. The wrapped file is a separate allocation, made in xOpen and
// freed in xClose.
struct File {
    sqlite3_file base;
    sqlite3_file* real;
};

// Counts a call; true when it fails.
bool shouldFail(int& countdown, int& failures, int& calls)
{
    ++calls;
    if (countdown < 0)
        return false;
    // Zero is not decremented, so the failure persists: starting from 2, two calls pass (2, 1) and
    // the third and all later ones fail.
    if (countdown == 0) {
        ++failures;
        return true;
    }
    --countdown;
    return false;
}
bool writeFails()
{
    return shouldFail(FailingVfs::countdown, FailingVfs::failures, FailingVfs::calls);
}
bool readFails()
{
    // A read fails once (a page that could not be read this time); the ones after it succeed.
    const bool fails = shouldFail(FailingVfs::readCountdown, FailingVfs::readFailures, FailingVfs::reads);
    if (fails)
        FailingVfs::readCountdown = -1;
    return fails;
}

sqlite3_file* real(sqlite3_file* f)
{
    return reinterpret_cast<File*>(f)->real;
}

int xClose(sqlite3_file* f)
{
    const int rc = real(f)->pMethods ? real(f)->pMethods->xClose(real(f)) : SQLITE_OK;
    sqlite3_free(real(f));
    return rc;
}
int xRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o)
{
    return readFails() ? SQLITE_IOERR_READ : real(f)->pMethods->xRead(real(f), b, n, o);
}
int xWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o)
{
    return writeFails() ? SQLITE_IOERR_WRITE : real(f)->pMethods->xWrite(real(f), b, n, o);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 s)
{
    return real(f)->pMethods->xTruncate(real(f), s);
}
int xSync(sqlite3_file* f, int fl)
{
    return writeFails() ? SQLITE_IOERR_FSYNC : real(f)->pMethods->xSync(real(f), fl);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* s)
{
    return real(f)->pMethods->xFileSize(real(f), s);
}
int xLock(sqlite3_file* f, int l)
{
    return real(f)->pMethods->xLock(real(f), l);
}
int xUnlock(sqlite3_file* f, int l)
{
    return real(f)->pMethods->xUnlock(real(f), l);
}
int xCheckReservedLock(sqlite3_file* f, int* o)
{
    return real(f)->pMethods->xCheckReservedLock(real(f), o);
}
int xFileControl(sqlite3_file* f, int op, void* a)
{
    return real(f)->pMethods->xFileControl(real(f), op, a);
}
int xSectorSize(sqlite3_file* f)
{
    return real(f)->pMethods->xSectorSize(real(f));
}
int xDeviceCharacteristics(sqlite3_file* f)
{
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}

int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* file = reinterpret_cast<File*>(f);
    file->real = static_cast<sqlite3_file*>(sqlite3_malloc(base->szOsFile));
    std::memset(file->real, 0, size_t(base->szOsFile));
    const int rc = base->xOpen(base, name, file->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        sqlite3_free(file->real);
        // SQLite calls xClose after a failed open if pMethods is set; null keeps it away from the
        // freed file.
        file->base.pMethods = nullptr;
        return rc;
    }
    file->base.pMethods = &methods;
    return SQLITE_OK;
}

} // namespace

void FailingVfs::install()
{
    // On a second call the default VFS would be this one, and xOpen would call itself without end.
    if (base)
        return;
    base = sqlite3_vfs_find(nullptr);
    // The copy keeps the default's other entries, such as delete and access, so those calls never
    // reach a countdown.
    vfs = *base;
    vfs.zName = "failing";
    vfs.szOsFile = int(sizeof(File));
    vfs.xOpen = xOpen;
    // Version 1 tells SQLite that the table ends before the shared-memory and mapping methods,
    // which stay null here.
    methods.iVersion = 1;
    methods.xClose = xClose;
    methods.xRead = xRead;
    methods.xWrite = xWrite;
    methods.xTruncate = xTruncate;
    methods.xSync = xSync;
    methods.xFileSize = xFileSize;
    methods.xLock = xLock;
    methods.xUnlock = xUnlock;
    methods.xCheckReservedLock = xCheckReservedLock;
    methods.xFileControl = xFileControl;
    methods.xSectorSize = xSectorSize;
    methods.xDeviceCharacteristics = xDeviceCharacteristics;
    sqlite3_vfs_register(&vfs, 1);
}

} // namespace tp::test
