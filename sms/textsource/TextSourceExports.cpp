// The exports of libtextsource.so. No exception leaves them.

#include "TextSource.h"

#include "Clock.h"
#include "MsgBox.h"
#include "RecipientQueries.h"

#include <QApplication>
#include <QByteArray>
#include <QFileInfo>
#include <vector>

// C linkage keeps the names unmangled, so a program that loads the library can look them up by
// name.
#define TEXTSOURCE_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{

// Extends the C struct with the storage its pointers refer to, so one delete frees everything.
struct RowsHolder : TextSourceRows {
    std::vector<QByteArray> texts;
    std::vector<TextSourceRecipient> recipients;
};

// The cast back is needed: TextSourceRows has no virtual destructor, and deleting it as such would
// not free the vectors.
void releaseRows(TextSourceRows* rows)
{
    delete static_cast<RowsHolder*>(rows);
}

TextSourceRows* makeRows(const QVector<tp::sms::Recipient>& rows)
{
    auto* holder = new RowsHolder;
    holder->texts.reserve(size_t(rows.size()) * 3);
    for (const tp::sms::Recipient& r : rows) {
        holder->texts.push_back(r.memid.toUtf8());
        holder->texts.push_back(r.mname.toUtf8());
        holder->texts.push_back(r.mobile.toUtf8());
    }
    holder->recipients.reserve(size_t(rows.size()));
    // Starts once all texts are stored, so the pointers refer to their final place. Two rows give
    // six texts and i takes 0 and 3; no rows give no pass.
    for (size_t i = 0; i + 2 < holder->texts.size(); i += 3)
        holder->recipients.push_back({holder->texts[i].constData(), holder->texts[i + 1].constData(),
                                      holder->texts[i + 2].constData()});
    holder->count = int32_t(holder->recipients.size());
    holder->rows = holder->recipients.data();
    holder->release = &releaseRows;
    return holder;
}

// The folder of the running program.
QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without an application object Qt can't tell the folder; cutting the last section turns
    // "/opt/shop/pos" into "/opt/shop".
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

void showError(const QString& text)
{
    // Widgets need a QApplication; in a program without one the message is dropped.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        tp::MsgBox::error(QApplication::activeWindow(), text);
}

} // namespace

TEXTSOURCE_EXPORT void DLLQueryType(const char** names)
{
    // Static, so the pointer handed out stays valid after the call.
    static const QByteArray text = tp::sms::recipientQueryNames().toUtf8();
    if (names)
        *names = text.constData();
}

TEXTSOURCE_EXPORT void DLLQueryData(TextSourceRows** rows, int32_t queryType)
{
    if (!rows)
        return;
    *rows = nullptr;
    try {
        const tp::sms::RecipientAnswer answer =
            tp::sms::queryRecipients(programFolder(), int(queryType), tp::Clock::today());
        if (!answer.outcome.ok) {
            showError(answer.outcome.text);
            return;
        }
        if (answer.hasRows)
            *rows = makeRows(answer.rows);
    } catch (const std::exception& e) {
        // Showing the message can throw as well, and that must not cross the C interface either.
        try {
            showError(QString::fromUtf8(e.what()));
        } catch (...) {
        }
    } catch (...) {
    }
}
