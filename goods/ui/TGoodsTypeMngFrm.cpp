/*
 * Shows the goods categories as a tree and stores the user's additions, changes and deletions. The
 * tree is rebuilt from a fresh category load when the window is shown and after each save the
 * editor reports, while a deletion only takes its own node out. The editor needs its tag, and in
 * edit mode the category from editCategory, before exec(), because FormShow reads them to fill the
 * inputs. From then on m_parentId holds the chosen parent, nextIdFor proposes ids under it, and
 * BitBtn1Click writes the result. m_filling is raised while code moves the parent box, so that
 * only the user's own choices reach parentChosen.
 */
#include "TGoodsTypeMngFrm.h"
#include "MsgBox.h"

#include "AppGlobals.h"
#include "ApplyRights.h"
#include "CategoryTrees.h"
#include "GoodsCategories.h"
#include "GoodsUi.h"
#include "SharedRoutines.h"
#include "ShowOutcome.h"
#include "TZemLabeledEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace tp::goods;
using tp::goods::ui::named;

namespace
{
// One above CategoryIdRole, so a node can hold its parent's id next to its own in column 0 without
// either overwriting the other.
constexpr int ParentIdRole = CategoryIdRole + 1;
}

TGoodsTypeMngFrm::TGoodsTypeMngFrm(QWidget* parent) : TBaseFrm(parent)
{
    setObjectName(QStringLiteral("GoodsTypeMngFrm"));
    setWindowTitle(QStringLiteral("商品类别设置"));
    auto* bar = new QToolBar(this);
    QToolButton* buttons[4];
    const char* const names[] = {"ToolButton1", "ToolButton2", "ToolButton3", "ToolButton4"};
    const char* const captions[] = {"添加", "修改", "删除", "关闭窗口"};
    // The arrays run in parallel and the connects below rely on the same order: index 2 is
    // ToolButton3, captioned 删除, and goes to ToolButton3Click.
    for (int i = 0; i < 4; ++i) {
        buttons[i] = named<QToolButton>(this, names[i]);
        buttons[i]->setText(QString::fromUtf8(captions[i]));
        bar->addWidget(buttons[i]);
    }
    tree = named<QTreeWidget>(this, "VST");
    tree->setColumnCount(2);
    tree->setHeaderLabels({QStringLiteral("类别名称"), QStringLiteral("类别编号")});
    tree->header()->resizeSection(0, 200);
    tree->header()->resizeSection(1, 100);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(tree, 1);
    resize(420, 480);
    connect(buttons[0], &QToolButton::clicked, this, &TGoodsTypeMngFrm::ToolButton1Click);
    connect(buttons[1], &QToolButton::clicked, this, &TGoodsTypeMngFrm::ToolButton2Click);
    connect(buttons[2], &QToolButton::clicked, this, &TGoodsTypeMngFrm::ToolButton3Click);
    connect(buttons[3], &QToolButton::clicked, this, &QDialog::reject);
}

void TGoodsTypeMngFrm::showEvent(QShowEvent* event)
{
    TBaseFrm::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimized window is
    // restored; the tree and its current node are left alone then.
    if (!event->spontaneous())
        RefreshCategoryTree();
}

void TGoodsTypeMngFrm::RefreshCategoryTree(const QString& keepId)
{
    // The focused id has to be read before clear(), which destroys the nodes and the current item
    // with them.
    const QString focused = keepId.isEmpty() ? focusedId() : keepId;
    LoadGoodsCategories();
    tree->setUpdatesEnabled(false);
    tree->clear();
    QStringList seen;
    tp::walkCategoryTree(
        QStringLiteral("0"), static_cast<QTreeWidgetItem*>(nullptr),
        [this](QTreeWidgetItem* p, const TCategoryRec& rec) {
            // The walk starts with a null node, so a top-level category is attached to the tree
            // itself and a deeper one to its parent's node.
            auto* node = p ? new QTreeWidgetItem(p) : new QTreeWidgetItem(tree);
            node->setText(0, rec.Name);
            node->setText(1, rec.Id);
            node->setData(0, CategoryIdRole, rec.Id);
            node->setData(0, ParentIdRole, rec.ParentId);
            return node;
        },
        seen);
    tree->expandAll();
    tree->setUpdatesEnabled(true);
    if (!focused.isEmpty()) {
        // The search compares the id text in column 1 at every depth. An id that is no longer in
        // the tree gives no hit, and no node is made current here.
        const auto hits = tree->findItems(focused, Qt::MatchExactly | Qt::MatchRecursive, 1);
        if (!hits.isEmpty())
            tree->setCurrentItem(hits.first());
    }
}

QString TGoodsTypeMngFrm::focusedId() const
{
    const QTreeWidgetItem* node = tree->currentItem();
    return node ? node->data(0, CategoryIdRole).toString() : QString();
}

QString TGoodsTypeMngFrm::focusedName() const
{
    const QTreeWidgetItem* node = tree->currentItem();
    return node ? node->text(0) : QString();
}

QString TGoodsTypeMngFrm::focusedParentId() const
{
    const QTreeWidgetItem* node = tree->currentItem();
    return node ? node->data(0, ParentIdRole).toString() : QString();
}

void TGoodsTypeMngFrm::OpenCategoryEditor(int mode)
{
    TEdtGoodsTypeFrm dlg(this);
    // The tag must be set before exec(), since the editor's FormShow fills the inputs according to
    // the mode.
    tp::setTag(&dlg, mode);
    if (mode == 1 && !focusedId().isEmpty())
        dlg.editCategory(focusedId(), focusedName(), focusedParentId());
    // The signal arrives while the editor is still open, so the tree behind it already shows each
    // category added in a row, with the newest one current.
    connect(&dlg, &TEdtGoodsTypeFrm::saved, this, [this](const QString& id) { RefreshCategoryTree(id); });
    dlg.exec();
}

void TGoodsTypeMngFrm::ToolButton1Click()
{
    OpenCategoryEditor(0);
}

void TGoodsTypeMngFrm::ToolButton2Click()
{
    if (tree->currentItem())
        OpenCategoryEditor(1);
}

void TGoodsTypeMngFrm::ToolButton3Click()
{
    QTreeWidgetItem* node = tree->currentItem();
    if (!node)
        return;
    tp::Shop shop = tp::currentShop();
    // The check comes before the question, so the user is not asked to confirm a deletion that
    // would then be refused.
    const QString refusal = categoryDeleteRefusal(shop, focusedId());
    if (!refusal.isEmpty()) {
        tp::MsgBox::error(this, refusal);
        return;
    }
    // No is the default button, so a stray Enter does not delete the category.
    if (!tp::MsgBox::question(this, QStringLiteral("确定删除吗？"), tp::MsgBox::defaultCaption(),
                              QMessageBox::No))
        return;
    // The node goes only after the stored category was deleted; a failed deletion leaves the tree
    // as it was. Deleting a QTreeWidgetItem also detaches it from its tree.
    if (tp::showOutcome(this, deleteCategory(shop, focusedId())))
        delete node;
}

TEdtGoodsTypeFrm::TEdtGoodsTypeFrm(QWidget* parent) : TEditorFrm(parent)
{
    setObjectName(QStringLiteral("EdtGoodsTypeFrm"));
    setWindowTitle(QStringLiteral("商品类别编辑"));
    parentCombo = named<TreeCombo>(this, "fcTreeCombo1");
    parentLabel = named<QLabel>(this, "Label1", QStringLiteral("所属类别："));
    parentLabel->setToolTip(QStringLiteral("点击清除所属类别"));
    // A QLabel has no clicked signal, so eventFilter turns a mouse release on it into Label1Click.
    parentLabel->installEventFilter(this);
    idEdit = named<TZemLabeledEdit>(this, "txtID");
    nameEdit = named<TZemLabeledEdit>(this, "edtName");
    auto* grid = new QGridLayout();
    grid->addWidget(parentLabel, 0, 0);
    grid->addWidget(parentCombo, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("类别编号："), this), 1, 0);
    grid->addWidget(idEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("类别名称："), this), 2, 0);
    grid->addWidget(nameEdit, 2, 1);
    QHBoxLayout* buttons = confirmCancelRow(QStringLiteral("保存"), saveButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setEnterKeyNext({idEdit, nameEdit});
    // The index also changes when code fills, clears or restores the box; without the flag each of
    // those steps could replace the proposed id.
    connect(parentCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            parentChosen();
    });
    connect(saveButton, &QPushButton::clicked, this, &TEdtGoodsTypeFrm::BitBtn1Click);
}

// Only keeps the values. The inputs are set in FormShow, which refills the parent box first and
// would overwrite anything placed in them earlier.
void TEdtGoodsTypeFrm::editCategory(const QString& id, const QString& name, const QString& parentId)
{
    OldCategoryId = id;
    m_editName = name;
    m_editParentId = parentId;
}

// Hands the outcome to showOutcome here, so the callers simply put the returned id in the field.
// An empty parentId asks for an id at the top level.
QString TEdtGoodsTypeFrm::nextIdFor(const QString& parentId)
{
    tp::Shop shop = tp::currentShop();
    const NextCategoryId next = nextCategoryId(shop, parentId);
    tp::showOutcome(this, next.outcome);
    return next.id;
}

void TEdtGoodsTypeFrm::FormShow()
{
    m_filling = true;
    LoadGoodsCategories();
    parentCombo->clearTree();
    FillCategoryCombo(QStringLiteral("0"), nullptr, parentCombo);
    parentCombo->treeView()->expandAll();
    // An empty box can select its first row while it is being filled; the editor has to start
    // without a parent, in step with the cleared m_parentId.
    parentCombo->setCurrentIndex(-1);
    m_parentId.clear();
    idEdit->setText(nextIdFor(QString()));
    if (editMode()) {
        // In edit mode the id cannot be typed; it changes only when another parent is chosen or
        // the parent is cleared by a click on its label.
        idEdit->setEnabled(false);
        if (!OldCategoryId.isEmpty()) {
            idEdit->setText(OldCategoryId);
            nameEdit->setText(m_editName);
            // A category directly under the root, or one whose parent is not in the box, keeps
            // m_parentId empty and the box without a selection.
            if (m_editParentId != rootCategoryId() && parentCombo->selectId(m_editParentId))
                m_parentId = m_editParentId;
        }
    }
    m_filling = false;
}

void TEdtGoodsTypeFrm::parentChosen()
{
    const QString chosen = parentCombo->currentId();
    if (chosen.isEmpty())
        return;
    // A category cannot be its own parent. OldCategoryId is empty when adding, so the test applies
    // only to a category being edited.
    if (!OldCategoryId.isEmpty() && tp::nocaseKey(chosen) == tp::nocaseKey(OldCategoryId)) {
        tp::MsgBox::error(this, QStringLiteral("所属类别不能与类别相同！"));
        m_filling = true;
        // m_parentId still holds the previous choice, since it is assigned only after this check,
        // so the box can go back to it, or to no selection when there was none.
        if (m_parentId.isEmpty() || !parentCombo->selectId(m_parentId))
            parentCombo->setCurrentIndex(-1);
        m_filling = false;
        return;
    }
    m_parentId = chosen;
    // This also happens in edit mode: the field then shows a new id under the chosen parent, while
    // OldCategoryId still names the stored category to be changed.
    idEdit->setText(nextIdFor(chosen));
}

void TEdtGoodsTypeFrm::Label1Click()
{
    m_filling = true;
    parentCombo->setCurrentIndex(-1);
    m_filling = false;
    m_parentId.clear();
    idEdit->setText(nextIdFor(QString()));
}

bool TEdtGoodsTypeFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentLabel && event->type() == QEvent::MouseButtonRelease) {
        Label1Click();
        // Returning true ends the handling of the release, so the label itself does not receive
        // it.
        return true;
    }
    return TBaseFrm::eventFilter(watched, event);
}

void TEdtGoodsTypeFrm::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        // Delete clears the parent choice (the id stays as it is) and goes on to the control.
        m_filling = true;
        parentCombo->setCurrentIndex(-1);
        m_filling = false;
        m_parentId.clear();
    }
    TBaseFrm::FormKeyDown(event);
}

void TEdtGoodsTypeFrm::BitBtn1Click()
{
    // The parent the box shows is the parent saved.
    m_parentId = parentCombo->currentId();
    CategoryInput in{idEdit->text(), nameEdit->text(), m_parentId, parentCombo->currentText()};
    tp::Shop shop = tp::currentShop();
    tp::Outcome r;
    // Filled by an edit only. When saveCategory leaves it empty, the id reported at the end is
    // OldCategoryId.
    QString savedId;
    if (editMode())
        r = saveCategory(shop, OldCategoryId, in, &savedId);
    else
        r = addCategory(shop, in);
    if (!tp::showOutcome(this, r))
        return;
    if (!editMode()) {
        // The new category can be chosen as a parent at once.
        auto* node = new QStandardItem(in.name.trimmed());
        node->setData(in.id.trimmed(), CategoryIdRole);
        node->setEditable(false);
        QStandardItem* parentNode = parentCombo->treeModel()->invisibleRootItem();
        const auto hits =
            parentCombo->treeModel()->match(parentCombo->treeModel()->index(0, 0), CategoryIdRole, m_parentId,
                                            1, Qt::MatchExactly | Qt::MatchRecursive);
        // The new entry goes under the chosen parent at whatever depth that is; without a parent,
        // or when it is not found, it goes to the top level.
        if (!m_parentId.isEmpty() && !hits.isEmpty())
            parentNode = parentCombo->treeModel()->itemFromIndex(hits.first());
        // Appending the first row to an empty box selects it: the box goes back to the parent held.
        m_filling = true;
        parentNode->appendRow(node);
        if (m_parentId.isEmpty() || !parentCombo->selectId(m_parentId))
            parentCombo->setCurrentIndex(-1);
        m_filling = false;
    }
    // `in` was copied from the fields before the save, so the id reported for a new category does
    // not depend on what the fields hold by now.
    finishSave(editMode() ? (savedId.isEmpty() ? OldCategoryId : savedId) : in.id.trimmed());
}

// Leaves the parent box and m_parentId untouched, so several categories can be entered under one
// parent in a row.
void TEdtGoodsTypeFrm::clearInputs()
{
    // The next sibling: under the same parent.
    idEdit->setText(nextIdFor(m_parentId));
    nameEdit->clear();
}

void ShowGoodsTypeMng(QWidget* parent)
{
    TGoodsTypeMngFrm dlg(parent);
    dlg.exec();
}
