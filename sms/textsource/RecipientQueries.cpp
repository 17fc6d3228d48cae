/*
 * Finds the shop's members who can be texted, either everyone with a mobile number or those whose
 * birthday is today. recipientStatement turns a query type into SQL with its parameters,
 * recipients runs it on an open connection, and queryRecipients wraps both with a connection of
 * its own and turns exceptions into a refusal. An empty statement is the shared sign for an
 * unknown type.
 */
#include "RecipientQueries.h"

#include "Connection.h"
#include "DbError.h"
#include "IniFile.h"
#include "Lunar.h"
#include "QueryRoutines.h"

namespace tp::sms
{

QString recipientQueryNames()
{
    // The position of a name is the query type tested in recipientStatement, so both must change
    // together.
    return QStringLiteral("所有会员|当天生日会员");
}

tp::Statement recipientStatement(int queryType, const QDate& today)
{
    if (queryType == 0)
        return {QStringLiteral("select memid,mname,mobile from memberinfo where mobile<>:mb order by memid"),
                {QString()}};
    // substr(birthday,-5) takes the month and day: "1990-05-14" gives "05-14", which matches
    // today's "MM-dd" on 14 May. The parameters follow the order of the placeholders.
    if (queryType == 1)
        return {QStringLiteral(
                    "select memid,mname,mobile from memberinfo where mobile<>:mb and birthdaytype <> :bd "
                    " and birthday<>:bh and (((substr(birthday,-5)=:bt1) and (birthdaytype=:btt1)) or "
                    "((substr(birthday,-5)=:bt2) and (birthdaytype=:btt2))) order by memid"),
                {QString(), QString(), QString(), today.toString(QStringLiteral("MM-dd")),
                 QStringLiteral("公历"),
                 tp::LunarMonthNumStr(today) + QLatin1Char('-') + tp::LunarDayNumStr(today),
                 QStringLiteral("农历")}};
    return {};
}

QVector<Recipient> recipients(tp::Shop& shop, int queryType, const QDate& today)
{
    const tp::Statement st = recipientStatement(queryType, today);
    QVector<Recipient> rows;
    if (st.sql.isEmpty())
        return rows;
    const tp::Recordset rs = tp::openQuery(shop.db, st.sql, st.params);
    for (int r = 0; r < rs.rowCount(); ++r)
        rows.append({tp::variantText(rs.value(r, 0)), tp::variantText(rs.value(r, 1)),
                     tp::variantText(rs.value(r, 2))});
    return rows;
}

RecipientAnswer queryRecipients(const QString& programFolder, int queryType, const QDate& today)
{
    RecipientAnswer answer;
    // An unknown type returns before any file is opened, with hasRows still false.
    if (recipientStatement(queryType, today).sql.isEmpty())
        return answer;
    QString folder = programFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    try {
        const tp::IniFile ini(folder + QStringLiteral("setup.ini"));
        const QString key = ini.readString(QStringLiteral("setup"), QStringLiteral("dbpsw"), QString());
        tp::Connection db;
        db.open(folder + QStringLiteral("data/vtdb.mdb"), key);
        tp::Shop shop{db, tp::Settings{}, QString()};
        answer.rows = recipients(shop, queryType, today);
        // Set after the query has succeeded, so a query that finds nobody still differs from an
        // unknown type.
        answer.hasRows = true;
    } catch (const tp::DbError& e) {
        answer.outcome = tp::Outcome::refuse(e.message());
    } catch (const std::exception& e) {
        answer.outcome = tp::Outcome::refuse(QString::fromUtf8(e.what()));
    }
    return answer;
}

} // namespace tp::sms
