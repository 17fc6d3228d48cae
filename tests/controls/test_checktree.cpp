/*
 * Drives a check tree with real mouse and key events and compares the state of its six nodes, the
 * signals it emits and Qt's own check role. Each test builds a fresh fixture whose counters start
 * at zero, acts on a node, then reads the states by index. With cascading on, a change runs down
 * to the children and the parent is recomputed from them; with it off, nodes change alone. Setting
 * all states at once skips both the signals and the cascade.
 */
#include "TCheckTree.h"

#include <QtTest>

using CS = TCheckTree::TCheckCheckState;

// group (0) with a, b, c (1..3); other (4) with d (5)
struct Tree {
    TCheckTree tree;
    QTreeWidgetItem* group;
    QList<QTreeWidgetItem*> kids;
    QTreeWidgetItem* other;
    QTreeWidgetItem* d;
    int changing = 0;
    int changed = 0;
    int childrenUpdates = 0;

    // The signals are connected after the nodes exist, so the counters cover only what a test does
    // to the finished tree.
    Tree()
    {
        group = new QTreeWidgetItem(&tree, {QStringLiteral("group")});
        for (const char* n : {"a", "b", "c"})
            kids << new QTreeWidgetItem(group, {QString::fromLatin1(n)});
        other = new QTreeWidgetItem(&tree, {QStringLiteral("other")});
        d = new QTreeWidgetItem(other, {QStringLiteral("d")});
        QObject::connect(&tree, &TCheckTree::stateChanging,
                         [this](QTreeWidgetItem*, CS, bool*) { ++changing; });
        QObject::connect(&tree, &TCheckTree::stateChange, [this](QTreeWidgetItem*, CS) { ++changed; });
        QObject::connect(&tree, &TCheckTree::updateChildren, [this] { ++childrenUpdates; });
        tree.resize(300, 300);
        // Children are clicked at their place on screen, so the groups have to be open and the
        // window shown before checkBoxRect is used.
        tree.expandAll();
        tree.show();
        if (!QTest::qWaitForWindowExposed(&tree))
            qWarning("tree not exposed");
    }
    // A failed QVERIFY in here returns from this helper only; the calling test runs on and fails
    // at its own comparisons.
    void clickBox(QTreeWidgetItem* item)
    {
        const QRect box = tree.checkBoxRect(item);
        QVERIFY(box.isValid());
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, box.center());
    }
    QList<CS> states() const
    {
        QList<CS> out;
        // The indexes run parent first: 0 is group, 1 to 3 are a to c, 4 is other and 5 is d.
        // Expected lists are written in that order.
        for (int i = 0; i < 6; ++i)
            out << tree.GetItemState(i);
        return out;
    }
};

class TestCheckTree : public QObject
{
    Q_OBJECT
private slots:
    void newNodesAreUnchecked();
    void checkingAGroupCascades();
    void cascadeOff();
    void setAllItemStatesFiresNothing();
    void refusedChangeStillRecomputes();
    void clickOnTextOnlySelects();
    void spaceToggles();
    void unknownNodes();
    void setItemState();
};

void TestCheckTree::newNodesAreUnchecked()
{
    Tree t;
    QCOMPARE(t.states(), QList<CS>(6, TCheckTree::csUnchecked));
    QCOMPARE(t.tree.itemAtIndex(4), t.other); // parents before their children
    QCOMPARE(t.tree.indexOfNode(t.d), 5);
    // Qt's own check handling is off: the item is not user-checkable nor auto tri-state.
    QVERIFY(!(t.group->flags() & (Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate)));
}

void TestCheckTree::checkingAGroupCascades()
{
    Tree t;
    t.clickBox(t.group);
    QCOMPARE(t.states(),
             (QList<CS>{TCheckTree::csChecked, TCheckTree::csChecked, TCheckTree::csChecked,
                        TCheckTree::csChecked, TCheckTree::csUnchecked, TCheckTree::csUnchecked}));
    QCOMPARE(t.group->checkState(0), Qt::Checked);
    QCOMPARE(t.childrenUpdates, 1);

    // With a off and b and c still on, the group is recomputed as partly checked, in the tree's
    // own state and in Qt's role alike.
    t.clickBox(t.kids[0]);
    QCOMPARE(t.tree.itemState(t.kids[0]), TCheckTree::csUnchecked);
    QCOMPARE(t.tree.itemState(t.group), TCheckTree::csPartiallyChecked);
    QCOMPARE(t.group->checkState(0), Qt::PartiallyChecked);

    t.clickBox(t.kids[1]);
    QCOMPARE(t.tree.itemState(t.group), TCheckTree::csPartiallyChecked);
    t.clickBox(t.kids[2]);
    QCOMPARE(t.tree.itemState(t.group), TCheckTree::csUnchecked);

    // A partly checked group becomes checked on a click.
    t.clickBox(t.kids[2]);
    QCOMPARE(t.tree.itemState(t.group), TCheckTree::csPartiallyChecked);
    t.clickBox(t.group);
    QCOMPARE(t.states().mid(0, 4), QList<CS>(4, TCheckTree::csChecked));
}

void TestCheckTree::cascadeOff()
{
    Tree t;
    t.tree.setCascadeChecks(false);
    t.clickBox(t.group);
    QCOMPARE(t.states(),
             (QList<CS>{TCheckTree::csChecked, TCheckTree::csUnchecked, TCheckTree::csUnchecked,
                        TCheckTree::csUnchecked, TCheckTree::csUnchecked, TCheckTree::csUnchecked}));
    t.clickBox(t.kids[1]);
    QCOMPARE(t.tree.itemState(t.kids[1]), TCheckTree::csChecked);
    QCOMPARE(t.tree.itemState(t.group), TCheckTree::csChecked);
    // One change for the group and one for b: with cascading off neither click touches a parent or
    // a child.
    QCOMPARE(t.changed, 2);
}

void TestCheckTree::setAllItemStatesFiresNothing()
{
    Tree t;
    t.tree.SetAllItemStates(TCheckTree::csChecked);
    QCOMPARE(t.states(), QList<CS>(6, TCheckTree::csChecked));
    t.tree.SetAllItemStates(TCheckTree::csUnchecked);
    QCOMPARE(t.states(), QList<CS>(6, TCheckTree::csUnchecked));
    QCOMPARE(t.changing, 0);
    QCOMPARE(t.changed, 0);
    QCOMPARE(t.childrenUpdates, 0);
}

void TestCheckTree::refusedChangeStillRecomputes()
{
    Tree t;
    // a and b checked by hand, the group left as it is (unchecked)
    t.tree.SetAllItemStates(TCheckTree::csUnchecked);
    // Cascading is off while a and b are clicked, because otherwise the group would turn partly
    // checked and the mixed starting state could not be built.
    t.tree.setCascadeChecks(false);
    t.clickBox(t.kids[0]);
    t.clickBox(t.kids[1]);
    QCOMPARE(t.tree.itemState(t.group), TCheckTree::csUnchecked);
    t.tree.setCascadeChecks(true);

    QObject::connect(&t.tree, &TCheckTree::stateChanging, [&](QTreeWidgetItem* node, CS, bool* allow) {
        if (node == t.group && node->isSelected())
            *allow = false;
    });
    // Making the group current also selects it, and the slot above refuses only while the group is
    // selected.
    t.tree.setCurrentItem(t.group);
    const int changedBefore = t.changed;
    t.clickBox(t.group);
    // the group keeps its state, its children follow that state, then the group is recomputed
    QCOMPARE(t.states().mid(0, 4), QList<CS>(4, TCheckTree::csUnchecked));
    // c was unchecked already, yet the expected count includes it: the pass over the children
    // reports each of them, changed or not.
    QCOMPARE(t.changed - changedBefore, 3); // the three children only: the group refused
}

void TestCheckTree::clickOnTextOnlySelects()
{
    Tree t;
    const QRect r = t.tree.visualItemRect(t.kids[1]);
    // The point lies five pixels inside the item's right edge, on the text side and away from the
    // box.
    QTest::mouseClick(t.tree.viewport(), Qt::LeftButton, {}, QPoint(r.right() - 5, r.center().y()));
    QCOMPARE(t.tree.currentItem(), t.kids[1]);
    QCOMPARE(t.states(), QList<CS>(6, TCheckTree::csUnchecked));
    QCOMPARE(t.changing, 0);
}

void TestCheckTree::spaceToggles()
{
    Tree t;
    t.tree.setFocus();
    t.tree.setCurrentItem(t.other);
    QTest::keyClick(&t.tree, Qt::Key_Space);
    QCOMPARE(t.tree.itemState(t.other), TCheckTree::csChecked);
    QCOMPARE(t.tree.itemState(t.d), TCheckTree::csChecked);
    QCOMPARE(t.tree.currentItem(), t.other); // no search by space
    QTest::keyClick(&t.tree, Qt::Key_Space);
    QCOMPARE(t.tree.itemState(t.d), TCheckTree::csUnchecked);
}

void TestCheckTree::unknownNodes()
{
    Tree t;
    t.tree.SetAllItemStates(TCheckTree::csUnknown);
    QCOMPARE(t.group->data(0, Qt::CheckStateRole), QVariant()); // no box
    // An unknown node has no box to click, so toggle is called directly; it leaves the state alone
    // and does not even ask through stateChanging.
    t.tree.toggle(t.group);
    QCOMPARE(t.tree.itemState(t.group), TCheckTree::csUnknown);
    QCOMPARE(t.changing, 0);

    // a child checked among unknown ones: the parent is checked; all unknown: unchecked
    t.tree.SetItemState(1, TCheckTree::csChecked);
    // b and c are still unknown and do not count against a, so the group is checked and not partly
    // checked.
    QCOMPARE(t.tree.itemState(t.group), TCheckTree::csChecked);
    t.tree.SetItemState(5, TCheckTree::csUnknown);
    QCOMPARE(t.tree.itemState(t.other), TCheckTree::csUnknown); // same state: nothing happens
}

void TestCheckTree::setItemState()
{
    Tree t;
    t.tree.SetItemState(0, TCheckTree::csChecked);
    QCOMPARE(t.states().mid(0, 4), QList<CS>(4, TCheckTree::csChecked));
    // The first call cascaded and raised events, so the counter is reset before the repeated call
    // is measured.
    t.changing = 0;
    t.tree.SetItemState(0, TCheckTree::csChecked); // unchanged: no events
    QCOMPARE(t.changing, 0);
    // Index 2 is b; a and c stay checked, which leaves the group partly checked.
    t.tree.SetItemState(2, TCheckTree::csUnchecked);
    QCOMPARE(t.tree.GetItemState(0), TCheckTree::csPartiallyChecked);
}

QTEST_MAIN(TestCheckTree)
#include "test_checktree.moc"
