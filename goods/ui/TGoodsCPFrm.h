#pragma once

#include "TBaseFrm.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TZemNumEdit;
class TreeCombo;

// "商品调价": raises or lowers the sale price of all goods or of a category with its
// sub-categories by a percentage, optionally leaving special-price and stopped goods alone.
class TGoodsCPFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TGoodsCPFrm(QWidget* parent = nullptr);

public slots:
    void BitBtn1Click();
    void RadioGroup1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QGroupBox* scopeGroup;
    QRadioButton* allButton;
    QRadioButton* byCategoryButton;
    QLabel* categoryLabel;
    TreeCombo* categoryCombo;
    QCheckBox* skipSpecialBox;
    QCheckBox* skipStoppedBox;
    TZemNumEdit* percentEdit;
    QPushButton* okButton;
};

void ShowGoodsCP(QWidget* parent);
