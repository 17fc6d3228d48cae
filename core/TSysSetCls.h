#pragma once

#include "IniFile.h"

#include <QString>
#include <memory>

// All settings of section "setup" of setup.ini, one field per key.
class TSysSetCls
{
public:
    // Sets AppPath from the program's folder when it is not set yet, and opens
    // AppPath + "setup.ini" (the file need not exist).
    TSysSetCls();

    void LoadSettings();
    // Writes every field; a write that fails raises std::runtime_error.
    void SaveSettings();

    // Re-points the settings at the current AppPath (tests, after AppPath changes).
    void reopen();
    tp::IniFile& ini() { return *m_ini; }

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

    static QString defaultFooter();

private:
    template <typename Visit>
    void visit(Visit&& v);
    std::unique_ptr<tp::IniFile> m_ini;
};

extern TSysSetCls* SysSet;
