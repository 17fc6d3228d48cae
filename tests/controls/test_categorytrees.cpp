/*
 * Fills three kinds of tree from one program database and compares their shape with the table's
 * parent ids. Rows go into a temporary database, the load routines read them, and each fill
 * routine builds its tree downwards from root id "0". The load comes after the inserts and before
 * the fills, and the same goods rows serve both the plain tree and the combo.
 */
#include "AppGlobals.h"
#include "CategoryTrees.h"
#include "SharedRoutines.h"
#include "TCheckTree.h"
#include "TestSupport.h"

#include <QStandardItemModel>
#include <QTreeWidget>
#include <QtTest>

class TestCategoryTrees : public QObject
{
    Q_OBJECT
private slots:
    void treesFollowTheTable();
};

void TestCategoryTrees::treesFollowTheTable()
{
    tp::test::TestProgramDir dir;
    dir.db().execScript(
        "insert into goodscategory(categoryid,category,parentid) values('G01','食品','0');"
        "insert into goodscategory(categoryid,category,parentid) values('G0101','饮料','G01');"
        "insert into goodscategory(categoryid,category,parentid) values('G02','日用','0');"
        "insert into goodscategory(categoryid,category,parentid) values('X9','无主','NONE');");
    LoadGoodsCategories();
    QTreeWidget tree;
    FillCategoryTree("0", nullptr, &tree);
    QCOMPARE(tree.topLevelItemCount(), 2);
    QCOMPARE(tree.topLevelItem(0)->text(0), QStringLiteral("食品"));
    QCOMPARE(tree.topLevelItem(0)->child(0)->data(0, CategoryIdRole).toString(), QStringLiteral("G0101"));

    TreeCombo combo;
    FillCategoryCombo("0", nullptr, &combo);
    QCOMPARE(combo.treeModel()->rowCount(), 2);
    QVERIFY(combo.selectId("G0101"));
    QCOMPARE(combo.currentId(), QStringLiteral("G0101"));
    QCOMPARE(combo.currentText(), QStringLiteral("饮料"));
    // X9 names NONE as its parent, and no row has that id, so a walk down from "0" does not reach
    // it. The two top-level rows are therefore G01 and G02.
    QVERIFY(!combo.selectId("X9"));

    LoadRightsInfo();
    TCheckTree rights;
    FillRightsTree("0", nullptr, &rights);
    QCOMPARE(rights.topLevelItemCount(), 5);
    QCOMPARE(rights.topLevelItem(4)->text(0), QStringLiteral("系统管理"));
    QCOMPARE(rights.topLevelItem(4)->childCount(), 8);
}

QTEST_MAIN(TestCategoryTrees)
#include "test_categorytrees.moc"
