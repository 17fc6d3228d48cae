/*
 * Exercises MemTable both as a table with a cursor and as a Qt item model over the same rows. Each
 * test builds its own table, gives it the six fields of cartFields, and then appends, edits, finds
 * or deletes rows while watching the record number. Values are converted to the field's type when
 * stored, whichever way they come in: setValue, setRows or the model's setData. An empty table is
 * at eof with record number -1.
 */
#include "MemTable.h"

#include <QSignalSpy>
#include <QtTest>

using namespace tp;

class TestMemTable : public QObject
{
    Q_OBJECT
private slots:
    void fieldsRowsAndCursor();
    void valuesAreTypedWhenSet();
    void deleteMovesToTheFollowingRow();
    void modelFollowsEdits();
    void setRowsReplacesEveryRowAtOnce();
};

namespace
{
void cartFields(MemTable& t)
{
    t.setFields({{"goodsid", FieldType::Text, 30},
                 {"goodsname", FieldType::Text, 50},
                 {"saleprice", FieldType::Currency},
                 {"amount", FieldType::Float},
                 {"integral", FieldType::Integer},
                 {"isFree", FieldType::Boolean}});
}
} // namespace

void TestMemTable::setRowsReplacesEveryRowAtOnce()
{
    MemTable t;
    cartFields(t);
    t.append();
    // The spies start after the append, so they count only what setRows emits: one reset and no
    // row insertions.
    QSignalSpy resets(&t, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&t, &QAbstractItemModel::rowsInserted);
    // Values are typed as setValue types them; a short row is filled with Null.
    t.setRows({{"A1", "甲", 1.23456, "2", 3.7, 1}, {"B2"}});
    QCOMPARE(resets.count(), 1);
    QCOMPARE(inserts.count(), 0);
    QCOMPARE(t.recordCount(), 2);
    QCOMPARE(t.recNo(), 0);
    // Currency keeps four decimals: 1.23456 is stored as 1.2346.
    QCOMPARE(t.value(0, "saleprice").toDouble(), 1.2346);
    QCOMPARE(t.value(0, "amount").toDouble(), 2.0);
    QCOMPARE(t.value(0, "isFree").toBool(), true);
    QVERIFY(t.value(1, "goodsname").isNull());
    t.setRows({});
    QVERIFY(t.eof());
    QCOMPARE(t.recNo(), -1);
}

void TestMemTable::fieldsRowsAndCursor()
{
    MemTable t;
    cartFields(t);
    QVERIFY(t.isEmpty());
    QVERIFY(t.eof());
    QCOMPARE(t.recNo(), -1);
    QCOMPARE(t.fieldIndex("ISFREE"), 5);
    QCOMPARE(t.fieldIndex("nosuch"), -1);

    for (const char* id : {"A1", "b2", "C3"}) {
        // append makes the new row current, so the setValue after it writes there; after three
        // rounds the record number is 2.
        t.append();
        t.setValue("GoodsId", QString::fromLatin1(id));
    }
    QCOMPARE(t.recordCount(), 3);
    QCOMPARE(t.recNo(), 2);
    QStringList seen;
    for (t.first(); !t.eof(); t.next())
        seen << t.str("goodsid");
    QCOMPARE(seen, QStringList({"A1", "b2", "C3"}));

    // The search ignores case, so "B2" finds "b2" in row 1. A failed search leaves the cursor
    // where it was.
    QVERIFY(t.locate("goodsid", "B2"));
    QCOMPARE(t.recNo(), 1);
    QVERIFY(!t.locate("goodsid", "zz"));
    QCOMPARE(t.recNo(), 1);

    QVERIFY_THROWS_EXCEPTION(std::runtime_error, t.value("nosuch"));
    t.clear();
    QVERIFY(t.eof());
    // After clear there is no current row to write to, so setValue throws although the field
    // exists.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, t.setValue("goodsid", "x"));
}

void TestMemTable::valuesAreTypedWhenSet()
{
    MemTable t;
    cartFields(t);
    t.append();
    t.setValue("saleprice", 3.14159);
    t.setValue("amount", "1.5");
    t.setValue("integral", 2.0);
    t.setValue("isFree", 1);
    // A whole number stored in a text field loses its decimal part: 1001.0 becomes "1001".
    t.setValue("goodsname", 1001.0);
    QCOMPARE(t.num("saleprice"), 3.1416);
    QCOMPARE(t.value("amount").typeId(), int(QMetaType::Double));
    QCOMPARE(t.num("amount"), 1.5);
    QCOMPARE(t.value("integral").typeId(), int(QMetaType::LongLong));
    QCOMPARE(t.flag("isFree"), true);
    QCOMPARE(t.str("goodsname"), QStringLiteral("1001"));
    QVERIFY(t.value("goodsid").isNull());

    t.append();
    t.setValue("saleprice", 0.1);
    t.append();
    t.setValue("saleprice", 0.2);
    QCOMPARE(t.sum("saleprice"), 3.4416); // money sums carry no binary noise
    // QCOMPARE on doubles tolerates tiny differences; the plain == demands that 3.1416 + 0.1 + 0.2
    // gives exactly the double 3.4416.
    QVERIFY(t.sum("saleprice") == 3.4416);
}

void TestMemTable::deleteMovesToTheFollowingRow()
{
    MemTable t;
    cartFields(t);
    for (int i = 0; i < 4; ++i) {
        t.append();
        t.setValue("integral", i);
    }
    // The rows hold 0, 1, 2, 3. Deleting row 1 leaves 0, 2, 3 with the cursor still at 1, now on
    // 2. Deleting the last row has no follower, so the cursor steps back to row 1.
    t.setRecNo(1);
    t.deleteCurrent();
    QCOMPARE(t.recNo(), 1);
    QCOMPARE(t.integer("integral"), 2);
    t.last();
    t.deleteCurrent();
    QCOMPARE(t.recNo(), 1);
    QCOMPARE(t.integer("integral"), 2);
    t.deleteRow(0);
    // With row 0 gone, the current row holding 2 moves from index 1 to 0, and the cursor follows
    // it.
    QCOMPARE(t.recNo(), 0);
    t.deleteCurrent();
    QCOMPARE(t.recNo(), -1);
    QVERIFY(t.eof());
}

void TestMemTable::modelFollowsEdits()
{
    MemTable t;
    cartFields(t);
    QSignalSpy changed(&t, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&t, &QAbstractItemModel::rowsInserted);
    QSignalSpy current(&t, &MemTable::currentRowChanged);
    t.append();
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(current.last().at(0).toInt(), 0);
    t.setValue("amount", 2);
    QCOMPARE(changed.count(), 1);
    // Model columns follow the order of the fields, so column 3 is amount and column 2, edited
    // below, is saleprice.
    QCOMPARE(t.data(t.index(0, 3)).toString(), QStringLiteral("2"));
    // Edits through the model are typed like edits through the table.
    QVERIFY(t.setData(t.index(0, 2), "9.87654"));
    QCOMPARE(t.num("saleprice"), 9.8765);
    QCOMPARE(t.headerData(1, Qt::Horizontal).toString(), QStringLiteral("goodsname"));
}

QTEST_MAIN(TestMemTable)
#include "test_memtable.moc"
