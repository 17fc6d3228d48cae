/*
 * Runs the exchange goods and the promotions against a test database with the date fixed at
 * 2024-05-14. Adding or editing exchange goods returns an Outcome, which on refusal carries the
 * message and the name of the input field to go back to. Promotions, by contrast, are stored
 * without such checks and addressed by the id that addPromotion returns. The list queries come as
 * a Statement, which the Fixture runs and reduces to one column for comparison.
 */
#include "ExchangeGoods.h"
#include "Promotions.h"
#include "TestSupport.h"

#include <QtTest>

using namespace tp::goods;

namespace
{

// The order of the members matters: shop is built from dir.db(), so dir has to be constructed
// before it and is destroyed after it.
struct Fixture {
    tp::test::TestProgramDir dir;
    tp::test::FixedClock clock{QDateTime(QDate(2024, 5, 14), QTime(10, 0))};
    tp::Shop shop{dir.db(), {}, QStringLiteral("007")};
    tp::Connection& db() { return dir.db(); }
    // Collects one field in row order, so that a test can compare the content and the order of a
    // result in one step.
    QStringList column(const tp::Statement& q, const QString& field)
    {
        QStringList out;
        tp::Recordset rs = db().query(q.sql, q.params);
        for (rs.first(); !rs.eof(); rs.next())
            out << rs.str(field);
        return out;
    }
};

// Fills in only the id and the name; points and stock keep their defaults, which end up as 0 in
// the table.
ExchangeGoodsInput item(const QString& id, const QString& name)
{
    ExchangeGoodsInput in;
    in.goodsid = id;
    in.goodsname = name;
    return in;
}

} // namespace

class TestExchangePromotions : public QObject
{
    Q_OBJECT

private slots:
    void exchangeGoodsAddEditDelete()
    {
        Fixture f;
        // An entry of spaces only counts as empty, for the id as for the name.
        QCOMPARE(addExchangeGoods(f.shop, item(QStringLiteral(" "), QStringLiteral("杯子"))).text,
                 QStringLiteral("请填写商品编号！"));
        QCOMPARE(addExchangeGoods(f.shop, item(QStringLiteral("E1"), QStringLiteral(" "))).text,
                 QStringLiteral("请填写商品名称！"));
        QVERIFY(addExchangeGoods(f.shop, {QStringLiteral(" E1 "), QStringLiteral("保温杯"),
                                          QStringLiteral("69"), QStringLiteral("个"), 10, 500})
                    .ok);
        tp::Recordset rs = f.db().query(QStringLiteral("select * from changegoodsinfo"));
        // The id is stored trimmed, and the search code is derived from the name by the initials
        // of its pinyin: 保温杯 gives BWB.
        QCOMPARE(rs.str(QStringLiteral("goodsid")), QStringLiteral("E1"));
        QCOMPARE(rs.str(QStringLiteral("gjianma")), QStringLiteral("BWB"));
        QCOMPARE(rs.num(QStringLiteral("curnum")), 10.0);
        QCOMPARE(rs.num(QStringLiteral("cintegral")), 500.0);
        QCOMPARE(rs.num(QStringLiteral("inprice")), 0.0);

        // Ids are compared without regard to case, so "e1" collides with "E1".
        const tp::Outcome taken =
            addExchangeGoods(f.shop, item(QStringLiteral("e1"), QStringLiteral("别的")));
        QCOMPARE(taken.text, QStringLiteral("此商品编号已存在！"));
        QCOMPARE(taken.focus, QStringLiteral("edtGoodsid"));

        // An edit overwrites the stock with the field, also after exchanges made meanwhile.
        f.db().exec(QStringLiteral("update changegoodsinfo set curnum=7"));
        QVERIFY(updateExchangeGoods(f.shop, {QStringLiteral("E1"), QStringLiteral("水杯"),
                                             QStringLiteral("69"), QStringLiteral("个"), 10, 300})
                    .ok);
        // The new name 水杯 also renews the search code to SB. The stock is 10 again and not the 7
        // set in between. Both numbers are stored as reals, hence "10.0" and "300.0" in the joined
        // text.
        QCOMPARE(f.db()
                     .scalar(QStringLiteral("select gjianma||curnum||'/'||cintegral from changegoodsinfo"))
                     .toString(),
                 QStringLiteral("SB10.0/300.0"));

        QVERIFY(addExchangeGoods(f.shop, item(QStringLiteral("E2"), QStringLiteral("雨伞"))).ok);
        // One exchange in the log is enough to block the deletion of E1; E2 has none and can go.
        f.db().exec(QStringLiteral("insert into changegoodslog(goodsid,memid,cgnum) values('E1','M1',1)"));
        QCOMPARE(deleteExchangeGoods(f.shop, QStringLiteral("E1")).text,
                 QStringLiteral("此兑换商品已使用不能删除！"));
        QVERIFY(deleteExchangeGoods(f.shop, QStringLiteral("E2")).ok);
        QCOMPARE(f.column(exchangeGoodsQuery(QString()), QStringLiteral("goodsid")), QStringList({"E1"}));
        QCOMPARE(f.column(exchangeGoodsQuery(QStringLiteral("SB")), QStringLiteral("goodsid")),
                 QStringList({"E1"}));
    }

    void exchangeGoodsNumbersWithinTheLimit()
    {
        Fixture f;
        struct Case {
            double points, stock;
            const char* refusal;
            const char* focus;
        };
        // As a double this rounds up to 2^63, one more than a qint64 can hold, so a range check
        // made only after converting to an integer would come too late.
        const double huge = 9223372036854775807.0;
        // NaN is neither below 0 nor above the limit in a plain comparison, so it needs a check of
        // its own. NaN, infinity and negative points count as invalid, while finite figures from
        // 1e11 upwards count as too large.
        for (const Case& c :
             {Case{-50, 1, "兑换积分无效！", "cneIntegral"},
              Case{qQNaN(), 1, "兑换积分无效！", "cneIntegral"},
              Case{huge, 1, "兑换积分太大！", "cneIntegral"}, Case{1e20, 1, "兑换积分太大！", "cneIntegral"},
              Case{1e11, 1, "兑换积分太大！", "cneIntegral"}, Case{10, qInf(), "库存数量无效！", "cneCurnum"},
              Case{10, 1e20, "库存数量太大！", "cneCurnum"}}) {
            ExchangeGoodsInput in = item(QStringLiteral("E1"), QStringLiteral("杯子"));
            in.cintegral = c.points;
            in.curnum = c.stock;
            // Adding comes first: after its refusal a valid E1 is stored, which gives the edit
            // pass a row to work on.
            for (bool edit : {false, true}) {
                const tp::Outcome o = edit ? updateExchangeGoods(f.shop, in) : addExchangeGoods(f.shop, in);
                QCOMPARE(o.text, QString::fromUtf8(c.refusal));
                QCOMPARE(o.focus, QString::fromUtf8(c.focus));
                if (!edit)
                    QVERIFY(addExchangeGoods(f.shop, item(QStringLiteral("E1"), QStringLiteral("杯子"))).ok);
            }
            // Still the zeros of the valid row, so the refused edit wrote nothing.
            QCOMPARE(f.db()
                         .scalar(QStringLiteral("select cintegral||'/'||curnum from changegoodsinfo"))
                         .toString(),
                     QStringLiteral("0.0/0.0"));
            // Without this the next case would find E1 taken and could not store its valid row.
            f.db().exec(QStringLiteral("delete from changegoodsinfo"));
        }
        // 0 points and the largest figure below the limit are kept as they are.
        ExchangeGoodsInput in = item(QStringLiteral("E1"), QStringLiteral("杯子"));
        // One below 1e11, which was refused above, so the limit itself is already out of range.
        in.cintegral = 99999999999;
        QVERIFY(addExchangeGoods(f.shop, in).ok);
        QCOMPARE(f.db().scalar(QStringLiteral("select cintegral from changegoodsinfo")).toDouble(),
                 99999999999.0);
    }

    void promotionsByExpiryAndEditedById()
    {
        Fixture f;
        f.db().exec(QStringLiteral(
            "insert into goodsinfo(goodsid,goodsname,barcode,gjianma) values('A','可乐','690','KL')"));
        const QDate today(2024, 5, 14);
        // Stored under the trimmed id, which is how the promotion finds its goods item A in the
        // list below.
        const qint64 endsToday =
            addPromotion(f.shop, {QStringLiteral(" A "), today.addDays(-3), today, 2.5, true});
        const qint64 endedYesterday =
            addPromotion(f.shop, {QStringLiteral("A"), today.addDays(-9), today.addDays(-1), 2});
        addPromotion(f.shop,
                     {QStringLiteral("GONE"), today, today.addDays(5), 1}); // its goods item does not exist
        // Stored without checks: an empty id, an end before the begin.
        addPromotion(f.shop, {QString(), today, today.addDays(-5), -1});

        // The last day still counts, so a promotion ending today is current and one that ended
        // yesterday is expired. The rows for "GONE" and the empty id appear in neither list,
        // because no goods item matches them.
        QCOMPARE(f.column(promotionListQuery(QString(), false, today), QStringLiteral("id")),
                 QStringList({QString::number(endsToday)}));
        QCOMPARE(f.column(promotionListQuery(QString(), true, today), QStringLiteral("id")),
                 QStringList({QString::number(endedYesterday)}));
        // The search text is also matched against the goods item's search code, so "KL" finds 可乐.
        QCOMPARE(
            f.column(promotionListQuery(QStringLiteral("KL"), false, today), QStringLiteral("goodsname")),
            QStringList({"可乐"}));
        QVERIFY(f.column(promotionListQuery(QStringLiteral("雪碧"), false, today), QStringLiteral("id"))
                    .isEmpty());

        // The operator comes from the Shop and not from the input; the begin is three days before
        // the 14th, the 11th.
        tp::Recordset rs = promotionById(f.shop, endsToday);
        QCOMPARE(rs.str(QStringLiteral("operid")), QStringLiteral("007"));
        QCOMPARE(rs.str(QStringLiteral("actionbegin")), QStringLiteral("2024-05-11"));
        QCOMPARE(rs.flag(QStringLiteral("isrebate")), true);

        // The goods id in the input is ignored on an edit; price and the other values are taken
        // over.
        updatePromotion(f.shop, endedYesterday,
                        {QStringLiteral("OTHER"), today, today.addDays(1), 1.5, false});
        rs = promotionById(f.shop, endedYesterday);
        QCOMPARE(rs.str(QStringLiteral("goodsid")), QStringLiteral("A")); // keeps its goods item
        QCOMPARE(rs.num(QStringLiteral("actionprice")), 1.5);
        // The other promotion of the same goods item keeps its price, so the edit went by
        // promotion id and not by goods id.
        QCOMPARE(promotionById(f.shop, endsToday).num(QStringLiteral("actionprice")), 2.5);
        deletePromotion(f.shop, endsToday);
        QCOMPARE(promotionById(f.shop, endsToday).rowCount(), 0);
    }
};

QTEST_MAIN(TestExchangePromotions)
#include "test_exchange_promotions.moc"
