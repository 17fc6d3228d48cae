/*
 * Sets up a temporary program folder, a clock and a Shop run by operator 007, then adds the people
 * and suppliers that daily work refers to. Tests act through the shop, add earlier bills with the
 * short helper, and read the outcome back from the database with the query helpers.
 */
#pragma once

// A shop for the daily business: members 1001 张三 and 1002 李四 (short codes ZS, LS),
// suppliers S01 宏达批发 (HDPF) and S02 新华商行 (XHSH), operator 007 王五. Documents are
// added by each test.

#include "BusinessFixture.h"
#include "Connection.h"
#include "Shop.h"
#include "TestSupport.h"

namespace tp::test::business
{

// The member order matters: dir comes first because shop is built from its database, and clock is
// in place before shop. Destruction runs the other way round, so the folder goes last.
struct DailyShop {
    tp::test::TestProgramDir dir;
    tp::test::FixedClock clock;
    tp::Shop shop{dir.db(), {}, QStringLiteral("007")};

    // Runs after shop has been built, so the rows below, operator 007 among them, do not exist yet
    // while Shop's constructor runs.
    explicit DailyShop(const QDateTime& now = QDateTime(QDate(2024, 5, 12), QTime(15, 30, 12))) : clock(now)
    {
        tp::Connection& db = dir.db();
        db.exec(QStringLiteral(
            "insert into operinfo(operid,opername,isoper,psw,rights) values('007','王五',1,'','')"));
        // Members start with 0 points and 0 balance, so whatever a test finds there later was put
        // there by the test.
        const auto member = [&](const char* id, const char* name, const char* jianma) {
            db.exec(QStringLiteral(
                        "insert into memberinfo(memid,mcid,mlid,psw,mname,jianma,cardtype,myhid,state,"
                        "integral,balance,indate,autoupdate,isdef) "
                        "values(:id,'01','MV01','',:n,:j,'身份证','YH01','正常',0,0,'2024-01-01',0,0)"),
                    {QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(jianma)});
        };
        member("1001", "张三", "ZS");
        member("1002", "李四", "LS");
        db.exec(QStringLiteral(
            "insert into Supplierinfo(Supplierid,Supplier,jianma) values('S01','宏达批发','HDPF')"));
        db.exec(QStringLiteral(
            "insert into Supplierinfo(Supplierid,Supplier,jianma) values('S02','新华商行','XHSH')"));
    }
    tp::Connection& db() { return dir.db(); }
    // Adds a bare bill head under operator 000 with a direction flag of 0 and no lines or payment
    // rows; the caller chooses the signs of the amounts.
    void bill(const char* code, const char* type, const char* date, const char* csid, double money,
              double paid, double discount = 0)
    {
        addBill(db(), QString::fromUtf8(code), QString::fromUtf8(type), QString::fromUtf8(date),
                QString::fromUtf8(csid), QStringLiteral("000"), money, paid, discount, 0);
    }
    // A null result reads as 0, so a sum over no rows looks the same as a sum of zero.
    double num(const QString& sql, const QVariantList& params = {})
    {
        return db().scalar(sql, params).toDouble();
    }
    double paid(const char* code)
    {
        return num(QStringLiteral("select factmoney from transinfo where transcode=:c"),
                   {QString::fromUtf8(code)});
    }
    int rows(const char* table)
    {
        // A table name cannot be bound as a parameter, so it is joined into the statement.
        return db().scalar(QStringLiteral("select count(*) from ") + QString::fromUtf8(table)).toInt();
    }
};

} // namespace tp::test::business
