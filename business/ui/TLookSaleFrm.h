#pragma once

#include "BillQuery.h"
#include "TBaseFrm.h"

class QComboBox;
class QDateEdit;
class QMenu;
class QRadioButton;
class QLineEdit;
class QPushButton;
class QToolButton;
class TButtonEdit;

namespace tp
{
class DataGrid;
class QueryModel;
class Report;
} // namespace tp

// The bill query: the sale documents (mode 0) or the purchase documents (mode 1) of a date
// range, the lines of the selected one, printing, reprinting, export and deletion.
// The list reads its rows in pages; its footer counts and sums the whole result.
class TLookSaleFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TLookSaleFrm(int mode, QWidget* parent = nullptr);

    static void ShowLookSale(int mode, QWidget* parent = nullptr);

    int mode() const { return int(m_mode); }
    // The prepared reports of the three prints (for the preview and for tests).
    bool prepareListReport(tp::Report& report) const;
    bool preparePurchaseReport(tp::Report& report) const;
    bool prepareReceiptReport(tp::Report& report) const;

public slots:
    void BitBtn1Click();     // 查询
    void ComboBox1Change();  // preset
    void ButtonEdit1Click(); // picker
    void DBGridEh2CellClick();
    void DeleteClick();        // 删除
    void PrintListClick();     // 打印单据列表
    void PrintReceiptClick();  // 打印单据小票
    void PrintPurchaseClick(); // 打印采购单
    void ExportClick();        // 导出EXCEL

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void loadLines();
    tp::business::ListedBill currentBill() const;

    tp::business::BillMode m_mode;
    QComboBox* presetList = nullptr;
    QDateEdit* fromPicker = nullptr;
    QDateEdit* toPicker = nullptr;
    TButtonEdit* partyEdit = nullptr;
    QLineEdit* billNoEdit = nullptr;
    QRadioButton* kindButtons[3] = {};
    QPushButton* queryButton = nullptr;
    tp::DataGrid* billGrid = nullptr;
    tp::QueryModel* billModel = nullptr;
    tp::DataGrid* lineGrid = nullptr;
    tp::QueryModel* lineModel = nullptr;
    QToolButton* deleteButton = nullptr;
    QToolButton* printButton = nullptr;
    QToolButton* exportButton = nullptr;
    QToolButton* closeButton = nullptr;
    QMenu* printMenu = nullptr;
    QAction* receiptAction = nullptr;
    QAction* purchaseAction = nullptr;
};
