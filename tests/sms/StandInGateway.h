/*
 * Plays the far side of an SMS gateway so that a client can be driven through good, faulty, late
 * and broken answers. The constructor starts a thread that owns the listening server, its sockets
 * and their event loop, while the test's thread sets the script and reads what was recorded. Each
 * complete request is stored, then handed to the script, whose GatewayReply decides what goes back
 * on the wire. Script, stored requests and hang-up count are shared by both threads under one
 * mutex. A request that arrives before a script is set gets the result "1".
 */
#pragma once

// A stand-in SMS gateway for tests: an HTTP server on 127.0.0.1 (an ephemeral port) in a thread
// of its own, answering each request as the test scripts it.

#include <QEventLoop>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QXmlStreamReader>
#include <functional>
#include <future>

namespace tp::test
{

inline const QString kGatewayNamespace = QStringLiteral("http://gateway.test/sms/");

struct GatewayRequest {
    QByteArray method;
    QByteArray path;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    // The operation element of the SOAP body: its name, namespace and children in order.
    struct Operation {
        QString envelopeNamespace;
        QString name;
        QString nameSpace;
        QStringList childNames;
        QStringList childValues;
        bool wellFormed = false;
    };
    Operation operation() const
    {
        Operation op;
        QXmlStreamReader r(body);
        int depth = 0;
        // Depth tells the elements apart: Envelope is 1, Body 2, the operation 3 and its
        // parameters 4. The loop also ends on broken XML, so the fields then hold whatever was
        // read up to that point.
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement()) {
                ++depth;
                if (depth == 1)
                    op.envelopeNamespace = r.namespaceUri().toString();
                if (depth == 3) {
                    op.name = r.name().toString();
                    op.nameSpace = r.namespaceUri().toString();
                }
                if (depth == 4) {
                    op.childNames << r.name().toString();
                    op.childValues << r.readElementText();
                    // readElementText() has already consumed the parameter's end tag, so the
                    // branch for end elements never sees it. Without this step the second
                    // parameter would count as depth 5 and be missed.
                    --depth;
                }
            } else if (r.isEndElement()) {
                --depth;
            }
        }
        op.wellFormed = !r.hasError();
        return op;
    }
};

// How an answer is to be sent. `drop` wins over `wire`, and `wire` over status, location and body;
// `delayMs` holds back whichever of them applies.
struct GatewayReply {
    int status = 200;
    QByteArray body;
    int delayMs = 0;     // answer this much later
    bool drop = false;   // close the connection without an answer
    QByteArray location; // a Location header (with a 3xx status)
    QByteArray wire;     // when set: these bytes as they stand, then the connection closed

    // A SOAP 1.2 answer carrying `value` as the operation's result.
    static GatewayReply result(const QString& operation, const QString& value)
    {
        GatewayReply r;
        // The three arguments go in with a single arg() call, so a "%1" inside the value is not
        // replaced in turn. Escaping keeps a value such as "<&>" from breaking the envelope.
        r.body = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
                                "<soap:Body><%1Response xmlns=\"%2\"><%1Result>%3</%1Result></%1Response>"
                                "</soap:Body></soap:Envelope>")
                     .arg(operation, kGatewayNamespace, value.toHtmlEscaped())
                     .toUtf8();
        return r;
    }
    // A SOAP 1.2 fault with HTTP 500.
    static GatewayReply fault(const QString& reason)
    {
        GatewayReply r;
        r.status = 500;
        r.body =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                           "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
                           "<soap:Body><soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value>"
                           "</soap:Code><soap:Reason><soap:Text xml:lang=\"en\">%1</soap:Text></soap:Reason>"
                           "</soap:Fault></soap:Body></soap:Envelope>")
                .arg(reason.toHtmlEscaped())
                .toUtf8();
        return r;
    }
    // The body needs no SOAP form, but it is still sent with proper headers and its
    // Content-Length; only `wire` leaves those out.
    static GatewayReply raw(const QByteArray& body, int status = 200)
    {
        GatewayReply r;
        r.status = status;
        r.body = body;
        return r;
    }
};

class StandInGateway
{
public:
    using Script = std::function<GatewayReply(const GatewayRequest&)>;

    StandInGateway()
    {
        // The promise brings the port back from the server thread. The constructor waits for it,
        // so port() and endpoint() hold from the start; port 0 means that listening failed.
        std::promise<quint16> port;
        auto ready = port.get_future();
        m_thread.reset(QThread::create([this, &port] {
            // Created inside the thread so that the server and its sockets belong to it and their
            // signals are handled by the loop below.
            QTcpServer server;
            if (!server.listen(QHostAddress(QHostAddress::LocalHost), 0)) {
                port.set_value(0);
                return;
            }
            QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
                while (QTcpSocket* s = server.nextPendingConnection())
                    serve(s);
            });
            port.set_value(server.serverPort());
            QEventLoop loop;
            loop.exec();
        }));
        m_thread->start();
        m_port = ready.get();
    }
    ~StandInGateway()
    {
        // quit() ends the event loop and wait() lets the thread finish before the mutex and the
        // lists it uses are destroyed.
        m_thread->quit();
        m_thread->wait();
    }

    quint16 port() const { return m_port; }
    QString endpoint() const
    {
        return QStringLiteral("http://127.0.0.1:%1/svc/SendWebSerice.asmx").arg(m_port);
    }

    void setScript(Script script)
    {
        QMutexLocker lock(&m_mutex);
        m_script = std::move(script);
    }
    // Every operation answers `value`.
    void answer(const QString& value)
    {
        setScript(
            [value](const GatewayRequest& r) { return GatewayReply::result(r.operation().name, value); });
    }
    QList<GatewayRequest> requests() const
    {
        // The caller gets a copy made under the lock, so it can be looked through while further
        // requests arrive.
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }
    int requestCount() const { return int(requests().size()); }
    // Connections that ended before the stand-in answered on them (the client hung up).
    int hangUps() const
    {
        QMutexLocker lock(&m_mutex);
        return m_hangUps;
    }

private:
    void serve(QTcpSocket* socket)
    {
        // Both handlers outlive this call, so the connection's state is held in shared pointers
        // that they capture.
        auto buffer = std::make_shared<QByteArray>();
        auto answered = std::make_shared<bool>(false);
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket, answered] {
            if (!*answered) {
                QMutexLocker lock(&m_mutex);
                ++m_hangUps;
            }
            socket->deleteLater();
        });
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer, answered] {
            // A request may come in pieces: they pile up until the blank line and the announced
            // body are there. With the headers ending at 100 and a length of 50, handling waits
            // for 154 bytes.
            buffer->append(socket->readAll());
            const int end = int(buffer->indexOf("\r\n\r\n"));
            if (end < 0)
                return;
            GatewayRequest req;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            req.method = first.value(0);
            req.path = first.value(1);
            for (int i = 1; i < lines.size(); ++i) {
                const int colon = int(lines[i].indexOf(':'));
                if (colon > 0)
                    req.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
            }
            const int length = req.headers.value("content-length").toInt();
            if (buffer->size() < end + 4 + length)
                return;
            req.body = buffer->mid(end + 4, length);
            buffer->clear();
            Script script;
            {
                // The request is stored before any answer leaves, so a client that has its reply
                // finds it counted. The script is copied here and run after the lock is released;
                // a script calling requests() would otherwise block on the same mutex.
                QMutexLocker lock(&m_mutex);
                m_requests << req;
                script = m_script;
            }
            const GatewayReply reply = script ? script(req) : GatewayReply::result(req.operation().name, "1");
            // With a delay the client may have hung up and the socket been deleted by the time of
            // sending; the guard is null then.
            QPointer<QTcpSocket> guard(socket);
            auto send = [guard, reply, answered] {
                if (!guard)
                    return;
                *answered = true;
                if (reply.drop) {
                    guard->abort();
                    return;
                }
                if (!reply.wire.isEmpty()) {
                    guard->write(reply.wire);
                    guard->disconnectFromHost();
                    return;
                }
                QByteArray head =
                    "HTTP/1.1 " + QByteArray::number(reply.status) +
                    (reply.status == 200 ? " OK" : " Internal Server Error") +
                    (reply.location.isEmpty() ? QByteArray() : "\r\nLocation: " + reply.location) +
                    "\r\nContent-Type: application/soap+xml; charset=utf-8\r\nContent-Length: " +
                    QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
                guard->write(head + reply.body);
                guard->disconnectFromHost();
            };
            if (reply.delayMs > 0)
                QTimer::singleShot(reply.delayMs, socket, send);
            else
                send();
        });
    }

    std::unique_ptr<QThread> m_thread;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    Script m_script;
    QList<GatewayRequest> m_requests;
    int m_hangUps = 0;
};

} // namespace tp::test
