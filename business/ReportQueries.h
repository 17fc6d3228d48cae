#pragma once

#include "BillQuery.h"
#include "Shop.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace tp::business
{

// The recharges of the days from..to whose member matches `text` (id, name or short code):
// fillid (the row's key), memid, filltime, fillmoney, addmoney, operid, mname, opername.
// Recharges whose member or operator is gone are left out.
Statement rechargeStatsQuery(const QDate& from, const QDate& to, const QString& text);

// The filters shared by the goods sales and purchase summary and the details.
struct GoodsReportFilter {
    BillMode mode = BillMode::Sale;
    QDate from;
    QDate to;
    int kind = 0; // 0 all, 1 sales (purchases), 2 returns
    // The party field: its text, and the member or supplier id chosen for it. An empty text
    // lists every party; a text lists the documents of the id chosen (none when nothing was
    // chosen for it).
    QString partyText;
    QString partyId;
    QString operatorId; // empty: every operator
    QString categoryId; // empty: every category
    bool categoryHasChildren = false;
    QString text;           // goods id, name, short code or barcode (details: also the bill number)
    bool giftsOnly = false; // details in sale mode: gift lines only
};

// Per goods item with lines in the period: goodsid, goodsname, category, unit, spec, reprice
// (the amount over the quantity, the amount itself at quantity 0), cnum (sales out, or
// purchases in; returns negative), cmoney (the amount, purchases turned positive) and lr
// (the profit of sales; 0 for purchases). Key goodsid.
Statement goodsSaleSummaryQuery(const GoodsReportFilter& filter);

// The lines of the period one by one: lineid (the key), transcode, transtype, opername,
// isfree, csid, mname, transdate (the day), goodsid, goodscost, goodsprice, reprice, rebate,
// cnum, cmoney, mobile, with goodsname, shownname (a gift's name followed by "  (赠送)"),
// category, unit and spec. Lines of quantity 0 and
// those of documents whose party or operator is gone are left out.
Statement goodsSaleDetailsQuery(const GoodsReportFilter& filter);

// The party a text typed into the customer field stands for: the member (purchase mode:
// supplier) whose id, name or short code contains it, when exactly one does; its id and name.
// False for no match or several.
bool uniqueParty(const Shop& shop, BillMode mode, const QString& text, QString& id, QString& name);

// The print variables of the summary ("报表名称", "开始日期", "结束日期", "说明") and of the
// details ("报表标题", "编号", "名称", "开始日期", "结束日期"); names without regard to case.
QVariant goodsSaleSummaryPrintValue(BillMode mode, const QDate& from, const QDate& to,
                                    const QString& partyText, const QString& name);
QVariant goodsSaleDetailsPrintValue(BillMode mode, const QDate& from, const QDate& to, const QString& name);

// The exchanges of points for goods of the days from..to: logid (the key), goodsid, memid,
// changedate, cgintegral, cgnum, operid, goodsname, unit, spec, opername, mname. `by` 0
// every exchange, 1 members whose id, name or short code contains `text`, 2 exchange goods
// whose id or name contains it. Exchanges whose member, goods or operator is gone are left out.
enum class ExchangeSearch { All = 0, Member = 1, Goods = 2 };
Statement exchangeQuery(const QDate& from, const QDate& to, ExchangeSearch by, const QString& text);

// Every operator with the takings of the days from..to (sales and returns less their
// discounts, plus the recharges the operator took): operid, opername, totalmoney.
Statement operatorTakingsQuery(const QDate& from, const QDate& to);
// One operator's takings per day: rowkey (the key), branch, transdate, pmid, paymoney,
// paymode: the pay-mode rows of sales and returns, "客户欠款" for days with documents whose
// amount and paid amount differ, "结帐优惠" and "会员充值".
Statement operatorTakingsDetailQuery(const QDate& from, const QDate& to, const QString& operatorId);

// Every pay mode with the money received by it in the days from..to: the pay-mode rows of
// the documents numbered "X…" and, for "PM001", the recharges. pmid, paymode, smoney.
Statement payModeStatsQuery(const QDate& from, const QDate& to);
// The payments behind one pay mode's sum: rowkey (the key), transdate, transcode, paymoney,
// memid, mname; for "PM001" also the recharges, numbered "会员充值".
Statement payModeDetailQuery(const QDate& from, const QDate& to, const QString& pmid);

// The days from..to of a report as printed: "开始日期" and "结束日期".
QVariant dateRangePrintValue(const QDate& from, const QDate& to, const QString& name);

} // namespace tp::business
