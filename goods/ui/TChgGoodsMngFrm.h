#pragma once

#include "TEditorFrm.h"

class QPushButton;
class QToolButton;
class TZemLabeledEdit;
class TZemNumEdit;

namespace tp
{
class DataGrid;
class RecordsetModel;
} // namespace tp

// "兑换商品设置": the exchange goods (gifts for points); 添加, 修改 and 删除 follow the
// rights 310, 311 and 312. The search field filters the list as it is typed.
class TChgGoodsMngFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TChgGoodsMngFrm(QWidget* parent = nullptr);

    // Lists the exchange goods; the row of `keepId` (else the current one) stays current.
    void RefreshList(const QString& filter, const QString& keepId = QString());
    void OpenEditor(int mode);

public slots:
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton4Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TZemLabeledEdit* findEdit;
    tp::DataGrid* grid;
    tp::RecordsetModel* model;
};

// "兑换商品编辑": adds exchange goods (tag 0, stays open) or edits one (tag 1, EditGoodsId).
class TedtChgGoodsFrm : public TEditorFrm
{
    Q_OBJECT
public:
    explicit TedtChgGoodsFrm(QWidget* parent = nullptr);

    QString EditGoodsId;

public slots:
    void BitBtn1Click();

protected:
    void FormShow() override;

private:
    TZemLabeledEdit* idEdit;
    TZemLabeledEdit* nameEdit;
    TZemLabeledEdit* barcodeEdit;
    TZemLabeledEdit* unitEdit;
    TZemNumEdit* pointsEdit;
    TZemNumEdit* stockEdit;
    QPushButton* saveButton;
};

void ShowChgGoodsMng(QWidget* parent);
