#pragma once

#include <QComboBox>
#include <QString>

class QStandardItem;
class QStandardItemModel;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class TCheckTree;

// The data role holding a node's id in the trees filled from CategoryArray.
constexpr int CategoryIdRole = Qt::UserRole + 1;

// A drop-down that shows a tree (the category picker of the list forms).
class TreeCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit TreeCombo(QWidget* parent = nullptr);
    QStandardItemModel* treeModel() const { return m_model; }
    QTreeView* treeView() const { return m_view; }
    // Id of the chosen node (empty when none).
    QString currentId() const;
    // Chooses the node with this id; false when there is none.
    bool selectId(const QString& id);
    void clearTree();

    void showPopup() override;

private:
    QStandardItemModel* m_model;
    QTreeView* m_view;
};

// Add the subtree of CategoryArray under `parentId` below `parent` (top level when null), in
// table order; each node shows the name and carries the id. A cycle in the table stops the walk.
void FillCategoryTree(const QString& parentId, QTreeWidgetItem* parent, QTreeWidget* tree);
void FillRightsTree(const QString& parentId, QTreeWidgetItem* parent, TCheckTree* tree);
void FillCategoryCombo(const QString& parentId, QStandardItem* parent, TreeCombo* combo);
