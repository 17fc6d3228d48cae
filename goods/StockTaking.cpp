/*
 * Turns counted quantities into a stock-taking document. Lines come either one at a time, from
 * findCountGoods through addCountLine, or all at once from loadAllCountLines; saveStockTaking then
 * checks them and writes the header and its lines in one transaction. What is booked is the
 * difference between the count and the book stock carried in the line, not the count itself.
 * Quantities are rounded to six decimals along the way, so that comparing a difference with 0 is
 * meaningful.
 */
#include "StockTaking.h"

#include "Clock.h"
#include "DbError.h"
#include "DocNumber.h"
#include "GoodsIndex.h"
#include "GoodsSearch.h"
#include "StockQueries.h"
#include "TypedNumber.h"

#include <cmath>
#include <vector>

namespace tp::goods
{

namespace
{

const QString kNothingToSave = QStringLiteral("没有要保存的数据！");
const QString kNegativeCount = QStringLiteral("盘点数量不能小于0！");

double quantity(double x)
{
    return roundDecimal(x, 6);
}

// The line amount written for a difference at a price: minus its absolute value.
double lineMoney(double difference, double price)
{
    // A difference of 3 at 2.5 gives 7.5 and is negated to -7.5; a difference of -3 already gives
    // -7.5 and stays.
    const double value = roundMoney(difference * price);
    return difference > 0 ? -value : value;
}

} // namespace

double countDifference(const CountLine& line)
{
    return quantity(line.pdcount - line.sumnum);
}

double countValue(const CountLine& line)
{
    return roundMoney(countDifference(line) * line.saleprice);
}

double countLineMoney(const CountLine& line)
{
    return lineMoney(countDifference(line), line.saleprice);
}

Outcome checkCount(double q, const QString& focus)
{
    if (!isAdmissibleNumber(q))
        return Outcome::refuse(QStringLiteral("盘点数量不正确！"), focus);
    // The sign is tested after rounding, so a residue such as -0.0000001 passes as 0 while
    // -0.000001 is refused.
    if (quantity(q) < 0)
        return Outcome::refuse(kNegativeCount, focus);
    return Outcome::done();
}

// Writes *q only when the text is accepted, so a refusal leaves the caller's value as it was. The
// pointer must not be null.
Outcome parseCount(const QString& text, double* q)
{
    if (text.trimmed().isEmpty()) {
        *q = 0;
        return Outcome::done();
    }
    const std::optional<double> v = parseTypedNumber(text);
    if (!v)
        return Outcome::refuse(QStringLiteral("盘点数量必须是数字！"));
    const Outcome ok = checkCount(*v);
    if (ok)
        *q = quantity(*v);
    return ok;
}

CountGoods findCountGoods(Connection& db, const QString& text, bool exactId)
{
    CountGoods g;
    const QString t = text.trimmed();
    QString id;
    if (exactId) {
        id = t;
    } else {
        // Asking for two ids at most is enough to tell a single match from several without
        // collecting them all.
        const QStringList ids = matchGoods(db, t, GoodsFilter::All, 2, false, GoodsColumns::Entry).ids;
        if (ids.size() != 1) {
            g.matches = int(ids.size());
            return g;
        }
        id = ids.first();
    }
    const tp::Recordset rs = db.query(
        QStringLiteral("select goodsid, goodsname, unit, costprice from goodsinfo where goodsid=:gid"), {id});
    // An exact id that is not in goodsinfo ends here with matches still 0.
    if (rs.rowCount() != 1)
        return g;
    g.matches = 1;
    g.goodsid = rs.str(QStringLiteral("goodsid"));
    g.goodsname = rs.str(QStringLiteral("goodsname"));
    g.unit = rs.str(QStringLiteral("unit"));
    g.costprice = rs.num(QStringLiteral("costprice"));
    // Goods without lines have no entry in the result and count as 0.
    g.sumnum = goodsStock(db, {g.goodsid}).value(g.goodsid, 0.0);
    return g;
}

// Merges or appends. A refusal returns before the list or *row is touched. A second entry for the
// same goods adds to the count: 3 on the line and 2 entered give 5, while name, unit, price and
// book stock stay those of the first entry.
Outcome addCountLine(QList<CountLine>& lines, const CountLine& entry, int* row)
{
    const QString id = entry.goodsid.trimmed();
    if (id.isEmpty())
        return Outcome::refuse(QStringLiteral("请选择商品！"), QStringLiteral("Edit2"));
    if (const Outcome ok = checkCount(entry.pdcount, QStringLiteral("ZemNumEdit1")); !ok)
        return ok;
    const QString key = nocaseKey(id);
    for (int i = 0; i < lines.size(); ++i) {
        if (nocaseKey(lines.at(i).goodsid) != key)
            continue;
        const double grown = quantity(lines.at(i).pdcount + entry.pdcount);
        // Both parts passed the check on their own, but their sum may leave the admissible range,
        // so it is checked again before it is stored.
        if (!isAdmissibleNumber(grown))
            return Outcome::refuse(QStringLiteral("盘点数量不正确！"), QStringLiteral("ZemNumEdit1"));
        lines[i].pdcount = grown;
        if (row)
            *row = i;
        return Outcome::done();
    }
    CountLine l = entry;
    l.goodsid = id;
    l.goodsname = entry.goodsname.trimmed();
    l.unit = entry.unit.trimmed();
    l.saleprice = roundMoney(entry.saleprice);
    l.pdcount = quantity(entry.pdcount);
    lines.append(l);
    if (row)
        *row = int(lines.size()) - 1;
    return Outcome::done();
}

QList<CountLine> loadAllCountLines(Connection& db)
{
    QList<CountLine> out;
    db.forEachRow(QStringLiteral("select T1.goodsid as goodsid, T1.goodsname as goodsname, T1.unit as unit, "
                                 "T1.costprice as costprice, ifnull(T4.sumnum,0) as sumnum from goodsinfo T1 "
                                 "left join (") +
                      stockSumsStatement() +
                      QStringLiteral(") T4 on T1.goodsid=T4.goodsid order by T1.goodsid"),
                  {}, [&out](const QVariantList& r) {
                      // The values are read by position and must follow the order of the select
                      // list above.
                      CountLine l;
                      l.goodsid = r.at(0).toString();
                      l.goodsname = r.at(1).toString();
                      l.unit = r.at(2).toString();
                      l.saleprice = roundMoney(r.at(3).toDouble());
                      l.sumnum = quantity(r.at(4).toDouble());
                      // Starting the count at the rounded book stock makes the difference exactly
                      // 0, so with onlyDifferences only lines whose count is changed later are
                      // written.
                      l.pdcount = l.sumnum;
                      out.append(l);
                      return true;
                  });
    return out;
}

StockTakingSaved saveStockTaking(Shop& shop, const QList<CountLine>& lines, bool onlyDifferences)
{
    constexpr int kLinesPerInsert = 100; // 401 values: below the 999 an older SQLite allows
    StockTakingSaved r;
    if (lines.isEmpty()) {
        r.outcome = Outcome::refuse(kNothingToSave);
        return r;
    }
    // A line left out (no difference) keeps its book stock, which may be below 0. Each line's
    // difference is worked out once (its rounding is dear at a million lines).
    std::vector<double> differences;
    differences.reserve(size_t(lines.size()));
    for (const CountLine& l : lines) {
        // Pushed before the skip below so that differences keeps the same indexes as lines; the
        // writing loop reads both with one index.
        differences.push_back(countDifference(l));
        if (onlyDifferences && differences.back() == 0)
            continue;
        if (!checkCount(l.pdcount)) {
            r.outcome = Outcome::refuse(QStringLiteral("【%1】").arg(l.goodsname) + kNegativeCount);
            return r;
        }
    }
    QString code;
    int written = 0;
    try {
        // The number is taken and the header inserted in the same transaction, and one reading of
        // the clock serves both. With onlyDifferences and no difference at all, the header is
        // still written and linesWritten is 0.
        tp::inTransaction(shop.db, [&] {
            const QDateTime now = Clock::now();
            code = nextDocumentNumber(shop.db, DocKind::StockTaking, now);
            shop.db.exec(QStringLiteral("insert into transinfo(transcode,transtype,transdate,csid,operid,"
                                        "transmoney,factmoney,yhmoney,remark,inoutflag) values(:tc,:tt,:td,"
                                        ":csid,:opid,:tm,:fm,:ym,:rm,:ifg)"),
                         {code, QStringLiteral("库存盘点"),
                          now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), QString(), shop.operatorId,
                          0.0, 0.0, 0.0, QString(), 1});
            // The lines go in kLinesPerInsert to a statement (a count of every goods item writes a
            // million): a statement's run per line would cost as much as the line itself. The
            // document's number is one value of the statement; each line binds four.
            const auto insertOf = [](int n) {
                // A placeholder name used repeatedly is one parameter in SQLite: :tc is shared by
                // all rows and :c%2 fills both goodscost and reprice. The values therefore run
                // code, then goods id, price, difference and amount per row.
                QString sql = QStringLiteral("insert into transdetail(transcode,goodsid,goodscost,goodsprice,"
                                             "rebate,reprice,num,nmoney) values");
                for (int i = 0; i < n; ++i)
                    sql += QStringLiteral("%1(:tc,:g%2,:c%2,0.0,1.0,:c%2,:n%2,:m%2)")
                               .arg(i ? QStringLiteral(",") : QString())
                               .arg(i);
                return sql;
            };
            const QString full = insertOf(kLinesPerInsert);
            QVariantList values{code};
            int pending = 0;
            const auto flush = [&] {
                // Nothing may be pending when the line count is a multiple of the batch, and an
                // insert without rows would not be valid SQL. 250 lines make two full statements
                // and one of 50.
                if (pending == 0)
                    return;
                shop.db.exec(pending == kLinesPerInsert ? full : insertOf(pending), values);
                // Every statement binds the document number again as its first value.
                values = {code};
                pending = 0;
            };
            for (qsizetype i = 0; i < lines.size(); ++i) {
                const CountLine& l = lines.at(i);
                const double diff = differences[size_t(i)];
                if (onlyDifferences && diff == 0)
                    continue;
                values << l.goodsid << roundMoney(l.saleprice) << diff << lineMoney(diff, l.saleprice);
                ++written;
                if (++pending == kLinesPerInsert)
                    flush();
            }
            flush();
        });
    } catch (const DbError& e) {
        r.outcome = Outcome::refuse(e.message());
        return r;
    }
    // Reached only after the transaction has succeeded, so a refused result carries no document
    // number and no line count.
    r.transcode = code;
    r.linesWritten = written;
    r.outcome = Outcome::done(QStringLiteral("数据保存完成！"));
    return r;
}

} // namespace tp::goods
