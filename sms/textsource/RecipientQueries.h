#pragma once

#include "Outcome.h"
#include "Shop.h"
#include "Statement.h"

#include <QDate>
#include <QString>
#include <QVector>

// The recipient queries of the SMS module over the shop's members.
namespace tp::sms
{

// "所有会员|当天生日会员": the query types 0 and 1.
QString recipientQueryNames();

// Query type 0: every member with a mobile number. Type 1: those whose solar birthday
// ("公历") falls on today's month and day, or whose lunar birthday ("农历") on today's lunar
// month and day (the month a leap month repeats). Any other type: an empty statement.
tp::Statement recipientStatement(int queryType, const QDate& today);

struct Recipient {
    QString memid;
    QString mname;
    QString mobile;
};

// The rows of a query on the shop's connection; DbError when it fails.
QVector<Recipient> recipients(tp::Shop& shop, int queryType, const QDate& today);

// What a query of the provider answers: the rows (none for an unknown type, without a
// message), or the refusal to show when the database cannot be read.
struct RecipientAnswer {
    bool hasRows = false;
    QVector<Recipient> rows;
    tp::Outcome outcome;
};

// Opens the shop of `programFolder` on a connection of its own (data/vtdb.mdb, key `dbpsw` of
// the setup.ini there) and runs the query.
RecipientAnswer queryRecipients(const QString& programFolder, int queryType, const QDate& today);

} // namespace tp::sms
