#pragma once

#include "LineEdit.h"
#include "TBaseFrm.h"

class QPushButton;
class TATCurrencyEdit;
class TZemNumEdit;

// "修改商品数量价格": quantity, discount, price and discounted price of one cart line,
// kept in step by LineEditValues and checked against the line's lowest price.
class TModGoodsInfoFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TModGoodsInfoFrm(const tp::pos::LineEditValues& values, QWidget* parent = nullptr);

    double MinPrice() const { return m_values.MinPrice(); }
    const tp::pos::LineEditValues& values() const { return m_values; }

public slots:
    void BitBtn1Click();

private:
    TZemNumEdit* quantityEdit = nullptr;
    TZemNumEdit* discountRateEdit = nullptr;
    TATCurrencyEdit* priceEdit = nullptr;
    TATCurrencyEdit* discountedPriceEdit = nullptr;
    QPushButton* okButton = nullptr;     // 确定
    QPushButton* cancelButton = nullptr; // 取消

    tp::pos::LineEditValues::Focus focus() const;
    void boxChanged(QWidget* box);
    void showValues(QWidget* except);

    tp::pos::LineEditValues m_values;
    bool m_showing = false;
};

// editLineInDialog: opens the dialog on the cart line at `row` and writes the figures back
// on OK. False when there is no such line or the dialog was cancelled. Reads bModRebate,
// bModSalePrice and iXSW from the settings; a database error of the special-price check
// is raised before the dialog shows.
bool editLineInDialog(QWidget* parent, tp::pos::SaleCart& cart, int row);

// askAndMarkGift: makes the cart line at `row` a gift, asking first when bUseZSOper is set;
// nothing when bUseZSGoods is not set. True when the line became a gift.
bool askAndMarkGift(QWidget* parent, tp::pos::SaleCart& cart, int row);
