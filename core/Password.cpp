#include "Password.h"

#include <sodium.h>
#include <stdexcept>

namespace tp::Password
{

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
    if (crypto_pwhash_str(out, p.constData(), quint64(p.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("Out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool isHashed(const QString& stored)
{
    return stored.startsWith(QLatin1String("$argon2id$"));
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
