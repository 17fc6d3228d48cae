/*
 * Describes the shop database as lists in code, and builds or checks a database against them for a
 * given version. create() turns the table list into CREATE statements, adds indexes and triggers
 * and inserts the starting rows in one transaction; missingParts() compares the same list with an
 * existing database. createIndexes() and indexesComplete() share indexStatements(), so what is
 * made and what is looked for stay the same. Tables, columns and rights carry the version they
 * came with, and those above the requested version are left out.
 */
#include "Schema.h"
#include "Clock.h"
#include "Connection.h"

#include <QRegularExpression>
#include <QSet>

namespace tp::Schema
{

namespace
{

// A column exists from `since` on; earlier versions lack it.
struct Col {
    const char* name;
    const char* decl;
    // An entry without a number counts as present from version 1. memrebate has 2, so a version 1
    // database is created and checked without it.
    int since = 1;
};

struct Table {
    const char* name;
    std::initializer_list<Col> cols;
    // tableDdl() filters only columns; create() and missingParts() test this one themselves.
    int since = 1;
};

// NOT NULL is spelled out because SQLite lets a TEXT primary key hold nulls. NOCASE makes ids that
// differ only in the case of ASCII letters one key: after "a1", inserting "A1" fails.
const char* KEY = "TEXT COLLATE NOCASE NOT NULL PRIMARY KEY";
// Has the same collation as KEY, so comparing an id with the key it points to ignores case
// whichever side stands first, and an index on either column can serve the comparison.
const char* ID = "TEXT COLLATE NOCASE";
const char* TXT = "TEXT";
// The default applies when an INSERT leaves the column out; an explicit NULL is still stored as
// NULL.
const char* REAL0 = "REAL DEFAULT 0";
const char* INT0 = "INTEGER DEFAULT 0";
// AUTOINCREMENT keeps SQLite from giving a deleted row's number to a later row.
const char* COUNTER = "INTEGER PRIMARY KEY AUTOINCREMENT";

const std::initializer_list<Table>& tables()
{
    // A new table or column needs its version number here: without one, missingParts() reports it
    // for older databases checked at their own version. The order of the columns becomes their
    // order in the new table.
    static const std::initializer_list<Table> t = {
        {"dbver", {{"ver", "INTEGER"}}},
        {"memtypeinfo", {{"mtypeid", KEY}, {"mtypename", TXT}}},
        {"memlevel",
         {{"levelid", KEY}, {"levelname", TXT}, {"mrebate", "REAL DEFAULT 1"}, {"updatepoint", REAL0}}},
        {"memyh",
         {{"yhid", KEY},
          {"yhname", TXT},
          {"category", TXT},
          {"yhremark", TXT},
          {"summoney", REAL0},
          {"addmoney", REAL0},
          {"factmoney", REAL0},
          {"iflag", INT0}}},
        {"memberinfo", {{"memid", KEY},       {"mcid", ID},
                        {"mlid", ID},         {"psw", TXT},
                        {"mname", TXT},       {"jianma", TXT},
                        {"sex", TXT},         {"nation", TXT},
                        {"birthday", TXT},    {"profession", TXT},
                        {"tel", TXT},         {"mobile", TXT},
                        {"address", TXT},     {"email", TXT},
                        {"cardtype", TXT},    {"cardid", TXT},
                        {"myhid", ID},        {"state", TXT},
                        {"integral", REAL0},  {"balance", REAL0},
                        {"indate", TXT},      {"exprisedate", "TEXT DEFAULT ''"},
                        {"introducer", ID},   {"photopath", "BLOB"},
                        {"autoupdate", INT0}, {"remark", TXT},
                        {"operatorid", ID},   {"birthdaytype", TXT},
                        {"postcode", TXT},    {"memrebate", "REAL DEFAULT 1", 2},
                        {"isdef", INT0}}},
        {"memfilllog",
         {{"memid", ID}, {"filltime", TXT}, {"fillmoney", REAL0}, {"addmoney", REAL0}, {"operid", ID}}},
        {"integralchangelog",
         {{"id", COUNTER},
          {"memid", ID},
          {"cintegral", INT0},
          {"transcode", "TEXT COLLATE NOCASE DEFAULT ''"},
          {"changetype", "TEXT DEFAULT ''"},
          {"changedate", "TEXT DEFAULT ''"}},
         8},
        {"goodsinfo",
         {{"goodsid", KEY},
          {"goodsname", TXT},
          {"gjianma", TXT},
          {"barcode", ID},
          {"gcid", ID},
          {"unit", TXT},
          {"spec", TXT},
          {"inprice", REAL0},
          {"saleprice", REAL0},
          {"minnum", REAL0},
          {"maxnum", REAL0},
          {"isstop", INT0},
          {"istjgoods", INT0},
          {"integral", REAL0},
          {"isingoods", INT0},
          {"gremark", TXT},
          {"costprice", REAL0, 3},
          {"saleprice3", REAL0}}},
        {"goodscategory",
         {{"id", COUNTER},
          {"categoryid", "TEXT COLLATE NOCASE NOT NULL UNIQUE"},
          {"category", TXT},
          {"parentid", ID}}},
        {"goodsactionlog",
         {{"id", COUNTER},
          {"goodsid", ID},
          {"actionbegin", "TEXT DEFAULT ''"},
          {"actionend", "TEXT DEFAULT ''"},
          {"actionprice", REAL0},
          {"isrebate", INT0},
          {"operid", "TEXT COLLATE NOCASE DEFAULT ''"}},
         6},
        {"changegoodsinfo",
         {{"goodsid", KEY},
          {"goodsname", TXT},
          {"gjianma", TXT},
          {"barcode", ID},
          {"unit", TXT},
          {"spec", TXT},
          {"inprice", REAL0},
          {"curnum", REAL0},
          {"cintegral", REAL0},
          {"gremark", TXT}}},
        {"changegoodslog",
         {{"goodsid", ID},
          {"memid", ID},
          {"changedate", TXT},
          {"cgintegral", REAL0},
          {"cgnum", REAL0},
          {"operid", ID}}},
        {"Supplierinfo",
         {{"Supplierid", KEY},
          {"Supplier", TXT},
          {"jianma", TXT},
          {"linker", TXT},
          {"tel", TXT},
          {"mobile", TXT},
          {"fax", TXT},
          {"address", TXT},
          {"postcode", TXT},
          {"area", TXT},
          {"indate", TXT},
          {"email", TXT},
          {"homepage", TXT},
          {"bankname", TXT},
          {"bankcode", TXT},
          {"taxcode", TXT},
          {"remark", TXT}}},
        {"transinfo",
         {{"transcode", KEY},
          {"transtype", TXT},
          {"transdate", TXT},
          {"csid", ID},
          {"operid", ID},
          {"transmoney", REAL0},
          {"factmoney", REAL0},
          {"yhmoney", REAL0},
          {"remark", TXT},
          {"inoutflag", INT0}}},
        {"transdetail",
         {{"transcode", ID},
          {"goodsid", ID},
          {"goodscost", REAL0},
          {"goodsprice", REAL0},
          {"rebate", "REAL DEFAULT 1"},
          {"reprice", REAL0},
          {"num", REAL0},
          {"nmoney", REAL0},
          {"isfree", INT0}}},
        {"trans_money_list", {{"transcode", ID}, {"paymode", ID}, {"paymoney", REAL0}}},
        {"tmptransinfo", {{"transcode", KEY}, {"transdate", TXT}, {"csid", ID}}},
        {"tmptransdetail",
         {{"transcode", ID},
          {"goodsid", ID},
          {"goodsname", TXT},
          {"unit", TXT},
          {"spec", TXT},
          {"inprice", REAL0},
          {"saleprice", REAL0},
          {"rebate", "REAL DEFAULT 1"},
          {"amount", REAL0},
          {"totalmoney", REAL0},
          {"isingoods", INT0},
          {"reprice", REAL0},
          {"isfree", INT0}}},
        {"paymodeinfo", {{"pmid", KEY}, {"paymode", TXT}, {"remark", TXT}, {"issys", INT0}}},
        {"operinfo",
         {{"operid", KEY},
          {"opername", TXT},
          {"tel", TXT},
          {"mobile", TXT},
          {"remark", TXT},
          {"isoper", INT0},
          {"psw", TXT},
          {"rights", TXT},
          {"usedweb", INT0, 4}}},
        {"rightsinfo", {{"rightid", KEY}, {"rightname", TXT}, {"parentid", ID}}},
        {"syslog", {{"eventdate", TXT}, {"eventtype", TXT}, {"eventcontent", TXT}, {"operid", ID}}},
        {"remind",
         {{"id", COUNTER},
          {"result", TXT},
          {"content", TXT},
          {"category", TXT},
          {"rdate", TXT},
          {"year_month", REAL0},
          {"year_day", REAL0},
          {"month_day", REAL0},
          {"week_1", INT0},
          {"week_2", INT0},
          {"week_3", INT0},
          {"week_4", INT0},
          {"week_5", INT0},
          {"week_6", INT0},
          {"week_7", INT0},
          {"operid", ID}}},
        {"costinfo",
         {{"id", COUNTER},
          {"eventdate", TXT},
          {"inmoney", REAL0},
          {"outmoney", REAL0},
          {"operid", ID},
          {"remark", TXT},
          {"inout", TXT}}},
        {"dueinfo",
         {{"duetype", TXT},
          {"transcode", ID},
          {"csid", ID},
          {"duedate", TXT},
          {"arrear", REAL0},
          {"repay", REAL0},
          {"operid", ID}}},
    };
    return t;
}

// Joins the columns that exist at `version`: memtypeinfo gives "CREATE TABLE memtypeinfo (mtypeid
// TEXT COLLATE NOCASE NOT NULL PRIMARY KEY, mtypename TEXT)", and goodsinfo at version 2 comes out
// without costprice, which has 3. There is no IF NOT EXISTS, so SQLite refuses the statement when
// the table is already there.
QString tableDdl(const Table& t, int version)
{
    QStringList cols;
    for (const Col& c : t.cols)
        if (c.since <= version)
            cols << QStringLiteral("%1 %2").arg(QLatin1String(c.name), QLatin1String(c.decl));
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(QLatin1String(t.name), cols.join(QStringLiteral(", ")));
}

const Table& table(const char* name)
{
    for (const Table& t : tables())
        if (qstrcmp(t.name, name) == 0)
            return t;
    // Reaching this is undefined behaviour, so `name` must be spelled exactly as in tables(), case
    // included.
    Q_UNREACHABLE();
}

// One permission in a two-level tree, where the parent "0" marks a group. Names repeat between
// groups (修改 stands under 200 and 300), so only the id identifies a right.
struct Right {
    const char* id;
    const char* name;
    const char* parent;
    int since = 1;
};

// Ids must be unique: they fill the primary key of rightsinfo, and a repeated one would make
// create() fail and roll back. Groups stand before their members, and create() inserts in this
// order.
const std::initializer_list<Right>& rights()
{
    static const std::initializer_list<Right> r = {
        {"100", "日常业务", "0"},
        {"101", "销售收款", "100"},
        {"102", "采购付款", "100"},
        {"103", "其它收入", "100"},
        {"104", "其它支出", "100"},
        {"105", "积分兑换商品", "100"},
        {"106", "收支查询", "100"},
        {"107", "提醒管理", "100"},
        {"108", "添加提醒", "100"},
        {"109", "修改提醒", "100"},
        {"110", "删除提醒", "100"},
        {"111", "商品促销活动管理", "100", 6},
        {"200", "会员管理", "0"},
        {"201", "添加会员", "200"},
        {"202", "修改", "200"},
        {"203", "删除", "200"},
        {"204", "会员充值", "200"},
        {"205", "会员卡状态设置", "200"},
        {"206", "卡间转账", "200"},
        {"207", "会员换卡", "200"},
        {"208", "会员级别设置", "200"},
        {"209", "优惠方式设置", "200"},
        {"210", "会员资料管理", "200"},
        {"211", "打印", "200"},
        {"212", "导出EXCEL", "200"},
        {"213", "积分清零", "200", 10},
        {"219", "导出数据", "200"},
        {"220", "打印单据", "200"},
        {"300", "商品管理", "0"},
        {"301", "添加商品", "300"},
        {"302", "修改", "300"},
        {"303", "删除", "300"},
        {"305", "采购进货", "300"},
        {"306", "采购退货", "300"},
        {"307", "商品资料管理", "300"},
        {"308", "商品类别设置", "300"},
        {"310", "兑换商品管理", "300"},
        {"311", "库存报警", "300"},
        {"312", "当前库存查询", "300"},
        {"313", "商品调价", "300"},
        {"314", "供货商设置", "300"},
        {"315", "打印", "300"},
        {"316", "导出EXCEL", "300"},
        {"317", "库存盘点", "300", 7},
        {"400", "查询统计", "0"},
        {"401", "销售单查询", "400"},
        {"402", "采购单查询", "400"},
        {"403", "商品销售统计", "400"},
        {"404", "商品采购统计", "400"},
        {"405", "商品销售明细", "400"},
        {"406", "商品采购明细", "400"},
        {"407", "商品兑换查询", "400"},
        {"408", "营业统计", "400"},
        {"409", "商品综合统计", "400"},
        {"410", "删除", "400"},
        {"411", "导出数据", "400"},
        {"412", "打印单据", "400"},
        {"413", "会员充值查询", "400"},
        {"414", "库存盘点查询", "400", 7},
        {"500", "系统管理", "0"},
        {"501", "系统设置", "500"},
        {"502", "管理员设置", "500"},
        {"503", "前台营业快捷键设置", "500"},
        {"504", "付款方式设置", "500"},
        {"505", "备份数据库", "500"},
        {"506", "恢复数据库", "500"},
        {"507", "数据库清理", "500"},
        {"508", "系统日志", "500"},
    };
    return r;
}

} // namespace

QStringList rightIds(int version)
{
    QStringList ids;
    // Version 5 leaves out 111 (from 6), 317 and 414 (from 7) and 213 (from 10); version 7 leaves
    // out only 213.
    for (const Right& r : rights())
        if (r.since <= version)
            ids << QLatin1String(r.id);
    return ids;
}

// Compares names only: a column with another type or default passes, and extra tables or columns
// are not reported. An empty list means that nothing of that version is missing.
QStringList missingParts(Connection& db, int version)
{
    QStringList missing;
    for (const Table& t : tables()) {
        if (t.since > version)
            continue;
        // Names compare as SQLite compares them: without regard to case.
        QSet<QString> present;
        const Recordset rs = db.query(QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(t.name)));
        for (int r = 0; r < rs.rowCount(); ++r)
            present.insert(rs.value(r, rs.fieldIndex(QStringLiteral("name"))).toString().toLower());
        // table_info answers no rows, not an error, for a table that does not exist. Such a table
        // is reported once, without a line for each of its fields.
        if (present.isEmpty()) {
            missing << QStringLiteral("数据表 %1").arg(QLatin1String(t.name));
            continue;
        }
        for (const Col& c : t.cols)
            if (c.since <= version && !present.contains(QString::fromLatin1(c.name).toLower()))
                missing << QStringLiteral("字段 %1.%2").arg(QLatin1String(t.name), QLatin1String(c.name));
    }
    return missing;
}

// Takes the table from the list create() uses, so the two cannot drift apart.
QString goodsActionLogDdl()
{
    return tableDdl(table("goodsactionlog"), CurrentVersion);
}
QString integralChangeLogDdl()
{
    return tableDdl(table("integralchangelog"), CurrentVersion);
}

// The statements of createIndexes() for this database.
static QStringList indexStatements(Connection& db)
{
    // Each statement must start with CREATE or DROP, then INDEX, TABLE or TRIGGER, then IF NOT
    // EXISTS or IF EXISTS and a name: indexesComplete() reads the name from that form and answers
    // false for any other, CREATE UNIQUE INDEX included. This array may use only tables and
    // columns present from version 1, since create() runs it for every version. IF NOT EXISTS goes
    // by name alone, so a changed definition reaches existing databases only under a new name,
    // with a DROP for the old one as for ix_goods_search.
    static const char* const indexes[] = {
        // documents and their lines
        "CREATE INDEX IF NOT EXISTS ix_transdetail_code ON transdetail(transcode)",
        "CREATE INDEX IF NOT EXISTS ix_transdetail_goods ON transdetail(goodsid, transcode, num)",
        "CREATE INDEX IF NOT EXISTS ix_transinfo_date ON transinfo(transdate)",
        "CREATE INDEX IF NOT EXISTS ix_transinfo_party ON transinfo(csid, transdate)",
        "CREATE INDEX IF NOT EXISTS ix_transinfo_type ON transinfo(transtype, transdate)",
        "CREATE INDEX IF NOT EXISTS ix_transinfo_oper ON transinfo(operid, transdate)",
        "CREATE INDEX IF NOT EXISTS ix_paylist_code ON trans_money_list(transcode)",
        "CREATE INDEX IF NOT EXISTS ix_dueinfo_code ON dueinfo(transcode)",
        "CREATE INDEX IF NOT EXISTS ix_dueinfo_party ON dueinfo(csid, duedate)",
        "CREATE INDEX IF NOT EXISTS ix_dueinfo_date ON dueinfo(duedate)",
        // The documents still open (receivables and payables): few beside the whole history,
        // so the index holds every column their lists and settlements read.
        "CREATE INDEX IF NOT EXISTS ix_transinfo_open ON transinfo(csid, transdate, transcode, transtype, "
        "transmoney, factmoney, yhmoney, remark) WHERE round(transmoney-factmoney-yhmoney,4)<>0",
        "CREATE INDEX IF NOT EXISTS ix_tmpdetail_code ON tmptransdetail(transcode)",
        "CREATE INDEX IF NOT EXISTS ix_tmpinfo_party ON tmptransinfo(csid)",
        // The member list's filter of members with or without sales in a period asks, per
        // member, for a sale or sale return in the range: this index of the sales alone
        // answers it without reading a document row (the type is in it for the check).
        "CREATE INDEX IF NOT EXISTS ix_transinfo_sales ON transinfo(csid, transdate, transtype) WHERE "
        "transtype like '销售%'",
        // goods and members
        "CREATE INDEX IF NOT EXISTS ix_goods_barcode ON goodsinfo(barcode)",
        "CREATE INDEX IF NOT EXISTS ix_goods_jianma ON goodsinfo(gjianma COLLATE NOCASE)",
        "CREATE INDEX IF NOT EXISTS ix_goods_category ON goodsinfo(gcid)",
        "CREATE INDEX IF NOT EXISTS ix_goods_name ON goodsinfo(goodsname)",
        // The typed goods lookups match a text anywhere in these columns, and the picker
        // leaves out stopped goods (and, for stock goods only, the others): the statement
        // scans this narrow index in id order instead of the goods rows, and the in-memory
        // goods index is read from it.
        "DROP INDEX IF EXISTS ix_goods_search",
        "CREATE INDEX IF NOT EXISTS ix_goods_lookup ON goodsinfo(goodsid, goodsname, gjianma, barcode, spec, "
        "isstop, "
        "isingoods)",
        "CREATE INDEX IF NOT EXISTS ix_member_search ON memberinfo(memid, mname, jianma, mobile, mcid, mlid)",
        "CREATE INDEX IF NOT EXISTS ix_member_mobile ON memberinfo(mobile)",
        "CREATE INDEX IF NOT EXISTS ix_member_name ON memberinfo(mname)",
        "CREATE INDEX IF NOT EXISTS ix_member_jianma ON memberinfo(jianma COLLATE NOCASE)",
        // Today's birthdays (the reminders at the first showing of the main window) by month and day.
        "CREATE INDEX IF NOT EXISTS ix_member_birthday ON memberinfo(substr(birthday,-5), birthdaytype)",
        "CREATE INDEX IF NOT EXISTS ix_fill_member ON memfilllog(memid, filltime)",
        "CREATE INDEX IF NOT EXISTS ix_fill_time ON memfilllog(filltime)",
        "CREATE INDEX IF NOT EXISTS ix_changelog_member ON changegoodslog(memid)",
        "CREATE INDEX IF NOT EXISTS ix_changelog_goods ON changegoodslog(goodsid)",
        "CREATE INDEX IF NOT EXISTS ix_changelog_date ON changegoodslog(changedate)",
        "CREATE INDEX IF NOT EXISTS ix_syslog_date ON syslog(eventdate)",
        "CREATE INDEX IF NOT EXISTS ix_costinfo_date ON costinfo(eventdate)",
        // The start-up repairs read only the rows they repair: cards not marked expired yet
        // by expiry date, and goods whose cost price is 0 but whose purchase price is not.
        "CREATE INDEX IF NOT EXISTS ix_member_expiry ON memberinfo(exprisedate) WHERE "
        "ifnull(state,'')<>'失效'",
    };
    // SQLite uses an index with a WHERE only for queries whose own conditions imply it, so a query
    // for open documents has to repeat round(transmoney-factmoney-yhmoney,4)<>0. With 100, 80 and
    // 20 the result is 0 and the row stays out of the index; with 100, 50 and 20 it is 30 and the
    // row is in. Rounding keeps a remainder such as 0.3-0.1-0.2, not exactly 0 in binary, from
    // counting as open.
    QStringList statements;
    // Two conditions hold Chinese literals, 销售 and 失效, which would be garbled if read as Latin-1.
    for (const char* sql : indexes)
        statements << QString::fromUtf8(sql);
    // The in-memory goods and member indexes keep their last build in a file beside the
    // database, valid while the table's token is the one it was built at. Every write that
    // can change what an index holds (its columns, the columns its conditions read, the
    // tables those conditions look up) draws a new random token in the same transaction.
    statements << QStringLiteral(
        "CREATE TABLE IF NOT EXISTS tp_index_generation(tbl TEXT PRIMARY KEY, token INTEGER NOT NULL); "
        "INSERT OR IGNORE INTO tp_index_generation(tbl, token) VALUES('goodsinfo', random()), "
        "('memberinfo', random())");
    // A table whose writes make a saved index out of date. memtypeinfo and memlevel draw the token
    // of memberinfo, so a change in either ages the member index too.
    struct Watched {
        const char* table;
        const char* index;   // the index whose token it draws
        const char* columns; // an update of these (all when empty)
    };
    // The column lists spare rebuilds: an update of a member's balance alone draws no token, while
    // one of the mobile number does. A column the in-memory index comes to use must be added here,
    // or its saved file would pass as current after that column changes. An edited list reaches an
    // existing database only once the old trigger of that name is gone.
    static const Watched watched[] = {
        {"goodsinfo", "goodsinfo", "goodsid, goodsname, gjianma, barcode, spec, isstop, isingoods"},
        {"memberinfo", "memberinfo", "memid, mname, jianma, mobile, tel, mcid, mlid"},
        {"memtypeinfo", "memberinfo", ""},
        {"memlevel", "memberinfo", ""},
    };
    for (const Watched& w : watched)
        for (const char* event : {"insert", "update", "delete"}) {
            // Only UPDATE takes a column list in a trigger. *w.columns is zero for an empty text,
            // so memlevel gets a plain "update" that fires whichever column is set.
            const QString on = QLatin1String(event) == QLatin1String("update") && *w.columns
                                   ? QStringLiteral("update of %1").arg(QLatin1String(w.columns))
                                   : QLatin1String(event);
            // Four tables with three events give twelve triggers. For memlevel and update the name
            // is tp_gen_memlevel_update, and it draws the token of memberinfo. A trigger runs
            // inside the transaction of the write that fired it, so a rollback takes the new token
            // back as well.
            statements << QStringLiteral("CREATE TRIGGER IF NOT EXISTS tp_gen_%1_%2 AFTER %3 ON %1 BEGIN "
                                         "UPDATE tp_index_generation SET token=random() WHERE tbl='%4'; END")
                              .arg(QLatin1String(w.table), QLatin1String(event), on, QLatin1String(w.index));
        }
    // The cost price came with version 3.
    const Recordset columns = db.query(QStringLiteral("PRAGMA table_info(goodsinfo)"));
    // CREATE INDEX fails on a column the table lacks, so the columns are asked for first, and
    // versions 1 and 2 go without this index. A null inprice counts as 1 in its condition:
    // costprice 0 with inprice 5 or null is in the index, with inprice 0 it is not.
    for (int r = 0; r < columns.rowCount(); ++r)
        if (columns.value(r, columns.fieldIndex(QStringLiteral("name"))).toString() ==
            QLatin1String("costprice"))
            statements << QStringLiteral(
                "CREATE INDEX IF NOT EXISTS ix_goods_costzero ON goodsinfo(costprice) "
                "WHERE costprice=0 and ifnull(inprice,1)<>0");
    return statements;
}

// May be run again on a complete database: objects already there are skipped, and INSERT OR IGNORE
// leaves existing tokens alone. It opens no transaction of its own.
void createIndexes(Connection& db)
{
    for (const QString& sql : indexStatements(db))
        db.execScript(sql);
}

// Goes by name only and writes nothing; a differing definition under the right name passes.
bool indexesComplete(Connection& db)
{
    QSet<QString> present;
    const Recordset rs =
        db.query(QStringLiteral("select name from sqlite_master where type in ('index','table','trigger')"));
    for (int r = 0; r < rs.rowCount(); ++r)
        present.insert(rs.value(r, 0).toString().toLower());
    // The second group stops at a bracket, so "tp_index_generation(tbl" gives tp_index_generation.
    // Only the start of an entry is matched, so the INSERT that follows the token table is not
    // looked at.
    static const QRegularExpression statement(
        QStringLiteral("^(CREATE|DROP) (?:INDEX|TABLE|TRIGGER) IF (?:NOT )?EXISTS (\\w+)"));
    for (const QString& sql : indexStatements(db)) {
        const QRegularExpressionMatch m = statement.match(sql);
        if (!m.hasMatch())
            return false;
        const bool wanted = m.captured(1) == QLatin1String("CREATE");
        // A CREATE needs its name present and a DROP needs it absent: while ix_goods_search still
        // exists, the answer is false.
        if (present.contains(m.captured(2).toLower()) != wanted)
            return false;
    }
    return true;
}

// Indexes on tables newer than version 1, kept out of indexStatements() because they would fail on
// an older database. Version 7 gets the first only, version 8 both.
static void createLaterIndexes(Connection& db, int version)
{
    if (version >= 6)
        db.execScript(QStringLiteral(
            "CREATE INDEX IF NOT EXISTS ix_action_goods ON goodsactionlog(goodsid, actionbegin)"));
    if (version >= 8)
        db.execScript(QStringLiteral(
            "CREATE INDEX IF NOT EXISTS ix_points_member ON integralchangelog(memid, changedate)"));
}

void create(Connection& db, int version)
{
    // SQLite can undo CREATE statements too, so a failure in a later step leaves no half-built
    // database. This stands outside the try, as there is nothing to roll back if it fails.
    db.begin();
    try {
        for (const Table& t : tables())
            if (t.since <= version)
                db.execScript(tableDdl(t, version));
        // Comes after the tables it refers to. The triggers work from here on, so the member rows
        // inserted below already draw new tokens.
        createIndexes(db);
        createLaterIndexes(db, version);

        db.exec(QStringLiteral("INSERT INTO dbver(ver) VALUES(:ver)"), {version});
        for (const Right& r : rights())
            if (r.since <= version)
                db.exec(QStringLiteral(
                            "INSERT INTO rightsinfo(rightid,rightname,parentid) VALUES(:rid,:rn,:pid)"),
                        {QString::fromUtf8(r.id), QString::fromUtf8(r.name), QString::fromUtf8(r.parent)});
        // One id per line, "100\r\n101\r\n102" and so on, so operator 000 starts with every right
        // of the version.
        const QString allRights = rightIds(version).join(QStringLiteral("\r\n"));
        // usedweb exists from version 4; naming it earlier would make the INSERT fail.
        if (version >= 4)
            db.exec(QStringLiteral(
                        "INSERT INTO operinfo(operid,opername,tel,mobile,remark,isoper,psw,rights,usedweb) "
                        "VALUES('000','系统管理员','','','',1,'',:rights,1)"),
                    {allRights});
        else
            db.exec(
                QStringLiteral("INSERT INTO operinfo(operid,opername,tel,mobile,remark,isoper,psw,rights) "
                               "VALUES('000','系统管理员','','','',1,'',:rights)"),
                {allRights});

        // Supplies the ids the member row below points to: 01, MV01 and YH01. No foreign key ties
        // them together, so an id changed here must be changed there too.
        db.execScript(QStringLiteral(
            "INSERT INTO memtypeinfo(mtypeid,mtypename) VALUES('01','折扣卡');"
            "INSERT INTO memtypeinfo(mtypeid,mtypename) VALUES('02','储值卡');"
            "INSERT INTO memlevel(levelid,levelname,mrebate,updatepoint) VALUES('MV01','普通会员',1,0);"
            "INSERT INTO memyh(yhid,yhname,category,yhremark,summoney,addmoney,factmoney,iflag) "
            "VALUES('YH01','无优惠','充值优惠','充值1元得1元',0,0,1,1);"
            "INSERT INTO paymodeinfo(pmid,paymode,remark,issys) VALUES('PM001','现金','',1);"
            "INSERT INTO paymodeinfo(pmid,paymode,remark,issys) VALUES('PM002','会员卡','',1);"
            "INSERT INTO paymodeinfo(pmid,paymode,remark,issys) VALUES('PM003','银行卡','',0);"));
        // Column and value are added as a pair, so the counts on both sides match: version 1 gets
        // neither, later ones ",memrebate" and ",1".
        const QString memberCols = version >= 2 ? QStringLiteral(",memrebate") : QString();
        const QString memberVals = version >= 2 ? QStringLiteral(",1") : QString();
        db.exec(
            QStringLiteral("INSERT INTO memberinfo(memid,mcid,mlid,psw,mname,jianma,sex,nation,birthday,"
                           "profession,tel,mobile,address,email,cardtype,cardid,myhid,state,integral,balance,"
                           "indate,exprisedate,introducer,autoupdate,remark,operatorid,birthdaytype,postcode,"
                           "isdef%1) VALUES('000','01','MV01','','散客','SK','男','汉族','','','','','','',"
                           "'身份证','','YH01','正常',0,0,:indate,'','',0,'','000','公历','',1%2)")
                .arg(memberCols, memberVals),
            {Clock::todayText()});
        db.commit();
    } catch (...) {
        // SQLite rolls back by itself after some errors, such as a full disk, and a ROLLBACK
        // without an open transaction is an error of its own.
        if (db.inTransaction())
            db.rollback();
        throw;
    }
}

} // namespace tp::Schema
