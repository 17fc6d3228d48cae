#pragma once

#include "MemberPoints.h"
#include "TBaseFrm.h"

class TZemLabeledEdit;
namespace tp
{
class DataGrid;
class MemTable;
class RecordsetModel;
} // namespace tp

// "积分兑换商品": a member spends points on exchange goods, one unit per pick; the window
// clears itself after each save for the next member.
class TDuiHuanFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TDuiHuanFrm(QWidget* parent = nullptr);
    static void ShowDuiHuan(QWidget* parent = nullptr);

    // The lines listed now.
    QList<tp::members::ExchangeLine> lines() const;

public slots:
    void RefreshGoods(const QString& filter);
    void findMember();
    void addLine();      // the current exchange goods item, one unit
    void deleteLine();   // the current line
    void BitBtn1Click(); // save

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TZemLabeledEdit* memberFindEdit;
    TZemLabeledEdit* memberIdEdit;
    TZemLabeledEdit* memberNameEdit;
    TZemLabeledEdit* pointsEdit;
    TZemLabeledEdit* goodsFindEdit;
    tp::DataGrid* goodsGrid = nullptr;
    tp::RecordsetModel* goods;
    tp::DataGrid* lineGrid;
    tp::MemTable* lineTable;
    qint64 m_points = 0; // the points read when the member was found
};
