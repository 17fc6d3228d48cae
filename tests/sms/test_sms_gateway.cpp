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
        const QString msg = QStringLiteral("生日快乐 <&> \"'\r\n第二行【小店】");
        QCOMPARE(client->SendMsg(QStringLiteral("13800000001,13800000002"), msg, QStringLiteral("店长"),
                                 QStringLiteral("p<&>w"), 1, QStringLiteral("2026-12-17 09:30:00"), 99),
                 1);
        QCOMPARE(gw.requestCount(), 1);
        const GatewayRequest r = gw.requests().first();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.path, QByteArray("/svc/SendWebSerice.asmx"));
        const QByteArray type = r.headers.value("content-type");
        QVERIFY2(type.startsWith("application/soap+xml; charset=utf-8"), type.constData());
        QVERIFY2(type.contains("action=\"" + kGatewayNamespace.toUtf8() + "SendMsg\""), type.constData());
        const GatewayRequest::Operation op = r.operation();
        QVERIFY(op.wellFormed);
        QCOMPARE(op.envelopeNamespace, QStringLiteral("http://www.w3.org/2003/05/soap-envelope"));
        QCOMPARE(op.name, QStringLiteral("SendMsg"));
        QCOMPARE(op.nameSpace, kGatewayNamespace);
        QCOMPARE(op.childNames,
                 QStringList({"phones", "msg", "username", "password", "ds", "_sendtime", "tongdao"}));
        QCOMPARE(op.childValues, QStringList({"13800000001,13800000002", msg, QStringLiteral("店长"), "p<&>w",
                                              "1", "2026-12-17 09:30:00", "99"}));
    }

    void everyOperationSendsItsParametersInOrder_data()
    {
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
        gw.answer(QStringLiteral("7"));
        auto c = tp::GetSendWebSericeSoap(settingsFor(gw));
        QString answer;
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
        gw.answer(QStringLiteral(" 1,234.50 条"));
        auto c = tp::GetSendWebSericeSoap(settingsFor(gw));
        QCOMPARE(c->GetSmsNum("u", "p"), QStringLiteral(" 1,234.50 条"));
    }

    // Every broken answer is an error with its own message, never a result.
    void failuresRaiseGatewayErrors_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fault") << 0
                               << QStringLiteral("短信网关报告错误：Server was unable to process request.");
        QTest::newRow("not xml") << 1 << QStringLiteral("不是有效的 XML");
        QTest::newRow("no result element") << 2 << QStringLiteral("没有 SendMsgResult");
        QTest::newRow("not an integer") << 3 << QStringLiteral("不是整数");
        QTest::newRow("empty integer") << 4 << QStringLiteral("不是整数");
        QTest::newRow("dropped connection") << 5 << QStringLiteral("无法连接短信网关");
        QTest::newRow("too slow") << 6 << QStringLiteral("没有应答");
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
                r.delayMs = 3000;
                return r;
            }
            case 7:
                return GatewayReply::raw("not found", 404);
            default: {
                QByteArray b = GatewayReply::result(QStringLiteral("SendMsg"), QStringLiteral("1")).body;
                return GatewayReply::raw(b.left(b.indexOf("</SendMsgResult>") + 5));
            }
            }
        });
        auto c = tp::GetSendWebSericeSoap(settingsFor(gw, 400));
        QElapsedTimer t;
        t.start();
        try {
            c->SendMsg("1", "m", "u", "secret-password", 0, QString(), 99);
            QFAIL("no error");
        } catch (const tp::GatewayError& e) {
            QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
            QVERIFY(!e.message().contains("secret-password"));
        }
        QVERIFY(t.elapsed() < 60000);
    }

    void withoutAnEndpointNothingIsSent_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("nameSpace");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no endpoint") << "" << kGatewayNamespace << QStringLiteral("没有设置短信网关的地址。");
        QTest::newRow("not http") << "ftp://127.0.0.1/SendWebSerice.asmx" << kGatewayNamespace
                                  << QStringLiteral("短信网关的地址不是有效的 http 或 https 地址。");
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
        s.endpoint = endpoint == "ENDPOINT" ? gw.endpoint() : endpoint;
        s.nameSpace = nameSpace;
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
