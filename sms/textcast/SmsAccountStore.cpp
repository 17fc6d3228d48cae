/*
 * Keeps one user's account, signature and gateway settings in an ini file, with the password
 * sealed by a key from a second file in the same folder. Reads go through readValue, which turns
 * failures into empty text, while writes prepare the folder first and let errors reach the caller.
 * The object holds just the folder path, so each read goes back to the file.
 */
#include "SmsAccountStore.h"

#include "IniFile.h"
#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sodium.h>

namespace tp::sms
{

namespace
{

// Stored passwords are told apart by this exact text; if it changed, values already sealed would
// be taken for the older shifted form.
const QString kMarker = QStringLiteral("$sb1$");
const QString kAccount = QStringLiteral("vtsmscfg");
const QString kGateway = QStringLiteral("gateway");

// Units wrap modulo 65536, so a shift by 1 and then by -1 restores any text: "ab9" becomes "bc:"
// and returns to "ab9".
QString shifted(const QString& text, int by)
{
    QString out = text;
    for (QChar& c : out)
        c = QChar(char16_t(c.unicode() + by));
    return out;
}

// sodium_init answers 0 the first time, 1 when already initialised and -1 on failure, so calling
// this before each operation is harmless.
bool sodiumReady()
{
    return sodium_init() >= 0;
}

// The user's key, or empty when there is none (or it is damaged).
QByteArray readKey(const QString& keyFile)
{
    QFile f(keyFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Asking for one byte more than a key holds exposes an overlong file: the size then differs
    // from crypto_secretbox_KEYBYTES and the key counts as damaged.
    const QByteArray key = f.read(crypto_secretbox_KEYBYTES + 1);
    return key.size() == int(crypto_secretbox_KEYBYTES) ? key : QByteArray();
}

// Reuses a valid key so that values sealed earlier still open. A missing or damaged key is
// replaced by a random one, after which values sealed with the former key read as empty.
QByteArray keyForWriting(const QString& keyFile)
{
    QByteArray key = readKey(keyFile);
    if (!key.isEmpty())
        return key;
    key.resize(crypto_secretbox_KEYBYTES);
    randombytes_buf(key.data(), size_t(key.size()));
    // The key is on disk before anything is sealed with it, so a failed write stops the caller
    // before it stores a password that could not be opened.
    tp::writeFileSafely(keyFile, key, 0600);
    return key;
}

} // namespace

QString EncodeCfgText(const QString& text)
{
    return shifted(text, 1);
}

QString DecodeCfgText(const QString& text)
{
    return shifted(text, -1);
}

bool isProtectedPassword(const QString& stored)
{
    return stored.startsWith(kMarker);
}

QString protectPassword(const QString& password, const QString& keyFile)
{
    if (!sodiumReady())
        throw tp::FileWriteError(QStringLiteral("无法初始化加密库，密码没有保存。"));
    const QByteArray key = keyForWriting(keyFile);
    const QByteArray plain = password.toUtf8();
    // Layout is nonce (24 bytes), then authentication tag (16), then ciphertext as long as the
    // plain text. A 6-byte password gives 46 bytes, which is 64 base64 characters after the
    // marker.
    QByteArray box(int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + plain.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    // A fresh nonce for each call is required when the key is reused; it also makes the same
    // password give a different stored value each time.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.data()), size_t(plain.size()), nonce,
                          reinterpret_cast<const unsigned char*>(key.data()));
    return kMarker + QString::fromLatin1(box.toBase64());
}

QString unprotectPassword(const QString& stored, const QString& keyFile)
{
    if (!isProtectedPassword(stored))
        return DecodeCfgText(stored);
    if (!sodiumReady())
        return QString();
    const QByteArray key = readKey(keyFile);
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(kMarker.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray box = decoded.decoded;
    // The size check must precede the subtractions below, which would go negative on a short box.
    // Exactly 40 bytes is valid and means an empty password.
    if (key.isEmpty() || !decoded ||
        box.size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return QString();
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    const qsizetype cipherSize = box.size() - qsizetype(crypto_secretbox_NONCEBYTES);
    QByteArray plain(cipherSize - qsizetype(crypto_secretbox_MACBYTES), '\0');
    // Opening also verifies the tag, so a wrong key or an altered value fails here instead of
    // yielding garbage. For a 46-byte box, cipherSize is 22 and plain has 6 bytes.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   nonce + crypto_secretbox_NONCEBYTES, size_t(cipherSize), nonce,
                                   reinterpret_cast<const unsigned char*>(key.constData())) != 0)
        return QString();
    return QString::fromUtf8(plain);
}

AccountStore::AccountStore(const QString& folder) : m_folder(QDir::cleanPath(folder)) {}

QString AccountStore::defaultFolder()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored like an unset one, so the folder does not depend on
    // the working directory.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/tradepost");
}

QString AccountStore::settingsFile() const
{
    return m_folder + QStringLiteral("/vtsmscfg.ini");
}

QString AccountStore::keyFile() const
{
    return m_folder + QStringLiteral("/vtsmscfg.key");
}

QString AccountStore::readValue(const QString& section, const QString& key) const
{
    try {
        return tp::IniFile(settingsFile()).readString(section, key, QString());
    } catch (const std::exception&) {
        return QString();
    }
}

// Runs before each write. Permissions are set only on a folder created here, an existing one keeps
// its mode, and the settings file starts out empty with mode 0600 before any value goes in.
void AccountStore::prepareFolder()
{
    if (!QFileInfo::exists(m_folder)) {
        if (!QDir().mkpath(m_folder))
            throw tp::FileWriteError(QStringLiteral("无法创建文件夹 %1。").arg(m_folder));
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    if (!QFileInfo::exists(settingsFile()))
        tp::writeFileSafely(settingsFile(), QByteArray(), 0600);
}

void AccountStore::writeValue(const QString& section, const QString& key, const QString& value)
{
    prepareFolder();
    tp::IniFile(settingsFile()).writeString(section, key, value);
}

SmsAccount AccountStore::read() const
{
    SmsAccount a;
    a.name = DecodeCfgText(readValue(kAccount, QStringLiteral("username")));
    a.password = unprotectPassword(readValue(kAccount, QStringLiteral("userpsw")), keyFile());
    a.signature = readValue(kAccount, QStringLiteral("qm"));
    return a;
}

void AccountStore::writeAccount(const QString& name, const QString& password)
{
    prepareFolder();
    // Sealing needs the folder for its key file and may throw, so it sits after prepareFolder and
    // before the first ini write: on failure the old name and password both stay. The password is
    // not trimmed, unlike the name.
    const QString protectedPassword = protectPassword(password, keyFile());
    tp::IniFile ini(settingsFile());
    ini.writeString(kAccount, QStringLiteral("username"), EncodeCfgText(name.trimmed()));
    ini.writeString(kAccount, QStringLiteral("userpsw"), protectedPassword);
}

void AccountStore::writeSignature(const QString& signature)
{
    writeValue(kAccount, QStringLiteral("qm"), signature);
}

tp::GatewaySettings AccountStore::gatewaySettings() const
{
    tp::GatewaySettings s;
    s.endpoint = readValue(kGateway, QStringLiteral("endpoint")).trimmed();
    s.nameSpace = readValue(kGateway, QStringLiteral("namespace")).trimmed();
    s.payPageBase = readValue(kGateway, QStringLiteral("paypage")).trimmed();
    bool ok = false;
    const int seconds = readValue(kGateway, QStringLiteral("timeout")).trimmed().toInt(&ok);
    // Only 1 to 600 seconds are accepted, so "30" gives 30000 ms; "0", "601" or text that is no
    // number leaves the default of GatewaySettings.
    if (ok && seconds > 0 && seconds <= 600)
        s.timeoutMs = seconds * 1000;
    return s;
}

} // namespace tp::sms
