#pragma once

#include "GoodsSearch.h"
#include "TBaseFrm.h"

class QComboBox;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TZemLabeledEdit;

namespace tp
{
class DataGrid;
class QueryModel;
} // namespace tp

// "商品基础资料管理": the category tree, the goods of the chosen category and search text
// in the state filter, and the commands on them. The grid reads the rows in pages as it
// scrolls; its footer counts every match, and print and export take every match.
class TGoodsMngFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TGoodsMngFrm(QWidget* parent = nullptr);

    // Reloads the grid with a search text, the chosen category and the state filter,
    // keeping the current row when it is still in the result.
    void RefreshGoodsList(const QString& findText);
    // Opens the goods editor: 0 adds, 1 edits the current row.
    void OpenGoodsEditor(int mode);

public slots:
    void Button1Click();
    void TreeView1Click();
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton4Click();
    void ToolButton8Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_keepId; // the row an editor saved, kept current by the next load
    void FormShow();
    void buildTree();
    void load(const tp::Statement& query);
    QString currentCategoryPattern() const;
    void categoryCommand(int tag);

    QTreeWidget* categoryTree;
    TZemLabeledEdit* findEdit;
    QComboBox* stateCombo;
    QPushButton* findButton;
    tp::DataGrid* grid;
    tp::QueryModel* model;
    QToolButton* addButton;
    QToolButton* editButton;
    QToolButton* deleteButton;
    QToolButton* printButton;
    QToolButton* exportButton;
    QToolButton* closeButton;
};

void ShowGoodsMng(QWidget* parent);
