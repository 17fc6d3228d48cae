/*
 * Edits the quantity, discount and prices of one cart line, and separately turns a cart line into
 * a gift. The dialog does no pricing itself: each change in a box goes through boxChanged into a
 * LineEditValues object, and showValues then refreshes the other boxes from it. OK closes the
 * dialog only when that object raises no refusal. The cart is written afterwards by
 * editLineInDialog, so cancelling leaves the line as it was.
 */
#include "TModGoodsInfoFrm.h"

#include "GoodsEntry.h"
#include "MsgBox.h"
#include "QueryRoutines.h"
#include "Shop.h"
#include "TATCurrencyEdit.h"
#include "TZemNumEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using tp::pos::LineEditValues;

// Works on its own copy of the values, which the caller reads back through values() after OK.
TModGoodsInfoFrm::TModGoodsInfoFrm(const LineEditValues& values, QWidget* parent)
    : TBaseFrm(parent), m_values(values)
{
    setObjectName(QStringLiteral("ModGoodsInfoFrm"));
    setWindowTitle(QStringLiteral("修改商品数量价格"));

    quantityEdit = new TZemNumEdit(this);
    quantityEdit->setObjectName(QStringLiteral("Cne_Num"));
    quantityEdit->setValueType(TZemNumEdit::vtFloat);
    discountRateEdit = new TZemNumEdit(this);
    discountRateEdit->setObjectName(QStringLiteral("Cne_rabate"));
    discountRateEdit->setValueType(TZemNumEdit::vtFloat);
    // The discount is entered as a fraction between 0 and 1, not as a percentage.
    discountRateEdit->setMinValue(0);
    discountRateEdit->setMaxValue(1);
    priceEdit = new TATCurrencyEdit(this);
    priceEdit->setObjectName(QStringLiteral("ATC_price"));
    priceEdit->setDecimalPlaces(4);
    priceEdit->setZeroEmpty(false);
    discountedPriceEdit = new TATCurrencyEdit(this);
    discountedPriceEdit->setObjectName(QStringLiteral("ATC_price2"));
    discountedPriceEdit->setDecimalPlaces(4);
    discountedPriceEdit->setZeroEmpty(false);
    okButton = new QPushButton(QStringLiteral("确定"), this);
    okButton->setObjectName(QStringLiteral("BitBtn1"));
    cancelButton = new QPushButton(QStringLiteral("取消"), this);
    cancelButton->setObjectName(QStringLiteral("BitBtn2"));

    auto* grid = new QGridLayout();
    const QList<QPair<QString, QWidget*>> rows{{QStringLiteral("数    量："), quantityEdit},
                                               {QStringLiteral("折    扣："), discountRateEdit},
                                               {QStringLiteral("价    格："), priceEdit},
                                               {QStringLiteral("折后单价："), discountedPriceEdit}};
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(new QLabel(rows.at(i).first, this), i, 0);
        grid->addWidget(rows.at(i).second, i, 1);
    }
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setTabOrder(quantityEdit, discountRateEdit);
    setTabOrder(discountRateEdit, priceEdit);
    setTabOrder(priceEdit, discountedPriceEdit);
    setTabOrder(discountedPriceEdit, okButton);
    setTabOrder(okButton, cancelButton);
    setEnterKeyNext({quantityEdit, discountRateEdit, priceEdit, discountedPriceEdit});

    // The values object decides which figures may be edited. The quantity box has no such switch
    // and stays enabled.
    discountRateEdit->setEnabled(m_values.rebateEnabled());
    priceEdit->setEnabled(m_values.priceEnabled());
    discountedPriceEdit->setEnabled(m_values.repriceEnabled());
    // Fills all four boxes, since nullptr matches none of them. It runs before the connections
    // below, so this first fill does not reach boxChanged.
    showValues(nullptr);

    connect(quantityEdit, &TZemNumEdit::changed, this, [this] { boxChanged(quantityEdit); });
    connect(discountRateEdit, &TZemNumEdit::changed, this, [this] { boxChanged(discountRateEdit); });
    connect(priceEdit, &TATCurrencyEdit::changed, this, [this] { boxChanged(priceEdit); });
    connect(discountedPriceEdit, &TATCurrencyEdit::changed, this,
            [this] { boxChanged(discountedPriceEdit); });
    connect(okButton, &QPushButton::clicked, this, &TModGoodsInfoFrm::BitBtn1Click);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    resize(300, 200);
}

// Tells the setters where the user is typing. Only the price and discount boxes have their own
// value; the quantity box, the discounted price box and the buttons all give Other.
LineEditValues::Focus TModGoodsInfoFrm::focus() const
{
    if (priceEdit->hasFocus())
        return LineEditValues::Focus::Price;
    if (discountRateEdit->hasFocus())
        return LineEditValues::Focus::Rebate;
    return LineEditValues::Focus::Other;
}

void TModGoodsInfoFrm::boxChanged(QWidget* box)
{
    // Changes that showValues makes itself must not be fed back as user input, or one edit would
    // set off further recalculations.
    if (m_showing)
        return;
    if (box == quantityEdit)
        m_values.setAmount(quantityEdit->value());
    else if (box == discountRateEdit)
        m_values.setRebate(discountRateEdit->value(), focus());
    else if (box == priceEdit)
        m_values.setPrice(priceEdit->value(), focus());
    else if (box == discountedPriceEdit)
        m_values.setReprice(discountedPriceEdit->value(), focus());
    // The box being edited is left out so that its text and cursor are not disturbed during
    // typing. After a price change, for example, the quantity, discount and discounted price are
    // rewritten and the price box is not.
    showValues(box);
}

void TModGoodsInfoFrm::showValues(QWidget* except)
{
    // Raised before the first setValue and lowered after the last, so that boxChanged ignores any
    // change signals in between.
    m_showing = true;
    if (except != quantityEdit)
        quantityEdit->setValue(m_values.amount());
    if (except != discountRateEdit)
        discountRateEdit->setValue(m_values.rebate());
    if (except != priceEdit)
        priceEdit->setValue(m_values.price());
    if (except != discountedPriceEdit) {
        discountedPriceEdit->setValue(m_values.reprice());
        // Leaves the cursor behind the last character of the refilled text.
        discountedPriceEdit->setCursorPosition(int(discountedPriceEdit->text().size()));
    }
    m_showing = false;
}

void TModGoodsInfoFrm::BitBtn1Click()
{
    // A refusal carries its own text and icon. After the message the dialog stays open with the
    // entered figures, so they can be corrected.
    if (const auto refusal = m_values.check()) {
        tp::MsgBox::show(this, refusal->text, tp::MsgBox::defaultCaption(), refusal->icon, QMessageBox::Ok);
        return;
    }
    accept();
}

bool editLineInDialog(QWidget* parent, tp::pos::SaleCart& cart, int row)
{
    // Valid rows run from 0 to count() - 1: with three lines, rows 0 to 2 pass, while -1 and 3
    // return false.
    if (row < 0 || row >= cart.count())
        return false;
    const tp::pos::SaleLine& line = cart.at(row);
    const bool special = tp::pos::IsSpecialPriceGoods(tp::dataModuleConnection(), line.goodsid);
    const tp::Settings settings = tp::currentShop().settings;
    TModGoodsInfoFrm dlg(LineEditValues::open(line, settings.bModRebate, settings.bModSalePrice, special,
                                              tp::pos::PricingRules::fromSettings(settings)),
                         parent);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // Reached only after BitBtn1Click has accepted, so the figures written here have passed
    // check().
    dlg.values().apply(cart.line(row));
    return true;
}

bool askAndMarkGift(QWidget* parent, tp::pos::SaleCart& cart, int row)
{
    const tp::Settings settings = tp::currentSettings();
    // giftStep decides from the cart and both settings. Nothing ends here, Ask needs a yes from
    // the user, and any other step marks the line without a question.
    const tp::pos::GiftStep step = tp::pos::giftStep(cart, row, settings.bUseZSGoods, settings.bUseZSOper);
    if (step == tp::pos::GiftStep::Nothing)
        return false;
    if (step == tp::pos::GiftStep::Ask && !tp::MsgBox::question(parent, tp::pos::giftQuestion(cart.at(row))))
        return false;
    tp::pos::markAsGift(cart.line(row));
    return true;
}
