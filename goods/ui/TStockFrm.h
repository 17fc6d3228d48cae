#pragma once

#include "Report.h"
#include "StockDocument.h"
#include "TBaseFrm.h"

class QDateEdit;
class QLineEdit;
class QPushButton;
class QToolButton;
class TATCurrencyEdit;
class TButtonEdit;
class TZemLabeledEdit;
class TZemNumEdit;

namespace tp
{
class DataGrid;
class MemTable;
} // namespace tp

// The purchase ("采购入库", tag 0) and purchase-return ("采购退货", tag 1) document: a header
// (number, date, supplier, remark) and goods lines entered by code, through the goods picker
// or from a workbook; saved in one go, printed through report/stockinoutrpt.fr3, and then
// cleared for the next document of the same date and supplier.
class TStockFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TStockFrm(QWidget* parent = nullptr);

    // Creates the window in the mode (0 purchase, 1 return), shows it modally, frees it.
    static void ShowStock(int mode, QWidget* parent = nullptr);

    tp::goods::StockMode mode() const;
    QString NextDocNo() const;
    void ResetDocument();
    // The document as it prints now (template, lines and variables).
    tp::Report documentReport() const;
    const QList<tp::goods::StockLine>& lines() const { return m_lines; }

public slots:
    void BitBtn1Click();        // 添加
    void BitBtn2Click();        // 删除
    void btnSaveClick();        // 保存单据
    void btnPrintClick();       // 打印单据
    void btnImportClick();      // 导入Excel
    void btnNewSupplierClick(); // 新增供应商
    void btnNewGoodsClick();    // 新增商品
    void btnSupplierClick();    // the supplier picker
    void btnGoodsnameClick();   // the goods picker, empty search
    void edtGoodsIDEnter();     // Enter in the goods field
    // Asks before a window with unsaved lines closes.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void FormKeyDown(QKeyEvent* event) override;

private:
    void enterGoods(const QString& text, bool exactId);
    void openGoodsPicker(const QString& text);
    void showGoods(const tp::Recordset& row);
    void clearEntry();
    void refreshLines(int currentRow);
    void setSupplier(const QString& name, const QString& id);
    QString supplierId() const;

    QLineEdit* numberEdit;
    QDateEdit* dateEdit;
    TButtonEdit* supplierEdit;
    TZemLabeledEdit* remarkEdit;
    QLineEdit* goodsEdit;
    TButtonEdit* goodsNameEdit;
    TZemLabeledEdit* unitEdit;
    TZemLabeledEdit* specEdit;
    TZemNumEdit* quantityEdit;
    TATCurrencyEdit* priceEdit;
    QPushButton* addButton;
    QPushButton* deleteButton;
    QToolButton* newSupplierButton;
    QToolButton* newGoodsButton;
    tp::DataGrid* grid;
    tp::MemTable* table;
    QList<tp::goods::StockLine> m_lines;
};
