/*
 * Lists goods for a search text or a category and returns the id of the row the user picks. The
 * first show, typing, Enter and a click on the tree's root all lead to SearchText, other tree
 * nodes to SearchCategory, and both fill the same grid through showResult. While the user types,
 * Edit1Change weighs the cost of the last text search against the pace of the keys, and either
 * searches at once or leaves it to the m_typingPause timer. The check box turns searching while
 * typing off, and its state is kept in setup.ini.
 */
#include "TSelGoodsFrm.h"

#include "AppGlobals.h"
#include "ApplyRights.h"
#include "DataGrid.h"
#include "DisplayFormat.h"
#include "IniFile.h"
#include "QueryRoutines.h"
#include "RecordsetModel.h"
#include "SharedRoutines.h"
#include "Shop.h"
#include "StoredCheck.h"
#include "TSysSetCls.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <limits>

namespace
{

const QString kSetupSection = QStringLiteral("setup");
const QString kSelGoodsKey = QStringLiteral("SelGoods");

// The name is appended without a separator, so AppPath has to end with one.
QString setupIniPath()
{
    return AppPath + QStringLiteral("setup.ini");
}

} // namespace

TSelGoodsFrm::TSelGoodsFrm(QWidget* parent) : PickerFrm(parent)
{
    setObjectName(QStringLiteral("SelGoodsFrm"));
    setWindowTitle(QStringLiteral("选择商品"));

    enterSearchBox = new QCheckBox(QStringLiteral("使用按回车键确定查询"), this);
    enterSearchBox->setObjectName(QStringLiteral("CheckBox1"));

    categoryTree = new QTreeWidget(this);
    categoryTree->setObjectName(QStringLiteral("TV1"));
    categoryTree->setHeaderHidden(true);
    categoryTree->setColumnCount(1);

    matchGrid->addColumn(QStringLiteral("goodsid"), QStringLiteral("商品编号"));
    matchGrid->addColumn(QStringLiteral("goodsname"), QStringLiteral("商品品名"), 172);
    matchGrid->addColumn(QStringLiteral("unit"), QStringLiteral("单位"), 41);
    matchGrid->addColumn(QStringLiteral("spec"), QStringLiteral("规格"), 70);
    matchGrid->addColumn(QStringLiteral("sumnum"), QStringLiteral("库存数量"), 57);
    matchGrid->addColumn(QStringLiteral("SalePrice"), QStringLiteral("售价"));
    matchGrid->setColumnFooter(QStringLiteral("goodsid"), tp::FooterKind::Text, QStringLiteral("合计："));
    // Stands until the first result arrives; showResult passes the same pattern on for the real
    // count.
    matchGrid->setColumnFooter(QStringLiteral("goodsname"), tp::FooterKind::Text,
                               tp::formatNumber(QStringLiteral("0个商品"), 0));
    matchGrid->setFooterColor(Qt::yellow);
    QFont footerFont = matchGrid->font();
    footerFont.setBold(true);
    matchGrid->setFooterFont(footerFont);
    matchGrid->view()->horizontalHeader()->setStretchLastSection(true);
    matchGrid->setSourceModel(matchModel);

    QHBoxLayout* searchRow = this->searchRow(QStringLiteral("（可以是名称、编号、条码、简码）"));
    searchRow->addWidget(enterSearchBox);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(categoryTree);
    split->addWidget(matchGrid);
    // Only the grid has a stretch factor, so it takes the extra width when the dialog grows.
    split->setStretchFactor(1, 1);
    split->setSizes({180, 520});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(split, 1);
    layout->addLayout(buttonRow());
    resize(760, 480);

    m_typingPause = new QTimer(this);
    // Starting a running timer begins its countdown again, so a burst of keys ends in a single
    // timeout.
    m_typingPause->setSingleShot(true);
    m_typingPause->setInterval(kTypingPauseMs);
    connect(m_typingPause, &QTimer::timeout, this, [this] { SearchText(searchEdit->text().trimmed()); });
    connect(searchEdit, &QLineEdit::textChanged, this, &TSelGoodsFrm::Edit1Change);
    // clicked is emitted for the user's clicks but not for setChecked(), so restoring the box in
    // FormShow does not write the setting back.
    connect(enterSearchBox, &QCheckBox::clicked, this, &TSelGoodsFrm::CheckBox1Click);
    connect(categoryTree, &QTreeWidget::itemClicked, this, &TSelGoodsFrm::TV1Click);
}

QString TSelGoodsFrm::selectedGoodsId() const
{
    return tp::variantText(matchGrid->currentValue(QStringLiteral("goodsid")));
}

void TSelGoodsFrm::showEvent(QShowEvent* event)
{
    PickerFrm::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// The settings must be loaded first: both the visibility of the stock column and the options of
// the search at the end depend on them.
void TSelGoodsFrm::FormShow()
{
    // Settings changed elsewhere take effect without a restart.
    if (TSysSetCls* store = tp::settingsStore())
        store->LoadSettings();
    enterSearchBox->setChecked(tp::IniFile(setupIniPath()).readBool(kSetupSection, kSelGoodsKey, false));
    FillCategoryTree();
    // The same setting drives withStock in searchOptions, so the column is hidden exactly when the
    // search is told to leave the stock out.
    matchGrid->setColumnVisible(QStringLiteral("sumnum"), !tp::currentSettings().SelGoodsLoad);
    SearchText(searchEdit->text().trimmed());
}

void TSelGoodsFrm::FillCategoryTree()
{
    categoryTree->clear();
    // The root carries no category id; TV1Click recognizes it by its missing parent.
    auto* root = new QTreeWidgetItem(categoryTree, {QStringLiteral("所有类别")});
    LoadGoodsCategories();
    QStringList seen;
    tp::walkCategoryTree(
        QStringLiteral("0"), root,
        [](QTreeWidgetItem* parent, const TCategoryRec& rec) {
            auto* node = new QTreeWidgetItem(parent, {rec.Name});
            node->setData(0, Qt::UserRole, rec.Id);
            return node;
        },
        seen);
    root->setExpanded(true);
}

tp::goods::GoodsSearchOptions TSelGoodsFrm::searchOptions() const
{
    tp::goods::GoodsSearchOptions o;
    // The tag is read again for each search, so the caller has to set it before exec() for the
    // first list to respect it.
    o.stockOnly = tp::tagOf(this) == 1;
    o.withStock = !tp::currentSettings().SelGoodsLoad;
    return o;
}

void TSelGoodsFrm::SearchText(const QString& text)
{
    // Drops a search still waiting for the pause, which would otherwise run again right after this
    // one.
    m_typingPause->stop();
    QElapsedTimer cost;
    cost.start();
    showResult(tp::goods::searchGoodsByText(tp::dataModuleConnection(), text, searchOptions()));
    // The cost covers the query and filling the grid. Category searches do not touch it, so typing
    // is judged by text searches alone.
    m_searchCost = cost.nsecsElapsed();
}

void TSelGoodsFrm::SearchCategory(const QString& categoryId, bool withSubcategories)
{
    showResult(tp::goods::searchGoodsByCategory(tp::dataModuleConnection(), categoryId, withSubcategories,
                                                searchOptions()));
}

void TSelGoodsFrm::showResult(const tp::goods::GoodsSearchResult& result)
{
    showMatches(result.rows, result.total, QStringLiteral("goodsname"), QStringLiteral("0个商品"),
                QStringLiteral("商品"));
}

void TSelGoodsFrm::Edit1Change()
{
    // Before the dialog is shown the show handler runs the search.
    if (!isVisible() || enterSearchBox->isChecked())
        return;
    // A search that costs less than the wait for this key runs at once; a slower one waits
    // for a pause in the typing: a scanner's keys come a few milliseconds apart (they queue
    // while a search runs), so a barcode typed into the field costs one search, not one per
    // digit.
    const qint64 waited =
        m_keyClock.isValid() ? m_keyClock.nsecsElapsed() : std::numeric_limits<qint64>::max();
    const qint64 searchCost = m_pinnedSearchCost > 0 ? m_pinnedSearchCost : m_searchCost;
    // With a last search of 40 ms, a key 120 ms after the previous one searches at once, while one
    // after 5 ms starts the 250 ms pause. The first key has no running clock, counts as an endless
    // wait and so searches at once.
    if (searchCost < waited)
        SearchText(searchEdit->text().trimmed());
    else
        m_typingPause->start();
    // Restarted after the search, so the time spent searching does not count as a wait: keys that
    // queued up meanwhile show a very short one and go to the timer.
    m_keyClock.start();
}

void TSelGoodsFrm::TV1Click()
{
    QTreeWidgetItem* node = categoryTree->currentItem();
    if (!node)
        return;
    // A node with children also lists the goods of its sub-categories; a leaf asks for its own
    // goods only.
    if (!node->parent())
        SearchText(QString()); // 所有类别
    else
        SearchCategory(node->data(0, Qt::UserRole).toString(), node->childCount() > 0);
}

void TSelGoodsFrm::CheckBox1Click()
{
    // The box has already toggled when clicked arrives, so the negated value is the state before
    // the click.
    tp::storeCheckState(enterSearchBox, !enterSearchBox->isChecked(), [](bool on) {
        tp::IniFile(setupIniPath()).writeBool(kSetupSection, kSelGoodsKey, on);
    });
}

void TSelGoodsFrm::editEnter()
{
    // With the box unchecked, Enter searches only when a typed text is still waiting for the
    // pause; otherwise that text has already been searched.
    if (enterSearchBox->isChecked() || m_typingPause->isActive())
        SearchText(searchEdit->text().trimmed());
}
