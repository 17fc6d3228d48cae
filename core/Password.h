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
// True when a successful check of `stored` should replace it by a new hash: it is not a hash
// yet, or a hash made with other parameters than `hash` uses now.
bool needsRehash(const QString& stored);

} // namespace Password
} // namespace tp
