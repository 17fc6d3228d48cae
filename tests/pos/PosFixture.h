/*
 * Inserts goods, members, levels, promotions and documents directly into the shop's database, so a
 * cashier test can set up the state it needs. A test fills a GoodsSpec or MemberSpec, changing
 * just the fields it cares about, and hands it to the matching add function; the simpler rows take
 * plain arguments. Each function writes its own rows and nothing they refer to, so a level, for
 * instance, has to be added separately if the shop lacks it. scalar() reads a single value back
 * for checking.
 */
#pragma once

// Rows the cashier tests need, written straight into the test shop.

#include "AppGlobals.h"
#include "Connection.h"
#include "TestSupport.h"

#include <QString>
#include <QVariant>

namespace tp::test::pos
{

// The defaults describe an ordinary item on sale: price 10, cost 6, neither special nor stopped.
struct GoodsSpec {
    QString id;
    QString name;
    double saleprice = 10;
    double costprice = 6;
    double saleprice3 = 0;
    bool special = false;
    bool stockGoods = false;
    double integral = 0;
    bool stopped = false;
    QString barcode;
    QString jianma;
    QString spec;
};

// Covers the fields tests set most directly; others, such as barcode or stopped, can be changed on
// the returned value before it goes to addGoods.
inline GoodsSpec goods(const QString& id, const QString& name, double price, double cost = 6,
                       double lowest = 0, bool special = false)
{
    GoodsSpec g;
    g.id = id;
    g.name = name;
    g.saleprice = price;
    g.costprice = cost;
    g.saleprice3 = lowest;
    g.special = special;
    return g;
}

inline void addGoods(tp::Connection& db, const GoodsSpec& g)
{
    // Values are listed in the order of the placeholders, :a to :m. The cost is passed twice, as
    // inprice and as costprice, so both columns start out equal.
    db.exec(QStringLiteral(
                "insert into goodsinfo(goodsid,goodsname,gjianma,barcode,gcid,unit,spec,inprice,saleprice,"
                "minnum,maxnum,isstop,istjgoods,integral,isingoods,gremark,costprice,saleprice3) "
                "values(:a,:b,:c,:d,'G01','个',:e,:f,:g,0,0,:h,:i,:j,:k,'',:l,:m)"),
            {g.id, g.name, g.jianma, g.barcode, g.spec, g.costprice, g.saleprice, g.stopped ? 1 : 0,
             g.special ? 1 : 0, g.integral, g.stockGoods ? 1 : 0, g.costprice, g.saleprice3});
}

struct MemberSpec {
    QString id;
    QString name;
    QString type = QStringLiteral("01"); // 01 discount card, 02 stored-value card
    QString level = QStringLiteral("MV01");
    QString state = QStringLiteral("正常");
    double balance = 0;
    double integral = 0;
    double memrebate = 1;
    bool autoupdate = false;
    QString scheme = QStringLiteral("YH01");
    QString mobile;
    QString jianma;
    // As a QVariant this can hold a database null as well as a text.
    QVariant birthday = QString();
    QVariant birthdaytype = QStringLiteral("公历");
};

inline void addMember(tp::Connection& db, const MemberSpec& m)
{
    // integral is bound before balance, the reverse of their order in MemberSpec. Both are
    // doubles, so swapping them would raise no error and only store wrong figures.
    db.exec(QStringLiteral(
                "insert into memberinfo(memid,mcid,mlid,psw,mname,jianma,mobile,birthday,birthdaytype,myhid,"
                "state,integral,balance,indate,exprisedate,autoupdate,memrebate,isdef) "
                "values(:a,:b,:c,'',:d,:e,:f,:g,:h,:i,:j,:k,:l,'2024-01-01','',:m,:n,0)"),
            {m.id, m.type, m.level, m.name, m.jianma, m.mobile, m.birthday, m.birthdaytype, m.scheme, m.state,
             m.integral, m.balance, m.autoupdate ? 1 : 0, m.memrebate});
}

inline void addLevel(tp::Connection& db, const QString& id, const QString& name, double rebate, double points)
{
    db.exec(QStringLiteral("insert into memlevel(levelid,levelname,mrebate,updatepoint) values(:a,:b,:c,:d)"),
            {id, name, rebate, points});
}

inline void addPromotion(tp::Connection& db, const QString& goodsid, const QString& begin, const QString& end,
                         double price, bool isrebate)
{
    // The begin and end texts are stored as given, so they must already be in the form the shop's
    // queries compare.
    db.exec(QStringLiteral(
                "insert into goodsactionlog(goodsid,actionbegin,actionend,actionprice,isrebate,operid) "
                "values(:a,:b,:c,:d,:e,'000')"),
            {goodsid, begin, end, price, isrebate ? 1 : 0});
}

// A document of any kind with one line, so goods get stock and members/suppliers a history.
inline void addDocument(tp::Connection& db, const QString& code, const QString& type, const QString& date,
                        const QString& csid, double transmoney, double yhmoney, const QString& goodsid,
                        double num)
{
    // factmoney is derived, not passed: a transmoney of 100 with a yhmoney of 5 stores 95.
    db.exec(
        QStringLiteral("insert into transinfo(transcode,transtype,transdate,csid,operid,transmoney,factmoney,"
                       "yhmoney,remark,inoutflag) values(:a,:b,:c,:d,'000',:e,:f,:g,'',1)"),
        {code, type, date, csid, transmoney, transmoney - yhmoney, yhmoney});
    // An empty goodsid leaves a document without a line, enough for a history alone. Otherwise the
    // line carries just the quantity; its cost, price and amount are 0.
    if (!goodsid.isEmpty())
        db.exec(QStringLiteral(
                    "insert into transdetail(transcode,goodsid,goodscost,goodsprice,rebate,reprice,num,"
                    "nmoney,isfree) values(:a,:b,0,0,1,0,:c,0,0)"),
                {code, goodsid, num});
}

inline QVariant scalar(tp::Connection& db, const QString& sql, const QVariantList& params = {})
{
    return db.scalar(sql, params);
}

} // namespace tp::test::pos
