#pragma once

#include "CardLookupFrm.h"
#include "MemberPoints.h"

class TZemLabeledEdit;
namespace tp
{
class DataGrid;
class MemTable;
class RecordsetModel;
} // namespace tp

// "积分兑换商品": a member spends points on exchange goods, one unit per pick; the window
// clears itself after each save for the next member. The member search is a card field:
// lines are picked and booked only for the member of a successful look-up.
class TDuiHuanFrm : public tp::members::CardLookupFrm
{
    Q_OBJECT
public:
    explicit TDuiHuanFrm(QWidget* parent = nullptr);
    static void ShowDuiHuan(QWidget* parent = nullptr);

    // The lines listed now.
    QList<tp::members::ExchangeLine> lines() const;

public slots:
    void RefreshGoods(const QString& filter);
    void addLine();      // the current exchange goods item, one unit
    void deleteLine();   // the current line
    void BitBtn1Click(); // save

protected:
    Lookup findCard(int field, const QString& text) override;
    void clearMember(int field) override;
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
