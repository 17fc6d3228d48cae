#pragma once

#include "PosSession.h"
#include "Reckoning.h"
#include "SettlementWriter.h"
#include "TBaseFrm.h"

#include <QAbstractTableModel>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TATCurrencyEdit;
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

// What a committed settlement leaves for the cashier page's after-commit steps.
struct SettledBill {
    tp::pos::SettlementResult settlement;
    QList<tp::pos::PayRow> payList;
    QString remark;
    bool printReceipt = false;
};

// The settlement of the sale's bill: what the customer pays, split over pay modes, a
// discount, a credit and the change booked onto the card. OK writes the document and
// closes the dialog; settledBill() then answers what was written, and the opener prints the
// receipt, opens the drawer and starts the next sale.
class TPosReckonFrm : public TBaseFrm
{
    Q_OBJECT

public:
    // Before the write the dialog asks its opener whether the member it names is still the one
    // looked up (looking it up again and showing that when not): the text that names the
    // member, nothing when there is no member to act on.
    using MemberCheck = std::function<std::optional<QString>()>;

    TPosReckonFrm(tp::pos::PosSession& session, MemberCheck memberCheck, bool isReturn, double billMoney,
                  QWidget* parent = nullptr);
    ~TPosReckonFrm() override;

    // The bill number the dialog was opened for.
    QString billNo() const { return m_billNo; }
    // The committed settlement; nothing while the dialog is open, after Cancel or a refusal.
    const std::optional<SettledBill>& settledBill() const { return m_settled; }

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

    tp::pos::PosSession& m_session;
    MemberCheck m_memberCheck;
    QString m_billNo;

    TATCurrencyEdit* billMoneyBox = nullptr;
    TZemLabeledEdit* billTypeBox = nullptr;
    QComboBox* payModeBox = nullptr;
    TATCurrencyEdit* receivedEdit = nullptr; // what the customer gave, over every pay mode
    TATCurrencyEdit* discountEdit = nullptr;
    TATCurrencyEdit* amountEdit = nullptr; // the amount being entered for the pay mode
    TATCurrencyEdit* changeBox = nullptr;
    TZemLabeledEdit* remarkEdit = nullptr;
    tp::DataGrid* payListGrid = nullptr;
    PosPayListModel* payListModel = nullptr;
    QCheckBox* creditBox = nullptr;
    QCheckBox* printBox = nullptr;
    QCheckBox* changeToCardBox = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

    std::unique_ptr<tp::pos::Reckoning> m_rk;
    std::optional<SettledBill> m_settled;
    QList<tp::pos::PayMode> m_payModes;
    QLabel* m_discountLabel = nullptr;
    bool m_shown = false;
    bool m_syncing = false;
    bool m_discountRefused = false;
    bool m_closing = false;
};
