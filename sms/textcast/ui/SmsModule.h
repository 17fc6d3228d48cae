#pragma once

#include "SmsAccountStore.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

namespace tp::sms
{

// One recipient as the windows list it.
struct RecipientItem {
    QString mobile;
    QString name;
};

// Where the sending window gets its recipient queries: the recipient provider's exports in the
// module, a stand-in in tests.
class RecipientSource
{
public:
    virtual ~RecipientSource() = default;
    virtual QStringList queryNames() = 0;
    // The rows of a query; empty when there are none (the provider showed any message).
    virtual QVector<RecipientItem> rows(int queryType) = 0;
};

// The SMS module's state while it is loaded: the account that the windows read when they are
// shown and that the account dialog writes, where the account settings live, and the source of
// the recipients.
class SmsModule
{
public:
    static SmsModule& instance();

    SmsAccount account;

    AccountStore store() const { return AccountStore(m_folder); }
    void setAccountFolder(const QString& folder) { m_folder = folder; }
    RecipientSource* recipientSource() const { return m_source.get(); }
    void setRecipientSource(std::unique_ptr<RecipientSource> source) { m_source = std::move(source); }
    // Back to the defaults (the user's config folder, no source).
    void reset();

private:
    SmsModule();
    QString m_folder;
    std::unique_ptr<RecipientSource> m_source;
};

} // namespace tp::sms
