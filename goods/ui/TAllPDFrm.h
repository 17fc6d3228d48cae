#pragma once

#include "CountLines.h"
#include "TBaseFrm.h"

namespace tp
{
class DataGrid;
}

// "库存全面盘点": every goods item with its book stock, the count starting equal to it; the
// operator types the counts that differ into the bold count column, and the save writes one
// stock-taking document with the lines whose count differs, then the window closes.
class TAllPDFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TAllPDFrm(QWidget* parent = nullptr);

    tp::goods::ui::CountTable& lines() const { return *table; }
    tp::DataGrid* countGrid() const { return grid; }
    tp::Report countReport() const;

public slots:
    void LoadAllGoods();
    void saveClick();   // 保存单据
    void exportClick(); // 导出数据
    void printClick();  // 打印单据

protected:
    void showEvent(QShowEvent* event) override;

private:
    tp::DataGrid* grid;
    tp::goods::ui::CountTable* table;
    bool m_loaded = false;
};
