#pragma once

#include "Outcome.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

// The checks and texts of the SMS windows, without widgets.
namespace tp::sms
{

// A recipient list item: the mobile number padded to 12, then the name padded to 20.
QString recipientItemText(const QString& mobile, const QString& name);

// The phone list made of the checked numbers: joined by "," without a trailing comma.
QString joinPhones(const QStringList& numbers);

// A message with every line break as CR LF, as it is counted and sent.
QString withCrLf(const QString& text);
// The caption of the message group: the length in UTF-16 units, a line break counting two.
QString messageCountCaption(const QString& message);

// The send time of a timed message: "yyyy-mm-dd HH:MM:SS".
QString sendTimeText(const QDateTime& when);

// What goes to the gateway for one submission.
struct SendRequest {
    QString phones;   // trimmed
    QString msg;      // the message as typed (line breaks CR LF) + 【signature】
    int ds = 0;       // 1 for a timed message
    QString sendtime; // empty unless timed
    int tongdao = 99;
};

// The input checks before a submission; the focus names the field to fix.
tp::Outcome checkSubmission(const QString& message, const QString& phones, const QString& signature);
SendRequest sendRequest(const QString& message, const QString& phones, const QString& signature, bool timed,
                        const QDateTime& when);

// The message for SendMsg's result (shown with the information icon).
QString sendResultText(int result);
// GetSmsNum's answer: a refusal for "-1" and "-2", else done (the answer is the balance).
tp::Outcome balanceOutcome(const QString& answer);

// The gateway's pay page for a recharge of `yuan`, or a refusal (no account name, no page set).
struct PayPage {
    tp::Outcome outcome;
    QUrl url;
};
PayPage payPageAddress(const QString& payPageBase, const QString& accountName, int yuan);

// The registration's input checks, in order, each naming the field to fix.
tp::Outcome checkRegistration(const QString& name, const QString& password, const QString& confirmation,
                              const QString& mobile, const QString& email);
// RegUser's result: done with "帐号注册成功！" for 1, a refusal with its message otherwise.
tp::Outcome registrationOutcome(int result);

// Whether closing the sending window writes the signature: not when the stored one is
// non-empty and equals the trimmed edit.
bool signatureNeedsWrite(const QString& stored, const QString& edited);

} // namespace tp::sms
