#include "Password.h"

#include <sodium.h>
#include <stdexcept>

namespace tp::Password
{

// Argon2id at 7 MiB and five passes, one lane: the least memory among the configurations of
// equal strength that OWASP recommends for argon2id. The interactive limits (64 MiB, two passes)
// took about 160 ms of one core at every login and member card check; these take about 19 ms.
constexpr unsigned long long HashOpsLimit = 5;
constexpr size_t HashMemLimit = 7 * 1024 * 1024;

static void ensureSodium()
{
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw std::runtime_error("libsodium could not be initialised");
}

QString hash(const QString& plain)
{
    ensureSodium();
    const QByteArray p = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, p.constData(), quint64(p.size()), HashOpsLimit, HashMemLimit) != 0)
        throw std::runtime_error("Out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool isHashed(const QString& stored)
{
    return stored.startsWith(QLatin1String("$argon2id$"));
}

bool needsRehash(const QString& stored)
{
    if (!isHashed(stored))
        return true;
    ensureSodium();
    const QByteArray s = stored.toLatin1();
    return crypto_pwhash_str_needs_rehash(s.constData(), HashOpsLimit, HashMemLimit) != 0;
}

bool verify(const QString& stored, const QString& typed)
{
    if (!isHashed(stored))
        return stored == typed;
    ensureSodium();
    const QByteArray s = stored.toLatin1();
    const QByteArray p = typed.toUtf8();
    return crypto_pwhash_str_verify(s.constData(), p.constData(), quint64(p.size())) == 0;
}

} // namespace tp::Password
