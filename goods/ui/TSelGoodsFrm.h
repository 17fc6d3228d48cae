#pragma once

#include "GoodsSearch.h"
#include "PickerFrm.h"

#include <QElapsedTimer>

class QCheckBox;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

// The goods picker: a free search text or a category lists the goods that are not stopped;
// "选择" (or Enter / a double click in the grid) closes it accepted on the current row.
// The caller sets the search text with setSearchText() (and the tag 1 for stock goods only)
// before exec() and reads selectedGoodsId() when it was accepted.
class TSelGoodsFrm : public PickerFrm
{
    Q_OBJECT
public:
    explicit TSelGoodsFrm(QWidget* parent = nullptr);

    // The pause in typing after which a search too slow to run at every key runs.
    static constexpr int kTypingPauseMs = 250;

    // The typing pace is judged by the cost of the last search; a test pins it (0: measured)
    // so that its keys come faster or slower than a search whatever the machine's load.
    void pinSearchCost(qint64 nanoseconds) { m_pinnedSearchCost = nanoseconds; }

    // goodsid of the grid's current row (empty without rows).
    QString selectedGoodsId() const;

    // Lists the goods matching the text / the goods of a category.
    void SearchText(const QString& text);
    void SearchCategory(const QString& categoryId, bool withSubcategories);

public slots:
    void Edit1Change();
    void TV1Click();
    void CheckBox1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void editEnter() override;

private:
    void FormShow();
    void FillCategoryTree();
    void showResult(const tp::goods::GoodsSearchResult& result);
    tp::goods::GoodsSearchOptions searchOptions() const;
    QCheckBox* enterSearchBox = nullptr; // 使用按回车键确定查询 (setup.ini, SelGoods)
    QTreeWidget* categoryTree = nullptr;
    QTimer* m_typingPause = nullptr;
    QElapsedTimer m_keyClock; // since the last key in the search text was handled
    qint64 m_searchCost = 0;  // of the last search, in nanoseconds
    qint64 m_pinnedSearchCost = 0;
};
