#pragma once

// The business shop of BusinessFixture.h with what the goods and takings reports need beside it:
//
//  categories  G01 饮料 > G0101 碳酸饮料; G02 日用品
//  goods       G1 可乐 (G0101, barcode 6901, KL), G2 薯片 (G01, 6902, SP), G3 毛巾 (G02, 6903, MJ),
//              G4 纸巾 (G02, no lines), all stock goods; G5 服务费 (G02), not a stock goods item
//  operators   008 赵六, who takes nothing
//  exchange    goods DH01 保温杯 and DH02 O'K杯; 2024-05-12 李四 takes 2 DH02 for 30 points
//              (by 王五); an exchange of goods no longer in the catalogue (DH09)
//  recharge    2024-05-12 50 for a member no longer in the shop (9999), by 000
//  settlement  XS0004's open 30, booked as PM001 on the sale's number on 2024-06-05

#include "BusinessFixture.h"

namespace tp::test::business
{

// What the goods and takings reports add to the business shop.
inline void addReportRows(tp::Connection& db)
{
    db.execScript(QStringLiteral(
        "insert into goodscategory(categoryid,category,parentid) values('G01','饮料','0');"
        "insert into goodscategory(categoryid,category,parentid) values('G0101','碳酸饮料','G01');"
        "insert into goodscategory(categoryid,category,parentid) values('G02','日用品','0');"
        "update goodsinfo set isingoods=1,gcid='G0101',barcode='6901',gjianma='KL' where goodsid='G1';"
        "update goodsinfo set isingoods=1,gcid='G01',barcode='6902',gjianma='SP' where goodsid='G2';"
        "update goodsinfo set isingoods=1,gcid='G02',barcode='6903',gjianma='MJ' where goodsid='G3';"
        "insert into goodsinfo(goodsid,goodsname,gjianma,barcode,gcid,unit,spec,isingoods) "
        "values('G4','纸巾','ZJ','6904','G02','包','',1);"
        "insert into goodsinfo(goodsid,goodsname,gjianma,barcode,gcid,unit,spec,isingoods) "
        "values('G5','服务费','FWF','','G02','次','',0);"
        "insert into operinfo(operid,opername,isoper,psw,rights) values('008','赵六',1,'','');"
        "insert into changegoodsinfo(goodsid,goodsname,gjianma,unit,spec,curnum,cintegral) "
        "values('DH01','保温杯','BWB','个','',10,20);"
        "insert into changegoodsinfo(goodsid,goodsname,gjianma,unit,spec,curnum,cintegral) "
        "values('DH02','O''K杯','OKB','个','',10,15);"
        "insert into changegoodslog(goodsid,memid,changedate,cgintegral,cgnum,operid) "
        "values('DH02','1002','2024-05-12 15:00:00',30,2,'007');"
        "insert into changegoodslog(goodsid,memid,changedate,cgintegral,cgnum,operid) "
        "values('DH09','1002','2024-05-12 16:00:00',10,1,'007');"
        "insert into memfilllog(memid,filltime,fillmoney,addmoney,operid) "
        "values('9999','2024-05-12 17:00:00',50,0,'000');"
        "insert into trans_money_list(transcode,paymode,paymoney) values('XS0004','PM001',30);"));
}

inline void fillReportShop(tp::Connection& db)
{
    fillBusinessShop(db);
    addReportRows(db);
}

} // namespace tp::test::business
