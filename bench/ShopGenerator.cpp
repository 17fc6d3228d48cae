/*
 * Fills the shop's database with reproducible test data through DM->ADOConnection1. generateShop
 * writes levels, categories, goods, members and promotions first, then walks the history day by
 * day, because the later rows refer to the goods and members by index and reuse the prices held in
 * memory. Before committing, it calls addDailyBusiness, which adds credit sales, cash entries and
 * supplier payments in the same transaction. Both share the insert statements in the anonymous
 * namespace, and the id functions turn an index into the same key wherever it is needed. ShopStats
 * gathers counts along the way.
 */
#include "ShopGenerator.h"

#include "Clock.h"
#include "Connection.h"
#include "Pinyin.h"
#include "TDM.h"
#include "TextCodec.h"

#include <cmath>

#include <QElapsedTimer>
#include <random>

namespace tp::bench
{

namespace
{

const char* const kBrands[] = {"康师傅", "统一", "农夫山泉", "娃哈哈", "蒙牛",   "伊利",   "旺旺",
                               "雀巢",   "立白", "蓝月亮",   "中华",   "高露洁", "舒肤佳", "海飞丝",
                               "心相印", "维达", "金龙鱼",   "鲁花",   "海天",   "老干妈"};
const char* const kProducts[] = {
    "红烧牛肉面", "绿茶",   "矿泉水", "纯牛奶", "酸奶",   "饼干",   "洗衣液", "牙膏", "香皂", "洗发水",
    "抽纸",       "食用油", "酱油",   "辣椒酱", "火腿肠", "方便面", "橙汁",   "可乐", "薯片", "巧克力",
    "大米",       "面粉",   "鸡蛋",   "毛巾",   "牙刷",   "电池",   "雨伞",   "拖鞋", "袜子", "口香糖"};
// The category loop reads all ten entries by index, so shortening this list would make it read
// past the end.
const char* const kSpecs[] = {"500ml", "1L", "250g", "100g", "5kg", "12只", "3包", "大号", "小号", "家庭装"};
const char* const kUnits[] = {"瓶", "袋", "盒", "包", "桶", "个", "支", "条"};
const char* const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵",
                                 "吴", "周", "徐", "孙", "马", "朱", "胡"};
const char* const kGiven[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊",
                              "军", "洋", "勇", "艳", "杰", "娟", "涛", "明"};

// The array length N is deduced from the argument, so a list can grow without touching the
// callers. Each call takes a value from rng, so an added or removed call changes what is drawn
// after it.
template <typename T, size_t N> const char* pick(std::mt19937& rng, const T (&arr)[N])
{
    return arr[std::uniform_int_distribution<size_t>(0, N - 1)(rng)];
}

// The literals must reach this as UTF-8 bytes, so the source has to be compiled with a UTF-8
// execution character set.
QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// The rows of the history, written by the shop's history and by the daily business.
const QString& insDocSql()
{
    static const QString sql = QStringLiteral(
        "insert into transinfo(transcode,transtype,transdate,csid,operid,transmoney,factmoney,yhmoney,remark,"
        "inoutflag) values(:c,:t,:d,:cs,:op,:tm,:fm,:ym,'',:io)");
    return sql;
}
// num is signed by stock and nmoney by money, so they run in opposite directions: a sale of 2 at
// 10 is stored as -2 and 20, its return as 2 and -20.
const QString& insLineSql()
{
    static const QString sql = QStringLiteral(
        "insert into transdetail(transcode,goodsid,goodscost,goodsprice,rebate,reprice,num,nmoney,isfree) "
        "values(:c,:g,:gc,:gp,:rb,:rp,:n,:nm,0)");
    return sql;
}
const QString& insPaySql()
{
    static const QString sql =
        QStringLiteral("insert into trans_money_list(transcode,paymode,paymoney) values(:c,:p,:m)");
    return sql;
}
// Each row fills either inmoney or outmoney and passes 0 for the other, with inout naming the
// side. The operator is fixed at '000'.
const QString& insCostSql()
{
    static const QString sql = QStringLiteral(
        "insert into costinfo(eventdate,inmoney,outmoney,operid,remark,inout) values(:d,:i,:o,'000',:r,:k)");
    return sql;
}

} // namespace

// Takes a zero-based index and numbers from 1, so index 0 gives "000001". Six digits is a minimum
// width, so ids grow longer from index 999999 on.
QString goodsId(int i)
{
    return QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0'));
}

// Builds a 13-digit EAN code from 690, the nine-digit number and a check digit. Index 0 gives the
// body 690000000001, whose weighted sum is 6 + 9*3 + 1*3 = 36, so the check digit is 4.
QString goodsBarcode(int i)
{
    QString body = QStringLiteral("690%1").arg(i + 1, 9, 10, QLatin1Char('0'));
    int sum = 0;
    for (int k = 0; k < 12; ++k)
        sum += (body.at(k).digitValue()) * ((k % 2) ? 3 : 1);
    // The outer modulo covers a sum that is already a multiple of ten, where 10 - 0 would
    // otherwise append two digits.
    return body + QString::number((10 - sum % 10) % 10);
}

// Index 0 gives "80000001". The index's parity also matters: odd ones are stored-value members and
// even ones discount-card members, and the sales, recharges and points below rely on that.
QString memberId(int i)
{
    return QStringLiteral("8%1").arg(i + 1, 7, 10, QLatin1Char('0'));
}

// DM must exist before the call. size.days must be at least 30, size.goods at least 1 and
// size.members at least 2, because the random ranges below need a lower bound no greater than
// their upper one. Dates count back from today, so the same seed with another date gives a
// different shop.
ShopStats generateShop(const ShopSize& size, const QDate& today)
{
    QElapsedTimer timer;
    timer.start();
    ShopStats st;
    Connection& db = DM->ADOConnection1;
    // One generator feeds everything in this function, so a new draw shifts all later values. The
    // standard leaves the distributions' algorithms to the library, so equal seeds promise equal
    // shops only with the same standard library.
    std::mt19937 rng(size.seed);
    auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    auto rint = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };

    // Everything up to the commit, including addDailyBusiness, is one transaction, which spares a
    // commit for each inserted row.
    db.begin();
    // Levels and schemes.
    db.execScript(QStringLiteral(
        "insert into memlevel(levelid,levelname,mrebate,updatepoint) values('MV02','银卡会员',0.95,500);"
        "insert into memlevel(levelid,levelname,mrebate,updatepoint) values('MV03','金卡会员',0.9,2000);"
        "insert into memlevel(levelid,levelname,mrebate,updatepoint) values('MV04','钻石会员',0.85,5000);"
        "insert into memyh(yhid,yhname,category,yhremark,summoney,addmoney,factmoney,iflag) "
        "values('YH02','充值送一成','充值优惠','充值1元得1.1元',0,0,1.1,1);"
        "insert into memyh(yhid,yhname,category,yhremark,summoney,addmoney,factmoney,iflag) "
        "values('YH03','满百送五','消费金额转现金','消费满100元送5元',100,5,0,2);"
        "insert into Supplierinfo(Supplierid,Supplier,jianma) values('S001','本地批发商','BDPFS');"));

    // Category tree: 10 x 10 x 10.
    QStringList leaves;
    const QString insCat =
        QStringLiteral("insert into goodscategory(categoryid,category,parentid) values(:c,:n,:p)");
    for (int a = 1; a <= 10; ++a) {
        const QString ca = QStringLiteral("G%1").arg(a, 2, 10, QLatin1Char('0'));
        db.exec(insCat, {ca, u(kProducts[a - 1]) + QStringLiteral("类"), QStringLiteral("0")});
        for (int b = 1; b <= 10; ++b) {
            const QString cb = ca + QStringLiteral("%1").arg(b, 2, 10, QLatin1Char('0'));
            db.exec(insCat, {cb, u(kBrands[b - 1]) + QStringLiteral("系列"), ca});
            for (int c = 1; c <= 10; ++c) {
                const QString cc = cb + QStringLiteral("%1").arg(c, 2, 10, QLatin1Char('0'));
                db.exec(insCat, {cc, u(kSpecs[c - 1]) + QStringLiteral("规格"), cb});
                leaves << cc;
            }
        }
    }

    // Goods.
    struct G {
        double price, cost;
    };
    // Prices and costs stay in memory by goods index, so the history can value its lines without
    // querying goodsinfo for each one.
    std::vector<G> goods(size_t(size.goods));
    const QString insGoods = QStringLiteral(
        "insert into "
        "goodsinfo(goodsid,goodsname,gjianma,barcode,gcid,unit,spec,inprice,saleprice,minnum,maxnum,"
        "isstop,istjgoods,integral,isingoods,gremark,costprice,saleprice3) "
        "values(:id,:nm,:jm,:bc,:gc,:un,:sp,:ip,:pr,:mi,:ma,0,:tj,:ig,:ii,'',:cp,0)");
    for (int i = 0; i < size.goods; ++i) {
        const QString name =
            u(pick(rng, kBrands)) + u(pick(rng, kProducts)) + u(pick(rng, kSpecs)) + QString::number(i % 97);
        // Rounds to one decimal, so a draw of 57.34 becomes 57.3. The cost is then 60 to 80 % of
        // that price.
        const double price = roundMoney(std::round(uni(1, 200) * 10) / 10);
        const double cost = roundMoney(price * uni(0.6, 0.8));
        goods[size_t(i)] = {price, cost};
        // One draw sets three columns, so they are correlated. Below 5 istjgoods is 1; below 10
        // integral is -1, from 10 to 14 it is 1, otherwise 0; from 97 up isingoods is 0. A draw of
        // 3 thus gives 1, -1, 1 and a draw of 98 gives 0, 0, 0.
        const int r = rint(0, 99);
        // The pinyin length is passed as the name's size in GBK bytes, not in characters. The spec
        // column is drawn afresh and need not match the spec inside the name.
        db.exec(insGoods,
                {goodsId(i), name, GetPinyinCode(name, 0, int(toGbk(name).size())), goodsBarcode(i),
                 leaves.at(i % leaves.size()), u(pick(rng, kUnits)), u(pick(rng, kSpecs)), cost, price, 5,
                 500, r < 5 ? 1 : 0, r < 10 ? -1 : (r < 15 ? 1 : 0), r < 97 ? 1 : 0, cost});
        ++st.goods;
    }

    // Members: half discount cards, half stored-value cards.
    const QString insMember = QStringLiteral(
        "insert into "
        "memberinfo(memid,mcid,mlid,psw,mname,jianma,sex,nation,birthday,profession,tel,mobile,address,"
        "email,cardtype,cardid,myhid,state,integral,balance,indate,exprisedate,introducer,autoupdate,remark,"
        "operatorid,birthdaytype,postcode,memrebate,isdef) "
        "values(:id,:mc,:ml,'',:nm,:jm,:sx,'汉族',:bd,'','',:mo,"
        "'','','身份证','',:yh,'正常',:pt,:ba,:ind,'','',1,'','000','公历','',1,0)");
    const char* const levels[] = {"MV01", "MV02", "MV03", "MV04"};
    for (int i = 0; i < size.members; ++i) {
        const QString name = u(pick(rng, kSurnames)) + u(pick(rng, kGiven)) + u(pick(rng, kGiven));
        const bool stored = i % 2 == 1;
        const int pts = rint(0, 6000);
        // The thresholds repeat the updatepoint values inserted into memlevel above, so both must
        // change together. With 2000 points the result is 2, which is MV03.
        const int lv = pts >= 5000 ? 3 : pts >= 2000 ? 2 : pts >= 500 ? 1 : 0;
        // The 6 is the GBK size of the name: three Chinese characters of two bytes each.
        // Discount-card members get a zero balance and scheme YH01, while stored-value members
        // rotate through YH01 to YH03.
        db.exec(insMember,
                {memberId(i), stored ? QStringLiteral("02") : QStringLiteral("01"), u(levels[lv]), name,
                 GetPinyinCode(name, 0, 6), i % 3 ? QStringLiteral("男") : QStringLiteral("女"),
                 QDate(1960 + i % 45, 1 + i % 12, 1 + i % 28).toString(QStringLiteral("yyyy-MM-dd")),
                 QStringLiteral("13%1").arg(i + 1, 9, 10, QLatin1Char('0')),
                 stored ? QStringLiteral("YH0%1").arg(1 + i % 3) : QStringLiteral("YH01"), pts,
                 stored ? roundMoney(uni(0, 2000)) : 0.0,
                 today.addDays(-rint(30, size.days)).toString(QStringLiteral("yyyy-MM-dd"))});
        ++st.members;
    }

    // Promotions: a few hundred goods on offer around today.
    const QString insAction = QStringLiteral(
        "insert into goodsactionlog(goodsid,actionbegin,actionend,actionprice,isrebate,operid) "
        "values(:g,:b,:e,:p,:r,'000')");
    // Goods are drawn with repetition, so one item can have several offers, even overlapping ones.
    // Offers begin up to 60 days back and last up to 90, so some have already ended today.
    for (int i = 0; i < 500; ++i) {
        const int g = rint(0, size.goods - 1);
        const QDate b = today.addDays(-rint(0, 60));
        db.exec(insAction, {goodsId(g), b.toString(QStringLiteral("yyyy-MM-dd")),
                            b.addDays(rint(0, 90)).toString(QStringLiteral("yyyy-MM-dd")),
                            roundMoney(goods[size_t(g)].price * 0.8), i % 2});
    }

    // History.
    const QString& insDoc = insDocSql();
    const QString& insLine = insLineSql();
    const QString& insPay = insPaySql();
    const QString insPoints =
        QStringLiteral("insert into integralchangelog(memid,cintegral,transcode,changetype,changedate) "
                       "values(:m,:i,:c,:t,:d)");
    const QString insFill = QStringLiteral(
        "insert into memfilllog(memid,filltime,fillmoney,addmoney,operid) values(:m,:t,:f,:a,'000')");
    const QString insGift = QStringLiteral(
        "insert into transdetail(transcode,goodsid,goodscost,goodsprice,rebate,reprice,num,nmoney,isfree) "
        "values(:c,:g,:gc,:gp,1,0,-1,0,1)");
    const QString insDue =
        QStringLiteral("insert into dueinfo(duetype,transcode,csid,duedate,arrear,repay,operid) "
                       "values('应收款',:c,:m,:d,:a,:r,'000')");
    const QString& insCost = insCostSql();
    const QString insExchange =
        QStringLiteral("insert into changegoodslog(goodsid,memid,changedate,cgintegral,cgnum,operid) "
                       "values(:g,:m,:d,:i,1,'000')");
    // Several operators take the sales; purchases and the rest are the administrator's.
    const QString operators[] = {QStringLiteral("000"), QStringLiteral("001"), QStringLiteral("002"),
                                 QStringLiteral("003"), QStringLiteral("004")};
    // Starts at 1 because only operators 001 to 004 are added here; 000 is used without being
    // inserted.
    for (int o = 1; o < 5; ++o)
        db.exec(
            QStringLiteral("insert into operinfo(operid,opername,isoper,psw,rights) values(:id,:n,1,'','')"),
            {operators[o], QStringLiteral("营业员%1").arg(o)});

    // Sales have 1 to 7 lines, 4 on average, so dividing by 4 turns the wanted lines into sales.
    // With 1000000 lines over 365 days this gives 684 sales a day. Gift lines come on top.
    const int salesPerDay = qMax(1, size.saleLines / 4 / size.days);
    // Popular goods sell more: a skewed pick over the catalogue.
    std::discrete_distribution<int> band({50, 30, 15, 5});
    // Picks a quarter of the catalogue by weight, then an item from its leading part: all of the
    // first quarter, half of the second, a third of the third and a quarter of the fourth. With
    // 10000 goods, band 1 yields indexes 2500 to 3749. Goods outside these parts are not picked
    // here at all.
    auto pickGoods = [&]() {
        const int b = band(rng);
        const int span = size.goods / 4;
        return qMin(size.goods - 1, b * span + rint(0, qMax(1, span / (b + 1)) - 1));
    };
    // Runs from the oldest day to yesterday, so today itself gets no documents.
    for (int day = size.days; day >= 1; --day) {
        const QDate d = today.addDays(-day);
        const QString ymd = d.toString(QStringLiteral("yyyyMMdd"));
        // Purchases in the morning.
        for (int p = 0; p < 3; ++p) {
            const QString code = QStringLiteral("CG%1%2").arg(ymd).arg(p + 1, 4, 10, QLatin1Char('0'));
            double total = 0;
            const int lines = 30;
            for (int l = 0; l < lines; ++l) {
                const int g = pickGoods();
                const double q = rint(10, 50);
                const double amount = roundMoney(q * goods[size_t(g)].cost);
                total += amount;
                db.exec(insLine, {code, goodsId(g), goods[size_t(g)].cost, 0.0, 1.0, goods[size_t(g)].cost, q,
                                  -amount});
                ++st.lines;
            }
            // The document follows its lines because its total is summed from them. factmoney
            // starts at 0, which marks the purchase as unpaid; addDailyBusiness looks for exactly
            // that difference from transmoney.
            db.exec(insDoc, {code, QStringLiteral("采购入库"),
                             d.toString(QStringLiteral("yyyy-MM-dd")) + " 08:0" + QString::number(p) + ":00",
                             QStringLiteral("S001"), operators[0], -roundMoney(total), 0.0, 0.0, 1});
            ++st.documents;
        }
        // Sales through the day, 08:00 to 21:59.
        for (int s = 0; s < salesPerDay; ++s) {
            // Spreads the sales evenly over 840 minutes from 08:00. With 84 sales a day, sale 42
            // falls at 480 + 420 = 900, which is 15:00.
            const int minute = 8 * 60 + (s * 14 * 60) / salesPerDay;
            const QTime t(minute / 60, minute % 60, rint(0, 59));
            // The suffix cycles through 01 to 99 and 100, so codes stay unique as long as no more
            // than 100 sales share a minute.
            const QString code =
                QStringLiteral("XS%1%2")
                    .arg(d.toString(QStringLiteral("yyMMdd")) + t.toString(QStringLiteral("HHmm")))
                    .arg(s % 100 + 1, 2, 10, QLatin1Char('0'));
            const bool isReturn = rint(0, 99) == 0;
            const bool member = rint(0, 2) > 0;
            const int m = member ? rint(0, size.members - 1) : -1;
            const QString csid = member ? memberId(m) : QStringLiteral("000");
            const int lines = rint(1, 7);
            double total = 0;
            for (int l = 0; l < lines; ++l) {
                const int g = pickGoods();
                const double q = rint(1, 3);
                const double rebate = member ? 0.95 : 1.0;
                // The unit price is rounded before it is multiplied, so the line amount agrees
                // with the stored reprice. Members get 0.95 whatever their level.
                const double reprice = roundMoney(goods[size_t(g)].price * rebate);
                const double amount = roundMoney(reprice * q);
                total += amount;
                db.exec(insLine, {code, goodsId(g), goods[size_t(g)].cost, goods[size_t(g)].price, rebate,
                                  reprice, isReturn ? q : -q, isReturn ? -amount : amount});
                ++st.lines;
                ++st.saleLines;
            }
            // Every twentieth sale carries a gift line.
            if (!isReturn && s % 20 == 7) {
                const int g = pickGoods();
                db.exec(insGift, {code, goodsId(g), goods[size_t(g)].cost, goods[size_t(g)].price});
                ++st.lines;
                ++st.saleLines;
            }
            total = roundMoney(total);
            const double sign = isReturn ? -1 : 1;
            // Every fifth member sale gets a discount of 2 %; every tenth is half on credit,
            // settled three days later (the last days' credits are still open).
            const double discount = (member && s % 5 == 0) ? roundMoney(total * 0.02) : 0.0;
            const bool credit = member && !isReturn && s % 10 == 3;
            const double due = credit ? roundMoney((total - discount) / 2) : 0.0;
            // The settlement is dated three days after the sale. For day 4 that is yesterday, and
            // the limit keeps settlements from falling on today or later.
            const bool settled = credit && day > 3;
            // For a credit sale of 100, due and paid are both 50. Once settled, factmoney is 100
            // while the pay row keeps the 50 paid at the till and dueinfo holds the rest; an open
            // one has factmoney 50.
            const double paid = roundMoney(total - discount - due);
            const QString when =
                d.toString(QStringLiteral("yyyy-MM-dd ")) + t.toString(QStringLiteral("HH:mm:ss"));
            db.exec(insDoc, {code, isReturn ? QStringLiteral("销售退货") : QStringLiteral("销售出库"), when,
                             csid, operators[s % 5], sign * total, sign * (settled ? paid + due : paid),
                             sign * discount, isReturn ? 1 : -1});
            // Odd member indexes are the stored-value cards, which pay by PM002. The member test
            // comes first because m is -1 for a walk-in customer.
            db.exec(insPay, {code, (member && m % 2 == 1) ? QStringLiteral("PM002") : QStringLiteral("PM001"),
                             sign * paid});
            if (settled) {
                db.exec(insDue,
                        {code, csid, d.addDays(3).toString(QStringLiteral("yyyy-MM-dd")) + " 10:00:00", due,
                         due});
                ++st.settlements;
            }
            ++st.payRows;
            ++st.documents;
            // Only discount-card members earn points. They are counted on the total before the
            // discount and cut towards zero, so 37.80 gives 37 and its return -37.
            if (member && m % 2 == 0) {
                db.exec(insPoints,
                        {memberId(m), int(sign * total), code, QStringLiteral("消费积分"),
                         d.toString(QStringLiteral("yyyy-MM-dd ")) + t.toString(QStringLiteral("HH:mm:ss"))});
                ++st.pointRows;
            }
        }
        // Recharges of stored-value cards.
        for (int r = 0; r < 20; ++r) {
            // Doubling and adding 1 always lands on an odd index, a stored-value card. With 1000
            // members the result runs from 1 to 999.
            const int m = rint(0, size.members / 2 - 1) * 2 + 1;
            db.exec(insFill, {memberId(m), d.toString(QStringLiteral("yyyy-MM-dd")) + " 12:00:00",
                              double(rint(1, 10) * 50), 0.0});
            ++st.recharges;
        }
        // Other income and expense, and points exchanged for goods.
        db.exec(insCost, {d.toString(QStringLiteral("yyyy-MM-dd")) + " 18:00:00", double(50 + day % 7 * 10),
                          0.0, QStringLiteral("废品回收"), QStringLiteral("收入")});
        db.exec(insCost, {d.toString(QStringLiteral("yyyy-MM-dd")) + " 18:30:00", 0.0,
                          double(80 + day % 5 * 20), QStringLiteral("水电"), QStringLiteral("支出")});
        st.incomeExpense += 2;
        for (int x = 0; x < 5; ++x) {
            // Computed rather than drawn, so exchanges leave the random sequence alone. With 1000
            // members, day 2 and x 1 give (74 + 4001) % 1000 = 75.
            const QString m = memberId((day * 37 + x * 4001) % size.members);
            const QString when =
                d.toString(QStringLiteral("yyyy-MM-dd")) + " 15:0" + QString::number(x) + ":00";
            const int points = 100 + x * 50;
            db.exec(insExchange,
                    {QStringLiteral("DH%1").arg(x + 1, 2, 10, QLatin1Char('0')), m, when, points});
            // The exchange is booked twice, in changegoodslog with positive points and here with
            // negative ones. No sale belongs to it, so the code is left empty.
            db.exec(insPoints, {m, -points, QString(), QStringLiteral("积分兑换"), when});
            ++st.exchanges;
            ++st.pointRows;
        }
        // A stock-taking at each month's end.
        if (d.day() == d.daysInMonth()) {
            const QString code = QStringLiteral("PD%1%2").arg(ymd).arg(1, 4, 10, QLatin1Char('0'));
            for (int l = 0; l < 100; ++l) {
                const int g = pickGoods();
                const double diff = rint(-3, 3);
                db.exec(insLine, {code, goodsId(g), goods[size_t(g)].cost, 0.0, 1.0, goods[size_t(g)].cost,
                                  diff, -roundMoney(std::fabs(diff) * goods[size_t(g)].cost)});
                ++st.lines;
            }
            db.exec(insDoc,
                    {code, QStringLiteral("库存盘点"), d.toString(QStringLiteral("yyyy-MM-dd")) + " 22:00:00",
                     QString(), operators[0], 0.0, 0.0, 0.0, 1});
            ++st.documents;
        }
    }
    addDailyBusiness(size, today, st);
    db.commit();
    // Runs after the commit, so the planner's statistics describe the filled tables. The measured
    // seconds include it.
    db.execScript(QStringLiteral("ANALYZE"));
    st.seconds = timer.elapsed() / 1000.0;
    return st;
}

// Adds to the counts already in st and opens no transaction of its own. It needs the members and
// goods in size to exist and the purchases to be written, since its last statements work on them.
void addDailyBusiness(const ShopSize& size, const QDate& today, ShopStats& st)
{
    Connection& db = DM->ADOConnection1;
    // A generator of its own, so the rest of the shop stays as it was.
    std::mt19937 rng(size.seed ^ 0x29u);
    auto rint = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    const QString& insDoc = insDocSql();
    const QString& insLine = insLineSql();
    const QString& insPay = insPaySql();
    const QString insDue =
        QStringLiteral("insert into dueinfo(duetype,transcode,csid,duedate,arrear,repay,operid) "
                       "values(:t,:c,:m,:d,:a,0,'000')");
    const QString& insCost = insCostSql();
    const char* const remarks[] = {"房租", "水电", "员工餐", "废品回收", "运费", "维修", "押金退回", "杂费"};
    const QString sale = QStringLiteral("销售出库"), ret = QStringLiteral("销售退货");
    const QString receivable = QStringLiteral("应收款");

    for (int day = size.days; day >= 1; --day) {
        const QDate d = today.addDays(-day);
        const QString ymd = d.toString(QStringLiteral("yyMMdd"));
        const QString date = d.toString(QStringLiteral("yyyy-MM-dd"));
        // Every fiftieth day has a fifth sale, and that one, with k equal to 4, is the return.
        const int sales = day % 50 == 0 ? 5 : 4;
        for (int k = 0; k < sales; ++k) {
            const bool isReturn = k == 4;
            const QString code = QStringLiteral("XK%1%2").arg(ymd).arg(k + 1, 2, 10, QLatin1Char('0'));
            const QString csid = memberId(rint(0, size.members - 1));
            const QString when = date + QStringLiteral(" %1:30:00").arg(10 + k * 2, 2, 10, QLatin1Char('0'));
            double total = 0;
            for (int l = 0, lines = rint(1, 3); l < lines; ++l) {
                const int g = rint(0, size.goods - 1);
                // The price is derived from the index, not read from the catalogue: index 200
                // gives 10 + 200 % 190 = 20, with a cost of 14. It is therefore a whole number
                // from 10 to 199.
                const double price = 10 + g % 190, q = rint(1, 4);
                total += price * q;
                db.exec(insLine, {code, goodsId(g), price * 0.7, price, 1.0, price, isReturn ? q : -q,
                                  isReturn ? -price * q : price * q});
                ++st.lines;
                ++st.saleLines;
            }
            const double sign = isReturn ? -1 : 1;
            const double paid = roundMoney(total * rint(0, 50) / 100.0);
            double fact = paid;
            if (paid != 0)
                db.exec(insPay, {code, QStringLiteral("PM001"), sign * paid});
            ++st.payRows;
            // Settled later, with the settlement's rows.
            const double open = roundMoney(total - paid);
            // With a total of 100 and 20 paid, 80 is open. At day 40 all 80 is settled, at day 10
            // only 40, and at day 3 nothing. Returns are never settled. Settlements come at most 7
            // days later, so the limit of 7 keeps them before today.
            const double later = isReturn ? 0 : day > 30 ? open : day > 7 ? roundMoney(open / 2) : 0;
            if (later != 0) {
                const QString due = d.addDays(rint(1, 7)).toString(QStringLiteral("yyyy-MM-dd")) +
                                    QStringLiteral(" 16:00:00");
                // Here repay is 0 and the settled money goes into a pay row, whereas
                // generateShop's settlements fill both arrear and repay and add no pay row.
                db.exec(insDue, {receivable, code, csid, due, later});
                db.exec(insPay, {code, QStringLiteral("PM001"), later});
                fact += later;
                ++st.settlements;
                ++st.payRows;
            }
            // Written last because fact includes any settlement made above.
            db.exec(insDoc, {code, isReturn ? ret : sale, when, csid, QStringLiteral("000"),
                             sign * roundMoney(total), sign * roundMoney(fact), 0.0, isReturn ? 1 : -1});
            ++st.documents;
            ++st.creditSales;
        }
        // Income and expense through the day.
        for (int k = 0; k < 8; ++k) {
            // Entries 0, 3 and 6 are income and the other five expenses. The last one is negative,
            // so the data also holds an expense below zero. Remarks are drawn without regard to
            // the side.
            const bool income = k % 3 == 0;
            const double money = rint(1, 500) * (k == 7 ? -1 : 1);
            db.exec(insCost, {date + QStringLiteral(" %1:%2:00")
                                         .arg(8 + k, 2, 10, QLatin1Char('0'))
                                         .arg(rint(0, 59), 2, 10, QLatin1Char('0')),
                              income ? money : 0.0, income ? 0.0 : double(money), u(pick(rng, remarks)),
                              income ? QStringLiteral("收入") : QStringLiteral("支出")});
            ++st.incomeExpense;
        }
    }
    // Suppliers are paid for the purchases older than two months.
    const QString cutoff = today.addDays(-60).toString(QStringLiteral("yyyy-MM-dd"));
    const QVariantList paidBefore{cutoff};
    // The order of these three statements matters: the two inserts find unpaid purchases by
    // factmoney differing from transmoney, and the update removes that difference. Run first, it
    // would leave the inserts nothing to select. The amounts stay negative, as in the purchase
    // documents.
    db.exec(
        QStringLiteral("insert into dueinfo(duetype,transcode,csid,duedate,arrear,repay,operid) select "
                       "'应付款',transcode,csid,substr(transdate,1,10)||' 17:00:00',transmoney,0,'000' from "
                       "transinfo where transtype='采购入库' and transdate<:d and factmoney<>transmoney"),
        paidBefore);
    db.exec(
        QStringLiteral("insert into trans_money_list(transcode,paymode,paymoney) select transcode,'PM001',"
                       "transmoney from transinfo where transtype='采购入库' and transdate<:d and "
                       "factmoney<>transmoney"),
        paidBefore);
    st.settlements +=
        db.exec(QStringLiteral("update transinfo set factmoney=transmoney where transtype='采购入库' "
                               "and transdate<:d and factmoney<>transmoney"),
                paidBefore);
}

} // namespace tp::bench
