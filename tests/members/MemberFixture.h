#pragma once

// A temporary shop with a fixed clock for the member logic tests, and rows written straight
// into it.

#include "Shop.h"
#include "TestSupport.h"

#include <QString>
#include <QVariant>

namespace tp::test::members
{

inline const QDateTime kNow(QDate(2024, 3, 15), QTime(10, 20, 30));

struct MemberShop {
    TestProgramDir dir;
    FixedClock clock{kNow};
    Settings settings;

    tp::Shop shop() { return tp::Shop{dir.db(), settings, QStringLiteral("007")}; }
    tp::Connection& db() { return dir.db(); }
    QVariant scalar(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params); }
    int count(const QString& sql, const QVariantList& params = {}) { return scalar(sql, params).toInt(); }

    // A member row as another window would have written it.
    void member(const QString& id, const QString& name, const QString& type = QStringLiteral("01"),
                double balance = 0, const QString& state = QStringLiteral("正常"), double integral = 0,
                const QString& scheme = QStringLiteral("YH01"))
    {
        db().exec(
            QStringLiteral("insert into memberinfo(memid,mcid,mlid,psw,mname,jianma,state,integral,balance,"
                           "myhid,indate,exprisedate,autoupdate,memrebate,isdef) "
                           "values(:a,:b,'MV01','',:c,'',:d,:e,:f,:g,'2024-01-01','',1,1,0)"),
            {id, type, name, state, integral, balance, scheme});
    }
    void set(const QString& memid, const QString& column, const QVariant& value)
    {
        db().exec(QStringLiteral("update memberinfo set %1=:v where memid=:m").arg(column), {value, memid});
    }
};

} // namespace tp::test::members
