/*
 * Loads and saves the program's settings through one table of keys. visit() hands each key, its
 * field and its default to a visitor: Loader fills the field from the INI file, Saver turns it
 * into text for a single write. A key added to that table is therefore both read and written. The
 * constructor opens the file but reads no key from it; LoadSettings() does that.
 */
#include "TSysSetCls.h"
#include "AppGlobals.h"

TSysSetCls* SysSet = nullptr;

static const QString Section = QStringLiteral("setup");

TSysSetCls::TSysSetCls()
{
    // A path set beforehand is kept. It must be settled here, because reopen() and the backup
    // folder below build on it.
    if (AppPath.isEmpty())
        tp::setAppPath(tp::executableFolder());
    reopen();
    sSmallFooter = defaultFooter();
    sBackPath = AppPath + QStringLiteral("backup");
}

// Replaces the IniFile object, so a reference taken earlier from ini() is no longer valid. The
// fields keep their values until LoadSettings() runs.
void TSysSetCls::reopen()
{
    m_ini = std::make_unique<tp::IniFile>(AppPath + QStringLiteral("setup.ini"));
}

QString TSysSetCls::defaultFooter()
{
    return QStringLiteral("谢谢惠顾！请当面点清钱物并保留此单作为退换货依据。");
}

namespace
{

// The field's declared type picks the overload and with it the reader: a bool goes to readBool, a
// double to readFloat.
struct Loader {
    tp::IniFile& ini;
    void operator()(const char* key, bool& f, bool def)
    {
        f = ini.readBool(Section, QLatin1String(key), def);
    }
    void operator()(const char* key, int& f, int def)
    {
        f = ini.readInteger(Section, QLatin1String(key), def);
    }
    void operator()(const char* key, double& f, double def)
    {
        f = ini.readFloat(Section, QLatin1String(key), def);
    }
    void operator()(const char* key, QString& f, const QString& def)
    {
        f = ini.readString(Section, QLatin1String(key), def);
    }
};

// Collects every key's text, so that all of them are written in one replacement of the file.
struct Saver {
    QList<QPair<QString, QString>> entries;
    // The default is ignored, so a field is written even when it equals its default.
    void operator()(const char* key, bool& f, bool)
    {
        entries.append({QLatin1String(key), f ? QStringLiteral("1") : QStringLiteral("0")});
    }
    void operator()(const char* key, int& f, int)
    {
        entries.append({QLatin1String(key), QString::number(f)});
    }
    void operator()(const char* key, double& f, double)
    {
        entries.append({QLatin1String(key), tp::iniNumberText(f)});
    }
    void operator()(const char* key, QString& f, const QString&) { entries.append({QLatin1String(key), f}); }
};

} // namespace

// Every key in the order the file is read and written, with its default.
template <typename Visit> void TSysSetCls::visit(Visit&& v)
{
    v("bzerosale", bzerosale, false);
    v("bCZMemRebate", bCZMemRebate, false);
    v("bReckonYH", bReckonYH, false);
    v("bQKSale", bQKSale, false);
    v("bMoneyDZ", bMoneyDZ, true);
    v("bReckonPrintsm", bReckonPrintsm, false);
    v("dMoneyDZ", dMoneyDZ, 5.0);
    v("bUseZSGoods", bUseZSGoods, false);
    v("bUseZSOper", bUseZSOper, false);
    v("bDisOperName", bDisOperName, true);
    v("iXSW", iXSW, 2);
    v("bAutoGno", bAutoGno, false);
    v("bModRebate", bModRebate, true);
    v("bModSalePrice", bModSalePrice, true);
    v("bChangeToFill", bChangeToFill, false);
    v("bDefCursor", bDefCursor, false);
    v("bRunRemind", bRunRemind, true);
    v("bBirthdayRem", bBirthdayRem, true);
    v("bFillCProm", bFillCProm, true);
    v("dBalanceRem", dBalanceRem, 10.0);
    v("bZKIntegral", bZKIntegral, true);
    v("bIntroMem", bIntroMem, false);
    v("bCZIntegral", bCZIntegral, true);
    v("dZKMoneyJF", dZKMoneyJF, 1.0);
    v("dZKSMoney", dZKSMoney, 0.0);
    v("iIntro", iIntro, 10);
    v("dCZJFMoney", dCZJFMoney, 10.0);
    v("sSmallTitle", sSmallTitle, QString());
    v("sSmallFooter", sSmallFooter, defaultFooter());
    v("iNomalIdx", iNomalIdx, 0);
    v("iSmallIdx", iSmallIdx, 0);
    v("iExitHint", iExitHint, 0);
    // Worked out at each visit, so this default follows a changed AppPath.
    v("sBackPath", sBackPath, AppPath + QStringLiteral("backup"));
    v("bUsedMoneyBox", bUsedMoneyBox, false);
    v("iPortTypeIdx", iPortTypeIdx, 0);
    v("FiPortIdx", FiPortIdx, 0);
    v("bOpenBoxReckon", bOpenBoxReckon, false);
    v("sProgramPath", sProgramPath, QString());
    v("bDefMemFocus", bDefMemFocus, false);
    v("bCheckGoodsName", bCheckGoodsName, false);
    v("bgoodsmerger", bgoodsmerger, true);
    v("SelGoodsLoad", SelGoodsLoad, false);
}

// Overwrites every field in the table, so changes not yet saved are lost.
void TSysSetCls::LoadSettings()
{
    visit(Loader{*m_ini});
}
void TSysSetCls::SaveSettings()
{
    Saver saver;
    // Passed as an lvalue, so the entries gather in this object and not in a copy.
    visit(saver);
    m_ini->writeValues(Section, saver.entries);
}
