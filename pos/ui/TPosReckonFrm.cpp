/*
 * Settles a bill: the cashier enters amounts per pay mode, a discount, a credit or change put on
 * the card, and OK writes the document. The figures live in a Reckoning object, m_rk; the handlers
 * pass input to it and then call showFigures, which copies its state back into the widgets. Enter
 * on a non-zero amount adds to the settlement, while Enter on zero goes on to BitBtn1Click. That
 * checks the member again and settles through the session, and afterCommit keeps the result for
 * the opener before the dialog closes.
 */
#include "TPosReckonFrm.h"
#include "PosNames.h"

#include "ApplyRights.h"
#include "Connection.h"
#include "DataGrid.h"
#include "MsgBox.h"
#include "QueryRoutines.h"
#include "Shop.h"
#include "ShowOutcome.h"
#include "TATCurrencyEdit.h"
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
    // The reset tells attached views that the old indexes are void. They lose their current row,
    // which is why showFigures selects one again.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int PosPayListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent would ask for children of a cell. A flat table has none, so the answer is 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PosPayListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant PosPayListModel::data(const QModelIndex& index, int role) const
{
    // Anything but display or edit text gives an empty value, as does an index beyond the current
    // rows.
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
    // These are field names, the same strings the grid columns use in their field members. The
    // captions the cashier sees are set on those columns.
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

// Builds the large bold money boxes. A read-only one also refuses focus, so the cashier cannot
// land in a figure that is only shown.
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

// The area itself is tested separately because isAncestorOf is false for the widget itself. A null
// widget, meaning nothing has focus, gives false.
bool within(const QWidget* w, const QWidget* area)
{
    return w && (w == area || area->isAncestorOf(w));
}

} // namespace

// The session is held by reference and must outlive the dialog. The member and settings are handed
// to the Reckoning here, so a later change of the session's member does not fit these figures;
// BitBtn1Click checks for that.
TPosReckonFrm::TPosReckonFrm(PosSession& session, MemberCheck memberCheck, bool isReturn, double billMoney,
                             QWidget* parent)
    : TBaseFrm(parent), m_session(session), m_memberCheck(std::move(memberCheck))
{
    setObjectName(QStringLiteral("PosReckonFrm"));
    setWindowTitle(QStringLiteral("结帐(按上、下方向键可选择付款方式)"));
    tp::setTag(this, isReturn ? 1 : 0);
    m_billNo = session.billNo();
    m_rk = std::make_unique<Reckoning>(billMoney, isReturn, session.member(), tp::currentShop().settings);

    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    int row = 0;
    // Adds a caption and widget as the next grid row, advancing the shared row counter. It returns
    // the label so that the discount caption can be disabled together with its box.
    auto addRow = [&](const QString& caption, QWidget* w) {
        auto* l = new QLabel(caption, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(l, row, 0);
        grid->addWidget(w, row, 1);
        ++row;
        return l;
    };

    billMoneyBox = moneyBox(this, "ATCBillMoney", true);
    addRow(QStringLiteral("帐单金额："), billMoneyBox);
    billTypeBox = new TZemLabeledEdit(this);
    billTypeBox->setObjectName(QStringLiteral("ZemLabeledEdit1"));
    billTypeBox->setCaption(QStringLiteral("帐单类型："));
    billTypeBox->setReadOnly(true);
    billTypeBox->setDisableFocus(true);
    billTypeBox->setStyleSheet(QStringLiteral("QLineEdit { background: #f0f0e0; }"));
    billTypeBox->EditLabel()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(billTypeBox->EditLabel(), row, 0);
    grid->addWidget(billTypeBox, row++, 1);
    payModeBox = new QComboBox(this);
    payModeBox->setObjectName(QStringLiteral("ComboBox1"));
    payModeBox->setMinimumHeight(28);
    addRow(QStringLiteral("付款方式："), payModeBox);
    receivedEdit = moneyBox(this, "ATCurrencyEdit3", true);
    addRow(QStringLiteral("实收金额："), receivedEdit);
    discountEdit = moneyBox(this, "ATCurrencyEdit4", false);
    m_discountLabel = addRow(QStringLiteral("优惠金额："), discountEdit);
    m_discountLabel->setObjectName(QStringLiteral("Label5"));
    amountEdit = moneyBox(this, "ATCurrencyEdit1", false);
    amountEdit->setStyleSheet(QStringLiteral("TATCurrencyEdit { color: #0000c0; }"));
    addRow(QStringLiteral("收款金额："), amountEdit);
    changeBox = moneyBox(this, "ATCurrencyEdit2", true);
    // setStyleSheet replaces the sheet set by moneyBox, so the read-only background has to be
    // repeated here.
    changeBox->setStyleSheet(QStringLiteral("TATCurrencyEdit { background: #f0f0e0; color: #c00000; }"));
    addRow(QStringLiteral("找    零："), changeBox);
    remarkEdit = new TZemLabeledEdit(this);
    remarkEdit->setObjectName(QStringLiteral("LabeledEdit1"));
    remarkEdit->setCaption(QStringLiteral("备注信息："));
    remarkEdit->EditLabel()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(remarkEdit->EditLabel(), row, 0);
    grid->addWidget(remarkEdit, row++, 1);

    payListGrid = new tp::DataGrid(this);
    payListGrid->setObjectName(QStringLiteral("DBGridEh_PayList"));
    payListModel = new PosPayListModel(this);
    payListModel->setObjectName(QStringLiteral("ATMemTable1"));
    payListGrid->setSourceModel(payListModel);
    payListGrid->setTitleSorting(false);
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
    // The model's pmid column gets no grid column, so the cashier does not see it.
    payListGrid->setColumns({mode, money});
    payListGrid->setMinimumWidth(240);
    payListGrid->view()->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    payListGrid->view()->setFocusPolicy(Qt::ClickFocus); // Tab skips the pay list
    payListGrid->setFocusPolicy(Qt::NoFocus);

    creditBox = new QCheckBox(QStringLiteral("此单欠款 F4"), this);
    creditBox->setObjectName(QStringLiteral("CheckBox1"));
    printBox = new QCheckBox(QStringLiteral("打印小票 F5"), this);
    printBox->setObjectName(QStringLiteral("CheckBox2"));
    changeToCardBox = new QCheckBox(QStringLiteral("找零转充值 F7"), this);
    changeToCardBox->setObjectName(QStringLiteral("CheckBox3"));
    okButton = new QPushButton(QStringLiteral("确定"), this);
    okButton->setObjectName(QStringLiteral("BitBtn1"));
    cancelButton = new QPushButton(QStringLiteral("取消"), this);
    cancelButton->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton* b : {okButton, cancelButton})
        b->setMinimumSize(90, 32);

    auto* hint1 =
        new QLabel(QStringLiteral("提示：如有单据有优惠金额，请帖先填写优惠金额，然后再填写收款金额"), this);
    auto* hint2 = new QLabel(QStringLiteral("相关设置可以在系统设置里面进行设置"), this);
    for (QLabel* l : {hint1, hint2})
        l->setStyleSheet(QStringLiteral("QLabel { color: gray; }"));

    auto* top = new QHBoxLayout();
    top->addLayout(grid, 3);
    top->addWidget(payListGrid, 2);
    auto* checks = new QHBoxLayout();
    checks->addWidget(creditBox);
    checks->addWidget(printBox);
    checks->addWidget(changeToCardBox);
    checks->addStretch(1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addLayout(checks);
    outer->addWidget(hint1);
    outer->addWidget(hint2);
    outer->addLayout(buttons);

    // The tab order differs from the layout: the amount comes before the discount, although the
    // discount row stands above it, and OK comes before the remark.
    setTabOrder(payModeBox, amountEdit);
    setTabOrder(amountEdit, discountEdit);
    setTabOrder(discountEdit, okButton);
    setTabOrder(okButton, remarkEdit);
    setTabOrder(remarkEdit, creditBox);
    setTabOrder(creditBox, printBox);
    setTabOrder(printBox, changeToCardBox);
    setTabOrder(changeToCardBox, cancelButton);

    // showFigures also writes to this box, and m_syncing keeps those writes from returning to m_rk
    // as input.
    connect(amountEdit, &TATCurrencyEdit::changed, this, [this] {
        if (m_syncing)
            return;
        m_rk->setAmount(amountEdit->value());
        showFigures();
    });
    connect(discountEdit, &TATCurrencyEdit::changed, this, [this] {
        if (m_syncing)
            return;
        m_rk->setDiscount(discountEdit->value());
        showFigures();
    });
    // The discount box's focus events arrive through the dialog's application-wide filter.
    connect(creditBox, &QCheckBox::clicked, this, &TPosReckonFrm::CheckBox1Click);
    // No m_syncing guard is needed because showFigures does not touch the print box. Using toggled
    // lets the change made by FormShow reach m_rk as well as the cashier's.
    connect(printBox, &QCheckBox::toggled, this, [this](bool on) { m_rk->setPrint(on); });
    // toggled also fires when showFigures sets the box, hence the guard.
    connect(changeToCardBox, &QCheckBox::toggled, this, [this](bool on) {
        if (m_syncing)
            return;
        m_rk->setChangeToCard(on);
        showFigures();
    });
    connect(okButton, &QPushButton::clicked, this, &TPosReckonFrm::BitBtn1Click);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    changeToCardBox->setEnabled(false);
    showFigures();
    resize(620, 420);
}

TPosReckonFrm::~TPosReckonFrm() = default;

void TPosReckonFrm::showEvent(QShowEvent* event)
{
    TBaseFrm::showEvent(event);
    // A window can get more than one show event. Running FormShow again would reset the pay mode
    // and the print choice in the middle of a settlement.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TPosReckonFrm::FormShow()
{
    const tp::Settings settings = tp::currentSettings();
    printBox->setChecked(settings.bReckonPrintsm);
    const bool yh = settings.bReckonYH;
    discountEdit->setEnabled(yh);
    m_discountLabel->setEnabled(yh);
    // The cursor starts in the discount box only when discounts are enabled and bDefCursor is set;
    // otherwise it starts in the amount box.
    if (yh && settings.bDefCursor)
        discountEdit->setFocus();
    else
        amountEdit->setFocus();
    // The combo box is filled in the same order as m_payModes, because selectedMode uses the combo
    // index to look up the list. Sorting or filtering only one of them would settle with the wrong
    // mode.
    m_payModes = LoadPayModes(tp::dataModuleConnection());
    payModeBox->clear();
    for (const PayMode& m : m_payModes)
        payModeBox->addItem(m.paymode, m.pmid);
    if (!m_payModes.isEmpty())
        payModeBox->setCurrentIndex(m_rk->initialPayModeIndex(int(m_payModes.size())));
    billTypeBox->setText(m_rk->isReturn() ? QStringLiteral("退货") : QStringLiteral("销售"));
    showFigures();
}

PayMode TPosReckonFrm::selectedMode() const
{
    const int i = payModeBox->currentIndex();
    // With no pay modes loaded the index is -1, and a default PayMode is returned.
    return (i >= 0 && i < m_payModes.size()) ? m_payModes.at(i) : PayMode();
}

void TPosReckonFrm::showFigures()
{
    // Blocks the change handlers while the widgets are written; without it, showFigures would be
    // entered again from its own updates.
    m_syncing = true;
    auto put = [](TATCurrencyEdit* e, double v) {
        // A box is rewritten only if its rounded value differs or it is empty. When the cashier
        // types 12.5 and m_rk holds 12.5, the text stays as typed and the cursor does not move.
        if (tp::roundMoney(e->value()) != tp::roundMoney(v) || e->text().isEmpty())
            e->setValue(v);
    };
    put(billMoneyBox, m_rk->billMoney());
    put(receivedEdit, m_rk->received());
    put(discountEdit, m_rk->discount());
    put(amountEdit, m_rk->amount());
    put(changeBox, m_rk->change());
    creditBox->setEnabled(m_rk->creditEnabled());
    creditBox->setChecked(m_rk->credit());
    changeToCardBox->setEnabled(m_rk->changeToCardEnabled());
    changeToCardBox->setChecked(m_rk->changeToCard());
    // Read before setRows, since the model reset drops the current row. The old position is then
    // clamped: with row 2 current and two rows left, qBound(0, 2, 1) selects row 1, and -1 selects
    // row 0.
    const int current = payListGrid->currentSourceRow();
    payListModel->setRows(m_rk->payList());
    if (payListModel->rowCount() > 0)
        payListGrid->setCurrentSourceRow(qBound(0, current, payListModel->rowCount() - 1));
    m_syncing = false;
}

void TPosReckonFrm::CheckBox1Click(bool checked)
{
    // The click has already changed the box. Whatever setCredit decides, showFigures afterwards
    // sets the box to the credit state m_rk holds.
    const tp::UserMessages messages = m_rk->setCredit(checked);
    showMessages(this, messages);
    showFigures();
}

void TPosReckonFrm::AmountEnter()
{
    // A zero amount means there is nothing more to enter, so Enter acts as OK. Otherwise the
    // amount goes to m_rk with the selected pay mode and the dialog stays open. If 50 is typed and
    // m_rk then shows an amount of 0, the next Enter settles.
    if (tp::isZeroMoney(m_rk->amount())) {
        BitBtn1Click();
        return;
    }
    const tp::UserMessages messages = m_rk->enter(selectedMode());
    showMessages(this, messages);
    showFigures();
}

void TPosReckonFrm::BitBtn1Click()
{
    // Clicking OK takes the focus from the discount box first. If the discount was refused at that
    // moment, this call uses up the flag and returns without settling. The other two conditions
    // stop a second settlement of the same bill.
    if (std::exchange(m_discountRefused, false) || m_closing || m_rk->settled())
        return;
    // The dialog was opened for the member shown; when the member field names another one
    // now, that member is looked up and the checkout starts again.
    const std::optional<QString> memberText = m_memberCheck();
    // The session's member is compared only after m_memberCheck has run, since that call may look
    // up another one. m_rk still holds the member from the opening, so on a mismatch its figures
    // belong to someone else and the dialog closes.
    if (!memberText || m_session.member().memid != m_rk->member().memid) {
        reject();
        return;
    }
    const SettlementResult res =
        m_session.settle(tp::currentShop(), *memberText, *m_rk, selectedMode(), remarkEdit->text());
    // On failure the dialog normally stays open with the cursor in the amount box. If the member
    // changed during the attempt it closes instead, because m_rk was built for the earlier one.
    if (!tp::showOutcome(this, res.outcome)) {
        showFigures();
        if (res.memberChanged) {
            reject();
            return;
        }
        amountEdit->setFocus();
        return;
    }
    afterCommit(res);
}

void TPosReckonFrm::afterCommit(const SettlementResult& res)
{
    // Set before accept(), because hiding the dialog can take the focus from the discount box, and
    // the event filter would then check the discount of a bill already written.
    m_closing = true;
    showFigures();
    // The document is committed: the page prints, opens the drawer and starts the next sale.
    m_settled = SettledBill{res, m_rk->payList(), remarkEdit->text(), m_rk->print()};
    // m_settled is filled before this call, so the opener finds it as soon as exec() returns. The
    // reject() paths leave it empty.
    accept();
}

// Enter is handled according to the focused widget, the other keys by the switch. Whatever neither
// of them takes goes on to the base class.
void TPosReckonFrm::FormKeyDown(QKeyEvent* event)
{
    QWidget* focus = QApplication::focusWidget();
    const int key = event->key();
    if (isEnter(event)) {
        if (focus == amountEdit || focus == remarkEdit) {
            event->accept();
            AmountEnter();
            return;
        }
        if (focus == discountEdit) {
            event->accept();
            // Moving the focus makes the event filter check the discount, and a refusal there
            // brings the cursor back.
            amountEdit->setFocus();
            return;
        }
        if (focus == printBox) {
            event->accept();
            okButton->setFocus();
            return;
        }
        if (focus == payModeBox) {
            event->accept();
            EnterKeyNext(payModeBox, QLatin1Char('\r'));
            return;
        }
    }
    switch (key) {
    // Steps through the pay modes in a circle without looking at the focus. With three modes, Up
    // from 0 gives 2 and Down from 2 gives 0. With no selection (-1), Up picks the last and Down
    // the first.
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int n = payModeBox->count();
        if (n > 0) {
            const int i = payModeBox->currentIndex();
            payModeBox->setCurrentIndex(key == Qt::Key_Up ? (i <= 0 ? n - 1 : i - 1)
                                                          : (i >= n - 1 ? 0 : i + 1));
        }
        event->accept();
        return;
    }
    case Qt::Key_Delete:
        // Delete removes a payment only while the focus is in the pay list; elsewhere it goes to
        // the base class. within() is needed because the focus sits on the grid's inner view, not
        // on the grid itself.
        if (within(focus, payListGrid)) {
            event->accept();
            const int row = payListGrid->currentSourceRow();
            if (row >= 0) {
                m_rk->deletePayRow(row);
                showFigures();
            }
            return;
        }
        break;
    case Qt::Key_F4:
        // click() and not toggle(), because the credit box is connected to clicked, which toggle()
        // does not emit. The F5 and F7 boxes listen to toggled.
        if (creditBox->isEnabled())
            creditBox->click();
        event->accept();
        return;
    case Qt::Key_F5:
        if (printBox->isEnabled())
            printBox->toggle();
        event->accept();
        return;
    case Qt::Key_F7:
        if (changeToCardBox->isEnabled())
            changeToCardBox->toggle();
        event->accept();
        return;
    default:
        break;
    }
    TBaseFrm::FormKeyDown(event);
}

// Checks the discount when the cashier leaves its box. The event is only observed here and still
// passed to the base class.
bool TPosReckonFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == discountEdit) {
        if (event->type() == QEvent::FocusIn)
            m_discountRefused = false;
        if (event->type() == QEvent::FocusOut && isVisible() && !m_closing) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Switching to another window or opening a popup does not count as leaving the box, so
            // neither brings up a message.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                const tp::UserMessages messages = m_rk->leaveDiscount();
                if (!messages.isEmpty()) {
                    // Set before the messages are shown, so that an OK click that caused the focus
                    // change finds the flag in BitBtn1Click.
                    m_discountRefused = true;
                    showMessages(this, messages);
                    // The focus change is still under way here, so the return to the box waits for
                    // the event loop. That FocusIn also clears m_discountRefused. With
                    // discountEdit as context, the call is dropped if the box is destroyed first.
                    QTimer::singleShot(0, discountEdit, [this] { discountEdit->setFocus(); });
                }
            }
        }
    }
    return TBaseFrm::eventFilter(watched, event);
}
