#pragma once

#include <QString>

namespace tp
{

// The shop's settings as plain values: one field per key of section "setup" of
// setup.ini. Logic takes a copy of them in its shop context and never reads the
// process-wide settings object.
struct Settings {
    // Goods may be sold when their stock does not cover the sale.
    bool bzerosale = false;
    // Stored-value card members get their level's discount too.
    bool bCZMemRebate = false;
    // The settlement allows a discount.
    bool bReckonYH = false;
    // The settlement allows a credit sale.
    bool bQKSale = false;
    // Goods priced below dMoneyDZ get no discount.
    bool bMoneyDZ = true;
    // The receipt is printed after the settlement (preset of the dialog).
    bool bReckonPrintsm = false;
    // Price threshold of bMoneyDZ.
    double dMoneyDZ = 5.0;
    // The receipt shows the operator's name, else the operator's id.
    bool bDisOperName = true;
    // Goods may be given away as gifts.
    bool bUseZSGoods = false;
    // Each gift is confirmed by a question.
    bool bUseZSOper = false;
    // Decimal places of the cashier's amounts.
    int iXSW = 2;
    // New goods get the next free code.
    bool bAutoGno = false;
    // The cashier may change a line's discount.
    bool bModRebate = true;
    // Change may be booked onto a stored-value card.
    bool bChangeToFill = false;
    // The cashier may change a line's price.
    bool bModSalePrice = true;
    // The settlement dialog starts in the discount field.
    bool bDefCursor = false;
    // Today's reminders are shown when the main window first shows.
    bool bRunRemind = true;
    // A member's birthday is announced when the member is looked up.
    bool bBirthdayRem = true;
    // A stored-value balance below dBalanceRem is announced.
    bool bFillCProm = true;
    // Balance below which bFillCProm warns.
    double dBalanceRem = 10.0;
    // Discount-card sales earn points.
    bool bZKIntegral = true;
    // Introducing a member earns iIntro points.
    bool bIntroMem = false;
    // Stored-value recharges earn points.
    bool bCZIntegral = true;
    // Money spent per sale point.
    double dZKMoneyJF = 1.0;
    // Spend before points start (kept and shown; no rule uses it).
    double dZKSMoney = 0.0;
    // Points per introduced member.
    int iIntro = 10;
    // Recharge money per point.
    double dCZJFMoney = 10.0;
    // Receipt title; "/" starts a new line.
    QString sSmallTitle;
    // Receipt footer; "/" starts a new line.
    QString sSmallFooter;
    // The normal printer: index into the system's printer list (kept and shown).
    int iNomalIdx = 0;
    // The receipt printer: index into the system's printer list.
    int iSmallIdx = 0;
    // On closing: 0 back up silently, 1 just close, 2 ask first.
    int iExitHint = 0;
    // Folder of the backups.
    QString sBackPath;
    // A cash drawer is in use.
    bool bUsedMoneyBox = false;
    // The drawer opens after each settlement.
    bool bOpenBoxReckon = false;
    // Where the drawer hangs: 0 LPT, 1 COM, 2 a program, 3 the receipt printer.
    int iPortTypeIdx = 0;
    // Drawer port number minus one (LPT1-3, COM1-4).
    int FiPortIdx = 0;
    // The program that opens the drawer (kind 2).
    QString sProgramPath;
    // The cashier page starts in the member field.
    bool bDefMemFocus = false;
    // Adding goods warns about a name already used.
    bool bCheckGoodsName = false;
    // Equal goods in the cart add to one line.
    bool bgoodsmerger = true;
    // The cashier's goods picker shows no stock column.
    bool SelGoodsLoad = false;
};

} // namespace tp
