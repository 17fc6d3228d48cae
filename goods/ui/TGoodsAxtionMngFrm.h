#pragma once

#include "TEditorFrm.h"

class QCheckBox;
class QDateEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TATCurrencyEdit;
class TZemLabeledEdit;

namespace tp
{
class Recordset;
}

namespace tp
{
class DataGrid;
class RecordsetModel;
} // namespace tp

// "商品促销活动管理": promotions not expired (ending today or later) or expired.
class TGoodsAxtionMngFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TGoodsAxtionMngFrm(QWidget* parent = nullptr);

    // Lists the promotions; the row of `keepId` (else the current one) stays current.
    void RefreshList(const QString& filter, const QString& keepId = QString());
    void OpenEditor(int mode);

public slots:
    void Button1Click();
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton4Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TZemLabeledEdit* findEdit;
    QRadioButton* currentButton;
    QRadioButton* expiredButton;
    QPushButton* findButton;
    tp::DataGrid* grid;
    tp::RecordsetModel* model;
};

// "商品促销编辑": one promotion of a goods item; add mode (tag 0) stays open for the next.
class TEditAxtionFrm : public TEditorFrm
{
    Q_OBJECT
public:
    explicit TEditAxtionFrm(QWidget* parent = nullptr);

    qint64 EditActionId = 0;

public slots:
    void BitBtn1Click();
    void SpeedButton1Click();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void findGoods();
    void showGoods(const QString& goodsId);
    void fillFrom(const tp::Recordset& rs);

    TZemLabeledEdit* goodsIdEdit;
    QToolButton* pickButton;
    TZemLabeledEdit* nameEdit;
    TZemLabeledEdit* barcodeEdit;
    TZemLabeledEdit* specEdit;
    QDateEdit* beginEdit;
    QDateEdit* endEdit;
    TATCurrencyEdit* priceEdit;
    QCheckBox* rebateBox;
    QPushButton* saveButton;
};

void ShowGoodsActionMng(QWidget* parent);
