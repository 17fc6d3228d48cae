#pragma once

#include "PosSession.h"
#include "TBaseFrame.h"

#include <QAbstractTableModel>
#include <functional>
#include <optional>

struct SettledBill;
class QGroupBox;
class QLabel;
class QToolBar;
class QToolButton;
class TATCurrencyEdit;
class TZemLabeledEdit;

namespace tp
{
class DataGrid;
}

// The cart of the cashier page as an item model over the session's lines. Header data
// gives the field names, the edit role the raw values; refresh() after the cart changed.
class PosCartModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit PosCartModel(const tp::pos::SaleCart& cart, QObject* parent = nullptr);

    static const QStringList& fieldNames();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void refresh();
    void refreshRow(int row);

private:
    const tp::pos::SaleCart& m_cart;
};

// The cashier page: the member looked up, the last bill, the bill number, the cart and
// the goods field with the toolbar. The sale itself lives in the session; the slots read
// the controls, call it and show what comes back.
class TPosSaleFrame : public TBaseFrame
{
    Q_OBJECT

public:
    explicit TPosSaleFrame(QWidget* parent = nullptr);

    // The sale being rung up.
    tp::pos::PosSession& session() { return m_session; }
    const tp::pos::PosSession& session() const { return m_session; }
    tp::pos::SaleCart& cart() { return m_session.cart(); }

    // What the member field holds: the member the cashier names.
    QString memberFieldText() const;
    // The focus for the main window's F2 and F4.
    void setFocusToMemberField();
    void setFocusToGoodsField();
    // True while the cart grid has the keyboard focus (it moves its own current line).
    bool cartHasFocus() const;

    // The bill number being rung up.
    QString billNo() const;
    // The current cart line, -1 with an empty cart.
    int currentLine() const;
    void setCurrentLine(int row);
    // Shows the cart again after it changed; `current` (when >= 0) becomes the current line.
    void refreshCart(int current = -1);
    // Shows the outcome of a member lookup: its messages, the member boxes, the focus;
    // opens the member picker when several members match.
    void showMemberLookup(const tp::pos::MemberLookupResult& result);
    // Before an operation that acts on the member: looks the member field up again when it
    // no longer names the member shown. False when there is no member to act on.
    bool ensureMember();
    // Puts the figures of a settled bill into the last-bill area.
    void showLastBill(const tp::pos::LastBill& bill);
    // After the shop's data was replaced (a restore): nothing of the sale under way or of the
    // last bill stays; a new sale starts.
    void startOverWithNewData();

    // The pickers: the chosen goods or member id, nothing on Cancel.
    std::optional<QString> pickGoods(const QString& text);
    std::optional<QString> pickMember(const QString& text);

    // OpenDialog1 of "导入Excel": the workbook chosen, empty on Cancel.
    QString askImportFile();

public slots:
    void NewSale();
    void CancelSale();
    void Checkout(bool isReturn);
    void CheckoutSale() { Checkout(false); }
    void CheckoutReturn() { Checkout(true); }
    // Opens the settlement for the bill of the cart; once the dialog answers a committed
    // bill: prints the receipt (when asked), opens the drawer (bOpenBoxReckon), shows the
    // last bill and starts the next sale. After Cancel or a refusal nothing of that runs.
    void OpenSettlement(bool isReturn);
    void EditCurrentLine();
    void MarkLineAsGift();
    void HangBill();
    void RecallHungBill();
    void OpenCashDrawer();
    void ImportExcel();
    // The main window's Up and Down: the previous or next cart line becomes current.
    void MoveCurrentLine(int delta);
    // The main window's Delete, after its own question: removes the current cart line.
    void DeleteCurrentLine();
    void SpeedButton1Click(); // goods picker
    void SpeedButton2Click(); // member picker
    // Enter in the member field (typed) or with an exact id set by the program.
    void findMember(bool typed = true);
    // Enter in the goods field (typed) or with an exact id set by the program.
    void findGoods(bool typed = true);

signals:
    // "锁屏": the main window shows the lock screen.
    void lockScreenRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Member area.
    TZemLabeledEdit* memberField = nullptr;
    QToolButton* memberPickerButton = nullptr;
    TZemLabeledEdit* memberNameBox = nullptr;
    TZemLabeledEdit* memberLevelBox = nullptr;
    TZemLabeledEdit* memberTypeBox = nullptr;
    TZemLabeledEdit* memberPointsBox = nullptr;
    TZemLabeledEdit* memberTotalSpentBox = nullptr;
    TZemLabeledEdit* memberLastVisitBox = nullptr;
    // Last bill.
    TATCurrencyEdit* lastBillMoneyBox = nullptr;
    TATCurrencyEdit* lastPaidBox = nullptr;
    TATCurrencyEdit* lastDiscountBox = nullptr;
    TATCurrencyEdit* lastChangeBox = nullptr;
    // Bill number.
    QLabel* billNoPanel = nullptr;
    // Cart.
    tp::DataGrid* cartGrid = nullptr;
    PosCartModel* cartModel = nullptr;
    // Goods area.
    QToolBar* toolBar = nullptr;
    QToolButton* checkoutButton = nullptr;       // 结帐收款
    QToolButton* returnCheckoutButton = nullptr; // 退货结帐
    QToolButton* hangButton = nullptr;           // 挂单
    QToolButton* recallButton = nullptr;         // 取单
    QToolButton* drawerButton = nullptr;         // 打开钱箱
    QToolButton* lockButton = nullptr;           // 锁屏
    QToolButton* importButton = nullptr;         // 导入Excel
    TZemLabeledEdit* goodsField = nullptr;
    QToolButton* goodsPickerButton = nullptr;

    tp::pos::PosSession m_session;

    QGroupBox* buildMemberArea();
    QGroupBox* buildLastBillArea();
    QGroupBox* buildBillNoArea();
    QGroupBox* buildCartArea();
    QGroupBox* buildGoodsArea();
    void applyNewSale(const tp::pos::PosSession::NewSaleResult& r);
    void applyCheckout(const tp::pos::CheckoutResult& r, bool isReturn);
    void applyPanel(const tp::pos::MemberLookupResult& r);
    // The panel, the focus or the member picker of a lookup whose messages were shown.
    void followLookup(const tp::pos::MemberLookupResult& r);
    void focusMemberField();
    // Focuses the field an outcome names (the member field with its text selected).
    void focusOutcomeField(const tp::Outcome& outcome);
    void focusGoodsField(bool selectText);
    // After a committed settlement: the receipt, the drawer, the last bill, the next sale.
    void finishSettlement(const SettledBill& bill);
    bool goodsKey(QKeyEvent* e);
};
