#pragma once

#include "GoodsSearch.h"
#include "TBaseFrm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tp {
class DataGrid;
class RecordsetModel;
} // namespace tp

// The goods picker: a free search text or a category lists the goods that are not stopped;
// "选择" (or Enter / a double click in the grid) closes it accepted on the current row.
// The caller sets Edit1's text (and the tag 1 for stock goods only) before exec() and reads
// selectedGoodsId() when it was accepted.
class TSelGoodsFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TSelGoodsFrm(QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;
    QCheckBox* CheckBox1 = nullptr; // 使用按回车键确定查询 (setup.ini, SelGoods)
    QTreeWidget* TV1 = nullptr;
    tp::DataGrid* DBGridEh1 = nullptr;
    tp::RecordsetModel* ADOQuery1 = nullptr;
    QLabel* lblMore = nullptr; // shown when more goods match than the grid lists
    QPushButton* BitBtn1 = nullptr; // 选择
    QPushButton* BitBtn2 = nullptr; // 取消

    // goodsid of the grid's current row (empty without rows).
    QString selectedGoodsId() const;
    // Every match of the last search, also those beyond the rows listed.
    int matchCount() const { return m_total; }

    // Lists the goods matching the text / the goods of a category.
    void SearchText(const QString& text);
    void SearchCategory(const QString& categoryId, bool withSubcategories);

public slots:
    void BitBtn1Click();
    void Edit1Change();
    void TV1Click();
    void CheckBox1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void FormKeyDown(QKeyEvent* event) override;

private:
    void FormShow();
    void FillCategoryTree();
    void showResult(const tp::goods::GoodsSearchResult& result);
    tp::goods::GoodsSearchOptions searchOptions() const;
    bool gridHasRows() const;
    bool gridHasFocus() const;
    void focusGrid();

    int m_total = 0;
};
