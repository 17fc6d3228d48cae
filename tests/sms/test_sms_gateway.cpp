// The gateway client against a stand-in gateway on 127.0.0.1.

#include "SmsGateway.h"
#include "StandInGateway.h"

#include <QtTest>

using tp::test::GatewayReply;
using tp::test::GatewayRequest;
using tp::test::kGatewayNamespace;

class TestSmsGateway : public QObject
{
    Q_OBJECT

    tp::GatewaySettings settingsFor(const tp::test::StandInGateway& gw, int timeoutMs = 10000)
    {
        tp::GatewaySettings s;
        s.endpoint = gw.endpoint();
        s.nameSpace = kGatewayNamespace;
        s.timeoutMs = timeoutMs;
        return s;
    }

private slots:
    void requestIsASoap12CallOfTheOperation()
    {
        tp::test::StandInGateway gw;
        gw.answer(QStringLiteral("1"));
        auto client = tp::GetSendWebSericeSoap(settingsFor(gw));
        // Holds what XML would alter or choke on: markup characters, quotes and a CR LF. A parser
        // turns a literal CR LF into a single LF, so the comparison below holds only if the client
        // writes the CR as a character reference.
        const QString msg = QStringLiteral("生日快乐 <&> \"'\r\n第二行【小店】");
        QCOMPARE(client->SendMsg(QStringLiteral("13800000001,13800000002"), msg, QStringLiteral("店长"),
                                 QStringLiteral("p<&>w"), 1, QStringLiteral("2026-12-17 09:30:00"), 99),
                 1);
        QCOMPARE(gw.requestCount(), 1);
        const GatewayRequest r = gw.requests().first();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.path, QByteArray("/svc/SendWebSerice.asmx"));
        // SOAP 1.2 has no SOAPAction header; the action travels as a parameter of the content
        // type.
        const QByteArray type = r.headers.value("content-type");
        QVERIFY2(type.startsWith("application/soap+xml; charset=utf-8"), type.constData());
        QVERIFY2(type.contains("action=\"" + kGatewayNamespace.toUtf8() + "SendMsg\""), type.constData());
        const GatewayRequest::Operation op = r.operation();
        QVERIFY(op.wellFormed);
        QCOMPARE(op.envelopeNamespace, QStringLiteral("http://www.w3.org/2003/05/soap-envelope"));
        QCOMPARE(op.name, QStringLiteral("SendMsg"));
        QCOMPARE(op.nameSpace, kGatewayNamespace);
        // List equality includes the order, so a swapped or renamed parameter fails even when the
        // values are right.
        QCOMPARE(op.childNames,
                 QStringList({"phones", "msg", "username", "password", "ds", "_sendtime", "tongdao"}));
        QCOMPARE(op.childValues, QStringList({"13800000001,13800000002", msg, QStringLiteral("店长"), "p<&>w",
                                              "1", "2026-12-17 09:30:00", "99"}));
    }

    void everyOperationSendsItsParametersInOrder_data()
    {
        // Each row names an operation and its expected parameters; SendMsg has its own test above.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("children");
        QTest::newRow("RegUser") << "RegUser" << QStringList{"username", "userpwd", "mobile", "email"};
        QTest::newRow("GetPwd") << "GetPwd" << QStringList{"username", "userpwd", "jqcode", "pwdlevel"};
        QTest::newRow("ReceiveMsg") << "ReceiveMsg" << QStringList{"username", "password"};
        QTest::newRow("HelloWorld") << "HelloWorld" << QStringList{"_cid"};
        QTest::newRow("GetSmsNum") << "GetSmsNum" << QStringList{"username", "password"};
    }
    void everyOperationSendsItsParametersInOrder()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, children);
        tp::test::StandInGateway gw;
        // "7" can be read both as an integer and as text, so one scripted answer serves operations
        // of either result type.
        gw.answer(QStringLiteral("7"));
        auto c = tp::GetSendWebSericeSoap(settingsFor(gw));
        QString answer;
        // The last branch takes whatever is not named before it. A new row without a branch of its
        // own would call GetSmsNum and fail at the check of the operation's name.
        if (operation == "RegUser")
            answer = QString::number(c->RegUser("u", "secret1", "13800000001", "a@b.c"));
        else if (operation == "GetPwd")
            answer = QString::number(c->GetPwd("u", "p", "j", 2));
        else if (operation == "ReceiveMsg")
            answer = c->ReceiveMsg("u", "p");
        else if (operation == "HelloWorld")
            answer = QString::number(c->HelloWorld(5));
        else
            answer = c->GetSmsNum("u", "p");
        QCOMPARE(answer, QStringLiteral("7"));
        const GatewayRequest::Operation op = gw.requests().first().operation();
        QCOMPARE(op.name, operation);
        QCOMPARE(op.childNames, children);
        QVERIFY(gw.requests()
                    .first()
                    .headers.value("content-type")
                    .contains("action=\"" + (kGatewayNamespace + operation).toUtf8() + "\""));
    }

    void textResultsComeAsTheyAre()
    {
        tp::test::StandInGateway gw;
        // The leading space, the comma and the unit would be lost if the client trimmed the text
        // or read it as a number.
        gw.answer(QStringLiteral(" 1,234.50 条"));
        auto c = tp::GetSendWebSericeSoap(settingsFor(gw));
        QCOMPARE(c->GetSmsNum("u", "p"), QStringLiteral(" 1,234.50 条"));
    }

    // Every broken answer is an error with its own message, never a result.
    void failuresRaiseGatewayErrors_data()
    {
        // `kind` picks the case in the script of the test function, and `expected` is a part of
        // the message, not the whole. Rows and cases must be kept in step; a kind without a case
        // falls to the truncated answer.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fault") << 0
                               << QStringLiteral("短信网关报告错误：Server was unable to process request.");
        QTest::newRow("not xml") << 1 << QStringLiteral("不是有效的 XML");
        QTest::newRow("no result element") << 2 << QStringLiteral("没有 SendMsgResult");
        QTest::newRow("not an integer") << 3 << QStringLiteral("不是整数");
        // An empty result must not pass as 0, since 0 is a result code with a meaning of its own.
        QTest::newRow("empty integer") << 4 << QStringLiteral("不是整数");
        QTest::newRow("dropped connection")
            << 5 << QStringLiteral("短信网关收到请求后断开了连接，没有应答。不能确定短信是否已经发出");
        // the answer comes after the time-out: the call gives up, the late answer is not taken
        QTest::newRow("too slow") << 6
                                  << QStringLiteral("短信网关在 1 秒内没有应答。不能确定短信是否已经发出");
        QTest::newRow("http error without fault") << 7 << QStringLiteral("HTTP 404");
        QTest::newRow("truncated xml") << 8 << QStringLiteral("不是有效的 XML");
    }
    void failuresRaiseGatewayErrors()
    {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        tp::test::StandInGateway gw;
        gw.setScript([kind](const GatewayRequest&) {
            switch (kind) {
            case 0:
                return GatewayReply::fault(QStringLiteral("Server was unable to process request."));
            case 1:
                return GatewayReply::raw("<html><body>Service Unavailable");
            case 2:
                return GatewayReply::raw("<?xml version=\"1.0\"?><soap:Envelope "
                                         "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
                                         "<SendMsgResponse/></soap:Body></soap:Envelope>");
            case 3:
                return GatewayReply::result(QStringLiteral("SendMsg"), QStringLiteral("ok"));
            case 4:
                return GatewayReply::result(QStringLiteral("SendMsg"), QString());
            case 5: {
                GatewayReply r;
                r.drop = true;
                return r;
            }
            case 6: {
                GatewayReply r = GatewayReply::result(QStringLiteral("SendMsg"), QStringLiteral("1"));
                // Well past the client's 400 ms, so the call has given up long before the valid
                // "1" would be sent.
                r.delayMs = 3000;
                return r;
            }
            case 7:
                return GatewayReply::raw("not found", 404);
            default: {
                // Cuts inside the closing tag, leaving "</Sen" at the end. The value "1" is
                // complete by then, yet the call must fail because the document is not.
                QByteArray b = GatewayReply::result(QStringLiteral("SendMsg"), QStringLiteral("1")).body;
                return GatewayReply::raw(b.left(b.indexOf("</SendMsgResult>") + 5));
            }
            }
        });
        // 400 ms appears as "1 秒" in the expected text: the message gives whole seconds, and a
        // part of a second does not become 0.
        auto c = tp::GetSendWebSericeSoap(settingsFor(gw, 400));
        try {
            c->SendMsg("1", "m", "u", "secret-password", 0, QString(), 99);
            QFAIL("no error");
        } catch (const tp::GatewayError& e) {
            QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
            // The password is an unusual word so that its presence in a message could not be
            // chance.
            QVERIFY(!e.message().contains("secret-password"));
        }
        // the request is never sent again, whatever became of it
        QCOMPARE(gw.requestCount(), 1);
    }

    // A gateway that reads the request and hangs up gets it once: whether the message went
    // out is for the operator to find out, not for the transport to guess by sending again.
    void droppedConnectionIsNotResent()
    {
        tp::test::StandInGateway gw;
        gw.setScript([](const GatewayRequest&) {
            GatewayReply r;
            r.drop = true;
            return r;
        });
        // One client makes all three calls, so the test also shows that a dropped connection does
        // not stop the next call from going out.
        auto c = tp::GetSendWebSericeSoap(settingsFor(gw));
        for (int call = 1; call <= 2; ++call) {
            try {
                c->SendMsg("13800000001", "m", "u", "p", 0, QString(), 99);
                QFAIL("no error");
            } catch (const tp::GatewayError& e) {
                QVERIFY2(e.message().contains(QStringLiteral("不能确定短信是否已经发出")),
                         qPrintable(e.message()));
            }
            // Compared inside the loop: 1 after the first call and 2 after the second. A silent
            // repeat would show at once as 2 on the first pass.
            QCOMPARE(gw.requestCount(), call);
        }
        try {
            c->GetSmsNum("u", "p");
            QFAIL("no error");
        } catch (const tp::GatewayError& e) {
            // A balance query sends no text, so its message leaves out the warning that the SMS
            // may have gone. The whole message is compared to prove that.
            QCOMPARE(e.message(), QStringLiteral("短信网关收到请求后断开了连接，没有应答。请稍后再试。"));
        }
        // Two sends and one query, each counted once.
        QCOMPARE(gw.requestCount(), 3);
    }

    // The time-out ends the call with its message and hangs up: the gateway sees the
    // connection closed while its answer is still pending, and the answer is never taken.
    void timeOutHangsUp()
    {
        tp::test::StandInGateway gw;
        gw.setScript([](const GatewayRequest& r) {
            GatewayReply reply = GatewayReply::result(r.operation().name, QStringLiteral("1"));
            reply.delayMs = 120000;
            return reply;
        });
        // 1500 ms is reported as 2 seconds; together with 400 ms giving 1, the figure is rounded
        // up.
        auto c = tp::GetSendWebSericeSoap(settingsFor(gw, 1500));
        try {
            c->SendMsg("13800000001", "m", "u", "p", 0, QString(), 99);
            QFAIL("no error");
        } catch (const tp::GatewayError& e) {
            QVERIFY2(
                e.message().startsWith(QStringLiteral("短信网关在 2 秒内没有应答。不能确定短信是否已经发出")),
                qPrintable(e.message()));
        }
        // The closed connection is noticed in the gateway's thread some time after the call has
        // returned, so the count is polled instead of read once.
        QTRY_COMPARE_WITH_TIMEOUT(gw.hangUps(), 1, 60000);
        QCOMPARE(gw.requestCount(), 1);
    }

    // A redirect is refused: the request with the password goes nowhere else.
    void redirectIsNotFollowed_data()
    {
        QTest::addColumn<int>("status");
        // Both kinds of redirect are covered: 307 and 308 ask for the same request again, body
        // included, while 303 asks for a GET.
        for (const int status : {301, 302, 303, 307, 308})
            QTest::newRow(QByteArray::number(status).constData()) << status;
    }
    void redirectIsNotFollowed()
    {
        QFETCH(int, status);
        // A live gateway that would answer "1" by default. A redirect that was followed would thus
        // succeed and be counted, and could not hide behind a failed connection.
        tp::test::StandInGateway elsewhere;
        tp::test::StandInGateway gw;
        const QByteArray target = elsewhere.endpoint().toUtf8();
        gw.setScript([status, target](const GatewayRequest&) {
            GatewayReply r = GatewayReply::raw("moved", status);
            r.location = target;
            return r;
        });
        auto c = tp::GetSendWebSericeSoap(settingsFor(gw));
        try {
            c->SendMsg("13800000001", "m", "u", "secret-password", 0, QString(), 99);
            QFAIL("no error");
        } catch (const tp::GatewayError& e) {
            QCOMPARE(e.message(), QStringLiteral("短信网关要求转到另一个地址（HTTP %1），请求没有转发过去。"
                                                 "请检查短信网关的地址设置。")
                                      .arg(status));
        }
        QCOMPARE(gw.requestCount(), 1);
        QCOMPARE(elsewhere.requestCount(), 0);
    }

    // Answers as HTTP frames them: by length, by chunks, by the end of the connection, after
    // an interim 100; a cut or garbled answer is an error.
    void answerFraming_data()
    {
        // "LEN" in a head stands for the body's length, filled in by the test function once the
        // body is built. `cut` applies after that, so a cut answer is 20 bytes shorter than it
        // announces.
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<int>("cut"); // bytes of the body left off, -1: none
        QTest::addColumn<QString>("expected");
        const QByteArray plain = "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml\r\n";
        QTest::newRow("length") << plain + "Content-Length: LEN\r\n\r\n" << false << -1 << QString("1");
        QTest::newRow("chunks") << plain + "Transfer-Encoding: chunked\r\n\r\n" << true << -1 << QString("1");
        QTest::newRow("until closed") << plain + "\r\n" << false << -1 << QString("1");
        // An interim 100 has only a head. The client has to skip it and read the real answer that
        // follows.
        QTest::newRow("after 100") << "HTTP/1.1 100 Continue\r\n\r\n" + plain + "Content-Length: LEN\r\n\r\n"
                                   << false << -1 << QString("1");
        QTest::newRow("cut short") << plain + "Content-Length: LEN\r\n\r\n"
                                   << false << 20 << QStringLiteral("断开了连接");
        QTest::newRow("cut chunks") << plain + "Transfer-Encoding: chunked\r\n\r\n"
                                    << true << 20 << QStringLiteral("断开了连接");
        QTest::newRow("not http") << QByteArray("SMS OK\r\n\r\n") << false << -1
                                  << QStringLiteral("不是有效的 HTTP 应答");
    }
    void answerFraming()
    {
        QFETCH(QByteArray, head);
        QFETCH(bool, chunked);
        QFETCH(int, cut);
        QFETCH(QString, expected);
        QByteArray body = GatewayReply::result(QStringLiteral("SendMsg"), QStringLiteral("1")).body;
        head.replace("LEN", QByteArray::number(body.size()));
        // Splits the body in two chunks whose sizes are written in hex: a body of 300 bytes gives
        // "10e" for the first 270 and "1e" for the last 30, then the closing chunk of size 0. Two
        // chunks make sure that the client joins them.
        if (chunked)
            body = QByteArray::number(body.size() - 30, 16) + "\r\n" + body.left(body.size() - 30) +
                   "\r\n1e\r\n" + body.right(30) + "\r\n0\r\n\r\n";
        // For a chunked body the 20 bytes are the 7 of the end marker and 13 of the last chunk, so
        // that chunk holds 17 of its announced 30.
        if (cut > 0)
            body.chop(cut);
        tp::test::StandInGateway gw;
        gw.setScript([wire = head + body](const GatewayRequest&) {
            GatewayReply r;
            r.wire = wire;
            return r;
        });
        auto c = tp::GetSendWebSericeSoap(settingsFor(gw));
        try {
            // The number is turned into text so that one column can hold either the result or a
            // part of the error. A call that returns where an error is due fails here, because "1"
            // is not that text.
            QCOMPARE(QString::number(c->SendMsg("13800000001", "m", "u", "p", 0, QString(), 99)), expected);
        } catch (const tp::GatewayError& e) {
            QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
        }
        QCOMPARE(gw.requestCount(), 1);
    }

    void unreachableGatewayGetsNothing()
    {
        // a port nobody listens on: refused before anything went out, said in Chinese
        quint16 port = 0;
        {
            // The block ends the gateway and gives back its port, which leaves a number that was
            // in use a moment ago and now has no listener.
            tp::test::StandInGateway closed;
            port = closed.port();
        }
        tp::GatewaySettings s;
        s.endpoint = QStringLiteral("http://127.0.0.1:%1/SendWebSerice.asmx").arg(port);
        s.nameSpace = kGatewayNamespace;
        auto c = tp::GetSendWebSericeSoap(s);
        try {
            c->SendMsg("13800000001", "m", "u", "p", 0, QString(), 99);
            QFAIL("no error");
        } catch (const tp::GatewayError& e) {
            // The whole text is compared: it has no warning about a message that may have been
            // sent, because the connection was refused.
            QCOMPARE(e.message(),
                     QStringLiteral("无法连接短信网关：对方拒绝连接，请检查短信网关的地址和端口。"));
        }
    }

    void withoutAnEndpointNothingIsSent_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("nameSpace");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no endpoint") << "" << kGatewayNamespace << QStringLiteral("没有设置短信网关的地址。");
        QTest::newRow("not http") << "ftp://127.0.0.1/SendWebSerice.asmx" << kGatewayNamespace
                                  << QStringLiteral("短信网关的地址不是有效的 http 或 https 地址。");
        // "ENDPOINT" is a marker, as the port is not known until the test function starts its
        // gateway.
        QTest::newRow("no namespace") << "ENDPOINT"
                                      << "" << QStringLiteral("没有设置短信网关的命名空间。");
    }
    void withoutAnEndpointNothingIsSent()
    {
        QFETCH(QString, endpoint);
        QFETCH(QString, nameSpace);
        QFETCH(QString, expected);
        tp::test::StandInGateway gw;
        tp::GatewaySettings s;
        // Only the row without a namespace gets a working address. For it the zero count at the
        // end shows that the settings are checked before anything is sent.
        s.endpoint = endpoint == "ENDPOINT" ? gw.endpoint() : endpoint;
        s.nameSpace = nameSpace;
        // Built outside the try block: bad settings are expected to raise their error in the call,
        // not when the client is made.
        auto c = tp::GetSendWebSericeSoap(s);
        try {
            c->GetSmsNum("u", "p");
            QFAIL("no error");
        } catch (const tp::GatewayError& e) {
            QCOMPARE(e.message(), expected);
        }
        QCOMPARE(gw.requestCount(), 0);
    }
};

QTEST_MAIN(TestSmsGateway)
#include "test_sms_gateway.moc"
