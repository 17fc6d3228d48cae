#pragma once

#include "GoodsSearch.h"
#include "TBaseFrm.h"

#include <functional>

class QComboBox;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TZemLabeledEdit;

namespace tp {
class DataGrid;
class RecordsetModel;
} // namespace tp

// "商品基础资料管理": the category tree, the goods of the chosen category and search text
// in the state filter, and the commands on them. The grid shows the first rows of a long
// result; its footer counts every match, and print and export take every match.
class TGoodsMngFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TGoodsMngFrm(QWidget* parent = nullptr);

    // The most rows the grid holds at once.
    static constexpr int kShownRows = 1000;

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
    void FormShow();
    void buildTree();
    void load(const tp::goods::GoodsQuery& query);
    QString currentCategoryPattern() const;
    void categoryCommand(int tag);
    // Runs `use` on a grid of every row of the current result, with the list's columns.
    void withEveryRow(const std::function<void(tp::DataGrid*)>& use);

    QTreeWidget* categoryTree;
    TZemLabeledEdit* findEdit;
    QComboBox* stateCombo;
    QPushButton* findButton;
    tp::DataGrid* grid;
    tp::RecordsetModel* model;
    QToolButton* addButton;
    QToolButton* editButton;
    QToolButton* deleteButton;
    QToolButton* printButton;
    QToolButton* exportButton;
    QToolButton* closeButton;
    tp::goods::GoodsQuery m_query;
};

void ShowGoodsMng(QWidget* parent);
