// The recipient provider's queries on a temporary shop, today injected.

#include "IniFile.h"
#include "Lunar.h"
#include "RecipientQueries.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using tp::sms::queryRecipients;

class TestSmsRecipients : public QObject
{
    Q_OBJECT

    static QStringList ids(const tp::sms::RecipientAnswer& a)
    {
        QStringList out;
        for (const auto& r : a.rows)
            out << r.memid;
        return out;
    }

    void addMember(tp::test::TestProgramDir& shop, const QString& id, const QVariant& mobile,
                   const QVariant& birthday, const QVariant& type)
    {
        shop.db().exec(QStringLiteral("insert into memberinfo(memid,mname,mobile,birthday,birthdaytype) "
                                      "values(:id,:n,:m,:b,:t)"),
                       {id, QStringLiteral("会员") + id, mobile, birthday, type});
    }

    // The day of 2023 with this lunar value (2023 repeats its second month: 闰二月 is -2xx).
    static QDate dayOf2023(int lunar)
    {
        for (QDate d(2023, 1, 1); d.year() == 2023; d = d.addDays(1))
            if (tp::SolarToLunar(d) == lunar)
                return d;
        return {};
    }

private slots:
    void namesAndStatements()
    {
        QCOMPARE(tp::sms::recipientQueryNames(), QStringLiteral("所有会员|当天生日会员"));
        QVERIFY(tp::sms::recipientStatement(2, QDate(2026, 1, 1)).sql.isEmpty());
        QVERIFY(tp::sms::recipientStatement(-1, QDate(2026, 1, 1)).sql.isEmpty());
    }

    void queriesFindTheRightMembers()
    {
        tp::test::TestProgramDir shop;
        const QVariant null;
        addMember(shop, "M01", "13800000001", "1990-12-17", QStringLiteral("公历"));
        addMember(shop, "M02", null, "1990-12-17", QStringLiteral("公历"));
        addMember(shop, "M03", "", "1990-12-17", QStringLiteral("公历"));
        addMember(shop, "M04", "13800000004", "1990-12-17", "");
        addMember(shop, "M05", "13800000005", "1985-02-15", QStringLiteral("农历"));
        addMember(shop, "M06", "13800000006", "2000-02-29", QStringLiteral("公历"));
        addMember(shop, "M07", "13800000007", "1990-12-17", null);
        addMember(shop, "M08", "13800000008", null, QStringLiteral("公历"));
        addMember(shop, "M09", "13800000009", "2001-02-28", QStringLiteral("公历"));
        addMember(shop, "M10", "13800000010", "1970-12-17", QStringLiteral("农历"));
        const QString folder = shop.path();

        // All members with a mobile number; the shop's walk-in member has none.
        tp::sms::RecipientAnswer a = queryRecipients(folder, 0, QDate(2026, 12, 17));
        QVERIFY(a.outcome.ok && a.hasRows);
        QCOMPARE(ids(a), QStringList({"M01", "M04", "M05", "M06", "M07", "M08", "M09", "M10"}));
        QCOMPARE(a.rows.first().mname, QStringLiteral("会员M01"));
        QCOMPARE(a.rows.first().mobile, QStringLiteral("13800000001"));

        struct Case {
            QDate today;
            QStringList expected;
        };
        const QDate leap = dayOf2023(-215);
        const QDate plain = dayOf2023(215);
        QVERIFY(leap.isValid() && plain.isValid() && plain < leap);
        QCOMPARE(tp::LunarMonthNumStr(leap), QStringLiteral("02"));
        const QList<Case> cases = {
            // Solar 12-17; the lunar member M10 is not a solar birthday. No Null or empty mobile,
            // no empty or Null birthday type.
            {QDate(2026, 12, 17), {"M01"}},
            // 29 February only in a leap year; 28 February in both.
            {QDate(2024, 2, 29), {"M06"}},
            {QDate(2025, 2, 28), {"M09"}},
            // The lunar birthday 02-15 on a day of the leap second month, and on the plain one.
            {leap, {"M05"}},
            {plain, {"M05"}},
            {plain.addDays(1), {}},
        };
        for (const Case& c : cases) {
            a = queryRecipients(folder, 1, c.today);
            QVERIFY(a.outcome.ok);
            QCOMPARE(ids(a), c.expected);
        }

        // An unknown type: no rows and no message.
        a = queryRecipients(folder, 2, QDate(2026, 12, 17));
        QVERIFY(a.outcome.ok);
        QVERIFY(!a.hasRows);
        QVERIFY(a.rows.isEmpty());
    }

    void unreadableDatabaseGivesOneMessageAndNoRows()
    {
        tp::test::TestProgramDir shop;
        shop.stopDataModule();
        tp::IniFile(shop.file("setup.ini")).writeString("setup", "dbpsw", "wrong key");
        tp::sms::RecipientAnswer a = queryRecipients(shop.path(), 0, QDate(2026, 12, 17));
        QVERIFY(!a.outcome.ok);
        QVERIFY(!a.outcome.text.isEmpty());
        QVERIFY(!a.hasRows);

        QVERIFY(QFile::remove(shop.dbPath()));
        a = queryRecipients(shop.path(), 1, QDate(2026, 12, 17));
        QVERIFY(!a.outcome.ok);
        QVERIFY2(a.outcome.text.contains("vtdb.mdb"), qPrintable(a.outcome.text));
        QVERIFY(!a.hasRows);
        QVERIFY(a.rows.isEmpty());
        // An unknown type does not even open the database.
        QVERIFY(queryRecipients(shop.path(), 5, QDate(2026, 12, 17)).outcome.ok);
    }
};

QTEST_MAIN(TestSmsRecipients)
#include "test_sms_recipients.moc"
