// The exports of libtextcast.so. No exception leaves them: a failure shows its message and the
// export answers Cancel.

#include "TextCast.h"

#include "MsgBox.h"
#include "SmsModule.h"
#include "TRegUserFrm.h"
#include "TSendSMSFrm.h"
#include "TextSource.h"

#include <QApplication>

// C linkage keeps the plain names that a host looks up, and default visibility keeps them exported
// even if the library is built with hidden symbols.
#define TEXTCAST_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{

// The recipients of the provider library this module links against.
class ProviderSource final : public tp::sms::RecipientSource
{
public:
    // The provider answers one text with names split by "|": "A|B" gives two entries, and a null
    // pointer gives none.
    QStringList queryNames() override
    {
        const char* names = nullptr;
        DLLQueryType(&names);
        return names ? QString::fromUtf8(names).split(QLatin1Char('|')) : QStringList();
    }
    QVector<tp::sms::RecipientItem> rows(int queryType) override
    {
        TextSourceRows* rs = nullptr;
        DLLQueryData(&rs, int32_t(queryType));
        QVector<tp::sms::RecipientItem> items;
        if (!rs)
            return items;
        // Both texts are copied into QStrings, so the items stay valid after release hands the
        // rows back to the provider.
        for (int32_t i = 0; i < rs->count; ++i)
            items.append({QString::fromUtf8(rs->rows[i].mobile), QString::fromUtf8(rs->rows[i].mname)});
        rs->release(rs);
        return items;
    }
};

// The cast matters: a QCoreApplication or QGuiApplication alone cannot carry widgets.
bool haveApplication()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// Called from catch handlers, so an exception from the message box itself is swallowed here;
// otherwise it would leave the export.
void showFailure(const QString& text)
{
    try {
        tp::MsgBox::error(QApplication::activeWindow(), text);
    } catch (...) {
    }
}

template <typename Form> int32_t showModal()
{
    // Without a QApplication not even a message box can be shown, so the answer is a silent
    // Cancel.
    if (!haveApplication())
        return TEXTCAST_RESULT_CANCEL;
    try {
        tp::sms::SmsModule& module = tp::sms::SmsModule::instance();
        // The provider is installed only when no source is set, so one set beforehand stays in
        // use, and later calls reuse the first.
        if (!module.recipientSource())
            module.setRecipientSource(std::make_unique<ProviderSource>());
        Form form;
        return form.exec() == QDialog::Accepted ? TEXTCAST_RESULT_OK : TEXTCAST_RESULT_CANCEL;
    } catch (const std::exception& e) {
        showFailure(QString::fromUtf8(e.what()));
    } catch (...) {
        showFailure(QStringLiteral("短信模块发生未知错误。"));
    }
    return TEXTCAST_RESULT_CANCEL;
}

} // namespace

TEXTCAST_EXPORT int32_t ShowSMSForm(void)
{
    return showModal<TSendSMSFrm>();
}

TEXTCAST_EXPORT int32_t ShowSMSRegForm(void)
{
    return showModal<TRegUserFrm>();
}
