#pragma once

#include "QueryListFrm.h"

class QCheckBox;

// "销售收款管理" (mode 0) / "采购付款管理" (mode 1): the documents still open, searched in
// party id, name, short code or document number (exactly with "精确查询"); from here one
// document or a lump sum is settled and the settlements are looked at.
class TPGMoneyMngFrm : public tp::QueryListFrm
{
    Q_OBJECT
public:
    explicit TPGMoneyMngFrm(int mode, QWidget* parent = nullptr);

    static void ShowPGMoneyMng(int mode, QWidget* parent);
    int mode() const { return m_mode; }

public slots:
    void ToolButton5Click();  // settle one document
    void ToolButton1Click();  // its settlements
    void ToolButton10Click(); // the settlement log
    void ToolButton8Click();  // lump sum

protected:
    void readValues(tp::QueryListValues& values) const override;

private:
    int m_mode;
    QCheckBox* exactBox = nullptr;
};
