/*
 * Shows the goods list beside a category tree and offers adding, editing, deleting, printing,
 * exporting and flagging a whole category. The lists are queries that all pass through load(),
 * which swaps the query in the model while keeping the sort order and, where it can, the current
 * row. The selected tree node narrows the list through currentCategoryPattern(). The editor
 * reports each save by a signal, and m_keepId then names the item whose row should become current.
 */
#include "TGoodsMngFrm.h"
#include "MsgBox.h"

#include "ApplyRights.h"
#include "CategoryTrees.h"
#include "DataGrid.h"
#include "ExportGrid.h"
#include "GoodsCatalog.h"
#include "GoodsUi.h"
#include "QueryModel.h"
#include "SharedRoutines.h"
#include "ShowOutcome.h"
#include "TGoodsEditFrm.h"
#include "TZemLabeledEdit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace tp::goods;
using tp::goods::ui::named;

namespace
{

// The lambda builds the list on the first call, and later calls return the same one. The goodsid
// column must stay in it, as the footer count is attached to that field.
const QVector<tp::DataGridColumn>& listColumns()
{
    static const QVector<tp::DataGridColumn> columns = [] {
        QVector<tp::DataGridColumn> c;
        // Titles and formats are decoded as UTF-8 because they hold Chinese text and the currency
        // sign; the field names are plain ASCII.
        auto add = [&c](const char* field, const char* title, int width, bool check = false,
                        const char* format = "") {
            tp::DataGridColumn col;
            col.field = QLatin1String(field);
            col.title = QString::fromUtf8(title);
            col.width = width;
            col.checkBox = check;
            col.displayFormat = QString::fromUtf8(format);
            c << col;
        };
        add("goodsid", "商品编号", 80);
        add("goodsname", "商品名称", 100);
        add("barcode", "商品条码", 110); // a 13-digit barcode
        add("unit", "单位", 40);
        add("spec", "规格", 70);
        add("category", "类型", 70);
        // Prices in the money format, on screen and in print.
        add("inprice", "进价", 60, false, "￥0.00");
        add("saleprice", "售价", 60, false, "￥0.00");
        add("saleprice3", "最低售价", 59, false, "￥0.00");
        add("maxnum", "最高库存", 60);
        add("minnum", "最低库存", 60);
        add("gremark", "备注信息", 100);
        add("istjgoods", "特价", 60, true);
        add("isstop", "停用", 60, true);
        return c;
    }();
    return columns;
}

void setUpGrid(tp::DataGrid* grid)
{
    grid->setColumns(listColumns());
    grid->setColumnFooter(QStringLiteral("goodsid"), tp::FooterKind::Count, QStringLiteral("共有：0种商品"));
    grid->setReadOnly(true);
    grid->setFrozenColumns(2);
    grid->setFooterVisible(true);
    grid->setFooterColor(Qt::yellow);
}

} // namespace

TGoodsMngFrm::TGoodsMngFrm(QWidget* parent) : TBaseFrm(parent)
{
    setObjectName(QStringLiteral("GoodsMngFrm"));
    setWindowTitle(QStringLiteral("商品基础资料管理"));

    auto* bar = new QToolBar(this);
    // The number is the button's right id; the close button is given none.
    addButton = addToolBarButton(bar, "ToolButton1", QStringLiteral("添加"), 301);
    editButton = addToolBarButton(bar, "ToolButton2", QStringLiteral("修改"), 302);
    deleteButton = addToolBarButton(bar, "ToolButton3", QStringLiteral("删除"), 303);
    printButton = addToolBarButton(bar, "ToolButton4", QStringLiteral("打印"), 315);
    exportButton = addToolBarButton(bar, "ToolButton8", QStringLiteral("导出EXCEL"), 316);
    closeButton = addToolBarButton(bar, "ToolButton7", QStringLiteral("返回系统"));

    auto* treeBox = new QGroupBox(QStringLiteral("商品类别"), this);
    categoryTree = named<QTreeWidget>(treeBox, "TreeView1");
    categoryTree->setHeaderHidden(true);
    categoryTree->setToolTip(QStringLiteral("点击右键打开菜单"));
    categoryTree->setContextMenuPolicy(Qt::CustomContextMenu);
    (new QVBoxLayout(treeBox))->addWidget(categoryTree);

    findEdit = named<TZemLabeledEdit>(this, "ZemLabeledEdit1");
    findEdit->setCaption(QStringLiteral("商品查找（查找内容为商品编号、条码、简码）："));
    findEdit->EditLabel()->hide();
    stateCombo = named<QComboBox>(this, "ComboBox1");
    stateCombo->addItems({QStringLiteral("正常"), QStringLiteral("停用"), QStringLiteral("所有")});
    findButton = named<QPushButton>(this, "Button1", QStringLiteral("查询"));
    grid = named<tp::DataGrid>(this, "DBGridEh1");
    // Owned by the form through its parent. The grid gets it only in the first load().
    model = new tp::QueryModel(tp::currentShop().db, this);
    setUpGrid(grid);
    // The footer fields are read from the grid, so setUpGrid() has to run first.
    model->setSumFields(grid->sumFooterFields());

    auto* findRow = new QHBoxLayout();
    findRow->addWidget(new QLabel(findEdit->caption(), this));
    findRow->addWidget(findEdit, 1);
    findRow->addWidget(new QLabel(QStringLiteral("过滤选项："), this));
    findRow->addWidget(stateCombo);
    findRow->addWidget(findButton);
    auto* right = new QVBoxLayout();
    right->addLayout(findRow);
    right->addWidget(grid, 1);
    auto* body = new QHBoxLayout();
    body->addWidget(treeBox, 1);
    body->addLayout(right, 4);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addLayout(body, 1);
    resize(900, 560);

    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    menu->addAction(QStringLiteral("全部展开"), categoryTree, &QTreeWidget::expandAll);
    menu->addAction(QStringLiteral("全部合并"), this, [this] {
        categoryTree->collapseAll();
        // Collapsing closes the root as well, so it is opened again to keep the first level of
        // categories in view.
        if (categoryTree->topLevelItemCount() > 0)
            categoryTree->topLevelItem(0)->setExpanded(true);
    });
    // The order must match the flags array in categoryCommand(): entry i sends i + 1, and the
    // handler reads flags[tag - 1]. The third entry has index 2, sends 3 and so selects
    // CategoryFlag::Stopped.
    const char* const flags[] = {"此类别商品特价", "取消此类别商品特价", "停用此类别商品",
                                 "取消停用此类别商品"};
    for (int i = 0; i < 4; ++i) {
        QAction* a =
            menu->addAction(QString::fromUtf8(flags[i]), this, [this, i] { categoryCommand(i + 1); });
        a->setProperty("menuTag", i + 1); // not a right id
    }
    // The point is relative to the tree's viewport, so the viewport has to map it to the screen.
    connect(categoryTree, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& p) { menu->popup(categoryTree->viewport()->mapToGlobal(p)); });

    connect(findButton, &QPushButton::clicked, this, &TGoodsMngFrm::Button1Click);
    connect(categoryTree, &QTreeWidget::itemClicked, this, &TGoodsMngFrm::TreeView1Click);
    connect(addButton, &QToolButton::clicked, this, &TGoodsMngFrm::ToolButton1Click);
    connect(editButton, &QToolButton::clicked, this, &TGoodsMngFrm::ToolButton2Click);
    connect(deleteButton, &QToolButton::clicked, this, &TGoodsMngFrm::ToolButton3Click);
    connect(printButton, &QToolButton::clicked, this, &TGoodsMngFrm::ToolButton4Click);
    connect(exportButton, &QToolButton::clicked, this, &TGoodsMngFrm::ToolButton8Click);
    connect(closeButton, &QToolButton::clicked, this, &QDialog::reject);
    connect(grid, &tp::DataGrid::rowDoubleClicked, this, [this] {
        // A double click follows the edit button, so it opens nothing for a user whose button is
        // disabled.
        if (grid->rowCount() > 0 && editButton->isEnabled())
            ToolButton2Click();
    });
}

void TGoodsMngFrm::showEvent(QShowEvent* event)
{
    TBaseFrm::showEvent(event);
    // Only a show caused by the program reloads; restoring the window keeps the list and the
    // selected category.
    if (!event->spontaneous())
        FormShow();
}

void TGoodsMngFrm::FormShow()
{
    // On the first showing the tree is still empty, so no node is selected and the list covers all
    // categories.
    RefreshGoodsList(QString());
    buildTree();
    ApplyRights(this);
}

void TGoodsMngFrm::buildTree()
{
    LoadGoodsCategories();
    // Painting is held back while the nodes are added, so that the tree is redrawn once at the
    // end.
    categoryTree->setUpdatesEnabled(false);
    categoryTree->clear();
    auto* root = new QTreeWidgetItem(categoryTree, {QStringLiteral("所有类别")});
    FillCategoryTree(QStringLiteral("0"), root, categoryTree);
    root->setExpanded(true);
    categoryTree->setUpdatesEnabled(true);
}

// No selection and the root both give the pattern for all categories, as the root carries no
// category id. For a real category the second argument tells whether it has sub-categories.
QString TGoodsMngFrm::currentCategoryPattern() const
{
    const QTreeWidgetItem* node = categoryTree->currentItem();
    if (!node || !node->parent())
        return categoryPattern(QString(), false);
    return categoryPattern(node->data(0, CategoryIdRole).toString(), node->childCount() > 0);
}

void TGoodsMngFrm::load(const tp::Statement& query)
{
    // Read before setQuery() replaces the rows. m_keepId takes precedence, so after a save the
    // saved item is looked for and not the row that was current.
    const QString current = !m_keepId.isEmpty()    ? m_keepId
                            : grid->rowCount() > 0 ? grid->currentValue(QStringLiteral("goodsid")).toString()
                                                   : QString();
    // The sort is remembered before the query is replaced and set again afterwards, so a column
    // the user sorted by stays in force.
    const QString sortField = model->sortField();
    const Qt::SortOrder sortOrder = model->sortOrder();
    model->setQuery(query.sql, query.params, QStringLiteral("goodsid"), {{QStringLiteral("goodsid")}});
    if (!sortField.isEmpty())
        model->setSort(sortField, sortOrder);
    // True only on the first load, since the model stays attached afterwards.
    if (grid->sourceModel() != model) {
        grid->setSourceModel(model);
        setUpGrid(grid);
    }
    if (current.isEmpty() || model->rowCount() == 0)
        return;
    // The row of the goods item shown before, found by its place in the order.
    tp::Shop shop = tp::currentShop();
    // The row number counts in the query's own order, which no longer holds once the user has
    // sorted by a column; -1 then leaves the current row alone.
    const int row = sortField.isEmpty() ? goodsRowInList(shop, query, current) : -1;
    // The row is used only if it lies within the model and holds the wanted id, so a mismatch
    // never moves the user to another item.
    if (row >= 0 && row < model->rowCount() &&
        tp::nocaseKey(model->fieldValue(row, QStringLiteral("goodsid")).toString()) == tp::nocaseKey(current))
        grid->setCurrentSourceRow(row);
}

void TGoodsMngFrm::RefreshGoodsList(const QString& findText)
{
    try {
        // The combo index is cast straight to GoodsState, so the order of the combo's entries must
        // match that enum.
        load(goodsListQuery(findText, currentCategoryPattern(), GoodsState(stateCombo->currentIndex())));
    } catch (const std::exception&) {
        // A failed reload leaves the grid as it was.
    }
}

void TGoodsMngFrm::Button1Click()
{
    // The search stays within the category selected in the tree and the state chosen in the combo.
    RefreshGoodsList(findEdit->text().trimmed());
}

void TGoodsMngFrm::TreeView1Click()
{
    const QTreeWidgetItem* node = categoryTree->currentItem();
    if (!node)
        return;
    // The root goes through the general list, where the state combo applies. A category uses
    // categoryGoodsQuery(), which is given neither the state nor the search text.
    if (!node->parent()) {
        RefreshGoodsList(QString());
        return;
    }
    load(categoryGoodsQuery(currentCategoryPattern()));
}

// Accepts tags 1 to 4, as sent by the popup menu; another value would index outside the flags
// array. The root is turned away because it has no category id.
void TGoodsMngFrm::categoryCommand(int tag)
{
    const QTreeWidgetItem* node = categoryTree->currentItem();
    if (!node || !node->parent())
        return;
    static const CategoryFlag flags[] = {CategoryFlag::Special, CategoryFlag::NotSpecial,
                                         CategoryFlag::Stopped, CategoryFlag::NotStopped};
    tp::Shop shop = tp::currentShop();
    setCategoryGoodsFlag(shop, node->data(0, CategoryIdRole).toString(), flags[tag - 1]);
    tp::MsgBox::information(this, QStringLiteral("操作完成！"));
    // Reloads the category so that the special and stopped columns show the new values.
    TreeView1Click();
}

void TGoodsMngFrm::OpenGoodsEditor(int mode)
{
    TGoodsEditFrm dlg(this);
    tp::setTag(&dlg, mode);
    // Runs at each save while the dialog may still be open, so in add mode the list grows item by
    // item. m_keepId is set just for this refresh and then cleared, so that later loads follow the
    // current row again.
    connect(&dlg, &TGoodsEditFrm::saved, this, [this](const QString& id) {
        m_keepId = id;
        RefreshGoodsList(QString());
        m_keepId.clear();
    });
    // The id has to be set before exec(), as the dialog loads the item when it appears.
    if (mode == 1)
        dlg.EditGoodsId = grid->currentValue(QStringLiteral("goodsid")).toString();
    dlg.exec();
}

void TGoodsMngFrm::ToolButton1Click()
{
    OpenGoodsEditor(0);
}

void TGoodsMngFrm::ToolButton2Click()
{
    if (grid->rowCount() > 0)
        OpenGoodsEditor(1);
}

void TGoodsMngFrm::ToolButton3Click()
{
    if (grid->rowCount() == 0)
        return;
    const QString id = grid->currentValue(QStringLiteral("goodsid")).toString();
    tp::Shop shop = tp::currentShop();
    // Asked before the confirmation, so that the user is not asked to confirm a deletion that will
    // be refused. An empty text means there is no objection.
    const QString refusal = goodsDeleteRefusal(shop, id);
    if (!refusal.isEmpty()) {
        tp::MsgBox::error(this, refusal);
        return;
    }
    if (!tp::MsgBox::question(this, QStringLiteral("确定删除此商品吗？"), tp::MsgBox::defaultCaption(),
                              QMessageBox::No))
        return;
    // The list is reloaded only after a successful deletion.
    if (tp::showOutcome(this, deleteGoods(shop, id)))
        RefreshGoodsList(QString());
}

void TGoodsMngFrm::ToolButton4Click()
{
    if (grid->rowCount() > 0)
        grid->print(QStringLiteral("商品基础资料"));
}

void TGoodsMngFrm::ToolButton8Click()
{
    // As with printing, an empty list makes the button do nothing.
    if (grid->rowCount() > 0)
        ExportGrid(grid);
}

void ShowGoodsMng(QWidget* parent)
{
    // The form lives on the stack: exec() returns when it is closed, and the form is then
    // destroyed together with its model.
    TGoodsMngFrm dlg(parent);
    dlg.exec();
}
