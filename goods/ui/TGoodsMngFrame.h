#pragma once

#include "TBaseFrame.h"

// The goods page of the main window: one button per goods and stock window, each carrying
// the right id that ApplyRights checks. The main window's goods menu clicks these buttons.
class TGoodsMngFrame : public TBaseFrame
{
    Q_OBJECT
public:
    explicit TGoodsMngFrame(QWidget* parent = nullptr);

public slots:
    void fcImageBtn8Click();  // 添加商品
    void fcImageBtn3Click();  // 商品资料管理
    void fcImageBtn5Click();  // 商品类别设置
    void fcImageBtn11Click(); // 兑换商品管理
    void fcImageBtn6Click();  // 商品调价
    void fcImageBtn1Click();  // 采购进货
    void fcImageBtn2Click();  // 采购退货
    void fcImageBtn4Click();  // 供货商设置
    void fcImageBtn10Click(); // 库存报警
    void fcImageBtn7Click();  // 当前库存查询
};
