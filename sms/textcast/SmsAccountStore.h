#pragma once

#include "SmsGateway.h"

#include <QString>

namespace tp::sms
{

// The gateway account of one user: the account name, its password and the message signature.
struct SmsAccount {
    QString name;
    QString password;
    QString signature;
};

// The account name's stored form: every UTF-16 unit raised by one, and back.
QString EncodeCfgText(const QString& text);
QString DecodeCfgText(const QString& text);

// The stored form of the password: a marker, then base64 of a nonce and its secretbox with
// the user's key (the key file is made, mode 0600, on the first use).
QString protectPassword(const QString& password, const QString& keyFile);
// The password of a stored value: a marked value is opened with the key (empty when it does
// not open); an unmarked one is the older form, every unit raised by one.
QString unprotectPassword(const QString& stored, const QString& keyFile);
bool isProtectedPassword(const QString& stored);

// The account settings file of the user, vtsmscfg.ini in the config folder: section "vtsmscfg"
// with `username`, `userpsw` and `qm`, and section "gateway" with the gateway's `endpoint`,
// `namespace`, `paypage` and `timeout` (seconds). A missing or unreadable value reads empty.
class AccountStore
{
public:
    // `folder` holds the settings file and the key file; created (mode 0700) on the first write.
    explicit AccountStore(const QString& folder = defaultFolder());

    // $XDG_CONFIG_HOME/tradepost, or ~/.config/tradepost.
    static QString defaultFolder();
    QString folder() const { return m_folder; }
    QString settingsFile() const;
    QString keyFile() const;

    SmsAccount read() const;
    // Writes the name (trimmed, encoded) and the protected password. FileWriteError when the
    // files cannot be written.
    void writeAccount(const QString& name, const QString& password);
    void writeSignature(const QString& signature);

    tp::GatewaySettings gatewaySettings() const;

private:
    QString readValue(const QString& section, const QString& key) const;
    void writeValue(const QString& section, const QString& key, const QString& value);
    void prepareFolder();

    QString m_folder;
};

} // namespace tp::sms
