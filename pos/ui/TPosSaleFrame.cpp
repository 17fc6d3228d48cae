/*
 * Shows the cashier page and turns its buttons and keys into calls on the sale session, which
 * holds the cart and the member. A request goes from a control to m_session, and the result that
 * comes back is shown in a set order: messages, then the member panel, then the focus or a
 * follow-up window. The cart grid reads the session's cart through PosCartModel by reference, so
 * code that changes the cart has to call refreshCart or refreshRow before the grid shows it.
 * Member and goods lookups can open a picker, whose choice is written into the field and looked up
 * again as an exact id. A committed settlement ends in NewSale, which puts the next bill on the
 * page.
 */
#include "TPosSaleFrame.h"

#include "CashDrawer.h"
#include "DataGrid.h"
#include "Dialogs.h"
#include "HungBills.h"
#include "MsgBox.h"
#include "PosPickers.h"
#include "PosReceipt.h"
#include "QueryRoutines.h"
#include "SaleLineImport.h"
#include "Shop.h"
#include "ShowOutcome.h"
#include "TATCurrencyEdit.h"
#include "THangBillFrm.h"
#include "TModGoodsInfoFrm.h"
#include "TPosReckonFrm.h"
#include "TZemLabeledEdit.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace tp::pos;

// ---------------------------------------------------------------------------------------
// Cart model

PosCartModel::PosCartModel(const SaleCart& cart, QObject* parent) : QAbstractTableModel(parent), m_cart(cart)
{
}

// The position of a name here is its column number in data(): "saleprice" is fifth, so it is case
// 4 there. A name added or moved needs the same change in that switch, or a column shows another
// field's value.
const QStringList& PosCartModel::fieldNames()
{
    static const QStringList names{
        QStringLiteral("goodsid"),   QStringLiteral("goodsname"),  QStringLiteral("unit"),
        QStringLiteral("spec"),      QStringLiteral("saleprice"),  QStringLiteral("rebate"),
        QStringLiteral("amount"),    QStringLiteral("totalmoney"), QStringLiteral("inprice"),
        QStringLiteral("isIngoods"), QStringLiteral("isFree"),     QStringLiteral("reprice"),
        QStringLiteral("integral"),  QStringLiteral("lowestprice")};
    return names;
}

// The cart is a flat table. A valid parent means a view is asking for the children of a cell, and
// the answer must be 0 there, or the table would look like a tree.
int PosCartModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_cart.count();
}

int PosCartModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(fieldNames().size());
}

QVariant PosCartModel::data(const QModelIndex& index, int role) const
{
    // The row test covers an index made before the cart became shorter, which would otherwise read
    // past its last line. Display and edit roles both give the raw value, since the number formats
    // belong to the grid's columns.
    if (!index.isValid() || index.row() >= m_cart.count() ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const SaleLine& l = m_cart.at(index.row());
    switch (index.column()) {
    case 0:
        return l.goodsid;
    case 1:
        return l.goodsname;
    case 2:
        return l.unit;
    case 3:
        return l.spec;
    case 4:
        return l.saleprice;
    case 5:
        return l.rebate;
    case 6:
        return l.amount;
    case 7:
        return l.totalmoney;
    case 8:
        return l.inprice;
    case 9:
        return l.isIngoods;
    case 10:
        return l.isFree;
    case 11:
        return l.reprice;
    case 12:
        return l.integral;
    case 13:
        return l.lowestprice;
    default:
        return {};
    }
}

// A section outside the field list falls through to the base class, as do vertical headers and the
// other roles.
QVariant PosCartModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < fieldNames().size())
        return fieldNames().at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// The cart is changed outside the model, so no insert or remove notices are sent and a full reset
// stands in for them. A reset makes a view lose its current index and selection, which is why
// refreshCart reads the current row first and sets it again afterwards.
void PosCartModel::refresh()
{
    beginResetModel();
    endResetModel();
}

// For a change of values within one line while the number of lines stays the same. It keeps the
// view's current index, which refresh() does not. A row of -1, as currentLine() gives for an empty
// cart, is ignored.
void PosCartModel::refreshRow(int row)
{
    if (row >= 0 && row < m_cart.count())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// ---------------------------------------------------------------------------------------
// Frame

namespace
{

// Makes an edit and names its caption label after it, so "edtName" gets the label "edtNameLabel".
// With display set, the box takes neither focus nor input and serves to show a value.
TZemLabeledEdit* labeledEdit(QWidget* parent, const char* name, const QString& caption, bool display)
{
    auto* e = TZemLabeledEdit::create(parent, name, caption);
    e->EditLabel()->setObjectName(QLatin1String(name) + QStringLiteral("Label"));
    if (display) {
        e->setDisableFocus(true);
        e->setReadOnly(true);
    }
    return e;
}

TATCurrencyEdit* displayMoney(QWidget* parent, const char* name)
{
    auto* e = new TATCurrencyEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setDisableFocus(true);
    e->setReadOnly(true);
    e->setZeroEmpty(false);
    return e;
}

QToolButton* toolButton(QToolBar* bar, const char* name, const QString& caption, QStyle::StandardPixmap icon)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setIcon(bar->style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setFixedSize(61, 43);
    // Clicking a button must not take the keyboard focus from the goods or member field, or the
    // next scan would land on the button.
    b->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(b);
    return b;
}

void addSeparator(QToolBar* bar, const char* name)
{
    bar->addSeparator()->setObjectName(QLatin1String(name));
}

// Characters a card number never holds: they are dropped as they are typed.
bool droppedFromCardNumber(const QString& text)
{
    static const QString dropped = QStringLiteral("%+-;=?");
    // Keys without text, such as the arrows, have size 0 and pass, so the cashier can still move
    // within the field.
    return text.size() == 1 && dropped.contains(text.at(0));
}

// Qt reports the main Enter key as Key_Return and the one on the number pad as Key_Enter; both
// have to count.
bool isEnter(const QKeyEvent* e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// The hourglass while a long step runs, restored however the step ends.
struct WaitCursor {
    // Qt keeps override cursors on a stack, so each set needs exactly one restore.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would run the destructor a second time and restore a cursor that this object never
    // set.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

TPosSaleFrame::TPosSaleFrame(QWidget* parent) : TBaseFrame(parent)
{
    setObjectName(QStringLiteral("PosSaleFrame1"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->setSpacing(8);

    auto* left = new QVBoxLayout();
    left->setSpacing(6);
    left->addWidget(buildMemberArea());
    left->addWidget(buildLastBillArea());
    left->addWidget(buildBillNoArea());
    left->addStretch(1);
    // A layout has no width of its own to fix, so the left column is wrapped in a widget that is
    // held at 290 pixels while the cart side takes the remaining width.
    auto* leftBox = new QWidget(this);
    leftBox->setLayout(left);
    leftBox->setFixedWidth(290);
    left->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(leftBox);

    auto* right = new QVBoxLayout();
    right->setSpacing(6);
    right->addWidget(buildCartArea(), 1);
    right->addWidget(buildGoodsArea());
    outer->addLayout(right, 1);

    // Both fields must exist by now: buildMemberArea creates the first and buildGoodsArea the
    // second.
    setTabOrder(memberField, goodsField);
}

QGroupBox* TPosSaleFrame::buildMemberArea()
{
    auto* box = new QGroupBox(QStringLiteral("会员查询"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto* v = new QVBoxLayout(box);
    memberField = labeledEdit(box, "edtFindMem", QStringLiteral("请输入会员卡号【F2】："), false);
    memberField->setToolTip(QStringLiteral("输入查找内容可以为会员编号、姓名、简码，\n输入后按回车键即可。"));
    // Enter and the dropped card characters are handled in eventFilter, so without this call the
    // field would accept text but never start a lookup.
    memberField->installEventFilter(this);
    memberPickerButton = new QToolButton(box);
    memberPickerButton->setObjectName(QStringLiteral("SpeedButton2"));
    memberPickerButton->setText(QStringLiteral("..."));
    memberPickerButton->setToolTip(QStringLiteral("打开查找会员窗口"));
    memberPickerButton->setFocusPolicy(Qt::NoFocus);
    connect(memberPickerButton, &QToolButton::clicked, this, &TPosSaleFrame::SpeedButton2Click);
    v->addWidget(memberField->EditLabel());
    auto* find = new QHBoxLayout();
    find->addWidget(memberField, 1);
    find->addWidget(memberPickerButton);
    v->addLayout(find);

    auto* form = new QFormLayout();
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Holds the address of the member pointer, so that the loop below can both create the edit and
    // store it in the frame. The pointers are null until the loop has run.
    struct Box {
        TZemLabeledEdit** edit;
        const char* name;
        const char* caption;
    };
    const Box boxes[] = {{&memberNameBox, "edtName", "会员姓名："},
                         {&memberLevelBox, "edtLevel", "会员级别："},
                         {&memberTypeBox, "edtType", "会员类型："},
                         {&memberPointsBox, "edtIntegral", "会员积分："},
                         {&memberTotalSpentBox, "edtsumconsume", "累计消费："},
                         {&memberLastVisitBox, "edtLastDate", "最后消费日期："}};
    for (const Box& b : boxes) {
        *b.edit = labeledEdit(box, b.name, QString::fromUtf8(b.caption), true);
        form->addRow((*b.edit)->EditLabel(), *b.edit);
    }
    v->addLayout(form);
    return box;
}

QGroupBox* TPosSaleFrame::buildLastBillArea()
{
    auto* box = new QGroupBox(QStringLiteral("上单费用"), this);
    box->setObjectName(QStringLiteral("GroupBox2"));
    auto* form = new QFormLayout(box);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont big = font();
    big.setPixelSize(16);
    big.setBold(true);
    struct Box {
        TATCurrencyEdit** edit;
        const char* name;
        const char* caption;
    };
    // Filled the same way as the member boxes; showLastBill writes to these four pointers and
    // relies on this loop having set them.
    const Box boxes[] = {{&lastBillMoneyBox, "atceSBillMoney", "帐单金额："},
                         {&lastPaidBox, "atceSPay", "顾客支付："},
                         {&lastDiscountBox, "atceSYH", "优惠金额："},
                         {&lastChangeBox, "atceSZL", "找    零："}};
    for (const Box& b : boxes) {
        *b.edit = displayMoney(box, b.name);
        (*b.edit)->setFont(big);
        form->addRow(QString::fromUtf8(b.caption), *b.edit);
    }
    return box;
}

QGroupBox* TPosSaleFrame::buildBillNoArea()
{
    auto* box = new QGroupBox(QStringLiteral("消费单号"), this);
    box->setObjectName(QStringLiteral("GroupBox3"));
    auto* v = new QVBoxLayout(box);
    billNoPanel = new QLabel(box);
    billNoPanel->setObjectName(QStringLiteral("pnlBillNo"));
    billNoPanel->setAlignment(Qt::AlignCenter);
    billNoPanel->setFrameShape(QFrame::Panel);
    billNoPanel->setFrameShadow(QFrame::Sunken);
    billNoPanel->setMinimumHeight(36);
    QFont f = billNoPanel->font();
    f.setPixelSize(18);
    f.setBold(true);
    billNoPanel->setFont(f);
    billNoPanel->setStyleSheet(QStringLiteral("QLabel { color: #b00000; background: white; }"));
    v->addWidget(billNoPanel);
    return box;
}

QGroupBox* TPosSaleFrame::buildCartArea()
{
    auto* box = new QGroupBox(QStringLiteral("消费商品列表"), this);
    box->setObjectName(QStringLiteral("GroupBox4"));
    auto* v = new QVBoxLayout(box);
    cartGrid = new tp::DataGrid(box);
    cartGrid->setObjectName(QStringLiteral("DBGridEh1"));
    // The model keeps a reference to the session's cart, not a copy, so the session has to go on
    // using the same cart object while the page is in use.
    cartModel = new PosCartModel(m_session.cart(), this);
    cartModel->setObjectName(QStringLiteral("ATMemTable1"));
    cartGrid->setSourceModel(cartModel);
    cartGrid->setTitleSorting(false);
    cartGrid->setReadOnly(true);
    struct Col {
        const char* field;
        const char* title;
        int width;
        const char* format;
    };
    // Nine of the model's fourteen fields are shown, and in another order: "reprice" is model
    // column 11 but seventh here. Later code therefore finds a grid column by its field name
    // rather than by the model's number.
    const Col cols[] = {{"goodsid", "商品编号", 110, ""},
                        {"goodsname", "商品名称", 180, ""},
                        {"unit", "单位", 45, ""},
                        {"spec", "规格", 70, ""},
                        {"saleprice", "售价", 70, "0.00"},
                        {"rebate", "折扣", 50, "0.00"},
                        {"reprice", "折后单价", 75, "0.00"},
                        {"amount", "数量", 60, "0.##"},
                        {"totalmoney", "小计", 90, "￥0.00"}};
    QVector<tp::DataGridColumn> columns;
    for (const Col& c : cols) {
        tp::DataGridColumn col;
        col.field = QLatin1String(c.field);
        col.title = QString::fromUtf8(c.title);
        col.width = c.width;
        col.displayFormat = QString::fromUtf8(c.format);
        columns << col;
    }
    // These indexes count positions in cols: 0 is the goods id, 7 the amount and 8 the line total.
    // Moving an entry in cols moves the footer texts and sums to other columns unless these
    // numbers change too.
    columns[0].footer = tp::FooterKind::Text;
    columns[0].footerText = QStringLiteral("合计：");
    columns[7].footer = tp::FooterKind::Sum;
    columns[8].footer = tp::FooterKind::Sum;
    cartGrid->setColumns(columns);
    cartGrid->setRowHeight(25);
    cartGrid->setGridColor(QColor(255, 255, 225));
    cartGrid->setFooterColor(Qt::yellow);
    QFont footer = cartGrid->font();
    footer.setPixelSize(16);
    footer.setBold(true);
    cartGrid->setFooterFont(footer);
    // The columns fit the width of the grid: the name takes what the others leave.
    QHeaderView* header = cartGrid->view()->horizontalHeader();
    // This sets the mode for every section at once, so it has to come before the exceptions below.
    // The two loops after it override eight of the nine columns, which leaves "goodsname" as the
    // one that stretches.
    header->setSectionResizeMode(QHeaderView::Stretch);
    for (const char* field : {"goodsid", "unit", "spec", "rebate"})
        header->setSectionResizeMode(cartGrid->columnIndex(QLatin1String(field)),
                                     QHeaderView::ResizeToContents);
    // Money columns keep room for the footer's large sums.
    const std::pair<const char*, int> fixed[] = {
        {"saleprice", 80}, {"reprice", 80}, {"amount", 70}, {"totalmoney", 120}};
    // The mode goes to Fixed so that the width set here stays. It replaces the width from cols:
    // "totalmoney" ends up at 120, not 90.
    for (const auto& [field, width] : fixed) {
        const int col = cartGrid->columnIndex(QLatin1String(field));
        header->setSectionResizeMode(col, QHeaderView::Fixed);
        header->resizeSection(col, width);
    }
    cartGrid->view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Free lines are drawn in red. The hook reads the cart at paint time, so the row is checked
    // against the present count before the line is read.
    cartGrid->setCellParamsHook([this](int row, const QString&, tp::CellParams& p) {
        if (row >= 0 && row < m_session.cart().count() && m_session.cart().at(row).isFree)
            p.foreground = Qt::red;
    });
    // The clicked row is not used, because EditCurrentLine works on the grid's current line. The
    // empty check covers a double click on a grid without lines.
    connect(cartGrid, &tp::DataGrid::rowDoubleClicked, this, [this](int) {
        if (!m_session.cart().isEmpty())
            EditCurrentLine();
    });
    v->addWidget(cartGrid);
    return box;
}

QGroupBox* TPosSaleFrame::buildGoodsArea()
{
    auto* box = new QGroupBox(
        QStringLiteral("商品查找（查找内容为编码、条码、名称或简码，输入后按回车键即可）"), this);
    box->setObjectName(QStringLiteral("GroupBox5"));
    auto* h = new QHBoxLayout(box);
    toolBar = new QToolBar(box);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setIconSize(QSize(20, 20));
    addSeparator(toolBar, "ToolButton7");
    checkoutButton =
        toolButton(toolBar, "ToolButton1", QStringLiteral("结帐收款"), QStyle::SP_DialogApplyButton);
    returnCheckoutButton =
        toolButton(toolBar, "ToolButton2", QStringLiteral("退货结帐"), QStyle::SP_ArrowBack);
    hangButton = toolButton(toolBar, "ToolButton3", QStringLiteral("挂单"), QStyle::SP_DialogSaveButton);
    recallButton = toolButton(toolBar, "ToolButton4", QStringLiteral("取单"), QStyle::SP_DialogOpenButton);
    drawerButton = toolButton(toolBar, "ToolButton5", QStringLiteral("打开钱箱"), QStyle::SP_DriveHDIcon);
    addSeparator(toolBar, "ToolButton10");
    lockButton = toolButton(toolBar, "ToolButton6", QStringLiteral("锁屏"), QStyle::SP_MessageBoxWarning);
    addSeparator(toolBar, "ToolButton9");
    importButton = toolButton(toolBar, "ToolButton8", QStringLiteral("导入Excel"), QStyle::SP_FileIcon);
    connect(checkoutButton, &QToolButton::clicked, this, &TPosSaleFrame::CheckoutSale);
    connect(returnCheckoutButton, &QToolButton::clicked, this, &TPosSaleFrame::CheckoutReturn);
    connect(hangButton, &QToolButton::clicked, this, &TPosSaleFrame::HangBill);
    connect(recallButton, &QToolButton::clicked, this, &TPosSaleFrame::RecallHungBill);
    connect(drawerButton, &QToolButton::clicked, this, &TPosSaleFrame::OpenCashDrawer);
    // Connected signal to signal: the frame has no lock screen of its own and passes the click on
    // to whoever listens.
    connect(lockButton, &QToolButton::clicked, this, &TPosSaleFrame::lockScreenRequested);
    connect(importButton, &QToolButton::clicked, this, &TPosSaleFrame::ImportExcel);
    h->addWidget(toolBar);

    auto* find = new QVBoxLayout();
    goodsField = labeledEdit(box, "edtFindGoods", QStringLiteral("商品查找【F4】："), false);
    goodsField->setToolTip(QStringLiteral("查找内容为编码、条码、名称或简码，输入后按回车键即可。\n"
                                          "如果查找内容是空按回车键后可打开结帐窗口。"));
    QFont f = goodsField->font();
    f.setPixelSize(18);
    goodsField->setFont(f);
    goodsField->setMinimumHeight(32);
    goodsField->installEventFilter(this);
    goodsPickerButton = new QToolButton(box);
    goodsPickerButton->setObjectName(QStringLiteral("SpeedButton1"));
    goodsPickerButton->setText(QStringLiteral("..."));
    goodsPickerButton->setFocusPolicy(Qt::NoFocus);
    goodsPickerButton->setMinimumHeight(32);
    connect(goodsPickerButton, &QToolButton::clicked, this, &TPosSaleFrame::SpeedButton1Click);
    find->addWidget(goodsField->EditLabel());
    auto* row = new QHBoxLayout();
    row->addWidget(goodsField, 1);
    row->addWidget(goodsPickerButton);
    find->addLayout(row);
    h->addLayout(find, 1);
    return box;
}

// The label is the place where the page keeps the number. applyNewSale fills it, so the text is
// empty until the first sale has been started.
QString TPosSaleFrame::billNo() const
{
    return billNoPanel->text();
}

QString TPosSaleFrame::memberFieldText() const
{
    return memberField->text();
}

void TPosSaleFrame::setFocusToMemberField()
{
    memberField->setFocus();
}

void TPosSaleFrame::setFocusToGoodsField()
{
    goodsField->setFocus();
}

bool TPosSaleFrame::cartHasFocus() const
{
    return cartGrid->view()->hasFocus();
}

// The result is an index into the cart (a source row), not the position on the screen. Callers
// pass it straight to the cart, so the two must not be mixed.
int TPosSaleFrame::currentLine() const
{
    return m_session.cart().isEmpty() ? -1 : cartGrid->currentSourceRow();
}

void TPosSaleFrame::setCurrentLine(int row)
{
    if (row >= 0 && row < m_session.cart().count())
        cartGrid->setCurrentSourceRow(row);
}

// The current row is read before the reset, which loses it. The wanted row is then held inside the
// cart: with three lines, 5 becomes 2 and -1 becomes 0. With an empty cart no row is set.
void TPosSaleFrame::refreshCart(int current)
{
    const int keep = current >= 0 ? current : cartGrid->currentSourceRow();
    cartModel->refresh();
    if (!m_session.cart().isEmpty())
        setCurrentLine(qBound(0, keep, m_session.cart().count() - 1));
}

void TPosSaleFrame::focusMemberField()
{
    memberField->setFocus();
    memberField->selectAll();
}

// When the field already has the focus, setFocus sends no FocusIn and eventFilter selects nothing.
// A caller that wants the old text typed over must therefore pass true.
void TPosSaleFrame::focusGoodsField(bool selectText)
{
    goodsField->setFocus();
    if (selectText)
        goodsField->selectAll();
}

// Order matters for the member field: fieldText is written after the panel's own text and so wins.
// When a picker is to open, fieldText is left out, because SpeedButton2Click takes the search text
// from the field. A lookup that changed the cart's prices also needs the grid refreshed.
void TPosSaleFrame::applyPanel(const MemberLookupResult& r)
{
    if (r.panelChanged) {
        memberField->setText(r.panel.edtFindMem);
        memberNameBox->setText(r.panel.edtName);
        memberLevelBox->setText(r.panel.edtLevel);
        memberTypeBox->setText(r.panel.edtType);
        memberPointsBox->setText(r.panel.edtIntegral);
        memberTotalSpentBox->setText(r.panel.edtsumconsume);
        memberLastVisitBox->setText(r.panel.edtLastDate);
    }
    if (!r.openPicker)
        memberField->setText(r.fieldText);
    if (r.cartRepriced)
        refreshCart();
}

void TPosSaleFrame::showMemberLookup(const MemberLookupResult& r)
{
    tp::showOutcome(this, r.outcome);
    followLookup(r);
}

// The picker path comes back here: SpeedButton2Click writes the chosen id and calls findMember,
// which shows a new lookup result. If the picker is cancelled, the chain ends and the focus is
// left alone.
void TPosSaleFrame::followLookup(const MemberLookupResult& r)
{
    applyPanel(r);
    if (r.openPicker)
        SpeedButton2Click();
    else
        focusOutcomeField(r.outcome);
}

// The outcome names its field by object name, "edtFindMem" or "edtFindGoods", so renaming those
// controls would silently stop the focus from moving. Any other name leaves the focus where it is.
void TPosSaleFrame::focusOutcomeField(const tp::Outcome& outcome)
{
    // The member field's text is selected, so the cashier types the next member over it.
    if (outcome.focus == memberField->objectName())
        focusMemberField();
    else if (outcome.focus == goodsField->objectName())
        focusGoodsField(false);
}

// The result is shown only when a lookup really ran; otherwise the page already shows the member.
// As the lookup may rewrite the member field, callers should read the field after this call, not
// before.
bool TPosSaleFrame::ensureMember()
{
    const PosSession::MemberCheck mc = m_session.ensureMember(tp::currentShop(), memberField->text());
    if (mc.lookedUp)
        showMemberLookup(mc.lookup);
    return mc.ok;
}

void TPosSaleFrame::showLastBill(const LastBill& bill)
{
    lastBillMoneyBox->setValue(bill.atceSBillMoney);
    lastPaidBox->setValue(bill.atceSPay);
    lastDiscountBox->setValue(bill.atceSYH);
    lastChangeBox->setValue(bill.atceSZL);
}

std::optional<QString> TPosSaleFrame::pickGoods(const QString& text)
{
    return runGoodsPicker(this, text);
}

std::optional<QString> TPosSaleFrame::pickMember(const QString& text)
{
    return runMemberPicker(this, text);
}

// The focus is decided in two steps, and the later one wins: a good lookup sends it to the goods
// field, then bDefMemFocus moves it to the member field if that setting is on.
void TPosSaleFrame::applyNewSale(const PosSession::NewSaleResult& r)
{
    billNoPanel->setText(r.billNo);
    tp::showOutcome(this, r.lookup.outcome);
    applyPanel(r.lookup);
    if (r.lookup.outcome.ok)
        focusGoodsField(false);
    if (tp::currentSettings().bDefMemFocus)
        focusMemberField();
    refreshCart();
}

// The last bill is forgotten before it is shown, or the old figures would be written back into the
// boxes.
void TPosSaleFrame::startOverWithNewData()
{
    m_session.forgetLastBill();
    showLastBill(m_session.lastBill());
    NewSale();
}

void TPosSaleFrame::NewSale()
{
    applyNewSale(m_session.newSale(tp::currentShop()));
}

// When the session says no question is needed, there is nothing to do and the method ends. Unlike
// NewSale, it leaves the bill number and the member boxes as they are.
void TPosSaleFrame::CancelSale()
{
    if (!m_session.cancelNeedsQuestion())
        return;
    if (!tp::MsgBox::question(this, QStringLiteral("确定取消当前消费吗？")))
        return;
    m_session.cancelSale();
    refreshCart();
}

void TPosSaleFrame::applyCheckout(const CheckoutResult& r, bool isReturn)
{
    tp::showOutcome(this, r.outcome);
    if (r.memberLookedUp) {
        applyPanel(r.lookup);
        // Picking a member does not resume the checkout. The method ends here, and the cashier
        // starts the checkout again once the member is settled.
        if (r.lookup.openPicker) {
            SpeedButton2Click();
            return;
        }
    }
    if (r.stockRow >= 0)
        setCurrentLine(r.stockRow);
    // The focus is set before OpenSettlement, which blocks in its dialog until that is closed.
    focusOutcomeField(r.outcome);
    if (r.outcome.ok)
        OpenSettlement(isReturn);
}

void TPosSaleFrame::Checkout(bool isReturn)
{
    applyCheckout(m_session.checkout(tp::currentShop(), memberField->text(), isReturn), isReturn);
}

void TPosSaleFrame::OpenSettlement(bool isReturn)
{
    // The bill is taken out of the dialog and the inner block then destroys the dialog. Receipt,
    // drawer and next sale thus run with no settlement window left open.
    std::optional<SettledBill> settled;
    {
        // The dialog calls this to check the member while it is open. The field is read after
        // ensureMember, so the dialog gets the text as the lookup left it; an empty optional means
        // there is no member to settle for.
        const auto memberCheck = [this]() -> std::optional<QString> {
            if (!ensureMember())
                return std::nullopt;
            return memberField->text();
        };
        TPosReckonFrm dlg(m_session, memberCheck, isReturn, m_session.cart().billTotal(), this);
        dlg.exec();
        settled = dlg.settledBill();
    }
    if (settled)
        finishSettlement(*settled);
}

// Three separate try blocks, so that a failed receipt does not keep the drawer shut and a failed
// drawer does not hold up the next sale. An exception in one step is shown as a message and the
// next step still runs.
void TPosSaleFrame::finishSettlement(const SettledBill& bill)
{
    const SettlementResult& res = bill.settlement;
    // The document is committed: nothing below can write it again or undo it.
    try {
        if (bill.printReceipt) {
            ReceiptData d;
            // The lines and the member name come from the live cart and panel, so the receipt has
            // to be filled before NewSale below replaces them.
            d.lines = m_session.cart().lines();
            d.payList = bill.payList;
            d.memberId = res.memberId;
            d.memberName = memberNameBox->text();
            d.billNo = res.billNo;
            d.isReturn = res.isReturn;
            d.billMoney = res.billMoney;
            d.discount = res.discount;
            d.received = res.received;
            d.change = res.change;
            d.changeToCard = res.changeBookedToCard;
            d.remark = bill.remark;
            printReceipt(this, d);
        }
    } catch (const std::exception& e) {
        tp::MsgBox::error(this, QString::fromUtf8(e.what()));
    }
    // The drawer opens whether the receipt printed or not; its failure only shows.
    try {
        if (tp::currentSettings().bOpenBoxReckon)
            OpenCashDrawer();
    } catch (const std::exception& e) {
        tp::MsgBox::error(this, QString::fromUtf8(e.what()));
    }
    try {
        showLastBill(m_session.lastBill());
        NewSale();
    } catch (const std::exception& e) {
        tp::MsgBox::error(this, QString::fromUtf8(e.what()));
    }
}

void TPosSaleFrame::EditCurrentLine()
{
    const int row = currentLine();
    if (row >= 0 && editLineInDialog(this, cart(), row))
        refreshCart(row);
}

void TPosSaleFrame::MarkLineAsGift()
{
    const int row = currentLine();
    if (row >= 0 && askAndMarkGift(this, cart(), row))
        refreshCart(row);
}

// Hanging may look the member up first. If that lookup needs the picker, the method stops after
// it, and the cashier has to hang the bill again.
void TPosSaleFrame::HangBill()
{
    const HangResult r = hangBill(tp::currentShop(), m_session, memberField->text());
    tp::showOutcome(this, r.outcome);
    if (r.memberLookedUp) {
        applyPanel(r.lookup);
        if (r.lookup.openPicker) {
            SpeedButton2Click();
            return;
        }
    }
    focusOutcomeField(r.outcome);
    // The member and the bill number stay for the next customer.
    if (r.outcome.ok)
        refreshCart();
}

void TPosSaleFrame::RecallHungBill()
{
    bool chosen = false;
    const RecallResult r = chooseAndRecallHungBill(this, m_session, &chosen);
    // Leaving the list without a choice changes nothing and shows no message.
    if (!chosen)
        return;
    if (!tp::showOutcome(this, r.outcome))
        return;
    // The recalled bill starts at its first line. The hung bill's member id goes into the field
    // before the lookup is followed, since the lookup may replace it with its own text.
    refreshCart(0);
    memberField->setText(r.memberId);
    // A lookup that raised left no outcome: the field keeps the member the bill was hung for.
    if (r.lookup.panelChanged || !r.lookup.fieldText.isEmpty())
        followLookup(r.lookup);
    else
        focusMemberField();
}

void TPosSaleFrame::OpenCashDrawer()
{
    // The full qualification is needed: inside this class the plain name finds this method, which
    // takes no arguments, and not the function in tp::pos.
    showMessages(this, tp::pos::OpenCashDrawer(DrawerSettings::fromSettings(tp::currentShop().settings)));
}

QString TPosSaleFrame::askImportFile()
{
    return tp::Dialogs::file(this, tp::DialogKind::OpenFile, QStringLiteral("*.xls (*.xls)"),
                             QStringLiteral("xls"), QString(), QStringLiteral("OpenDialog1"));
}

void TPosSaleFrame::ImportExcel()
{
    const QString fileName = askImportFile();
    if (fileName.trimmed().isEmpty())
        return;
    // The inner block ends the wait cursor before any message box opens, and an exception restores
    // it as well.
    SaleLineImportResult r;
    {
        const WaitCursor wait;
        r = importSaleLines(tp::currentShop(), m_session, fileName);
    }
    // The lines read stay, also when a later row failed; the last one becomes current.
    refreshCart(r.added > 0 ? cart().count() - 1 : -1);
    tp::showOutcome(this, r.outcome);
    if (r.memberLookedUp)
        followLookup(r.lookup);
}

// The step is taken in the rows as displayed: cart row to view row, plus delta, and back to a cart
// row. At either end nothing happens; from view row 0, a delta of -1 gives -1 and is ignored
// rather than wrapped.
void TPosSaleFrame::MoveCurrentLine(int delta)
{
    if (m_session.cart().isEmpty())
        return;
    const int view = cartGrid->viewRow(currentLine()) + delta;
    if (view >= 0 && view < cartGrid->rowCount())
        cartGrid->setCurrentSourceRow(cartGrid->sourceRow(view));
}

void TPosSaleFrame::DeleteCurrentLine()
{
    const int row = currentLine();
    if (row < 0)
        return;
    m_session.cart().removeAt(row);
    // The line that moved up into the gap becomes current. Deleting row 4 of five leaves four
    // lines, so qMin(4, 3) picks row 3. Deleting the only line gives -1, and refreshCart then sets
    // no row.
    refreshCart(qMin(row, m_session.cart().count() - 1));
}

void TPosSaleFrame::SpeedButton1Click()
{
    const std::optional<QString> id = pickGoods(goodsField->text());
    if (!id)
        return;
    goodsField->setText(*id);
    // Looked up with false, because the text is now an exact id from the picker and not something
    // typed. On Cancel the field keeps its text.
    findGoods(false);
}

void TPosSaleFrame::SpeedButton2Click()
{
    const std::optional<QString> id = pickMember(memberField->text());
    if (!id)
        return;
    memberField->setText(*id);
    findMember(false);
}

void TPosSaleFrame::findMember(bool typed)
{
    showMemberLookup(m_session.lookupMember(tp::currentShop(), memberField->text(),
                                            typed ? MemberMatch::Typed : MemberMatch::Programmatic));
}

// A refused entry keeps its text. An added or merged line becomes current and empties the field
// for the next scan. The picker and checkout steps leave the field as it is, and the picker needs
// that text for its search.
void TPosSaleFrame::findGoods(bool typed)
{
    const GoodsEntryResult r = m_session.enterGoods(tp::currentShop(), goodsField->text(),
                                                    typed ? GoodsMatch::Typed : GoodsMatch::Programmatic);
    if (!tp::showOutcome(this, r.outcome)) {
        focusGoodsField(true); // the cashier types the next goods over the refused text
        return;
    }
    switch (r.step) {
    case GoodsEntryResult::Added:
    case GoodsEntryResult::Merged:
        refreshCart(r.row);
        goodsField->clear();
        focusGoodsField(false);
        break;
    case GoodsEntryResult::OpenPicker:
        SpeedButton1Click();
        break;
    case GoodsEntryResult::OpenCheckout:
        applyCheckout(m_session.checkoutFromGoodsField(tp::currentShop(), memberField->text()), false);
        break;
    }
}

// Returns true when the key has been dealt with and must not reach the edit. The return value goes
// straight back to Qt through eventFilter.
bool TPosSaleFrame::goodsKey(QKeyEvent* e)
{
    if (isEnter(e)) {
        findGoods(true);
        return true;
    }
    const QString t = e->text();
    if (t.size() == 1 && isLineHotKey(t.at(0))) {
        const HotKeyResult r =
            m_session.lineHotKey(tp::currentShop(), currentLine(), t.at(0), goodsField->text());
        // The text in the field goes to the session together with the hot key and is cleared only
        // if the key was applied. The key is swallowed either way, so a hot key character never
        // ends up in the goods field.
        if (r.applied) {
            cartModel->refreshRow(currentLine());
            cartGrid->view()->viewport()->update();
            goodsField->clear();
        }
        return true;
    }
    return false;
}

// Returning true stops the event before the watched field sees it. FocusIn is not stopped, because
// the edit needs it for its own focus handling.
bool TPosSaleFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == memberField && event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        if (droppedFromCardNumber(e->text()))
            return true;
        if (isEnter(e)) {
            findMember(true);
            return true;
        }
    } else if (watched == goodsField) {
        if (event->type() == QEvent::KeyPress)
            return goodsKey(static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::FocusIn) {
            // Select the text once the focus has settled, unless a scanner has typed into
            // the field in the meantime: its keys must not be overwritten.
            const QString before = goodsField->text();
            // The zero timer runs once control is back in the event loop. If the field was empty
            // at focus and a scanner has typed "6" by then, the texts differ and nothing is
            // selected; selecting would let the next digit replace the "6". With goodsField as
            // context, the call is dropped if the field is destroyed first.
            QTimer::singleShot(0, goodsField, [this, before] {
                if (goodsField->text() == before)
                    goodsField->selectAll();
            });
        }
    }
    return TBaseFrame::eventFilter(watched, event);
}
