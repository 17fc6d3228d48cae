/*
 * Drives saving, loading, deleting and searching of suppliers against a temporary shop database. A
 * test first creates its own TestProgramDir, then takes tp::currentShop() and in most cases seeds
 * the same three suppliers, so every data row starts from the same state. Results are checked from
 * two sides: the returned Outcome (ok, text, focus, kind) and the Supplierinfo rows read back with
 * plain SQL, which show what was really stored. The order matters, since the shop is opened on the
 * directory that the test has just set up.
 */
#include "Shop.h"
#include "Suppliers.h"
#include "TestSupport.h"

#include <QtTest>

using namespace tp::goods;

namespace
{

// Area and indate are the same for every record. The search case for 南山 relies on this: it would
// match all seeded suppliers if the area were searched.
SupplierRecord supplier(const QString& id, const QString& name, const QString& jianma = QString(),
                        const QString& linker = QString(), const QString& tel = QString())
{
    SupplierRecord r;
    r.supplierId = id;
    r.name = name;
    r.jianma = jianma;
    r.linker = linker;
    r.tel = tel;
    r.area = QStringLiteral("南山区");
    r.indate = QStringLiteral("2026-12-01");
    return r;
}

// G010 is inserted last although it sorts first, so a list in id order cannot come from insertion
// order by chance. A failing QVERIFY returns only from this helper; the calling test runs on,
// already marked as failed.
void addSuppliers(tp::Shop& shop)
{
    for (const SupplierRecord& r : {supplier("S001", "华南食品", "HNSP", "刘一", "0755-1234"),
                                    supplier("S002", "东方百货", "DFBH", "陈二", "020-5678"),
                                    supplier("G010", "广源批发", "GYPF", "张三", "13800001111")})
        QVERIFY(saveSupplier(shop, r).ok);
}

// Keeps the order of the result, so comparing the list also checks the sorting.
QStringList ids(const tp::Recordset& rs)
{
    QStringList out;
    for (int r = 0; r < rs.rowCount(); ++r)
        out << rs.value(r, rs.fieldIndex(QStringLiteral("Supplierid"))).toString();
    return out;
}

// An unknown id gives a recordset with no rows, which callers test through rowCount().
tp::Recordset row(tp::Connection& db, const QString& id)
{
    return db.query(QStringLiteral("select * from Supplierinfo where Supplierid=:id"), {id});
}

} // namespace

class TestSuppliers : public QObject
{
    Q_OBJECT
private slots:
    void addTrimsAndWritesEveryColumn();
    void refusals_data();
    void refusals();
    void editKeepsTheId();
    void deleteOnlyWhenNoDocumentNamesIt_data();
    void deleteOnlyWhenNoDocumentNamesIt();
    void search_data();
    void search();
    void idByName();
};

void TestSuppliers::addTrimsAndWritesEveryColumn()
{
    tp::test::TestProgramDir dir;
    tp::Shop shop = tp::currentShop();
    // Blanks surround the values here and in the remark; the stored row must hold them trimmed.
    SupplierRecord r = supplier(" S001 ", " 华南食品 ", " HNSP ", " 刘一 ", " 0755-1234 ");
    r.mobile = "139";
    r.fax = "fax";
    r.address = "深圳";
    r.postcode = "518000";
    r.email = "a@b.cn";
    r.homepage = "hp";
    r.bankname = "工行";
    r.bankcode = "6222";
    r.taxcode = "TX";
    r.remark = " 月结 ";
    QVERIFY(saveSupplier(shop, r).ok);
    const tp::Recordset rs = row(dir.db(), "S001");
    QCOMPARE(rs.rowCount(), 1);
    // want and cols run in parallel: want[i] is the value expected in column cols[i]. A new column
    // needs an entry at the same place in both lists.
    const QStringList want{"S001", "华南食品", "HNSP",   "刘一",   "0755-1234",  "139",
                           "fax",  "深圳",     "518000", "南山区", "2026-12-01", "a@b.cn",
                           "hp",   "工行",     "6222",   "TX",     "月结"};
    const QStringList cols{"Supplierid", "Supplier", "jianma",   "linker",  "tel",    "mobile",
                           "fax",        "address",  "postcode", "area",    "indate", "email",
                           "homepage",   "bankname", "bankcode", "taxcode", "remark"};
    // Columns are read by name, so their order in the table does not matter.
    for (int i = 0; i < cols.size(); ++i)
        QCOMPARE(rs.str(cols[i]), want[i]);
}

void TestSuppliers::refusals_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // An id of blanks alone counts as missing. The name is valid, so only the id can cause the
    // refusal.
    QTest::newRow("blank id") << "  "
                              << "新供应商"
                              << "请填写客户编号！"
                              << "Edit1";
    QTest::newRow("blank name") << "S009"
                                << " "
                                << "请填写客户名称！"
                                << "Edit2";
    // Checked before the insert, also in another letter case (ids compare without regard to case).
    QTest::newRow("id held") << "S001"
                             << "重复"
                             << "供应商编号【S001】已存在，请更换！"
                             << "Edit1";
    // The message quotes the id as it was typed, s001, and not the stored S001.
    QTest::newRow("id held, other case") << "s001"
                                         << "重复"
                                         << "供应商编号【s001】已存在，请更换！"
                                         << "Edit1";
}

void TestSuppliers::refusals()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    tp::test::TestProgramDir dir;
    tp::Shop shop = tp::currentShop();
    addSuppliers(shop);
    const tp::Outcome r = saveSupplier(shop, supplier(id, name));
    QVERIFY(!r.ok);
    QCOMPARE(r.text, message);
    QCOMPARE(r.focus, focus);
    // Still three rows, and S001 keeps its name: the refused save neither inserted a second row
    // nor overwrote the first.
    QCOMPARE(dir.db().scalar("select count(*) from Supplierinfo").toInt(), 3);
    QCOMPARE(row(dir.db(), "S001").str("Supplier"), QStringLiteral("华南食品"));
}

void TestSuppliers::editKeepsTheId()
{
    tp::test::TestProgramDir dir;
    tp::Shop shop = tp::currentShop();
    addSuppliers(shop);
    SupplierRecord r = loadSupplier(shop.db, "S002");
    QCOMPARE(r.name, QStringLiteral("东方百货"));
    // On an edit the third argument of saveSupplier names the row to change. The id inside the
    // record is ignored, so no row IGNORED may appear and S002 stays S002.
    r.supplierId = "IGNORED";
    r.name = " 东方商场 ";
    r.tel = "";
    QVERIFY(saveSupplier(shop, r, "S002").ok);
    const tp::Recordset rs = row(dir.db(), "S002");
    QCOMPARE(rs.str("Supplier"), QStringLiteral("东方商场"));
    // A cleared field is stored as empty and does not fall back to the old number, while the
    // untouched linker is written back as loaded.
    QCOMPARE(rs.str("tel"), QString());
    QCOMPARE(rs.str("linker"), QStringLiteral("陈二"));
    QCOMPARE(row(dir.db(), "IGNORED").rowCount(), 0);
    // An edit still needs a name.
    r.name = "";
    QCOMPARE(saveSupplier(shop, r, "S002").text, QStringLiteral("请填写客户名称！"));
}

// Each row holds an SQL statement that makes a document name S001 through its csid, and whether
// the delete should then succeed.
void TestSuppliers::deleteOnlyWhenNoDocumentNamesIt_data()
{
    QTest::addColumn<QString>("naming"); // what names S001 as its party
    QTest::addColumn<bool>("deleted");
    QTest::newRow("nothing") << "" << true;
    QTest::newRow("a purchase")
        << "insert into transinfo(transcode,transtype,transdate,csid,operid,transmoney,"
           "factmoney,yhmoney,inoutflag) values('CG202612010001','采购入库',"
           "'2026-12-01 10:00:00','S001','001',-10,0,0,1)"
        << false;
    // The party is s001 in lower case, so the use check has to ignore letter case like the id
    // check does.
    QTest::newRow("a sale, id in other case")
        << "insert into transinfo(transcode,transtype,transdate,csid,operid,transmoney,factmoney,yhmoney,"
           "inoutflag) values('XS1','销售','2026-12-01 10:00:00','s001','001',10,10,0,-1)"
        << false;
    // Hung bills live in tmptransinfo, not transinfo, so the use check must look at both tables.
    QTest::newRow("a hung bill") << "insert into tmptransinfo(transcode,transdate,csid) values('GD1',"
                                    "'2026-12-01 10:00:00','S001')"
                                 << false;
}

void TestSuppliers::deleteOnlyWhenNoDocumentNamesIt()
{
    QFETCH(QString, naming);
    QFETCH(bool, deleted);
    tp::test::TestProgramDir dir;
    tp::Shop shop = tp::currentShop();
    addSuppliers(shop);
    if (!naming.isEmpty())
        dir.db().exec(naming);
    // The query and the delete must agree: a supplier in use is exactly one that deleteSupplier
    // refuses.
    QCOMPARE(supplierInUse(shop.db, "S001"), !deleted);
    // The name passed here is the one quoted in the refusal text below.
    const tp::Outcome r = deleteSupplier(shop, "S001", "华南食品");
    QCOMPARE(r.ok, deleted);
    QCOMPARE(row(dir.db(), "S001").rowCount(), deleted ? 0 : 1);
    if (!deleted) {
        QCOMPARE(r.text, QStringLiteral("供应商【华南食品】已被使用，不能删除。"));
        QCOMPARE(r.kind, tp::MsgIcon::Warning);
    }
    // Two rows left after a delete shows that only S001 went, three after a refusal that nothing
    // did.
    QCOMPARE(dir.db().scalar("select count(*) from Supplierinfo").toInt(), deleted ? 2 : 3);
}

void TestSuppliers::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    // Expected ids are in ascending order, so G010 comes first.
    QTest::newRow("empty: every supplier") << "" << QStringList{"G010", "S001", "S002"};
    QTest::newRow("part of an id") << "s0" << QStringList{"S001", "S002"};
    QTest::newRow("part of a name") << "百货" << QStringList{"S002"};
    QTest::newRow("short code, any case") << "hnsp" << QStringList{"S001"};
    QTest::newRow("contact person") << "张" << QStringList{"G010"};
    QTest::newRow("telephone") << "5678" << QStringList{"S002"};
    QTest::newRow("area is not searched") << "南山" << QStringList{};
    // The underscore stands for one character: S_0 matches the first three of S001 (S, 0, 0).
    QTest::newRow("_ is a wildcard") << "S_0" << QStringList{"S001", "S002"};
    QTest::newRow("% is a wildcard") << "华%品" << QStringList{"S001"};
    // A lone quote must give an empty result and no SQL error.
    QTest::newRow("quote is plain text") << "'" << QStringList{};
}

void TestSuppliers::search()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    tp::test::TestProgramDir dir;
    tp::Shop shop = tp::currentShop();
    addSuppliers(shop);
    const tp::Recordset rs = searchSuppliers(shop.db, text);
    QCOMPARE(ids(rs), expected);
    // All 17 columns come back, the same set that the add test checks.
    QCOMPARE(rs.fieldNames().size(), 17);
}

void TestSuppliers::idByName()
{
    tp::test::TestProgramDir dir;
    tp::Shop shop = tp::currentShop();
    addSuppliers(shop);
    QCOMPARE(supplierIdByName(shop.db, "东方百货"), QStringLiteral("S002"));
    QCOMPARE(supplierIdByName(shop.db, "东方"), QString()); // exactly the name only
    QCOMPARE(supplierIdByName(shop.db, ""), QString());
    // Names may repeat, only ids may not, so this second 东方百货 is accepted and makes the next
    // look-up ambiguous.
    QVERIFY(saveSupplier(shop, supplier("S003", "东方百货")).ok);
    QCOMPARE(supplierIdByName(shop.db, "东方百货"), QString()); // two have it: no choice
}

QTEST_MAIN(TestSuppliers)
#include "test_suppliers.moc"
