#include "TPosReckonFrm.h"
#include "PosNames.h"

#include "ApplyRights.h"
#include "Connection.h"
#include "DataGrid.h"
#include "MsgBox.h"
#include "PosReceipt.h"
#include "QueryRoutines.h"
#include "TATCurrencyEdit.h"
#include "TPosSaleFrame.h"
#include "TSysSetCls.h"
#include "TZemLabeledEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace tp::pos;

// ---------------------------------------------------------------------------------------
// Pay list model

void PosPayListModel::setRows(const QList<PayRow>& rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int PosPayListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PosPayListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant PosPayListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const PayRow& r = m_rows.at(index.row());
    switch (index.column()) {
    case 0:
        return r.paymode;
    case 1:
        return r.paymoney;
    case 2:
        return r.pmid;
    default:
        return {};
    }
}

QVariant PosPayListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char* const names[] = {"paymode", "paymoney", "pmid"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 3)
        return QString::fromLatin1(names[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// ---------------------------------------------------------------------------------------
// Dialog

namespace
{

const QString kDiscountCard = discountCardName();

TATCurrencyEdit* moneyBox(QWidget* parent, const char* name, bool readOnly)
{
    auto* e = new TATCurrencyEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setZeroEmpty(false);
    QFont f = e->font();
    f.setPixelSize(20);
    f.setBold(true);
    e->setFont(f);
    e->setMinimumHeight(34);
    if (readOnly) {
        e->setReadOnly(true);
        e->setDisableFocus(true);
        e->setStyleSheet(QStringLiteral("TATCurrencyEdit { background: #f0f0e0; }"));
    }
    return e;
}

bool isEnter(const QKeyEvent* e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

bool within(const QWidget* w, const QWidget* area)
{
    return w && (w == area || area->isAncestorOf(w));
}

} // namespace

TPosReckonFrm::TPosReckonFrm(TPosSaleFrame* saleFrame, bool isReturn, double billMoney, QWidget* parent)
    : TBaseFrm(parent), SaleFrame(saleFrame)
{
    setObjectName(QStringLiteral("PosReckonFrm"));
    setWindowTitle(QStringLiteral("结帐(按上、下方向键可选择付款方式)"));
    tp::setTag(this, isReturn ? 1 : 0);
    BillNo = saleFrame->billNo();
    m_rk = std::make_unique<Reckoning>(billMoney, isReturn, saleFrame->Session.member(),
                                       tp::currentShop().settings);

    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    int row = 0;
    auto addRow = [&](const QString& caption, QWidget* w) {
        auto* l = new QLabel(caption, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(l, row, 0);
        grid->addWidget(w, row, 1);
        ++row;
        return l;
    };

    ATCBillMoney = moneyBox(this, "ATCBillMoney", true);
    addRow(QStringLiteral("帐单金额："), ATCBillMoney);
    ZemLabeledEdit1 = new TZemLabeledEdit(this);
    ZemLabeledEdit1->setObjectName(QStringLiteral("ZemLabeledEdit1"));
    ZemLabeledEdit1->setCaption(QStringLiteral("帐单类型："));
    ZemLabeledEdit1->setReadOnly(true);
    ZemLabeledEdit1->setDisableFocus(true);
    ZemLabeledEdit1->setStyleSheet(QStringLiteral("QLineEdit { background: #f0f0e0; }"));
    ZemLabeledEdit1->EditLabel()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(ZemLabeledEdit1->EditLabel(), row, 0);
    grid->addWidget(ZemLabeledEdit1, row++, 1);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumHeight(28);
    addRow(QStringLiteral("付款方式："), ComboBox1);
    ATCurrencyEdit3 = moneyBox(this, "ATCurrencyEdit3", true);
    addRow(QStringLiteral("实收金额："), ATCurrencyEdit3);
    ATCurrencyEdit4 = moneyBox(this, "ATCurrencyEdit4", false);
    m_discountLabel = addRow(QStringLiteral("优惠金额："), ATCurrencyEdit4);
    m_discountLabel->setObjectName(QStringLiteral("Label5"));
    ATCurrencyEdit1 = moneyBox(this, "ATCurrencyEdit1", false);
    ATCurrencyEdit1->setStyleSheet(QStringLiteral("TATCurrencyEdit { color: #0000c0; }"));
    addRow(QStringLiteral("收款金额："), ATCurrencyEdit1);
    ATCurrencyEdit2 = moneyBox(this, "ATCurrencyEdit2", true);
    ATCurrencyEdit2->setStyleSheet(
        QStringLiteral("TATCurrencyEdit { background: #f0f0e0; color: #c00000; }"));
    addRow(QStringLiteral("找    零："), ATCurrencyEdit2);
    LabeledEdit1 = new TZemLabeledEdit(this);
    LabeledEdit1->setObjectName(QStringLiteral("LabeledEdit1"));
    LabeledEdit1->setCaption(QStringLiteral("备注信息："));
    LabeledEdit1->EditLabel()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(LabeledEdit1->EditLabel(), row, 0);
    grid->addWidget(LabeledEdit1, row++, 1);

    DBGridEh_PayList = new tp::DataGrid(this);
    DBGridEh_PayList->setObjectName(QStringLiteral("DBGridEh_PayList"));
    PayListModel = new PosPayListModel(this);
    PayListModel->setObjectName(QStringLiteral("ATMemTable1"));
    DBGridEh_PayList->setSourceModel(PayListModel);
    DBGridEh_PayList->setTitleSorting(false);
    tp::DataGridColumn mode;
    mode.field = QStringLiteral("paymode");
    mode.title = QStringLiteral("付款方式");
    mode.width = 110;
    mode.footer = tp::FooterKind::Text;
    mode.footerText = QStringLiteral("合计：");
    tp::DataGridColumn money;
    money.field = QStringLiteral("paymoney");
    money.title = QStringLiteral("金额");
    money.width = 100;
    money.displayFormat = QStringLiteral("0.00");
    money.footer = tp::FooterKind::Sum;
    DBGridEh_PayList->setColumns({mode, money});
    DBGridEh_PayList->setMinimumWidth(240);
    DBGridEh_PayList->view()->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    DBGridEh_PayList->view()->setFocusPolicy(Qt::ClickFocus); // Tab skips the pay list
    DBGridEh_PayList->setFocusPolicy(Qt::NoFocus);

    CheckBox1 = new QCheckBox(QStringLiteral("此单欠款 F4"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(QStringLiteral("打印小票 F5"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox3 = new QCheckBox(QStringLiteral("找零转充值 F7"), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton* b : {BitBtn1, BitBtn2})
        b->setMinimumSize(90, 32);

    auto* hint1 =
        new QLabel(QStringLiteral("提示：如有单据有优惠金额，请帖先填写优惠金额，然后再填写收款金额"), this);
    auto* hint2 = new QLabel(QStringLiteral("相关设置可以在系统设置里面进行设置"), this);
    for (QLabel* l : {hint1, hint2})
        l->setStyleSheet(QStringLiteral("QLabel { color: gray; }"));

    auto* top = new QHBoxLayout();
    top->addLayout(grid, 3);
    top->addWidget(DBGridEh_PayList, 2);
    auto* checks = new QHBoxLayout();
    checks->addWidget(CheckBox1);
    checks->addWidget(CheckBox2);
    checks->addWidget(CheckBox3);
    checks->addStretch(1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addLayout(checks);
    outer->addWidget(hint1);
    outer->addWidget(hint2);
    outer->addLayout(buttons);

    setTabOrder(ComboBox1, ATCurrencyEdit1);
    setTabOrder(ATCurrencyEdit1, ATCurrencyEdit4);
    setTabOrder(ATCurrencyEdit4, BitBtn1);
    setTabOrder(BitBtn1, LabeledEdit1);
    setTabOrder(LabeledEdit1, CheckBox1);
    setTabOrder(CheckBox1, CheckBox2);
    setTabOrder(CheckBox2, CheckBox3);
    setTabOrder(CheckBox3, BitBtn2);

    connect(ATCurrencyEdit1, &TATCurrencyEdit::changed, this, [this] {
        if (m_syncing)
            return;
        m_rk->setAmount(ATCurrencyEdit1->value());
        showFigures();
    });
    connect(ATCurrencyEdit4, &TATCurrencyEdit::changed, this, [this] {
        if (m_syncing)
            return;
        m_rk->setDiscount(ATCurrencyEdit4->value());
        showFigures();
    });
    // The discount box's focus events arrive through the dialog's application-wide filter.
    connect(CheckBox1, &QCheckBox::clicked, this, &TPosReckonFrm::CheckBox1Click);
    connect(CheckBox2, &QCheckBox::toggled, this, [this](bool on) { m_rk->setPrint(on); });
    connect(CheckBox3, &QCheckBox::toggled, this, [this](bool on) {
        if (m_syncing)
            return;
        m_rk->setChangeToCard(on);
        showFigures();
    });
    connect(BitBtn1, &QPushButton::clicked, this, &TPosReckonFrm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    CheckBox3->setEnabled(false);
    showFigures();
    resize(620, 420);
}

TPosReckonFrm::~TPosReckonFrm() = default;

void TPosReckonFrm::showEvent(QShowEvent* event)
{
    TBaseFrm::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TPosReckonFrm::FormShow()
{
    CheckBox2->setChecked(SysSet && SysSet->bReckonPrintsm);
    const bool yh = SysSet && SysSet->bReckonYH;
    ATCurrencyEdit4->setEnabled(yh);
    m_discountLabel->setEnabled(yh);
    if (yh && SysSet->bDefCursor)
        ATCurrencyEdit4->setFocus();
    else
        ATCurrencyEdit1->setFocus();
    m_payModes = LoadPayModes(tp::dataModuleConnection());
    ComboBox1->clear();
    for (const PayMode& m : m_payModes)
        ComboBox1->addItem(m.paymode, m.pmid);
    if (!m_payModes.isEmpty())
        ComboBox1->setCurrentIndex(m_rk->initialPayModeIndex(int(m_payModes.size())));
    ZemLabeledEdit1->setText(m_rk->isReturn() ? QStringLiteral("退货") : QStringLiteral("销售"));
    showFigures();
}

PayMode TPosReckonFrm::selectedMode() const
{
    const int i = ComboBox1->currentIndex();
    return (i >= 0 && i < m_payModes.size()) ? m_payModes.at(i) : PayMode();
}

void TPosReckonFrm::showFigures()
{
    m_syncing = true;
    auto put = [](TATCurrencyEdit* e, double v) {
        if (tp::roundMoney(e->value()) != tp::roundMoney(v) || e->text().isEmpty())
            e->setValue(v);
    };
    put(ATCBillMoney, m_rk->billMoney());
    put(ATCurrencyEdit3, m_rk->received());
    put(ATCurrencyEdit4, m_rk->discount());
    put(ATCurrencyEdit1, m_rk->amount());
    put(ATCurrencyEdit2, m_rk->change());
    CheckBox1->setEnabled(m_rk->creditEnabled());
    CheckBox1->setChecked(m_rk->credit());
    CheckBox3->setEnabled(m_rk->changeToCardEnabled());
    CheckBox3->setChecked(m_rk->changeToCard());
    const int current = DBGridEh_PayList->currentSourceRow();
    PayListModel->setRows(m_rk->payList());
    if (PayListModel->rowCount() > 0)
        DBGridEh_PayList->setCurrentSourceRow(qBound(0, current, PayListModel->rowCount() - 1));
    m_syncing = false;
}

void TPosReckonFrm::CheckBox1Click(bool checked)
{
    const PosMessages messages = m_rk->setCredit(checked);
    showMessages(this, messages);
    showFigures();
}

void TPosReckonFrm::AmountEnter()
{
    if (tp::isZeroMoney(m_rk->amount())) {
        BitBtn1Click();
        return;
    }
    const PosMessages messages = m_rk->enter(selectedMode());
    showMessages(this, messages);
    showFigures();
}

void TPosReckonFrm::BitBtn1Click()
{
    if (std::exchange(m_discountRefused, false) || m_closing || m_rk->settled())
        return;
    // The dialog was opened for the member shown; when the member field names another one
    // now, that member is looked up and the checkout starts again.
    if (!SaleFrame->ensureMember() || SaleFrame->Session.member().memid != m_rk->member().memid) {
        reject();
        return;
    }
    const SettlementResult res = SaleFrame->Session.settle(tp::currentShop(), SaleFrame->edtFindMem->text(),
                                                           *m_rk, selectedMode(), LabeledEdit1->text());
    showMessages(this, res.messages);
    if (!res.committed) {
        showFigures();
        if (res.memberChanged) {
            reject();
            return;
        }
        ATCurrencyEdit1->setFocus();
        return;
    }
    afterCommit(res);
}

void TPosReckonFrm::afterCommit(const SettlementResult& res)
{
    m_closing = true;
    showFigures();
    // The document is committed: nothing below can write it again or undo it.
    try {
        if (m_rk->print()) {
            ReceiptData d;
            d.lines = SaleFrame->Session.cart().lines();
            d.payList = m_rk->payList();
            d.memberId = res.memberId;
            d.memberName = SaleFrame->edtName->text();
            d.billNo = res.billNo;
            d.isReturn = res.isReturn;
            d.billMoney = res.billMoney;
            d.discount = res.discount;
            d.received = res.received;
            d.change = res.change;
            d.changeToCard = res.changeBookedToCard;
            d.remark = LabeledEdit1->text();
            printReceipt(this, d);
        }
    } catch (const std::exception& e) {
        tp::MsgBox::error(this, QString::fromUtf8(e.what()));
    }
    // The drawer opens whether the receipt printed or not; its failure only shows.
    try {
        if (SysSet && SysSet->bOpenBoxReckon)
            SaleFrame->OpenCashDrawer();
    } catch (const std::exception& e) {
        tp::MsgBox::error(this, QString::fromUtf8(e.what()));
    }
    try {
        SaleFrame->showLastBill(SaleFrame->Session.lastBill());
        SaleFrame->NewSale();
    } catch (const std::exception& e) {
        tp::MsgBox::error(this, QString::fromUtf8(e.what()));
    }
    accept();
}

void TPosReckonFrm::FormKeyDown(QKeyEvent* event)
{
    QWidget* focus = QApplication::focusWidget();
    const int key = event->key();
    if (isEnter(event)) {
        if (focus == ATCurrencyEdit1 || focus == LabeledEdit1) {
            event->accept();
            AmountEnter();
            return;
        }
        if (focus == ATCurrencyEdit4) {
            event->accept();
            ATCurrencyEdit1->setFocus();
            return;
        }
        if (focus == CheckBox2) {
            event->accept();
            BitBtn1->setFocus();
            return;
        }
        if (focus == ComboBox1) {
            event->accept();
            EnterKeyNext(ComboBox1, QLatin1Char('\r'));
            return;
        }
    }
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int n = ComboBox1->count();
        if (n > 0) {
            const int i = ComboBox1->currentIndex();
            ComboBox1->setCurrentIndex(key == Qt::Key_Up ? (i <= 0 ? n - 1 : i - 1)
                                                         : (i >= n - 1 ? 0 : i + 1));
        }
        event->accept();
        return;
    }
    case Qt::Key_Delete:
        if (within(focus, DBGridEh_PayList)) {
            event->accept();
            const int row = DBGridEh_PayList->currentSourceRow();
            if (row >= 0) {
                m_rk->deletePayRow(row);
                showFigures();
            }
            return;
        }
        break;
    case Qt::Key_F4:
        if (CheckBox1->isEnabled())
            CheckBox1->click();
        event->accept();
        return;
    case Qt::Key_F5:
        if (CheckBox2->isEnabled())
            CheckBox2->toggle();
        event->accept();
        return;
    case Qt::Key_F7:
        if (CheckBox3->isEnabled())
            CheckBox3->toggle();
        event->accept();
        return;
    default:
        break;
    }
    TBaseFrm::FormKeyDown(event);
}

bool TPosReckonFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ATCurrencyEdit4) {
        if (event->type() == QEvent::FocusIn)
            m_discountRefused = false;
        if (event->type() == QEvent::FocusOut && isVisible() && !m_closing) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                const PosMessages messages = m_rk->leaveDiscount();
                if (!messages.isEmpty()) {
                    m_discountRefused = true;
                    showMessages(this, messages);
                    QTimer::singleShot(0, ATCurrencyEdit4, [this] { ATCurrencyEdit4->setFocus(); });
                }
            }
        }
    }
    return TBaseFrm::eventFilter(watched, event);
}
