/*
 * Attaches Qt's model checker to the cart model, the pay list model and the grid model in front of
 * each, then adds, changes, sorts and removes rows. The checkers react to the signals of the
 * models, so they are attached before the rows come. Cart changes are made on the SaleCart itself,
 * and refresh or refreshRow then passes them on to the views.
 */
#include "DataGrid.h"
#include "TPosReckonFrm.h"
#include "TPosSaleFrame.h"

#include <QAbstractItemModelTester>
#include <QTableView>
#include <QtTest>

using namespace tp::pos;

// Qt's model checker over the cashier's cart and the settlement's pay list, each also shown in
// a grid, while lines come, change and go.

namespace
{

// The unit price is worked out from the total, 5 / 2 = 2.5 for the second line, so amount must not
// be zero.
SaleLine line(const QString& id, double amount, double money)
{
    SaleLine l;
    l.goodsid = id;
    l.goodsname = QStringLiteral("商品") + id;
    l.amount = amount;
    l.saleprice = money / amount;
    l.reprice = l.saleprice;
    l.totalmoney = money;
    return l;
}

// The values are thrown away; the point is to run data() for each cell and role.
void readAll(const QAbstractItemModel& m)
{
    for (int r = 0; r < m.rowCount(); ++r)
        for (int c = 0; c < m.columnCount(); ++c)
            for (int role : {Qt::DisplayRole, Qt::EditRole, Qt::TextAlignmentRole})
                m.data(m.index(r, c), role);
}

constexpr auto Failures = QAbstractItemModelTester::FailureReportingMode::QtTest;

} // namespace

class TestPosModels : public QObject
{
    Q_OBJECT
private slots:
    void cart();
    void payList();
};

void TestPosModels::cart()
{
    SaleCart cart;
    PosCartModel model(cart);
    QAbstractItemModelTester modelTester(&model, Failures);
    tp::DataGrid grid;
    QAbstractItemModelTester gridTester(grid.view()->model(), Failures);
    grid.addColumn("goodsid", "商品编号");
    grid.addColumn("totalmoney", "小计");
    grid.setColumnFooter("totalmoney", tp::FooterKind::Sum);
    grid.setSourceModel(&model);
    for (int i = 1; i <= 5; ++i) {
        cart.append(line(QString::number(i), i, i * 2.5));
        model.refresh();
    }
    QCOMPARE(grid.rowCount(), 5);
    // 2.5 × (1 + 2 + 3 + 4 + 5) = 37.5.
    QCOMPARE(grid.columnSum("totalmoney"), 37.5);
    grid.sortByColumn(1, Qt::DescendingOrder);
    cart.line(2).totalmoney = 100;
    model.refreshRow(2);
    // Raised from 7.5 to 100, the line must move to the top of the descending order after
    // refreshRow alone.
    QCOMPARE(grid.value(0, "totalmoney").toDouble(), 100.0);
    model.refreshRow(7); // no such line: nothing
    cart.removeAt(0);
    model.refresh();
    readAll(*grid.view()->model());
    cart.clear();
    model.refresh();
    QCOMPARE(grid.rowCount(), 0);
}

void TestPosModels::payList()
{
    PosPayListModel model;
    QAbstractItemModelTester modelTester(&model, Failures);
    tp::DataGrid grid;
    QAbstractItemModelTester gridTester(grid.view()->model(), Failures);
    grid.setSourceModel(&model);
    model.setRows({PayRow{QStringLiteral("现金"), 20, QStringLiteral("01")},
                   PayRow{QStringLiteral("储值卡"), 5.5, QStringLiteral("02")}});
    QCOMPARE(grid.rowCount(), 2);
    // No columns were added to this grid, so the three come from the model.
    QCOMPARE(grid.columnCount(), 3);
    readAll(*grid.view()->model());
    model.setRows({});
    QCOMPARE(grid.rowCount(), 0);
}

QTEST_MAIN(TestPosModels)
#include "test_pos_models.moc"
