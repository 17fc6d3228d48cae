#include "SmsGateway.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>

namespace tp
{

namespace
{

const QString kSoap12 = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");

struct Param {
    QString name;
    QString value;
};

// Nothing of a request or an answer goes to a log: bodies carry the account's password.
class SoapClient final : public SendWebSericeSoap
{
public:
    explicit SoapClient(const GatewaySettings& settings) : m_settings(settings) {}

    int SendMsg(const QString& phones, const QString& msg, const QString& username, const QString& password,
                int ds, const QString& sendtime, int tongdao) override
    {
        return callInteger(QStringLiteral("SendMsg"),
                           {{QStringLiteral("phones"), phones},
                            {QStringLiteral("msg"), msg},
                            {QStringLiteral("username"), username},
                            {QStringLiteral("password"), password},
                            {QStringLiteral("ds"), QString::number(ds)},
                            {QStringLiteral("_sendtime"), sendtime},
                            {QStringLiteral("tongdao"), QString::number(tongdao)}});
    }
    int RegUser(const QString& username, const QString& userpwd, const QString& mobile,
                const QString& email) override
    {
        return callInteger(QStringLiteral("RegUser"), {{QStringLiteral("username"), username},
                                                       {QStringLiteral("userpwd"), userpwd},
                                                       {QStringLiteral("mobile"), mobile},
                                                       {QStringLiteral("email"), email}});
    }
    int GetPwd(const QString& username, const QString& userpwd, const QString& jqcode, int pwdlevel) override
    {
        return callInteger(QStringLiteral("GetPwd"),
                           {{QStringLiteral("username"), username},
                            {QStringLiteral("userpwd"), userpwd},
                            {QStringLiteral("jqcode"), jqcode},
                            {QStringLiteral("pwdlevel"), QString::number(pwdlevel)}});
    }
    QString ReceiveMsg(const QString& username, const QString& password) override
    {
        return call(QStringLiteral("ReceiveMsg"),
                    {{QStringLiteral("username"), username}, {QStringLiteral("password"), password}});
    }
    int HelloWorld(int cid) override
    {
        return callInteger(QStringLiteral("HelloWorld"), {{QStringLiteral("_cid"), QString::number(cid)}});
    }
    QString GetSmsNum(const QString& username, const QString& password) override
    {
        return call(QStringLiteral("GetSmsNum"),
                    {{QStringLiteral("username"), username}, {QStringLiteral("password"), password}});
    }

private:
    QByteArray envelope(const QString& operation, const QList<Param>& params) const;
    // The text of the operation's result element; GatewayError for anything else.
    QString call(const QString& operation, const QList<Param>& params);
    int callInteger(const QString& operation, const QList<Param>& params);

    GatewaySettings m_settings;
    QNetworkAccessManager m_net;
};

QByteArray SoapClient::envelope(const QString& operation, const QList<Param>& params) const
{
    QByteArray body;
    QXmlStreamWriter w(&body);
    w.writeStartDocument();
    w.writeNamespace(kSoap12, QStringLiteral("soap12"));
    w.writeStartElement(kSoap12, QStringLiteral("Envelope"));
    w.writeStartElement(kSoap12, QStringLiteral("Body"));
    w.writeStartElement(operation);
    w.writeDefaultNamespace(m_settings.nameSpace);
    for (const Param& p : params) {
        // A parser reads a raw CR as a line break of its own: CR goes as a character reference,
        // so CR LF line breaks arrive as they were sent.
        w.writeStartElement(p.name);
        const QStringList pieces = p.value.split(QLatin1Char('\r'));
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                w.writeEntityReference(QStringLiteral("#13"));
            w.writeCharacters(pieces.at(i));
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return body;
}

// What an answer holds: the result text, or the reason of a fault.
struct Answer {
    bool xml = true;
    bool hasResult = false;
    QString result;
    bool fault = false;
    QString faultReason;
};

Answer readAnswer(const QByteArray& body, const QString& resultElement)
{
    Answer a;
    QXmlStreamReader r(body);
    bool inFault = false;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (r.namespaceUri() == kSoap12 && r.name() == QLatin1String("Fault")) {
            a.fault = inFault = true;
        } else if (inFault && r.name() == QLatin1String("Text") && a.faultReason.isEmpty()) {
            a.faultReason = r.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        } else if (!inFault && !a.hasResult && r.name() == resultElement) {
            a.result = r.readElementText(QXmlStreamReader::IncludeChildElements);
            a.hasResult = !r.hasError();
        }
    }
    if (r.hasError() || body.trimmed().isEmpty())
        a.xml = false;
    return a;
}

QString SoapClient::call(const QString& operation, const QList<Param>& params)
{
    const QString problem = gatewaySettingsProblem(m_settings);
    if (!problem.isEmpty())
        throw GatewayError(problem);

    QNetworkRequest request{QUrl(m_settings.endpoint)};
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/soap+xml; charset=utf-8; action=\"%1%2\"")
                          .arg(m_settings.nameSpace, operation));
    // A redirect would carry the password elsewhere: it is an error, not followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(0);

    std::unique_ptr<QNetworkReply> reply(m_net.post(request, envelope(operation, params)));
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    timer.start(std::max(1, m_settings.timeoutMs));
    if (!reply->isFinished())
        loop.exec();
    if (timedOut && !reply->isFinished()) {
        reply->abort();
        throw GatewayError(QStringLiteral("短信网关在 %1 秒内没有应答，请稍后再试。")
                               .arg((m_settings.timeoutMs + 999) / 1000));
    }

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    if (status == 0)
        throw GatewayError(QStringLiteral("无法连接短信网关：%1").arg(reply->errorString()));

    const QString resultElement = operation + QStringLiteral("Result");
    const Answer a = readAnswer(body, resultElement);
    if (a.fault)
        throw GatewayError(QStringLiteral("短信网关报告错误：%1").arg(a.faultReason));
    if (status != 200)
        throw GatewayError(QStringLiteral("短信网关应答错误（HTTP %1）。").arg(status));
    if (!a.xml)
        throw GatewayError(QStringLiteral("短信网关的应答不是有效的 XML。"));
    if (!a.hasResult)
        throw GatewayError(QStringLiteral("短信网关的应答中没有 %1。").arg(resultElement));
    return a.result;
}

int SoapClient::callInteger(const QString& operation, const QList<Param>& params)
{
    const QString text = call(operation, params);
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw GatewayError(QStringLiteral("短信网关的应答 %1Result 不是整数。").arg(operation));
    return value;
}

} // namespace

QString gatewaySettingsProblem(const GatewaySettings& settings)
{
    if (settings.endpoint.trimmed().isEmpty())
        return QStringLiteral("没有设置短信网关的地址。");
    const QUrl url(settings.endpoint.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        return QStringLiteral("短信网关的地址不是有效的 http 或 https 地址。");
    if (settings.nameSpace.trimmed().isEmpty())
        return QStringLiteral("没有设置短信网关的命名空间。");
    return QString();
}

std::unique_ptr<SendWebSericeSoap> GetSendWebSericeSoap(const GatewaySettings& settings)
{
    GatewaySettings s = settings;
    s.endpoint = s.endpoint.trimmed();
    s.nameSpace = s.nameSpace.trimmed();
    return std::make_unique<SoapClient>(s);
}

} // namespace tp
