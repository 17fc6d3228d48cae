#pragma once

#include <QByteArray>
#include <QString>

namespace tp
{

// SQLCipher derives a file's key from its passphrase and the salt at the start of the file
// (PBKDF2-HMAC-SHA1, 64,000 rounds, 32 bytes): tens of milliseconds of one core for every
// connection that opens the file. Here that key is derived once a process for a file, its two
// halves on two threads, and handed to SQLCipher as a raw key ("x'…'"), which it takes without
// deriving anything. The derived key is held in memory only, as SQLCipher holds its own.
//
// A file made with other settings (another SQLCipher, another number of rounds) refuses the
// derived key; its connections then give the passphrase, as before.
namespace filekey
{

// The derived key of `passphrase` for the file at `path`, as the raw key text to give
// sqlite3_key(), derived now unless known; empty when it cannot serve: no passphrase, no salt
// to read (a new or short file), or the file refused it before. The caller reports what the
// file answered with opened().
QByteArray derivedKey(const QString& path, const QString& passphrase);
// What the file answered to derivedKey(): read with it (`worked`), or refused it.
void opened(const QString& path, const QString& passphrase, bool worked);
// The key text for another connection of the file: the derived key once a connection has read
// the file with it, else the passphrase.
QByteArray keyFor(const QString& path, const QString& passphrase);

// Forgets every key (tests).
void forgetAll();

} // namespace filekey
} // namespace tp
