// The low-level SHA-1 calls resume from the precomputed HMAC pads without allocating (the
// EVP interface copies a context, with allocations, twice a round): they are deprecated in
// OpenSSL 3, not removed.
#define OPENSSL_SUPPRESS_DEPRECATED 1
#include "FileKey.h"

#include <QFile>
#include <openssl/crypto.h>
#include <openssl/sha.h>
#include <sodium.h>

#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace tp::filekey
{

namespace
{

// These have to match the settings the file was made with. Other values still give a well-formed
// key, but the file would refuse it.
const int kSaltBytes = 16;
const int kRounds = 64000;
const int kKeyBytes = 32;

// Derived means handed out with no answer from the file yet, Works lets keyFor() give the key to
// further connections, and Refused stays until forgetAll().
enum class State { Derived, Works, Refused };

struct Entry {
    QByteArray keyText; // "x'<64 hex digits>'"
    State state = State::Derived;
};

using Id = std::array<unsigned char, crypto_generichash_BYTES>;

// Guards the map and the states inside its entries; each function that touches them takes it
// first.
std::mutex entriesMutex;
std::map<Id, Entry>& entries()
{
    // Built on first use, which the language makes safe across threads and independent of the
    // order in which other globals start.
    static std::map<Id, Entry> map;
    return map;
}

// The salt SQLCipher keeps in the first bytes of the file; empty when there are not enough.
QByteArray saltOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // A short read gives fewer bytes, so the exact size is tested: a part of a salt would lead to
    // a wrong key.
    const QByteArray salt = f.read(kSaltBytes);
    return salt.size() == kSaltBytes ? salt : QByteArray();
}

// Entries are found by a hash of the passphrase and the salt; the passphrase is not kept.
Id idOf(const QByteArray& passphrase, const QByteArray& salt)
{
    // The path takes no part in the id: a copy of a file with the same salt shares its entry,
    // while a file rebuilt under the same path with a new salt gets a fresh one.
    Id id{};
    crypto_generichash_state st;
    crypto_generichash_init(&st, nullptr, 0, id.size());
    // The length goes in first, so the hash fixes where the passphrase ends and the salt begins.
    const quint32 n = quint32(passphrase.size());
    crypto_generichash_update(&st, reinterpret_cast<const unsigned char*>(&n), sizeof n);
    crypto_generichash_update(&st, reinterpret_cast<const unsigned char*>(passphrase.constData()),
                              size_t(passphrase.size()));
    crypto_generichash_update(&st, reinterpret_cast<const unsigned char*>(salt.constData()),
                              size_t(salt.size()));
    crypto_generichash_final(&st, id.data(), id.size());
    return id;
}

// Block `index` (from 1) of PBKDF2-HMAC-SHA1.
void pbkdf2Block(const QByteArray& passphrase, const QByteArray& salt, quint32 index,
                 unsigned char out[SHA_DIGEST_LENGTH])
{
    // HMAC wants a key of exactly one 64-byte block: a shorter passphrase is filled up with zeros,
    // a longer one is replaced by its 20-byte SHA-1.
    unsigned char key[SHA_CBLOCK] = {};
    if (passphrase.size() > SHA_CBLOCK)
        SHA1(reinterpret_cast<const unsigned char*>(passphrase.constData()), size_t(passphrase.size()), key);
    else
        std::memcpy(key, passphrase.constData(), size_t(passphrase.size()));
    unsigned char pad[SHA_CBLOCK];
    SHA_CTX inner, outer, c;
    for (int i = 0; i < SHA_CBLOCK; ++i)
        pad[i] = key[i] ^ 0x36;
    // Each pad fills one whole SHA-1 block, so its state can be kept and copied. A round then
    // costs two block computations instead of four.
    SHA1_Init(&inner);
    SHA1_Update(&inner, pad, sizeof pad);
    for (int i = 0; i < SHA_CBLOCK; ++i)
        pad[i] = key[i] ^ 0x5c;
    SHA1_Init(&outer);
    SHA1_Update(&outer, pad, sizeof pad);
    OPENSSL_cleanse(key, sizeof key);
    OPENSSL_cleanse(pad, sizeof pad);

    // PBKDF2 appends the block number to the salt as four big-endian bytes: block 2 adds 00 00 00
    // 02.
    const unsigned char be[4] = {static_cast<unsigned char>(index >> 24),
                                 static_cast<unsigned char>(index >> 16),
                                 static_cast<unsigned char>(index >> 8), static_cast<unsigned char>(index)};
    unsigned char u[SHA_DIGEST_LENGTH];
    c = inner;
    SHA1_Update(&c, salt.constData(), size_t(salt.size()));
    SHA1_Update(&c, be, sizeof be);
    SHA1_Final(u, &c);
    c = outer;
    SHA1_Update(&c, u, sizeof u);
    SHA1_Final(u, &c);
    std::memcpy(out, u, sizeof u);
    // Counts from 1 because the salted first round is done above. Each round hashes the result of
    // the one before, so rounds cannot run in parallel, and out gathers the XOR of them all.
    for (int round = 1; round < kRounds; ++round) {
        c = inner;
        SHA1_Update(&c, u, sizeof u);
        SHA1_Final(u, &c);
        c = outer;
        SHA1_Update(&c, u, sizeof u);
        SHA1_Final(u, &c);
        for (int i = 0; i < SHA_DIGEST_LENGTH; ++i)
            out[i] ^= u[i];
    }
    OPENSSL_cleanse(&inner, sizeof inner);
    OPENSSL_cleanse(&outer, sizeof outer);
    OPENSSL_cleanse(&c, sizeof c);
    OPENSSL_cleanse(u, sizeof u);
}

// The 32-byte key: the first block and 12 bytes of the second, each on a thread of its own.
QByteArray deriveKeyText(const QByteArray& passphrase, const QByteArray& salt)
{
    unsigned char first[SHA_DIGEST_LENGTH];
    unsigned char second[SHA_DIGEST_LENGTH];
    // The lambda works on this function's locals by reference, so the join below must come before
    // they are read or go out of scope. Each thread writes its own buffer, which needs no lock.
    std::thread other([&] { pbkdf2Block(passphrase, salt, 2, second); });
    pbkdf2Block(passphrase, salt, 1, first);
    other.join();
    unsigned char key[kKeyBytes];
    std::memcpy(key, first, sizeof first);
    std::memcpy(key + sizeof first, second, kKeyBytes - sizeof first);
    // 64 digits and the terminating zero that sodium_bin2hex() writes; the zero is left out of the
    // text.
    char hex[2 * kKeyBytes + 1];
    sodium_bin2hex(hex, sizeof hex, key, sizeof key);
    QByteArray text = "x'" + QByteArray(hex, 2 * kKeyBytes) + "'";
    OPENSSL_cleanse(first, sizeof first);
    OPENSSL_cleanse(second, sizeof second);
    OPENSSL_cleanse(key, sizeof key);
    OPENSSL_cleanse(hex, sizeof hex);
    return text;
}

} // namespace

QByteArray derivedKey(const QString& path, const QString& passphrase)
{
    // sodium_init() answers 1 when the library is already set up, so only a negative result is a
    // failure and calling it each time is harmless.
    if (passphrase.isEmpty() || sodium_init() < 0)
        return {};
    const QByteArray salt = saltOf(path);
    if (salt.isEmpty())
        return {};
    const QByteArray pass = passphrase.toUtf8();
    const Id id = idOf(pass, salt);
    {
        // The lock ends with this block, so the slow derivation below does not hold up lookups for
        // other files.
        std::lock_guard<std::mutex> lock(entriesMutex);
        const auto it = entries().find(id);
        if (it != entries().end())
            return it->second.state == State::Refused ? QByteArray() : it->second.keyText;
    }
    Entry entry;
    entry.keyText = deriveKeyText(pass, salt);
    std::lock_guard<std::mutex> lock(entriesMutex);
    // Two threads may have derived the same key meanwhile; emplace() keeps the entry that came
    // first, and both get its text.
    return entries().emplace(id, entry).first->second.keyText;
}

void opened(const QString& path, const QString& passphrase, bool worked)
{
    if (passphrase.isEmpty() || sodium_init() < 0)
        return;
    const QByteArray salt = saltOf(path);
    if (salt.isEmpty())
        return;
    // The entry is found through the salt the file has now. Without an entry there is nothing to
    // record, as no key was derived for it.
    const Id id = idOf(passphrase.toUtf8(), salt);
    std::lock_guard<std::mutex> lock(entriesMutex);
    const auto it = entries().find(id);
    if (it == entries().end())
        return;
    // Once refused, never tried again: a later success of the passphrase says nothing of it.
    if (it->second.state != State::Refused)
        it->second.state = worked ? State::Works : State::Refused;
}

// Never derives anything: a key still waiting for the file's answer, a refused one or an unknown
// one all give the passphrase.
QByteArray keyFor(const QString& path, const QString& passphrase)
{
    const QByteArray pass = passphrase.toUtf8();
    if (pass.isEmpty() || sodium_init() < 0)
        return pass;
    const QByteArray salt = saltOf(path);
    if (salt.isEmpty())
        return pass;
    std::lock_guard<std::mutex> lock(entriesMutex);
    const auto it = entries().find(idOf(pass, salt));
    return it != entries().end() && it->second.state == State::Works ? it->second.keyText : pass;
}

// Refusals go too, so the next derivedKey() derives afresh and may offer a key that was refused
// before.
void forgetAll()
{
    std::lock_guard<std::mutex> lock(entriesMutex);
    entries().clear();
}

} // namespace tp::filekey
