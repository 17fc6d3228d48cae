#pragma once

#include "CountLines.h"
#include "TBaseFrm.h"

class QLineEdit;
class QPushButton;
class QToolButton;
class TATCurrencyEdit;
class TButtonEdit;
class TZemNumEdit;

namespace tp
{
class DataGrid;
}

// "库存盘点": the operator looks goods up one by one (code, barcode, name or short code, or the
// goods picker), enters the counted quantity beside the book stock read at the lookup, and
// saves the list as one stock-taking document whose lines carry the differences. Prints
// through report/storagepdrpt.fr3 and opens the stock-taking of all goods.
class TStoragePDFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TStoragePDFrm(QWidget* parent = nullptr);

    static void ShowStoragePD(QWidget* parent = nullptr);

    const tp::goods::ui::CountTable& lines() const { return *table; }
    tp::Report countReport() const;

public slots:
    void BitBtn1Click(); // 添加
    void BitBtn2Click(); // 删除
    void saveClick();    // 保存单据
    void exportClick();  // 导出数据
    void printClick();   // 打印单据
    void allClick();     // 全面盘点
    void Edit2Enter();   // Enter in the goods field: the lookup

protected:
    void showEvent(QShowEvent* event) override;
    void FormKeyDown(QKeyEvent* event) override;

private:
    void lookup(const QString& text, bool exactId);
    void openGoodsPicker(const QString& text);
    void recompute();
    void clearEntry();

    QLineEdit* goodsEdit;
    TButtonEdit* goodsNameEdit;
    TZemNumEdit* bookEdit;
    QLineEdit* unitEdit;
    TATCurrencyEdit* priceEdit;
    TZemNumEdit* countEdit;
    TZemNumEdit* diffEdit;
    TATCurrencyEdit* valueEdit;
    QPushButton* addButton;
    QPushButton* deleteButton;
    tp::DataGrid* grid;
    tp::goods::ui::CountTable* table;
};
