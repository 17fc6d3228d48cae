/*
 * Checks and saves the program's settings and supplies sample data for the receipt preview. A save
 * runs from the checks through the settings object to the file and back, so after a success the
 * object holds what was loaded, not what was typed. The preview's amounts are fixed and belong
 * together, so a change to one has to be carried through the others.
 */
#include "AdminSettings.h"

#include "ChineseCapitals.h"
#include "IniFile.h"
#include "SafeFile.h"
#include "TSysSetCls.h"

namespace tp::admin
{

Outcome checkSettings(const Settings& values)
{
    // Written as !(x > 0) instead of x <= 0 so that NaN, for which both comparisons are false, is
    // refused too.
    if (!(values.dZKMoneyJF > 0))
        return Outcome::refuse(QStringLiteral("每消费多少金额积一分，必须大于0！"),
                               QStringLiteral("ATCurrencyEdit2"));
    if (!(values.dCZJFMoney > 0))
        return Outcome::refuse(QStringLiteral("每充值多少金额积一分，必须大于0！"),
                               QStringLiteral("ATCurrencyEdit4"));
    return Outcome::done();
}

Outcome saveSettings(TSysSetCls& settings, const Settings& values)
{
    const Outcome checked = checkSettings(values);
    if (!checked)
        return checked;
    const Settings before = settings;
    // Assigns the Settings part alone; other members of TSysSetCls stay. SaveSettings() is passed
    // no values, so this has to come first.
    static_cast<Settings&>(settings) = values;
    try {
        settings.SaveSettings();
    } catch (const FileWriteError& e) {
        settings.LoadSettings();
        return Outcome::refuse(QStringLiteral("保存设置失败，原有设置没有改变：") + e.message());
    } catch (const SettingsFileError& e) {
        // The file cannot be read back either: the object keeps what it held.
        static_cast<Settings&>(settings) = before;
        return Outcome::refuse(QStringLiteral("保存设置失败，原有设置没有改变：") + e.message());
    }
    settings.LoadSettings();
    return Outcome::done(QStringLiteral("保存完成！"));
}

std::optional<QStringList> drawerPortItems(int portKind)
{
    switch (portKind) {
    case 0:
        return QStringList{QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3")};
    case 1:
        return QStringList{QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
                           QStringLiteral("COM4")};
    case 2:
        return std::nullopt;
    default:
        // Kinds outside 0 to 3 end here too. An empty list clears the choices, where nullopt
        // leaves them.
        return QStringList();
    }
}

QList<PreviewLine> previewLines()
{
    return {
        {QStringLiteral("111112"), QStringLiteral("可口可乐"), QStringLiteral("瓶"), QStringLiteral("450ml"),
         2.5, 1, 1, 2.5, 2.5},
        {QStringLiteral("223112"), QStringLiteral("VeltroTavelo"), QStringLiteral("套"),
         QStringLiteral("单机版"), 880, 1, 2, 880, 1760},
    };
}

QList<QPair<QString, double>> previewPayments()
{
    // 70 + 1700 is the 1770 paid in previewValue(). The lines add up to 2.5 + 1760 = 1762.5; less
    // the 0.5 discount that is 1762, which leaves 8 as change.
    return {{QStringLiteral("现金"), 70.0}, {QStringLiteral("信用卡"), 1700.0}};
}

QVariant previewValue(const Settings& stored, const QString& name)
{
    // The text comes in by value, so the stored title and footer keep their slashes.
    const auto lines = [](QString text) { return text.replace(QLatin1Char('/'), QStringLiteral("\r\n")); };
    if (name == QStringLiteral("会员名称"))
        return QStringLiteral("小票测试");
    if (name == QStringLiteral("销售单号"))
        return QStringLiteral("XS08091211000");
    if (name == QStringLiteral("收银员"))
        return QStringLiteral("系统管理员");
    if (name == QStringLiteral("支付金额"))
        return 1770;
    if (name == QStringLiteral("优惠金额"))
        return 0.5;
    if (name == QStringLiteral("找零欠款"))
        return QStringLiteral("找    零");
    if (name == QStringLiteral("找零"))
        return 8;
    if (name == QStringLiteral("标题"))
        return lines(stored.sSmallTitle);
    if (name == QStringLiteral("脚注"))
        return lines(stored.sSmallFooter);
    if (name == QStringLiteral("大写金额"))
        return MoneyToChineseCapitals(1762);
    if (name == QStringLiteral("备注信息"))
        return QStringLiteral("单据备注信息");
    return QVariant();
}

} // namespace tp::admin
