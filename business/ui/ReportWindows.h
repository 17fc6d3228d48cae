#pragma once

#include "QueryListFrm.h"

class QGroupBox;
class QRadioButton;

namespace tp::business
{
class GoodsSummary;
}

// The report windows opened from the statistics page and the "查询统计" menu. Each is a query
// list over a statement of the business logic; a window derives from the query list only
// where it needs more (a radio group, a second grid).

// "会员充值统计": the recharges of a date range by member.
tp::QueryListDescription fillMoneyFloodDescription();
void ShowFillMoneyFlood(QWidget* parent);

// "商品销售报表" (mode 0) / "商品采购报表" (mode 1): the lines of a period summed per goods item.
tp::QueryListDescription goodsSaleReportDescription(int mode);
struct TGoodsSaleReportFrm {
    static void ShowGoodsSaleReport(int mode, QWidget* parent);
};

// "商品销售明细" (mode 0) / "商品采购明细" (mode 1): the lines of a period one by one; in sale
// mode the radio group "商品选项" narrows them to gifts.
class TStockSaleListFrm : public tp::QueryListFrm
{
    Q_OBJECT
public:
    explicit TStockSaleListFrm(int mode, QWidget* parent = nullptr);
    static void ShowStockSaleList(int mode, QWidget* parent);

protected:
    void readValues(tp::QueryListValues& values) const override;

private:
    QGroupBox* optionsGroup;
    QRadioButton* giftsButton;
};

// "商品兑换查询": the exchanges of points for goods, by member or by goods; printed as the
// grid's list under the title and the range.
class TDhQueryFrm : public tp::QueryListFrm
{
    Q_OBJECT
public:
    explicit TDhQueryFrm(QWidget* parent = nullptr);
    // The list report that print previews (false when the list is empty).
    bool prepareGridReport(tp::Report& report) const;

protected:
    void readValues(tp::QueryListValues& values) const override;

private:
    QRadioButton* allButton;
    QRadioButton* memberButton;
    QRadioButton* goodsButton;
};
void ShowDhQuery(QWidget* parent);

// "商品综合统计": opening stock, movements and stock per stock goods item. The history is
// summed once while the window is open.
tp::QueryListDescription wnStorageStatDescription(std::shared_ptr<tp::business::GoodsSummary> summary);
void ShowWNStorageStat(QWidget* parent);

// A summary list with a detail grid below it that follows the summary's current row.
class TTwoGridReportFrm : public tp::QueryListFrm
{
    Q_OBJECT
public:
    tp::DataGrid* detailGrid() const { return m_detailGrid; }
    tp::QueryModel* detailModel() const { return m_detailModel; }

public slots:
    // The detail of the summary's current row (emptied when the summary has no rows).
    void loadDetail();

protected:
    TTwoGridReportFrm(tp::QueryListDescription description, const QString& detailTitle,
                      const QVector<tp::QueryListColumn>& detailColumns, QWidget* parent);
    // The detail statement of a summary row, with its key field and order.
    virtual tp::Statement detailStatement(const tp::QueryListValues& values) const = 0;
    virtual QString detailKey() const = 0;
    virtual QList<tp::QueryModel::SortKey> detailOrder() const = 0;
    virtual void detailLoaded() {}
    QGroupBox* detailGroup() const { return m_detailGroup; }

private:
    QGroupBox* m_detailGroup;
    tp::DataGrid* m_detailGrid;
    tp::QueryModel* m_detailModel;
};

// "营业员销售报表": every operator's takings; the selected operator's per day and pay mode.
// Export and print (rights 219 and 220) take the detail grid.
class TOperSaleRptFrm : public TTwoGridReportFrm
{
    Q_OBJECT
public:
    explicit TOperSaleRptFrm(QWidget* parent = nullptr);

protected:
    tp::Statement detailStatement(const tp::QueryListValues& values) const override;
    QString detailKey() const override { return QStringLiteral("rowkey"); }
    QList<tp::QueryModel::SortKey> detailOrder() const override;
    void detailLoaded() override;
};

// "收款方式统计": the money received per pay mode; the payments behind the one clicked.
// Export and print (rights 219 and 220) take the summary grid.
class TGetMethodtjFrm : public TTwoGridReportFrm
{
    Q_OBJECT
public:
    explicit TGetMethodtjFrm(QWidget* parent = nullptr);

protected:
    tp::Statement detailStatement(const tp::QueryListValues& values) const override;
    QString detailKey() const override { return QStringLiteral("rowkey"); }
    QList<tp::QueryModel::SortKey> detailOrder() const override;
};
