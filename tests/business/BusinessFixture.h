/*
 * Writes a fixed set of shop records straight into the tables through a Connection, so that
 * queries can be checked against totals known beforehand. The small helpers each insert one row,
 * and fillBusinessShop() calls them with signed amounts and adds the remaining rows with its own
 * SQL. Nothing is derived on the way: a member's points, a bill's total and its payment rows are
 * separate literals that have to be kept in agreement by hand. A changed amount therefore has to
 * be followed through each table that repeats it.
 */
#pragma once

// One small shop with a document of every kind, for the bill query and the reports.
//
//  2024-05-10  XS0001 sale to 张三 (1001) by 王五 (007): 10 可乐 at 10 = 100, 5 off, 90 paid in
//              cash (5 open), a gift 薯片; 95 points.
//              XS0002 the full return of XS0001: -100, -5 off, -90 paid back.
//  2024-05-11  XS0003 sale to 李四 (1002) by 000: 2 毛巾 = 40, paid by card; 40 points.
//              CG0001 purchase of 50 可乐 from 宏达批发 (S01): 300, unpaid.
//              CT0001 purchase return of 10 可乐: 60.
//              PD0001 stock-taking: 2 薯片 short.
//              income 30.
//  2024-05-12  a recharge of 200 for 李四; an expense of 12.5; 张三 exchanges 20 points.
//  2024-06-02  XS0004 credit sale to 李四: 10 薯片 = 50, 20 paid, settled on 2024-06-05 with 30.
//
// Points: 张三 opened with 20 and holds 20 + 95 - 20 = 95; 李四 holds 40.

#include "Connection.h"

#include <QString>
#include <QVariantList>

namespace tp::test::business
{

// Inserts the head row of a bill only; its lines, payments and points need their own inserts under
// the same code. Amounts are stored with the sign given: positive for a sale or a purchase return,
// negative for a sales return or a purchase.
inline void addBill(tp::Connection& db, const QString& code, const QString& type, const QString& date,
                    const QString& csid, const QString& operid, double money, double paid, double discount,
                    int inout, const QString& remark = QString())
{
    // The values follow the order of the placeholders, not of the function's parameters: remark
    // comes before inout here.
    db.exec(
        QStringLiteral("insert into transinfo(transcode,transtype,transdate,csid,operid,transmoney,factmoney,"
                       "yhmoney,remark,inoutflag) values(:c,:t,:d,:cs,:op,:m,:f,:y,:r,:io)"),
        {code, type, date, csid, operid, money, paid, discount, remark, inout});
}

// In a bill's line num is negative when goods leave and positive when they come in, and money is
// -num * reprice: 10 sold at 10 is num -10, money 100. The stock-taking line below is the
// exception.
inline void addLine(tp::Connection& db, const QString& code, const QString& goods, double cost, double price,
                    double rebate, double reprice, double num, double money, bool isfree = false)
{
    // isfree is stored as 1 or 0, so SQL can compare or sum it as a number.
    db.exec(
        QStringLiteral("insert into transdetail(transcode,goodsid,goodscost,goodsprice,rebate,reprice,num,"
                       "nmoney,isfree) values(:c,:g,:gc,:gp,:rb,:rp,:n,:nm,:f)"),
        {code, goods, cost, price, rebate, reprice, num, money, isfree ? 1 : 0});
}

// Adds a log row only and leaves memberinfo.integral alone, so the total given to the member must
// already include these points. An empty code marks a change that belongs to no bill.
inline void addPoints(tp::Connection& db, const QString& member, int points, const QString& code,
                      const QString& type, const QString& date)
{
    db.exec(QStringLiteral("insert into integralchangelog(memid,cintegral,transcode,changetype,changedate) "
                           "values(:m,:c,:t,:ty,:d)"),
            {member, points, code, type, date});
}

// Expects a database without these ids. DailyShop inserts operator 007, members 1001 and 1002 and
// supplier S01 as well, so using both on one database would insert them twice.
inline void fillBusinessShop(tp::Connection& db)
{
    db.exec(QStringLiteral(
        "insert into operinfo(operid,opername,isoper,psw,rights) values('007','王五',1,'','')"));
    // Five values serve six columns: :c occurs twice, which makes the purchase price and the cost
    // price equal.
    const auto goods = [&](const char* id, const char* name, const char* unit, double price, double cost) {
        db.exec(QStringLiteral("insert into goodsinfo(goodsid,goodsname,gjianma,unit,spec,saleprice,inprice,"
                               "costprice,gcid) values(:id,:n,'',:u,'',:p,:c,:c,'01')"),
                {QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(unit), price, cost});
    };
    goods("G1", "可乐", "瓶", 10, 6);
    goods("G2", "薯片", "袋", 5, 3);
    goods("G3", "毛巾", "条", 20, 12);
    // points and balance are the closing figures, after all the documents below, not opening ones.
    const auto member = [&](const char* id, const char* name, const char* jianma, double points,
                            double balance) {
        db.exec(
            QStringLiteral("insert into memberinfo(memid,mcid,mlid,psw,mname,jianma,cardtype,myhid,state,"
                           "integral,balance,indate,autoupdate,isdef) "
                           "values(:id,'01','MV01','',:n,:j,'身份证','YH01','正常',:i,:b,'2024-01-01',0,0)"),
            {QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(jianma), points, balance});
    };
    member("1001", "张三", "ZS", 95, 0);
    // The balance of 200 is the recharge logged below; the card payment of XS0003 is not taken off
    // it.
    member("1002", "李四", "LS", 40, 200);
    db.exec(QStringLiteral(
        "insert into Supplierinfo(Supplierid,Supplier,jianma) values('S01','宏达批发','HDPF')"));

    const QString sale = QStringLiteral("销售出库"), ret = QStringLiteral("销售退货");
    addPoints(db, QStringLiteral("1001"), 20, QString(), QStringLiteral("开卡积分"),
              QStringLiteral("2024-01-01 09:00:00"));

    // Money 100 less 5 discount less 90 paid leaves 5 open, and no dueinfo row is written for it.
    addBill(db, QStringLiteral("XS0001"), sale, QStringLiteral("2024-05-10 09:15:00"), QStringLiteral("1001"),
            QStringLiteral("007"), 100, 90, 5, -1, QStringLiteral("老客户"));
    addLine(db, QStringLiteral("XS0001"), QStringLiteral("G1"), 6, 10, 1, 10, -10, 100);
    // The gift keeps its cost of 3 and its list price of 5 while reprice and money are 0, so it
    // adds to the cost of the sale (10 * 6 + 3 = 63) but not to its takings.
    addLine(db, QStringLiteral("XS0001"), QStringLiteral("G2"), 3, 5, 1, 0, -1, 0, true);
    db.exec(QStringLiteral(
        "insert into trans_money_list(transcode,paymode,paymoney) values('XS0001','PM001',90)"));
    addPoints(db, QStringLiteral("1001"), 95, QStringLiteral("XS0001"), QStringLiteral("消费积分"),
              QStringLiteral("2024-05-10 09:15:00"));

    // Each amount of XS0001 comes back negated, so the two bills add up to 0 in money, paid and
    // discount. The gift has no line here and no points are taken back, which leaves one 薯片 out
    // and the 95 points standing.
    addBill(db, QStringLiteral("XS0002"), ret, QStringLiteral("2024-05-10 15:00:00"), QStringLiteral("1001"),
            QStringLiteral("007"), -100, -90, -5, 1);
    addLine(db, QStringLiteral("XS0002"), QStringLiteral("G1"), 6, 10, 1, 10, 10, -100);
    db.exec(QStringLiteral(
        "insert into trans_money_list(transcode,paymode,paymoney) values('XS0002','PM001',-90)"));

    addBill(db, QStringLiteral("XS0003"), sale, QStringLiteral("2024-05-11 10:00:00"), QStringLiteral("1002"),
            QStringLiteral("000"), 40, 40, 0, -1);
    addLine(db, QStringLiteral("XS0003"), QStringLiteral("G3"), 12, 20, 1, 20, -2, 40);
    db.exec(QStringLiteral(
        "insert into trans_money_list(transcode,paymode,paymoney) values('XS0003','PM002',40)"));
    addPoints(db, QStringLiteral("1002"), 40, QStringLiteral("XS0003"), QStringLiteral("消费积分"),
              QStringLiteral("2024-05-11 10:00:00"));

    // Nothing is paid on the purchase or on its return, so together they leave -300 + 60 = -240
    // with the supplier.
    addBill(db, QStringLiteral("CG0001"), QStringLiteral("采购入库"), QStringLiteral("2024-05-11 08:00:00"),
            QStringLiteral("S01"), QStringLiteral("000"), -300, 0, 0, 1, QStringLiteral("月初进货"));
    addLine(db, QStringLiteral("CG0001"), QStringLiteral("G1"), 6, 0, 1, 6, 50, -300);
    addBill(db, QStringLiteral("CT0001"), QStringLiteral("采购退货"), QStringLiteral("2024-05-11 16:00:00"),
            QStringLiteral("S01"), QStringLiteral("000"), 60, 0, 0, -1);
    addLine(db, QStringLiteral("CT0001"), QStringLiteral("G1"), 6, 0, 1, 6, -10, 60);
    // A stock-taking has no partner, and its head carries no money although its line does. The
    // flag is 1 even though goods are missing, so the direction shows only in the sign of num.
    addBill(db, QStringLiteral("PD0001"), QStringLiteral("库存盘点"), QStringLiteral("2024-05-11 18:00:00"),
            QString(), QStringLiteral("000"), 0, 0, 0, 1);
    // Here money has the same sign as num: -2 * 3 = -6, the loss at cost.
    addLine(db, QStringLiteral("PD0001"), QStringLiteral("G2"), 3, 0, 1, 3, -2, -6);

    // An entry fills either inmoney or outmoney and leaves the other 0, with the direction
    // repeated as text in inout.
    db.exec(QStringLiteral("insert into costinfo(eventdate,inmoney,outmoney,operid,remark,inout) "
                           "values('2024-05-11 12:00:00',30,0,'000','废品','收入')"));
    db.exec(QStringLiteral("insert into costinfo(eventdate,inmoney,outmoney,operid,remark,inout) "
                           "values('2024-05-12 12:00:00',0,12.5,'000','水费','支出')"));
    db.exec(QStringLiteral("insert into memfilllog(memid,filltime,fillmoney,addmoney,operid) "
                           "values('1002','2024-05-12 11:00:00',200,0,'000')"));
    // The exchange is recorded twice with opposite signs: 20 points used here, -20 in the points
    // log below.
    db.exec(QStringLiteral("insert into changegoodslog(goodsid,memid,changedate,cgintegral,cgnum,operid) "
                           "values('DH01','1001','2024-05-12 14:00:00',20,1,'000')"));
    addPoints(db, QStringLiteral("1001"), -20, QString(), QStringLiteral("积分兑换"),
              QStringLiteral("2024-05-12 14:00:00"));

    // The paid amount is the full 50 because it already includes the later settlement; only the
    // payment row below shows the 20 taken at the sale.
    addBill(db, QStringLiteral("XS0004"), sale, QStringLiteral("2024-06-02 10:30:00"), QStringLiteral("1002"),
            QStringLiteral("007"), 50, 50, 0, -1);
    addLine(db, QStringLiteral("XS0004"), QStringLiteral("G2"), 3, 5, 1, 5, -10, 50);
    db.exec(QStringLiteral(
        "insert into trans_money_list(transcode,paymode,paymoney) values('XS0004','PM001',20)"));
    // The remaining 30 is owed and repaid in a single row, dated three days after the sale, so a
    // query by day finds the 20 and the 30 on different dates.
    db.exec(QStringLiteral("insert into dueinfo(duetype,transcode,csid,duedate,arrear,repay,operid) "
                           "values('应收款','XS0004','1002','2024-06-05 09:00:00',30,30,'000')"));
}

} // namespace tp::test::business
