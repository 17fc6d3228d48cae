#define SQLITE_HAS_CODEC 1
#include "BillsBench.h"

#include "BillQuery.h"
#include "BusinessStats.h"
#include "Clock.h"
#include "Connection.h"
#include "QueryModel.h"
#include "RawStatement.h"
#include "Recordset.h"

#include <sqlcipher/sqlite3.h>

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace tp::bench
{

namespace
{

using namespace tp::business;

struct Line {
    const char* name;
    double ours, base, target;
};

} // namespace

void benchBills(const Shop& shop, const QDate& today, bool small)
{
    sqlite3* db = shop.db.handle();
    const int runs = small ? 9 : 5;
    std::vector<Line> out;
    const QDate lastMonth = today.addMonths(-1);
    const QDate monthFrom(lastMonth.year(), lastMonth.month(), 1);
    const QDate monthTo(lastMonth.year(), lastMonth.month(), lastMonth.daysInMonth());
    const QString hi = QStringLiteral("\U0010FFFF");

    // --- the bill list: count and sums of the whole result, then its first page ---------------
    {
        const char* listColumns = "select transcode,transdate,transtype,mname,transmoney,factmoney,yhmoney,"
                                  "t1.remark,opername,t1.operid,csid from transinfo t1 join memberinfo t2 on "
                                  "t2.memid=t1.csid join operinfo t3 on t3.operid=t1.operid ";
        const QByteArray rangeWhere =
            "where transtype in ('销售出库','销售退货') and transdate>=?1 and transdate<?2";
        struct Case {
            const char* name;
            QDate from, to;
            bool all;
        };
        const Case cases[] = {
            {"bill list, one month (count, sums, first page)", monthFrom, monthTo, false},
            {"bill list, \"所有\" (count, sums, first page)", QDate(1900, 1, 1), QDate(9999, 12, 31), true}};
        for (const Case& c : cases) {
            Line l{c.name, 0, 0, 2.0};
            int pageSize = 0;
            l.ours = medianMicros(runs, [&](int) {
                const Statement st = billListQuery({BillMode::Sale, c.from, c.to, QString(), QString(), 0});
                QueryModel m(shop.db);
                m.setMoneyFields(
                    {QStringLiteral("transmoney"), QStringLiteral("factmoney"), QStringLiteral("yhmoney")});
                m.setQuery(st.sql, st.params, QStringLiteral("transcode"),
                           {{QStringLiteral("transdate"), Qt::DescendingOrder}});
                pageSize = m.pageSize();
                for (int r = 0; r < qMin(pageSize, m.rowCount()); ++r)
                    m.rowValues(r);
                m.sum(QStringLiteral("transmoney"));
            });
            const QByteArray where =
                c.all ? QByteArray("where transtype in ('销售出库','销售退货') and ?1=?1 and ?2=?2")
                      : rangeWhere;
            Raw count(db,
                      QByteArray("select count(*),total(transmoney),total(factmoney),total(yhmoney) from "
                                 "transinfo t1 join memberinfo t2 on t2.memid=t1.csid join operinfo t3 on "
                                 "t3.operid=t1.operid ") +
                          where);
            Raw page(db, QByteArray(listColumns) + where + " order by transdate desc, transcode limit " +
                             QByteArray::number(pageSize));
            const QString from = dayText(c.from), to = dayText(c.to) + hi;
            l.base = medianMicros(runs, [&](int) {
                count.text(1, from).text(2, to).run();
                page.text(1, from).text(2, to).run();
            });
            out.push_back(l);
        }
    }

    // --- the lines of one bill ------------------------------------------------------------------
    QStringList bills;
    shop.db.forEachRow(
        QStringLiteral("select transcode from transinfo where transtype='销售出库' and transdate>=:d "
                       "order by transdate limit 400"),
        {dayText(monthFrom)}, [&](const QVariantList& v) {
            bills << v[0].toString();
            return true;
        });
    {
        Line l{"lines of one bill", 0, 0, 2.0};
        const int n = small ? 100 : 200;
        l.ours = medianMicros(n, [&](int i) {
            const Statement st = billLinesQuery(BillMode::Sale, bills.at(i % bills.size()));
            shop.db.forEachRow(st.sql, st.params, [](const QVariantList&) { return true; });
        });
        Raw lines(db,
                  "select t1.goodsid,goodsname,unit,goodsprice as saleprice,rebate,reprice,-num,nmoney,spec,"
                  "isfree from transdetail t2 join goodsinfo t1 on t1.goodsid=t2.goodsid where transcode=?1");
        l.base = medianMicros(n, [&](int i) { lines.text(1, bills.at(i % bills.size())).run(); });
        out.push_back(l);
    }

    // --- one deletion (synchronous=FULL): alternate ours and the baseline on the oldest sales ---
    {
        QStringList victims;
        shop.db.forEachRow(QStringLiteral("select transcode from transinfo where transtype='销售出库' "
                                          "order by transdate limit 40"),
                           {}, [&](const QVariantList& v) {
                               victims << v[0].toString();
                               return true;
                           });
        Raw delInfo(db, "delete from transinfo where transcode=?1");
        Raw delLines(db, "delete from transdetail where transcode=?1");
        Raw delDue(db, "delete from dueinfo where transcode=?1");
        Raw delPay(db, "delete from trans_money_list where transcode=?1");
        Raw points(db, "select total(cintegral) from integralchangelog where transcode=?1");
        Raw lower(db, "update memberinfo set integral=integral-?2 where memid=?1");
        Raw delPoints(db, "delete from integralchangelog where transcode=?1");
        Raw log(db,
                "insert into syslog(eventdate,eventtype,eventcontent,operid) values(?1,'删除单据',?2,'000')");
        std::vector<double> ours, base;
        for (int i = 0; i + 1 < victims.size(); i += 2) {
            QElapsedTimer t;
            t.start();
            deleteBill(shop, victims.at(i), QStringLiteral("测试"));
            ours.push_back(t.nsecsElapsed() / 1000.0);
            const QString code = victims.at(i + 1);
            t.restart();
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, "select csid from transinfo where transcode=?1", -1, &st, nullptr);
            const QByteArray c = code.toUtf8();
            sqlite3_bind_text(st, 1, c.constData(), int(c.size()), SQLITE_TRANSIENT);
            QString csid;
            if (sqlite3_step(st) == SQLITE_ROW)
                csid = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            sqlite3_finalize(st);
            delInfo.text(1, code).run();
            delLines.text(1, code).run();
            delDue.text(1, code).run();
            delPay.text(1, code).run();
            const double p = points.text(1, code).first();
            if (p != 0) {
                lower.text(1, csid).real(2, p).run();
                delPoints.text(1, code).run();
            }
            log.text(1, Clock::nowText()).text(2, code).run();
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            base.push_back(t.nsecsElapsed() / 1000.0);
        }
        std::sort(ours.begin(), ours.end());
        std::sort(base.begin(), base.end());
        out.push_back(
            {"delete one bill (synchronous=FULL)", ours[ours.size() / 2], base[base.size() / 2], 1.5});
    }

    // --- business statistics -------------------------------------------------------------------
    {
        // By hand: every source summed per period on its own, then the periods merged.
        const char* statsBase =
            "select p,sum(cg),sum(ct),sum(xs),sum(xt),sum(inm),sum(outm),sum(yh),sum(cb),sum(cz),sum(fc),"
            "sum(xs)-sum(xt)-sum(yh)-sum(cb),sum(xs)-sum(xt)-sum(yh),sum(xs)-sum(xt)-sum(cb),"
            "sum(xs)-sum(xt)-sum(yh)-sum(fc) from ("
            "select substr(transdate,1,?3) p,"
            "total(case when transtype='采购入库' then -transmoney end) cg,"
            "total(case when transtype='采购退货' then transmoney end) ct,"
            "total(case when transtype='销售出库' then transmoney end) xs,"
            "total(case when transtype='销售退货' then -transmoney end) xt,0 inm,0 outm,"
            "total(case when transtype in ('销售出库','销售退货') then yhmoney end) yh,0 cb,0 cz,"
            "total(case when transtype in ('销售出库','销售退货') then factmoney end) fc "
            "from transinfo where transdate>=?1 and transdate<?2 group by 1 "
            "union all select substr(t2.transdate,1,?3),0,0,0,0,0,0,0,total(-num*goodscost),0,0 "
            "from transinfo t2 join transdetail t1 on t1.transcode=t2.transcode "
            "where t2.transtype in ('销售出库','销售退货') and t2.transdate>=?1 and t2.transdate<?2 group by "
            "1 "
            "union all select substr(eventdate,1,?3),0,0,0,0,total(inmoney),total(outmoney),0,0,0,0 from "
            "costinfo "
            "where eventdate>=?1 and eventdate<?2 group by 1 "
            "union all select substr(filltime,1,?3),0,0,0,0,0,0,0,0,total(fillmoney),0 from memfilllog "
            "where filltime>=?1 and filltime<?2 group by 1) group by p";
        struct Case {
            const char* name;
            StatsPeriod period;
            QDate from, to;
        };
        const Case cases[] = {{"business statistics by day, one month", StatsPeriod::Day, monthFrom, monthTo},
                              {"business statistics by month, one year", StatsPeriod::Month,
                               QDate(today.year() - 1, 1, 1), QDate(today.year() - 1, 12, 31)}};
        Raw stats(db, statsBase);
        for (const Case& c : cases) {
            Line l{c.name, 0, 0, 2.0};
            l.ours = medianMicros(runs, [&](int) {
                const Statement st = businessStatsQuery(c.period, c.from, c.to);
                shop.db.query(st.sql, st.params);
            });
            const bool day = c.period == StatsPeriod::Day;
            const QString from = day ? dayText(c.from) : c.from.toString(QStringLiteral("yyyy-MM"));
            const QString to = (day ? dayText(c.to) : c.to.toString(QStringLiteral("yyyy-MM"))) + hi;
            l.base =
                medianMicros(runs, [&](int) { stats.text(1, from).text(2, to).real(3, day ? 10 : 7).run(); });
            out.push_back(l);
        }
    }

    std::printf("\n%-52s %12s %12s %8s %8s\n", "bill query and business statistics", "ours (us)", "base (us)",
                "ratio", "target");
    for (const Line& l : out)
        std::printf("%-52s %12.0f %12.0f %8.2f %8.1f%s\n", l.name, l.ours, l.base, l.ours / l.base, l.target,
                    l.ours / l.base <= l.target ? "" : "  MISSED");
}

} // namespace tp::bench
