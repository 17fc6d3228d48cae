/*
 * Describes three stock lists as data and opens each as a modal window. A description function
 * fills a QueryListDescription with the controls, the columns, the print template and a few
 * lambdas. The lambdas get the current control values as QueryListValues and answer with a
 * statement or with the value of a print variable, so they hold no state of their own. Two lists
 * need more than a description and subclass the base window: one retitles a column when its
 * drop-down changes, the other can run the query with the search text blanked.
 */
#include "StockLists.h"

#include "DataGrid.h"
#include "StockQueries.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>

using namespace tp::goods;
using tp::FooterKind;
using tp::QueryListColumn;

namespace
{

// The rights of the stock lists' export and print buttons.
constexpr int kExportRight = 219;
constexpr int kPrintRight = 220;

// Keeps the 库存信息| prefix that the sumnum column's title carries too, so a retitled limit column
// stays under the same heading. The clamp turns the -1 a combo box reports for no selection into
// 0, the title of the first kind.
QString stockLimitTitle(int kind)
{
    return QStringLiteral("库存信息|") + warningLimitTitle(WarningKind(qBound(0, kind, 1)));
}

} // namespace

tp::QueryListDescription curStorageDescription()
{
    tp::QueryListDescription d;
    d.objectName = QStringLiteral("CurStorageFrm");
    d.caption = QStringLiteral("当前库存查询");
    d.search.on = true;
    d.search.name = QStringLiteral("LabeledEdit1");
    d.search.label = QStringLiteral("万能模糊查询：");
    // The position of an entry is its value: the statement below casts the index to StockFilter,
    // so reordering the texts changes which filter each one picks.
    d.combos = {{QStringLiteral("ComboBox1"),
                 QString(),
                 {QStringLiteral("显示库存大于零商品"), QStringLiteral("显示库存等于零商品"),
                  QStringLiteral("显示库存小于零商品"), QStringLiteral("显示所有商品")}}};
    d.tree.on = true;
    d.runText = QStringLiteral("查询");
    // The tree's node counts only when the tree asked for the run; a leaf takes its own id, a
    // node with children its whole subtree.
    d.statement = [](const tp::QueryListValues& v) {
        // value(0) gives 0 when there is no combo value and the clamp lifts -1 to 0, so both cases
        // fall back to the first entry, 显示库存大于零商品. The upper bound 3 matches the four entries and
        // must grow with them.
        return currentStockQuery(v.text, v.fromTree ? v.categoryId : QString(), v.categoryHasChildren,
                                 StockFilter(qBound(0, v.combos.value(0), 3)));
    };
    d.keyField = QStringLiteral("goodsid");
    d.order = {{QStringLiteral("goodsid")}};
    // The footer puts its label under goodsid, counts the rows under goodsname and sums sumnum and
    // kcmoney. costprice gets no footer, as a sum of unit prices says nothing.
    d.columns = {
        {"goodsid", "商品信息|商品编码", 100, {}, FooterKind::Text, "合计："},
        {"goodsname", "商品信息|商品品名", 160, {}, FooterKind::Count, "0个品种"},
        {"barcode", "商品信息|商品条码", 110},
        {"spec", "商品信息|规格", 70},
        {"unit", "商品信息|单位", 50},
        {"category", "商品信息|类别", 90},
        {"sumnum", "库存信息|当前库存", 80, "0.0", FooterKind::Sum},
        {"costprice", "库存信息|成本价", 80, "￥0.00"},
        {"kcmoney", "库存信息|库存金额", 100, "￥0.00", FooterKind::Sum, "￥0.00", true},
    };
    d.exportRight = kExportRight;
    d.printRight = kPrintRight;
    d.templateFile = QStringLiteral("curstoragerpt.fr3");
    d.datasetName = QStringLiteral("frxDBD_CurStorage");
    return d;
}

void ShowCurStorage(QWidget* parent)
{
    // The window lives on the stack; exec() blocks until it is closed, and it is destroyed on
    // return.
    tp::QueryListFrm frm(curStorageDescription(), parent);
    frm.exec();
}

tp::QueryListDescription storageWorningDescription()
{
    tp::QueryListDescription d;
    d.objectName = QStringLiteral("StorageWorningFrm");
    d.caption = QStringLiteral("库存预警报表");
    // The index is cast to WarningKind in the statement, in printValue and in stockLimitTitle, so
    // the two entries must stand in the order of the enum's values.
    d.combos = {{QStringLiteral("ComboBox1"),
                 QStringLiteral("预警类型："),
                 {warningKindText(WarningKind::Low), warningKindText(WarningKind::High)}}};
    d.search.on = true;
    d.search.name = QStringLiteral("LabeledEdit1");
    d.search.label = QStringLiteral("万能模糊查询：");
    d.search.pauseMs = 300; // every change of the text runs the list, once the typing pauses
    d.tree.on = true;
    d.runText = QStringLiteral("汇总");
    // A chosen category always takes its sub-categories.
    d.statement = [](const tp::QueryListValues& v) {
        return stockWarningQuery(v.text, v.fromTree ? v.categoryId : QString(),
                                 WarningKind(qBound(0, v.combos.value(0), 1)));
    };
    d.keyField = QStringLiteral("goodsid");
    d.order = {{QStringLiteral("goodsid")}};
    // yjsl starts with the title of kind 0, which fits the first entry of the drop-down; from then
    // on TStorageWorningFrm keeps the title in step.
    d.columns = {
        {"goodsid", "商品信息|商品编码", 100, {}, FooterKind::Text, "合计："},
        {"goodsname", "商品信息|商品品名", 180, {}, FooterKind::Count, "0个品种"},
        {"unit", "商品信息|单位", 50},
        {"category", "商品信息|类别", 100},
        {"yjsl", stockLimitTitle(0), 80, "0.0"},
        {"sumnum", "库存信息|当前库存", 80, "0.0", FooterKind::Sum},
    };
    d.exportRight = kExportRight;
    d.printRight = kPrintRight;
    d.templateFile = QStringLiteral("storageworningrpt.fr3");
    d.datasetName = QStringLiteral("frxDBD_CurStorage");
    // The kind as the drop-down shows it now, also before the list has followed it.
    d.printValue = [](const tp::QueryListValues& v, const QString& name) -> QVariant {
        const WarningKind kind = WarningKind(qBound(0, v.combos.value(0), 1));
        if (name.compare(QStringLiteral("预警类型"), Qt::CaseInsensitive) == 0)
            return warningKindText(kind);
        if (name.compare(QStringLiteral("预警数量"), Qt::CaseInsensitive) == 0)
            return warningLimitTitle(kind);
        // A variable name that is neither of the two gives an invalid QVariant.
        return QVariant();
    };
    return d;
}

TStorageWorningFrm::TStorageWorningFrm(QWidget* parent)
    : tp::QueryListFrm(storageWorningDescription(), parent)
{
    // The box is found by the object name given in storageWorningDescription, after the base
    // constructor has built the controls. A name changed in only one of the two places would leave
    // kindBox null and the title would no longer follow the choice.
    kindBox = findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    connect(kindBox, &QComboBox::currentIndexChanged, this,
            [this](int kind) { grid()->setColumnTitle(QStringLiteral("yjsl"), stockLimitTitle(kind)); });
}

void ShowStorageWorning(QWidget* parent)
{
    TStorageWorningFrm frm(parent);
    frm.exec();
}

tp::QueryListDescription qtKcBdRptDescription()
{
    tp::QueryListDescription d;
    d.objectName = QStringLiteral("QtKcBdRptFrm");
    d.caption = QStringLiteral("库存盘点报表");
    d.dates.on = true;
    d.search.on = true;
    d.search.name = QStringLiteral("LabeledEdit1");
    d.search.label = QStringLiteral("万能模糊查询（商品编号、条码、品名、简码）：");
    d.search.pauseMs = 300;
    d.runName.clear(); // "汇总" is the window's own: it runs without the search text
    d.statement = [](const tp::QueryListValues& v) {
        // With no text the pattern is a bare %, which LIKE matches with any non-null value, so the
        // date range alone decides. A typed text goes through searchPattern first.
        return stockTakingQuery(v.from, v.to, v.text.isEmpty() ? QStringLiteral("%") : searchPattern(v.text));
    };
    // The line's own id is the key, because the same goodsid can be counted in several documents
    // of the range and one transcode can cover several lines.
    d.keyField = QStringLiteral("lineid");
    // Sorting by document number keeps the lines of one stock-taking together.
    d.order = {{QStringLiteral("transcode")}};
    d.columns = {
        {"transdate", "日期", 90},
        {"transtype", "类型", 70},
        {"transcode", "单号", 130},
        {"goodsid", "商品编号", 100},
        {"goodsname", "品名", 160},
        {"unit", "单位", 50},
        {"goodscost", "单价", 80, "￥0.00"},
        {"num", "变动数量", 80, {}, FooterKind::Sum},
        {"summoney", "变动金额", 90, "￥0.00", FooterKind::Sum, "￥0.00", true},
        {"remark", "备注", 120},
    };
    d.templateFile = QStringLiteral("otherstoragebdrpt.fr3");
    d.datasetName = QStringLiteral("frxDBD_OtherBD");
    // The printed range comes from the values handed in, as yyyy-MM-dd text; the names are
    // compared without regard to case.
    d.printValue = [](const tp::QueryListValues& v, const QString& name) -> QVariant {
        if (name.compare(QStringLiteral("开始日期"), Qt::CaseInsensitive) == 0)
            return v.from.toString(QStringLiteral("yyyy-MM-dd"));
        if (name.compare(QStringLiteral("结束日期"), Qt::CaseInsensitive) == 0)
            return v.to.toString(QStringLiteral("yyyy-MM-dd"));
        return QVariant();
    };
    return d;
}

TQtKcBdRptFrm::TQtKcBdRptFrm(QWidget* parent) : tp::QueryListFrm(qtKcBdRptDescription(), parent)
{
    summaryButton = new QPushButton(QStringLiteral("汇总"), this);
    summaryButton->setObjectName(QStringLiteral("BitBtn1"));
    // Before the stretch that closes the filter row.
    filterRow()->insertWidget(filterRow()->count() - 1, summaryButton);
    connect(summaryButton, &QPushButton::clicked, this, &TQtKcBdRptFrm::summaryClick);
}

// Raises the flag for this one run only. It works because runQuery collects the values through
// readValues before it returns; if the run were put off until later, the flag would be down again
// and the search text would count.
void TQtKcBdRptFrm::summaryClick()
{
    m_withoutText = true;
    runQuery();
    m_withoutText = false;
}

// Blanks the copy that goes to the query and leaves the search field alone. With 茶 in the field,
// typing lists the lines that match 茶, while 汇总 arrives at the statement with an empty text and so
// runs with %.
void TQtKcBdRptFrm::readValues(tp::QueryListValues& values) const
{
    if (m_withoutText)
        values.text.clear();
}

void ShowQtKcBdRpt(QWidget* parent)
{
    TQtKcBdRptFrm frm(parent);
    frm.exec();
}
