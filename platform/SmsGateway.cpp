/*
 * Calls the SMS gateway's SOAP 1.2 service over a hand-framed HTTP/1.1 exchange and turns the
 * outcome into a plain value or a GatewayError. GetSendWebSericeSoap() hands out a SoapClient
 * whose service methods name their parameters and go through call(), which checks the settings,
 * has envelope() build the XML, sends it with postOnce() and reads the answer with readAnswer().
 * postOnce() drives a socket from a local event loop while AnswerReader assembles the bytes. Its
 * failure kinds separate a request that was never written from one the gateway may have acted on.
 */
#include "SmsGateway.h"

#include <QEventLoop>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>

namespace tp
{

namespace
{

// Used both to write the envelope and to recognise a Fault in the answer, so a fault element in
// another namespace does not count as one.
const QString kSoap12 = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");

// One child element of the operation; envelope() writes them in list order.
struct Param {
    QString name;
    QString value;
};

// One HTTP/1.1 POST on a connection of its own, closed after the answer. The request goes out
// once: a connection that breaks after it was written is reported, never sent again, since
// the gateway may already have acted on it (a message sent twice costs the shop twice).
// Redirects are not followed.
struct HttpAnswer {
    // NotConnected and ConnectTimedOut mean the request was never written. With the other failures
    // it had already been handed to the socket, so call() adds unknownOutcome() to their messages.
    enum Kind { Complete, NotConnected, ConnectTimedOut, Dropped, TimedOut, TooLarge, Malformed };
    Kind kind = Malformed;
    int status = 0;
    QByteArray body;
    QString reason; // why no connection was made, for NotConnected
};

// 4194304 bytes. postOnce() holds the whole raw answer to it, head and chunk framing included, and
// chunks() refuses a single chunk announced as larger.
constexpr qsizetype kAnswerLimit = 4 * 1024 * 1024;

// Used only for failures before the request is written, which is why each text can speak of the
// connection alone. An error without a text of its own shows its Qt code number.
QString socketProblem(QAbstractSocket::SocketError error, const QString& host)
{
    switch (error) {
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("找不到主机 %1，请检查网络和短信网关的地址。").arg(host);
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("对方拒绝连接，请检查短信网关的地址和端口。");
    case QAbstractSocket::NetworkError:
        return QStringLiteral("网络不通，请检查网络连接。");
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return QStringLiteral("无法建立安全连接（https），短信网关的证书无效或不受信任。");
    case QAbstractSocket::ProxyAuthenticationRequiredError:
    case QAbstractSocket::ProxyConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionClosedError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
    case QAbstractSocket::ProxyNotFoundError:
    case QAbstractSocket::ProxyProtocolError:
        return QStringLiteral("代理服务器连接失败，请检查代理设置。");
    default:
        return QStringLiteral("网络错误（代码 %1）。").arg(int(error));
    }
}

// Reads an HTTP answer as it arrives: its status and body, framed by Content-Length, by
// chunks, or by the end of the connection.
class AnswerReader
{
public:
    // More: the bytes so far are a valid start, feed again. After Done or Bad postOnce() feeds
    // nothing further.
    enum State { More, Done, Bad };

    State feed(const QByteArray& data)
    {
        // Pieces may be cut anywhere, even inside a header line, so they are collected and parsing
        // resumes from the kept state.
        m_buffer += data;
        return parse(false);
    }
    // The peer closed the connection: Done only when a whole answer came.
    State closed() { return parse(true) == Done ? Done : Bad; }
    int status() const { return m_status; }
    const QByteArray& body() const { return m_body; }

private:
    // atEnd matters only to a body with neither length nor chunks. In the other framings an answer
    // that is still short gives More, which closed() turns into Bad.
    State parse(bool atEnd)
    {
        // Loops because interim 1xx heads may precede the real one; each is dropped and the next
        // is read from the same buffer.
        while (!m_haveHead) {
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return More;
            const QList<QByteArray> lines = m_buffer.left(end).split('\n');
            // "HTTP/1.1 200 OK" splits into "HTTP/1.1", "200" and "OK". value() gives an empty
            // string for a missing part, so a short line fails the check below instead of reading
            // out of range.
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            bool ok = false;
            m_status = first.value(1).toInt(&ok);
            if (!first.value(0).startsWith("HTTP/1.") || !ok || m_status < 100 || m_status > 999)
                return Bad;
            // Reset for each head, so that headers of an interim answer do not frame the final
            // one.
            m_length = -1;
            m_chunked = false;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon <= 0)
                    continue;
                // Header names are case-insensitive in HTTP, hence the lower case before
                // comparing.
                const QByteArray name = lines[i].left(colon).trimmed().toLower();
                const QByteArray value = lines[i].mid(colon + 1).trimmed();
                if (name == "content-length") {
                    m_length = value.toLongLong(&ok);
                    if (!ok || m_length < 0)
                        return Bad;
                } else if (name == "transfer-encoding" && value.toLower().contains("chunked")) {
                    m_chunked = true;
                }
            }
            // The 4 is the blank line's "\r\n\r\n". From here on the buffer starts at the body,
            // which the length test and m_chunkPos rely on.
            m_buffer.remove(0, end + 4);
            // 100 Continue and its kind: the answer itself follows.
            m_haveHead = m_status >= 200;
        }
        // These two statuses have no body whatever their headers say; waiting for one would last
        // until the connection closed or the time ran out.
        if (m_status == 204 || m_status == 304)
            return Done;
        // Chunks are tested before the length, because chunked framing overrides a Content-Length
        // sent along with it.
        if (m_chunked)
            return chunks();
        if (m_length >= 0) {
            if (m_buffer.size() < m_length)
                return More;
            // Bytes past the announced length are left out.
            m_body = m_buffer.left(m_length);
            return Done;
        }
        // Neither a length nor chunks: the answer ends with the connection.
        if (!atEnd)
            return More;
        m_body = m_buffer;
        return Done;
    }
    // Takes as many whole chunks as the buffer holds and returns More at the first incomplete one,
    // with m_chunkPos at its size line. The next call resumes there, so no chunk is decoded twice.
    State chunks()
    {
        for (;;) {
            const qsizetype lineEnd = m_buffer.indexOf("\r\n", m_chunkPos);
            if (lineEnd < 0)
                return More;
            // The size is hexadecimal and may be followed by extensions after a semicolon:
            // "1A;x=y" is cut to "1A", which is 26 bytes.
            QByteArray sizeText = m_buffer.mid(m_chunkPos, lineEnd - m_chunkPos);
            const qsizetype semicolon = sizeText.indexOf(';');
            if (semicolon >= 0)
                sizeText.truncate(semicolon);
            bool ok = false;
            const qlonglong size = sizeText.trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0 || size > kAnswerLimit)
                return Bad;
            // The zero chunk ends the body; trailer lines after it are not waited for.
            if (size == 0) {
                m_body = m_decoded;
                return Done;
            }
            // Size line, data and closing CR LF must all be there. For "5\r\nhello\r\n" at
            // position 0, lineEnd is 1, so 10 bytes are needed, the data starts at 3 and the next
            // chunk at 10.
            if (m_buffer.size() < lineEnd + 2 + size + 2)
                return More;
            m_decoded += m_buffer.mid(lineEnd + 2, size);
            m_chunkPos = lineEnd + 2 + size + 2;
        }
    }

    QByteArray m_buffer;
    bool m_haveHead = false;
    int m_status = 0;
    qlonglong m_length = -1;
    bool m_chunked = false;
    qsizetype m_chunkPos = 0;
    QByteArray m_decoded;
    QByteArray m_body;
};

// Blocks in a local event loop until finish() records a result. Failures come back as a kind, not
// as an exception. timeoutMs is one budget for host lookup, connection, TLS handshake and answer
// together.
HttpAnswer postOnce(const QUrl& url, const QByteArray& contentType, const QByteArray& body, int timeoutMs)
{
    HttpAnswer a;
    const bool tls = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    const QString host = url.host();
    const quint16 port = quint16(url.port(tls ? 443 : 80));
    std::unique_ptr<QTcpSocket> socket;
    if (tls) {
#if QT_CONFIG(ssl)
        if (QSslSocket::supportsSsl())
            socket = std::make_unique<QSslSocket>();
#endif
        // Without TLS support an https address fails here; it never falls back to a plain
        // connection.
        if (!socket) {
            a.kind = HttpAnswer::NotConnected;
            a.reason = QStringLiteral("本机不支持安全连接（https）。");
            return a;
        }
    } else {
        socket = std::make_unique<QTcpSocket>();
    }

    // QUrl gives an IPv6 host without its brackets, but the Host header needs them: "::1" with
    // port 8080 becomes "[::1]:8080". The port is named only when the URL gives one.
    QByteArray hostHeader = url.host(QUrl::FullyEncoded).toUtf8();
    if (hostHeader.contains(':'))
        hostHeader = '[' + hostHeader + ']';
    if (url.port() != -1)
        hostHeader += ':' + QByteArray::number(port);
    QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    // Connection: close asks the gateway to hang up after the answer, which also marks the end of
    // a body sent without length or chunks.
    const QByteArray request =
        "POST " + target + " HTTP/1.1\r\nHost: " + hostHeader + "\r\nContent-Type: " + contentType +
        "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    // Set once the request is handed to the socket, for https only after the handshake. It decides
    // whether a failure counts as not connected or as an unknown outcome.
    bool connected = false;
    bool finished = false;
    qsizetype received = 0;
    AnswerReader reader;
    // The first result wins. An error and a disconnection often both arrive for one event, and the
    // later one must not overwrite the kind.
    const auto finish = [&](HttpAnswer::Kind kind) {
        if (finished)
            return;
        finished = true;
        a.kind = kind;
        loop.quit();
    };
    const auto readMore = [&] {
        if (finished)
            return;
        const QByteArray data = socket->readAll();
        if (data.isEmpty())
            return;
        received += data.size();
        if (received > kAnswerLimit)
            return finish(HttpAnswer::TooLarge);
        const AnswerReader::State st = reader.feed(data);
        if (st == AnswerReader::Done)
            finish(HttpAnswer::Complete);
        else if (st == AnswerReader::Bad)
            finish(HttpAnswer::Malformed);
    };
    // The connection ended: a whole answer, or a request whose fate is not known.
    const auto ended = [&] {
        // Data may still wait in the socket when it closes. It is read first, otherwise a complete
        // answer could be reported as dropped.
        readMore();
        if (finished)
            return;
        if (reader.closed() == AnswerReader::Done)
            finish(HttpAnswer::Complete);
        else
            finish(HttpAnswer::Dropped);
    };
    const auto send = [&] {
        connected = true;
        socket->write(request);
    };
    if (tls) {
#if QT_CONFIG(ssl)
        // Waits for encrypted, not connected: the request holds the password and must not be
        // written before the handshake succeeds. No handler ignores certificate errors, so a
        // rejected certificate ends up as NotConnected.
        QObject::connect(static_cast<QSslSocket*>(socket.get()), &QSslSocket::encrypted, &loop, send);
#endif
    } else {
        QObject::connect(socket.get(), &QTcpSocket::connected, &loop, send);
    }
    QObject::connect(socket.get(), &QTcpSocket::readyRead, &loop, readMore);
    QObject::connect(socket.get(), &QTcpSocket::disconnected, &loop, [&] {
        if (connected) {
            ended();
        } else {
            a.reason = socketProblem(socket->error(), host);
            finish(HttpAnswer::NotConnected);
        }
    });
    QObject::connect(socket.get(), &QTcpSocket::errorOccurred, &loop,
                     [&](QAbstractSocket::SocketError error) {
                         if (!connected) {
                             a.reason = socketProblem(error, host);
                             finish(HttpAnswer::NotConnected);
                         } else {
                             ended();
                         }
                     });
    QObject::connect(&timer, &QTimer::timeout, &loop,
                     [&] { finish(connected ? HttpAnswer::TimedOut : HttpAnswer::ConnectTimedOut); });
    timer.start(std::max(1, timeoutMs));
    if (tls) {
#if QT_CONFIG(ssl)
        static_cast<QSslSocket*>(socket.get())->connectToHostEncrypted(host, port);
#endif
    } else {
        socket->connectToHost(host, port);
    }
    // A failure may already be reported while connecting; quit() before exec() has no effect, so
    // entering the loop then would leave nothing to end it.
    if (!finished)
        loop.exec();
    timer.stop();
    // Whatever came, the connection ends here; a late answer is not read.
    QObject::disconnect(socket.get(), nullptr, &loop, nullptr);
    // The handlers are disconnected first because abort() can itself emit disconnected.
    socket->abort();
    a.status = reader.status();
    if (a.kind == HttpAnswer::Complete)
        a.body = reader.body();
    return a;
}

// What the operator is told when a request went out and no answer came.
QString unknownOutcome(const QString& operation)
{
    // The wording follows what a repeat could do: a second message, a second registration or
    // password request. The remaining operations simply advise trying again later.
    if (operation == QLatin1String("SendMsg"))
        return QStringLiteral(
            "不能确定短信是否已经发出：请先到短信平台查看发送记录，再决定是否重新提交，以免重复发送。");
    if (operation == QLatin1String("RegUser") || operation == QLatin1String("GetPwd"))
        return QStringLiteral("不能确定网关是否已经办理：请先确认，再决定是否重新提交。");
    return QStringLiteral("请稍后再试。");
}

// Nothing of a request or an answer goes to a log: bodies carry the account's password.
class SoapClient final : public SendWebSericeSoap
{
public:
    explicit SoapClient(const GatewaySettings& settings) : m_settings(settings) {}

    int SendMsg(const QString& phones, const QString& msg, const QString& username, const QString& password,
                int ds, const QString& sendtime, int tongdao) override
    {
        // Names here are the element names on the wire, which differ from the C++ ones in places,
        // such as "_sendtime" here and "_cid" in HelloWorld.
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
    // As call(), but a result that is not a whole number, an empty one included, raises
    // GatewayError too.
    int callInteger(const QString& operation, const QList<Param>& params);

    // A copy: later changes to the caller's settings do not reach this client.
    GatewaySettings m_settings;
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
    // Declared on the operation element, so it and the parameters inside, written without a
    // prefix, belong to the service's namespace.
    w.writeDefaultNamespace(m_settings.nameSpace);
    for (const Param& p : params) {
        // A parser reads a raw CR as a line break of its own: CR goes as a character reference,
        // so CR LF line breaks arrive as they were sent.
        w.writeStartElement(p.name);
        // "a\r\nb" splits into "a" and "\nb" and is written as a, the reference &#13;, a line feed
        // and b.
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
    // False when the body is empty or not well formed, even if a result was read before the error.
    bool xml = true;
    // Tells an empty result element, which is a valid empty text, from one that is absent.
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
        // inFault stays set to the end, so an element named like the result inside or after a
        // fault is not taken for one.
        if (r.namespaceUri() == kSoap12 && r.name() == QLatin1String("Fault")) {
            a.fault = inFault = true;
        } else if (inFault && r.name() == QLatin1String("Text") && a.faultReason.isEmpty()) {
            // Only the first Text with content is kept, so later translations or details do not
            // replace the reason.
            a.faultReason = r.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        } else if (!inFault && !a.hasResult && r.name() == resultElement) {
            // Matched by local name in any namespace; the first one counts.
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
    // Checked on each call, before anything is sent: creating a client with unusable settings
    // succeeds and the first call reports the problem.
    const QString problem = gatewaySettingsProblem(m_settings);
    if (!problem.isEmpty())
        throw GatewayError(problem);

    const QByteArray contentType = QStringLiteral("application/soap+xml; charset=utf-8; action=\"%1%2\"")
                                       .arg(m_settings.nameSpace, operation)
                                       .toUtf8();
    // Other events run while this waits, so the client must not be destroyed from one of them: its
    // settings are read again afterwards.
    const HttpAnswer h =
        postOnce(QUrl(m_settings.endpoint), contentType, envelope(operation, params), m_settings.timeoutMs);
    // Rounded up, at least 1, for the messages: 30000 ms gives 30, 1500 ms gives 2.
    const int seconds = (std::max(1, m_settings.timeoutMs) + 999) / 1000;
    switch (h.kind) {
    case HttpAnswer::NotConnected:
        throw GatewayError(QStringLiteral("无法连接短信网关：%1").arg(h.reason));
    case HttpAnswer::ConnectTimedOut:
        throw GatewayError(QStringLiteral("无法连接短信网关：%1 秒内没有连上，请稍后再试。").arg(seconds));
    case HttpAnswer::Dropped:
        throw GatewayError(QStringLiteral("短信网关收到请求后断开了连接，没有应答。") +
                           unknownOutcome(operation));
    case HttpAnswer::TimedOut:
        throw GatewayError(QStringLiteral("短信网关在 %1 秒内没有应答。").arg(seconds) +
                           unknownOutcome(operation));
    case HttpAnswer::TooLarge:
        throw GatewayError(QStringLiteral("短信网关的应答过大，不是有效的应答。") +
                           unknownOutcome(operation));
    case HttpAnswer::Malformed:
        throw GatewayError(QStringLiteral("短信网关的应答不是有效的 HTTP 应答。") +
                           unknownOutcome(operation));
    case HttpAnswer::Complete:
        break;
    }

    // A redirect would carry the password elsewhere: it is an error, not followed.
    if (h.status >= 300 && h.status < 400)
        throw GatewayError(
            QStringLiteral(
                "短信网关要求转到另一个地址（HTTP %1），请求没有转发过去。请检查短信网关的地址设置。")
                .arg(h.status));
    const QString resultElement = operation + QStringLiteral("Result");
    const Answer a = readAnswer(h.body, resultElement);
    // Tested before the status, since SOAP faults usually come with an HTTP error status and their
    // reason tells the operator more than the number.
    if (a.fault)
        throw GatewayError(QStringLiteral("短信网关报告错误：%1").arg(a.faultReason));
    if (h.status != 200)
        throw GatewayError(QStringLiteral("短信网关应答错误（HTTP %1）。").arg(h.status));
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
    // Trims for itself, so settings can be checked as typed. The first problem found is returned.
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
    // Trimmed in a copy because call() uses both values as they stand, in the URL, the action and
    // the envelope, where stray blanks would end up in the request.
    GatewaySettings s = settings;
    s.endpoint = s.endpoint.trimmed();
    s.nameSpace = s.nameSpace.trimmed();
    return std::make_unique<SoapClient>(s);
}

} // namespace tp
