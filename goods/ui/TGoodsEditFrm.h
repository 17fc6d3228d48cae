#pragma once

#include "TEditorFrm.h"

class QCheckBox;
class QPushButton;
class TATCurrencyEdit;
class TZemLabeledEdit;
class TZemNumEdit;
class TreeCombo;

// "商品基础资料编辑": adds goods items (tag 0; the dialog stays open for the next one) and
// edits one (tag 1, EditGoodsId), optionally giving it a new id. Each save is reported
// by saved(id).
class TGoodsEditFrm : public TEditorFrm
{
    Q_OBJECT
public:
    explicit TGoodsEditFrm(QWidget* parent = nullptr);

    QString EditGoodsId;

public slots:
    void BitBtn1Click();

protected:
    void FormShow() override;
    void clearInputs() override;
    void FormKeyDown(QKeyEvent* event) override;

private:
    void loadGoods();
    void newAutoId();

    TreeCombo* categoryCombo;
    TZemLabeledEdit* idEdit;
    TZemLabeledEdit* nameEdit;
    TZemLabeledEdit* shortCodeEdit;
    TZemLabeledEdit* barcodeEdit;
    TZemLabeledEdit* unitEdit;
    TZemLabeledEdit* specEdit;
    TATCurrencyEdit* inPriceEdit;
    TATCurrencyEdit* salePriceEdit;
    TATCurrencyEdit* costEdit;
    TATCurrencyEdit* lowestPriceEdit;
    TZemNumEdit* pointsEdit;
    TZemNumEdit* maxStockEdit;
    TZemNumEdit* minStockEdit;
    QCheckBox* specialBox;
    QCheckBox* stockGoodsBox;
    QCheckBox* stoppedBox;
    TZemLabeledEdit* remarkEdit;
    QCheckBox* changeIdBox;
    TZemLabeledEdit* newIdEdit;
    QPushButton* saveButton;
    QPushButton* cancelButton;
};

// Opens the editor in add mode without an opener.
void ShowGoodsEdit(QWidget* parent);
