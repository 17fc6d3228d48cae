#pragma once

#include <QString>

namespace tp
{

// Operator and member card passwords: Argon2id hashes in libsodium's string form
// ("$argon2id$..." carries the salt and the parameters).
namespace Password
{

QString hash(const QString& plain);
bool isHashed(const QString& stored);
// Compares a typed password with a stored value: a hash by the hash function, anything
// else (older databases, the empty initial password, Null) as plain text.
bool verify(const QString& stored, const QString& typed);
// True when a successful check of `stored` should replace it by its hash.
inline bool needsRehash(const QString& stored)
{
    return !isHashed(stored);
}

} // namespace Password
} // namespace tp
