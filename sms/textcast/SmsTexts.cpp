/*
 * Holds the decisions behind the SMS windows as free functions without shared state: they format
 * texts, check input and translate the gateway's result codes. sendRequest checks nothing itself,
 * so a caller needs a done outcome from checkSubmission first. Refusals carry the message to show,
 * and those of the input checks also name the field at fault. The character count and the sent
 * message both use withCrLf, which keeps their line breaks equal.
 */
#include "SmsTexts.h"

namespace tp::sms
{

// Padding never cuts: an 11-digit number gets one space, and a longer number or name pushes the
// item past 32 characters.
QString recipientItemText(const QString& mobile, const QString& name)
{
    return mobile.leftJustified(12, QLatin1Char(' ')) + name.leftJustified(20, QLatin1Char(' '));
}

QString joinPhones(const QStringList& numbers)
{
    return numbers.join(QLatin1Char(','));
}

QString withCrLf(const QString& text)
{
    QString t = text;
    // CR LF pairs must collapse first, or the next step would turn each into two breaks.
    // "a\r\nb\rc" becomes "a\nb\nc", then each "\n" grows to "\r\n".
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
}

// "a", a line break and "b" count 4. The signature and its brackets, which sendRequest appends,
// are not included.
QString messageCountCaption(const QString& message)
{
    return QStringLiteral("短信内容（当前字数：%1个）").arg(withCrLf(message).size());
}

QString sendTimeText(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The first failing check decides the outcome, so a blank message is reported before blank phones.
// Text of spaces or line breaks alone counts as blank.
tp::Outcome checkSubmission(const QString& message, const QString& phones, const QString& signature)
{
    if (message.trimmed().isEmpty())
        return tp::Outcome::refuse(QStringLiteral("请填写短信内容！"), QStringLiteral("Memo1"));
    if (phones.trimmed().isEmpty())
        return tp::Outcome::refuse(QStringLiteral("请填写手机号码！"), QStringLiteral("Memo2"));
    if (signature.trimmed().isEmpty())
        return tp::Outcome::refuse(QStringLiteral("请填写签名！"), QStringLiteral("LabeledEdit1"));
    // Numbers are separated by the ASCII comma, as joinPhones writes them, so a single full-width
    // comma anywhere refuses the list.
    if (phones.contains(QStringLiteral("，")))
        return tp::Outcome::refuse(QStringLiteral("请使用英文逗号！！"), QStringLiteral("Memo2"));
    return tp::Outcome::done();
}

SendRequest sendRequest(const QString& message, const QString& phones, const QString& signature, bool timed,
                        const QDateTime& when)
{
    SendRequest r;
    r.phones = phones.trimmed();
    // Passing both values to one arg call fills the places in a single pass, so a "%2" typed in
    // the message stays as typed. Chained calls would put the signature there.
    r.msg = QStringLiteral("%1【%2】").arg(withCrLf(message), signature.trimmed());
    r.ds = timed ? 1 : 0;
    if (timed)
        r.sendtime = sendTimeText(when);
    return r;
}

// Codes without a case of their own, 6 among them, get the general failure text of the default
// branch.
QString sendResultText(int result)
{
    switch (result) {
    case -1:
        return QStringLiteral("未开通接口功能！");
    case 0:
        return QStringLiteral("用户名或密码错误！");
    case 1:
        return QStringLiteral("短信提交成功！");
    case 2:
        return QStringLiteral("帐号被锁定！");
    case 3:
        return QStringLiteral("账户余额不足！");
    case 4:
        return QStringLiteral("网络错误！");
    case 5:
        return QStringLiteral("单次提交号码数量不能超过1000！");
    case 7:
        return QStringLiteral("定时短信时间格式不正确！");
    default:
        return QStringLiteral("系统故障，网络性错误，稍后再试！");
    }
}

// Only the exact texts "-1" and "-2" are refusals; the answer is compared as text and not parsed
// as a number.
tp::Outcome balanceOutcome(const QString& answer)
{
    if (answer == QLatin1String("-1"))
        return tp::Outcome::refuse(QStringLiteral("帐号或密码错误！"));
    if (answer == QLatin1String("-2"))
        return tp::Outcome::refuse(QStringLiteral("帐号被锁定！"));
    return tp::Outcome::done();
}

PayPage payPageAddress(const QString& payPageBase, const QString& accountName, int yuan)
{
    PayPage page;
    if (accountName.trimmed().isEmpty()) {
        page.outcome = tp::Outcome::refuse(QStringLiteral("请设置帐号或重新打开群发窗口！"));
        return page;
    }
    QString base = payPageBase.trimmed();
    const QUrl baseUrl(base, QUrl::StrictMode);
    const QString scheme = baseUrl.scheme().toLower();
    // Requires an absolute http or https address with a host, so a bare host name or a file path
    // is refused before the query is built.
    if (base.isEmpty() || !baseUrl.isValid() || baseUrl.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        page.outcome = tp::Outcome::refuse(QStringLiteral("没有设置短信网关的充值页面地址。"));
        return page;
    }
    // Trailing slashes go so that the path appended below does not start with a double slash.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    auto enc = [](const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
    // Each value is percent-encoded, so "&" or "=" in an account name cannot split the query. The
    // single arg call matters here too: an encoded "%20" is not taken for a place marker. A yuan
    // of 50 is sent as "50.00", and ordermemo stays empty.
    const QString query = QStringLiteral("username=%1&ordername=%2&ordermoney=%3&ordermemo=%4")
                              .arg(enc(accountName), enc(QStringLiteral("sms_order")),
                                   enc(QString::number(yuan, 'f', 2)), enc(QString()));
    page.url = QUrl(base + QStringLiteral("/pay/order.aspx?") + query, QUrl::StrictMode);
    return page;
}

tp::Outcome checkRegistration(const QString& name, const QString& password, const QString& confirmation,
                              const QString& mobile, const QString& email)
{
    if (name.trimmed().isEmpty())
        return tp::Outcome::refuse(QStringLiteral("请填写帐号名称！"), QStringLiteral("edtUserName"));
    // The password is checked untrimmed, so spaces count towards its 6 UTF-16 units and must match
    // in the confirmation.
    if (password.isEmpty())
        return tp::Outcome::refuse(QStringLiteral("请填写密码！"), QStringLiteral("edtPsw"));
    if (password.size() < 6)
        return tp::Outcome::refuse(QStringLiteral("密码长度不能小于6位！"), QStringLiteral("edtPsw"));
    if (password != confirmation)
        return tp::Outcome::refuse(QStringLiteral("密码不一致！"), QStringLiteral("edtPsw"));
    if (mobile.trimmed().isEmpty())
        return tp::Outcome::refuse(QStringLiteral("请填写手机号码！"), QStringLiteral("edtMobile"));
    if (email.trimmed().isEmpty())
        return tp::Outcome::refuse(QStringLiteral("请填写电子邮箱！"), QStringLiteral("edtEmail"));
    return tp::Outcome::done();
}

tp::Outcome registrationOutcome(int result)
{
    switch (result) {
    case 1:
        return tp::Outcome::done(QStringLiteral("帐号注册成功！"));
    case -4:
        return tp::Outcome::refuse(QStringLiteral("请不要频繁提交注册！"));
    case -3:
        return tp::Outcome::refuse(QStringLiteral("请输入正确的Email！"));
    case -2:
        return tp::Outcome::refuse(QStringLiteral("请输入正确的手机号！"));
    case -1:
        return tp::Outcome::refuse(QStringLiteral("用户名已存在！"));
    default:
        return tp::Outcome::refuse(QStringLiteral("未知错误！"));
    }
}

// An empty stored signature leads to a write even when the edit is empty too. Only the edit is
// trimmed, so a stored value with outer spaces is written again.
bool signatureNeedsWrite(const QString& stored, const QString& edited)
{
    return stored.isEmpty() || stored != edited.trimmed();
}

} // namespace tp::sms
