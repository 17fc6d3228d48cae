#include "TModGoodsInfoFrm.h"

#include "GoodsEntry.h"
#include "MsgBox.h"
#include "QueryRoutines.h"
#include "TATCurrencyEdit.h"
#include "TSysSetCls.h"
#include "TZemNumEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using tp::pos::LineEditValues;

TModGoodsInfoFrm::TModGoodsInfoFrm(const LineEditValues& values, QWidget* parent)
    : TBaseFrm(parent), m_values(values)
{
    setObjectName(QStringLiteral("ModGoodsInfoFrm"));
    setWindowTitle(QStringLiteral("修改商品数量价格"));

    Cne_Num = new TZemNumEdit(this);
    Cne_Num->setObjectName(QStringLiteral("Cne_Num"));
    Cne_Num->setValueType(TZemNumEdit::vtFloat);
    Cne_rabate = new TZemNumEdit(this);
    Cne_rabate->setObjectName(QStringLiteral("Cne_rabate"));
    Cne_rabate->setValueType(TZemNumEdit::vtFloat);
    Cne_rabate->setMinValue(0);
    Cne_rabate->setMaxValue(1);
    ATC_price = new TATCurrencyEdit(this);
    ATC_price->setObjectName(QStringLiteral("ATC_price"));
    ATC_price->setDecimalPlaces(4);
    ATC_price->setZeroEmpty(false);
    ATC_price2 = new TATCurrencyEdit(this);
    ATC_price2->setObjectName(QStringLiteral("ATC_price2"));
    ATC_price2->setDecimalPlaces(4);
    ATC_price2->setZeroEmpty(false);
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));

    auto* grid = new QGridLayout();
    const QList<QPair<QString, QWidget*>> rows{{QStringLiteral("数    量："), Cne_Num},
                                               {QStringLiteral("折    扣："), Cne_rabate},
                                               {QStringLiteral("价    格："), ATC_price},
                                               {QStringLiteral("折后单价："), ATC_price2}};
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(new QLabel(rows.at(i).first, this), i, 0);
        grid->addWidget(rows.at(i).second, i, 1);
    }
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setTabOrder(Cne_Num, Cne_rabate);
    setTabOrder(Cne_rabate, ATC_price);
    setTabOrder(ATC_price, ATC_price2);
    setTabOrder(ATC_price2, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    setEnterKeyNext({Cne_Num, Cne_rabate, ATC_price, ATC_price2});

    Cne_rabate->setEnabled(m_values.rebateEnabled());
    ATC_price->setEnabled(m_values.priceEnabled());
    ATC_price2->setEnabled(m_values.repriceEnabled());
    showValues(nullptr);

    connect(Cne_Num, &TZemNumEdit::changed, this, [this] { boxChanged(Cne_Num); });
    connect(Cne_rabate, &TZemNumEdit::changed, this, [this] { boxChanged(Cne_rabate); });
    connect(ATC_price, &TATCurrencyEdit::changed, this, [this] { boxChanged(ATC_price); });
    connect(ATC_price2, &TATCurrencyEdit::changed, this, [this] { boxChanged(ATC_price2); });
    connect(BitBtn1, &QPushButton::clicked, this, &TModGoodsInfoFrm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    resize(300, 200);
}

LineEditValues::Focus TModGoodsInfoFrm::focus() const
{
    if (ATC_price->hasFocus())
        return LineEditValues::Focus::Price;
    if (Cne_rabate->hasFocus())
        return LineEditValues::Focus::Rebate;
    return LineEditValues::Focus::Other;
}

void TModGoodsInfoFrm::boxChanged(QWidget* box)
{
    if (m_showing)
        return;
    if (box == Cne_Num)
        m_values.setAmount(Cne_Num->value());
    else if (box == Cne_rabate)
        m_values.setRebate(Cne_rabate->value(), focus());
    else if (box == ATC_price)
        m_values.setPrice(ATC_price->value(), focus());
    else if (box == ATC_price2)
        m_values.setReprice(ATC_price2->value(), focus());
    showValues(box);
}

void TModGoodsInfoFrm::showValues(QWidget* except)
{
    m_showing = true;
    if (except != Cne_Num)
        Cne_Num->setValue(m_values.amount());
    if (except != Cne_rabate)
        Cne_rabate->setValue(m_values.rebate());
    if (except != ATC_price)
        ATC_price->setValue(m_values.price());
    if (except != ATC_price2) {
        ATC_price2->setValue(m_values.reprice());
        ATC_price2->setCursorPosition(int(ATC_price2->text().size()));
    }
    m_showing = false;
}

void TModGoodsInfoFrm::BitBtn1Click()
{
    if (const auto refusal = m_values.check()) {
        tp::MsgBox::show(this, refusal->text, tp::MsgBox::defaultCaption(), refusal->icon, QMessageBox::Ok);
        return;
    }
    accept();
}

bool editLineInDialog(QWidget* parent, tp::pos::SaleCart& cart, int row)
{
    if (row < 0 || row >= cart.count())
        return false;
    const tp::pos::SaleLine& line = cart.at(row);
    const bool special = tp::pos::IsSpecialPriceGoods(tp::dataModuleConnection(), line.goodsid);
    const bool modRebate = SysSet ? SysSet->bModRebate : true;
    const bool modPrice = SysSet ? SysSet->bModSalePrice : true;
    TModGoodsInfoFrm dlg(
        LineEditValues::open(line, modRebate, modPrice, special,
                             tp::pos::PricingRules::fromSettings(tp::currentShop().settings)),
        parent);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    dlg.values().apply(cart.line(row));
    return true;
}

bool askAndMarkGift(QWidget* parent, tp::pos::SaleCart& cart, int row)
{
    const tp::pos::GiftStep step =
        tp::pos::giftStep(cart, row, SysSet && SysSet->bUseZSGoods, SysSet && SysSet->bUseZSOper);
    if (step == tp::pos::GiftStep::Nothing)
        return false;
    if (step == tp::pos::GiftStep::Ask && !tp::MsgBox::question(parent, tp::pos::giftQuestion(cart.at(row))))
        return false;
    tp::pos::markAsGift(cart.line(row));
    return true;
}
