#pragma once

#include "Settings.h"
#include "TBaseFrm.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QToolButton;
class TATCurrencyEdit;
class TZemLabeledEdit;
class TZemNumEdit;

namespace tp
{
class MemTable;
class Report;
} // namespace tp

// The shop-wide settings in one dialog, saved together to setup.ini, with the receipt
// template's preview and designer over sample data.
class TSysSetupFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TSysSetupFrm(QWidget* parent = nullptr);
    ~TSysSetupFrm() override;

    // The values the controls hold now.
    tp::Settings controlValues() const;
    // The preview report: the template, the sample datasets and the sample values.
    void prepareReport(tp::Report& report) const;
    // The sample cart lines (appended on every show).
    const tp::MemTable& sampleLines() const { return *m_lines; }

    // Shows the preview (tests replace it to read the report).
    static std::function<void(QWidget*, const tp::Report&)> showPreview;

public slots:
    void FormShow();
    void BitBtn1Click();
    void CheckBox15Click();
    void CheckBox11Click();
    void ComboBox3Change();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCheckBox* check(const char* name, const QString& caption);

    // 基础设置
    QCheckBox* zeroStockSaleCheck = nullptr;      // CheckBox1
    QCheckBox* storedValueRebateCheck = nullptr;  // CheckBox2
    QCheckBox* checkoutDiscountCheck = nullptr;   // CheckBox3
    QCheckBox* creditSaleCheck = nullptr;         // CheckBox4
    QCheckBox* printAfterCheckoutCheck = nullptr; // CheckBox12
    QCheckBox* cheapNoDiscountCheck = nullptr;    // CheckBox13
    TATCurrencyEdit* cheapPriceEdit = nullptr;    // ATCurrencyEdit5
    QCheckBox* giftsCheck = nullptr;              // CheckBox15
    QCheckBox* confirmGiftCheck = nullptr;        // CheckBox14
    QCheckBox* operatorNameCheck = nullptr;       // CheckBox16
    QSpinBox* decimalsSpin = nullptr;             // SpinEdit1
    QCheckBox* autoGoodsIdCheck = nullptr;        // CheckBox17
    QCheckBox* changeRebateCheck = nullptr;       // CheckBox18
    QCheckBox* changePriceCheck = nullptr;        // CheckBox19
    QCheckBox* memberFocusCheck = nullptr;        // CheckBox21
    QCheckBox* changeToCardCheck = nullptr;       // CheckBox22
    QCheckBox* discountCursorCheck = nullptr;     // CheckBox23
    QCheckBox* goodsNameCheck = nullptr;          // CheckBox24
    QCheckBox* mergeLinesCheck = nullptr;         // CheckBox25
    QCheckBox* pickerNoStockCheck = nullptr;      // CheckBox26
    // 提醒设置
    QCheckBox* dailyRemindCheck = nullptr;     // CheckBox5
    QCheckBox* birthdayRemindCheck = nullptr;  // CheckBox6
    QCheckBox* lowBalanceCheck = nullptr;      // CheckBox7
    TATCurrencyEdit* lowBalanceEdit = nullptr; // ATCurrencyEdit1
    // 积分设置
    QCheckBox* salePointsCheck = nullptr;            // CheckBox8
    TATCurrencyEdit* spendPerPointEdit = nullptr;    // ATCurrencyEdit2
    TATCurrencyEdit* pointsFromEdit = nullptr;       // ATCurrencyEdit3
    QCheckBox* introPointsCheck = nullptr;           // CheckBox9
    TZemNumEdit* introPointsEdit = nullptr;          // ZemNumEdit3
    QCheckBox* rechargePointsCheck = nullptr;        // CheckBox10
    TATCurrencyEdit* rechargePerPointEdit = nullptr; // ATCurrencyEdit4
    // 打印机设置
    QComboBox* normalPrinterBox = nullptr;  // ComboBox1
    QComboBox* receiptPrinterBox = nullptr; // ComboBox2
    QLabel* noPrinterNote = nullptr;        // lblNoPrinter
    // 小票设置
    TZemLabeledEdit* titleEdit = nullptr;  // edtTitle
    TZemLabeledEdit* footerEdit = nullptr; // edtFooter
    QPushButton* designButton = nullptr;   // SpeedButton2
    QPushButton* previewButton = nullptr;  // SpeedButton3
    // 钱箱设置
    QCheckBox* drawerCheck = nullptr; // CheckBox11
    QLabel* portKindLabel = nullptr;
    QComboBox* portKindBox = nullptr; // ComboBox3
    QLabel* portLabel = nullptr;
    QComboBox* portBox = nullptr;             // ComboBox4
    QCheckBox* openOnCheckoutCheck = nullptr; // CheckBox20
    QLabel* programLabel = nullptr;
    TZemLabeledEdit* programEdit = nullptr;     // LabeledEdit2
    QPushButton* programBrowseButton = nullptr; // SpeedButton4
    // 数据库备份设置
    QComboBox* exitBox = nullptr;                // ComboBox5
    TZemLabeledEdit* backupFolderEdit = nullptr; // LabeledEdit1
    QPushButton* folderBrowseButton = nullptr;   // SpeedButton1
    QLabel* backupNote = nullptr;                // Label12

    QPushButton* saveButton = nullptr;   // BitBtn1
    QPushButton* cancelButton = nullptr; // BitBtn2

    tp::MemTable* m_lines = nullptr;    // ATMemTable1
    tp::MemTable* m_payments = nullptr; // MemTableEh1
};

namespace tp::admin
{
// Picks a folder ("请选择数据备份路径：") through tp::Dialogs; empty when cancelled. The
// settings dialog and the exit prompt share it.
QString selectBackupFolder(QWidget* owner, const QString& start);
} // namespace tp::admin
