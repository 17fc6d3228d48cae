/*
 * Fills tree widgets and a tree-shaped drop-down with the categories below a given id, and reads
 * or sets the drop-down by category id. The fill functions share walkCategoryTree and differ in
 * the nodes they create. Each node carries its id under CategoryIdRole, where currentId and
 * selectId look for it. A fill appends to what is there, so a drop-down is cleared before it is
 * filled again.
 */
#include "CategoryTrees.h"

#include "AppGlobals.h"
#include "SharedRoutines.h"
#include "TCheckTree.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTreeWidget>

TreeCombo::TreeCombo(QWidget* parent)
    : QComboBox(parent), m_model(new QStandardItemModel(this)), m_view(new QTreeView(this))
{
    m_view->setHeaderHidden(true);
    m_view->setItemsExpandable(true);
    m_view->setRootIsDecorated(true);
    setModel(m_model);
    setView(m_view);
}

void TreeCombo::showPopup()
{
    m_view->expandAll();
    QComboBox::showPopup();
}

QString TreeCombo::currentId() const
{
    const QModelIndex idx = m_view->currentIndex();
    // Both are tested because the view can still hold a node after the combo box was set to no
    // choice.
    if (!idx.isValid() || currentIndex() < 0)
        return QString();
    return idx.data(CategoryIdRole).toString();
}

bool TreeCombo::selectId(const QString& id)
{
    // The recursive match reaches every depth and stops at the first hit.
    const QModelIndexList hits =
        m_model->match(m_model->index(0, 0), CategoryIdRole, id, 1, Qt::MatchExactly | Qt::MatchRecursive);
    if (hits.isEmpty())
        return false;
    const QModelIndex idx = hits.first();
    // The view's node first: a handler of the index change reads the chosen id from it.
    m_view->setCurrentIndex(idx);
    // A combo box counts rows below its root index. For the third child of a category, the root
    // must be that category and the row 2; afterwards the root goes back to the top, so that the
    // popup shows the whole tree.
    setRootModelIndex(idx.parent());
    setCurrentIndex(idx.row());
    // Set again, since the change of root and row can move the view's current node.
    m_view->setCurrentIndex(idx);
    setRootModelIndex(QModelIndex());
    return true;
}

void TreeCombo::clearTree()
{
    m_model->clear();
}

void FillCategoryTree(const QString& parentId, QTreeWidgetItem* parent, QTreeWidget* tree)
{
    QStringList seen;
    tp::walkCategoryTree(
        parentId, parent,
        [tree](QTreeWidgetItem* p, const TCategoryRec& rec) {
            // A null parent means a top-level node, which has to be created on the tree itself.
            auto* node = p ? new QTreeWidgetItem(p) : new QTreeWidgetItem(tree);
            node->setText(0, rec.Name);
            node->setData(0, CategoryIdRole, rec.Id);
            return node;
        },
        seen);
}

void FillRightsTree(const QString& parentId, QTreeWidgetItem* parent, TCheckTree* tree)
{
    FillCategoryTree(parentId, parent, tree);
}

void FillCategoryCombo(const QString& parentId, QStandardItem* parent, TreeCombo* combo)
{
    QStringList seen;
    // The invisible root stands in for a null parent, so the lambda can append without a test.
    QStandardItem* root = parent ? parent : combo->treeModel()->invisibleRootItem();
    tp::walkCategoryTree(
        parentId, root,
        [](QStandardItem* p, const TCategoryRec& rec) {
            auto* node = new QStandardItem(rec.Name);
            node->setData(rec.Id, CategoryIdRole);
            node->setEditable(false);
            p->appendRow(node);
            return node;
        },
        seen);
}
