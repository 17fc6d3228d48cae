#pragma once

#include "Reckoning.h"
#include "SettlementWriter.h"
#include "TBaseFrm.h"

#include <QAbstractTableModel>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TATCurrencyEdit;
class TPosSaleFrame;
class TZemLabeledEdit;

namespace tp
{
class DataGrid;
}

// The pay list of the settlement as an item model (paymode, paymoney, pmid).
class PosPayListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit PosPayListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    void setRows(const QList<tp::pos::PayRow>& rows);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<tp::pos::PayRow> m_rows;
};

// The settlement of the cashier page's bill: what the customer pays, split over pay modes,
// a discount, a credit and the change booked onto the card. OK writes the document, prints
// the receipt, opens the drawer and starts the next sale on the page.
class TPosReckonFrm : public TBaseFrm
{
    Q_OBJECT

public:
    TPosReckonFrm(TPosSaleFrame* saleFrame, bool isReturn, double billMoney, QWidget* parent = nullptr);
    ~TPosReckonFrm() override;

    TPosSaleFrame* SaleFrame = nullptr;
    QString BillNo;

    TATCurrencyEdit* ATCBillMoney = nullptr;
    TZemLabeledEdit* ZemLabeledEdit1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    TATCurrencyEdit* ATCurrencyEdit3 = nullptr; // received
    TATCurrencyEdit* ATCurrencyEdit4 = nullptr; // discount
    TATCurrencyEdit* ATCurrencyEdit1 = nullptr; // amount being entered
    TATCurrencyEdit* ATCurrencyEdit2 = nullptr; // change
    TZemLabeledEdit* LabeledEdit1 = nullptr;    // remark
    tp::DataGrid* DBGridEh_PayList = nullptr;
    PosPayListModel* PayListModel = nullptr;
    QCheckBox* CheckBox1 = nullptr; // credit
    QCheckBox* CheckBox2 = nullptr; // print the receipt
    QCheckBox* CheckBox3 = nullptr; // change onto the card
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    const tp::pos::Reckoning& reckoning() const { return *m_rk; }
    QList<tp::pos::PayMode> payModes() const { return m_payModes; }

public slots:
    void BitBtn1Click();
    // Enter in the amount box or the remark box.
    void AmountEnter();

protected:
    void FormKeyDown(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    tp::pos::PayMode selectedMode() const;
    void showFigures();
    void CheckBox1Click(bool checked);
    void afterCommit(const tp::pos::SettlementResult& result);

    std::unique_ptr<tp::pos::Reckoning> m_rk;
    QList<tp::pos::PayMode> m_payModes;
    QLabel* m_discountLabel = nullptr;
    bool m_shown = false;
    bool m_syncing = false;
    bool m_discountRefused = false;
    bool m_closing = false;
};
