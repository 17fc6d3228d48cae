#pragma once

#include <QString>

namespace tp {

// The shop's settings as plain values: one field per key of section "setup" of
// setup.ini. Logic takes a copy of them in its shop context and never reads the
// process-wide settings object.
struct Settings
{
    bool bzerosale = false;
    bool bCZMemRebate = false;
    bool bReckonYH = false;
    bool bQKSale = false;
    bool bMoneyDZ = true;
    bool bReckonPrintsm = false;
    double dMoneyDZ = 5.0;
    bool bDisOperName = true;
    bool bUseZSGoods = false;
    bool bUseZSOper = false;
    int iXSW = 2;
    bool bAutoGno = false;
    bool bModRebate = true;
    bool bChangeToFill = false;
    bool bModSalePrice = true;
    bool bDefCursor = false;
    bool bRunRemind = true;
    bool bBirthdayRem = true;
    bool bFillCProm = true;
    double dBalanceRem = 10.0;
    bool bZKIntegral = true;
    bool bIntroMem = false;
    bool bCZIntegral = true;
    double dZKMoneyJF = 1.0;
    double dZKSMoney = 0.0;
    int iIntro = 10;
    double dCZJFMoney = 10.0;
    QString sSmallTitle;
    QString sSmallFooter;
    int iNomalIdx = 0;
    int iSmallIdx = 0;
    int iExitHint = 0;
    QString sBackPath;
    bool bUsedMoneyBox = false;
    bool bOpenBoxReckon = false;
    int iPortTypeIdx = 0;
    int FiPortIdx = 0;
    QString sProgramPath;
    bool bDefMemFocus = false;
    bool bCheckGoodsName = false;
    bool bgoodsmerger = true;
    bool SelGoodsLoad = false;

};

} // namespace tp
