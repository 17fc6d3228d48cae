// The SMS module's checks and texts, its account store and the workbook import, without windows.

#include "RecipientImport.h"
#include "SmsAccountStore.h"
#include "SmsTexts.h"
#include "WorkbookReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>
#include <sys/stat.h>

using namespace tp::sms;

// Needs TP_SOURCE_DIR in the environment; the path is put together without checking that the file
// exists.
static QString fixture(const QString& name)
{
    return qEnvironmentVariable("TP_SOURCE_DIR") + QStringLiteral("/tests/fixtures/sms_recipients/") + name;
}

// Covers the parts of the module that need no window. Checks of input give an Outcome with a flag,
// a message and the name of the control to focus, and most are run from tables of rows. The
// account store works on temporary folders, each test with its own, and the import reads workbooks
// from the fixtures folder.
class TestSmsLogic : public QObject
{
    Q_OBJECT

private slots:
    void itemTextsAndPhoneList()
    {
        // The phone is padded to 12 units and the name to 20: eleven digits get one space, and a
        // name of two characters gets 18.
        QCOMPARE(recipientItemText("13800000001", QStringLiteral("张三")),
                 QStringLiteral("13800000001 张三                  "));
        // Longer values are not cut.
        QCOMPARE(recipientItemText("+86-13800000001", "N"),
                 QStringLiteral("+86-13800000001N                   "));
        QCOMPARE(joinPhones({"1", "2", "3"}), QStringLiteral("1,2,3"));
        QCOMPARE(joinPhones({}), QString());
    }

    void countTreatsEveryLineBreakAsTwo()
    {
        // Three characters and one line break: 3 + 2 = 5.
        QCOMPARE(messageCountCaption(QStringLiteral("生日\n快")),
                 QStringLiteral("短信内容（当前字数：5个）"));
        // A CR LF pair is one break and counts 2, so the sum is 4. Counting the CR apart from a
        // doubled LF would give 5.
        QCOMPARE(messageCountCaption(QStringLiteral("a\r\nb")), QStringLiteral("短信内容（当前字数：4个）"));
        QCOMPARE(messageCountCaption(QString()), QStringLiteral("短信内容（当前字数：0个）"));
        // A character beyond the basic plane is two units.
        QCOMPARE(messageCountCaption(QStringLiteral("😀")), QStringLiteral("短信内容（当前字数：2个）"));
    }

    void submissionChecks_data()
    {
        // Each row breaks one rule and keeps the other fields valid, so the message and the focus
        // can come only from that rule. Values made of blanks count as missing.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("phones");
        QTest::addColumn<QString>("signature");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no message") << " \n"
                                    << "1"
                                    << "s"
                                    << "请填写短信内容！"
                                    << "Memo1";
        QTest::newRow("no phones") << "m"
                                   << "  "
                                   << "s"
                                   << "请填写手机号码！"
                                   << "Memo2";
        QTest::newRow("no signature") << "m"
                                      << "1"
                                      << " "
                                      << "请填写签名！"
                                      << "LabeledEdit1";
        // The full-width comma is easily typed with a Chinese keyboard and looks much like the
        // separator, so it gets a message of its own.
        QTest::newRow("full-width comma") << "m"
                                          << "1，2"
                                          << "s"
                                          << "请使用英文逗号！！"
                                          << "Memo2";
        QTest::newRow("fine") << "m"
                              << "1,2"
                              << "s"
                              << ""
                              << "";
    }
    void submissionChecks()
    {
        QFETCH(QString, message);
        QFETCH(QString, phones);
        QFETCH(QString, signature);
        QFETCH(QString, text);
        QFETCH(QString, focus);
        const tp::Outcome o = checkSubmission(message, phones, signature);
        // An empty expected text stands for success, so the flag needs no column.
        QCOMPARE(o.ok, text.isEmpty());
        QCOMPARE(o.text, text);
        QCOMPARE(o.focus, focus);
    }

    void requestCarriesTheSignedMessageAndTheTime()
    {
        // Single-digit month, day and time parts show that the sent time is padded with zeros.
        const QDateTime when(QDate(2026, 3, 5), QTime(7, 8, 9));
        // Phones and signature are trimmed, but the message keeps its outer spaces. Its line break
        // becomes CR LF and the signature follows in 【】. `when` is passed although timing is off,
        // to show that it is then ignored.
        SendRequest r = sendRequest(QStringLiteral(" 你好\n明天 "), QStringLiteral(" 1,2 \n"),
                                    QStringLiteral(" 小店 "), false, when);
        QCOMPARE(r.phones, QStringLiteral("1,2"));
        QCOMPARE(r.msg, QStringLiteral(" 你好\r\n明天 【小店】"));
        QCOMPARE(r.ds, 0);
        QCOMPARE(r.sendtime, QString());
        QCOMPARE(r.tongdao, 99);
        r = sendRequest(QStringLiteral("m"), QStringLiteral("1"), QStringLiteral("s"), true, when);
        QCOMPARE(r.ds, 1);
        QCOMPARE(r.sendtime, QStringLiteral("2026-03-05 07:08:09"));
    }

    void resultTexts()
    {
        // 99 is a code without a text of its own and gets the same one as 6.
        const QList<QPair<int, QString>> cases = {{-1, "未开通接口功能！"},
                                                  {0, "用户名或密码错误！"},
                                                  {1, "短信提交成功！"},
                                                  {2, "帐号被锁定！"},
                                                  {3, "账户余额不足！"},
                                                  {4, "网络错误！"},
                                                  {5, "单次提交号码数量不能超过1000！"},
                                                  {6, "系统故障，网络性错误，稍后再试！"},
                                                  {7, "定时短信时间格式不正确！"},
                                                  {99, "系统故障，网络性错误，稍后再试！"}};
        for (const auto& [result, text] : cases)
            QCOMPARE(sendResultText(result), text);
        QCOMPARE(balanceOutcome("-1").text, QStringLiteral("帐号或密码错误！"));
        QCOMPARE(balanceOutcome("-2").text, QStringLiteral("帐号被锁定！"));
        // Only the two codes above are errors here; "-3" passes as a balance although it is
        // negative.
        QVERIFY(balanceOutcome("-3").ok);
        QVERIFY(balanceOutcome("120").ok);
        // 0 and 2 lie on either side of the success code 1, so a test such as "not negative" or
        // "not zero" would not pass.
        const QList<QPair<int, QString>> reg = {
            {-4, "请不要频繁提交注册！"}, {-3, "请输入正确的Email！"}, {-2, "请输入正确的手机号！"},
            {-1, "用户名已存在！"},       {0, "未知错误！"},           {2, "未知错误！"}};
        for (const auto& [result, text] : reg) {
            QVERIFY(!registrationOutcome(result).ok);
            QCOMPARE(registrationOutcome(result).text, text);
            QCOMPARE(registrationOutcome(result).kind, tp::MsgIcon::Error);
        }
        QVERIFY(registrationOutcome(1).ok);
        QCOMPARE(registrationOutcome(1).text, QStringLiteral("帐号注册成功！"));
        QCOMPARE(registrationOutcome(1).kind, tp::MsgIcon::Information);
    }

    void registrationChecks_data()
    {
        // The rows follow the order of the checks. Mobile "1" and email "e" pass in the last row:
        // only blanks are refused here, and a wrong form is left to the gateway, whose results -2
        // and -3 report it.
        QTest::addColumn<QStringList>("input"); // name, password, confirmation, mobile, email
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no name") << QStringList{" ", "secret1", "secret1", "1", "e"} << "请填写帐号名称！"
                                 << "edtUserName";
        // An empty password is also too short, but it gets the message for a missing one, so that
        // check comes first.
        QTest::newRow("no password") << QStringList{"u", "", "", "1", "e"} << "请填写密码！"
                                     << "edtPsw";
        QTest::newRow("five characters")
            << QStringList{"u", "12345", "12345", "1", "e"} << "密码长度不能小于6位！"
            << "edtPsw";
        // Both are six long, so the length rule is met and only the difference can be reported.
        QTest::newRow("differ") << QStringList{"u", "123456", "123457", "1", "e"} << "密码不一致！"
                                << "edtPsw";
        QTest::newRow("no mobile") << QStringList{"u", "123456", "123456", " ", "e"} << "请填写手机号码！"
                                   << "edtMobile";
        QTest::newRow("no email") << QStringList{"u", "123456", "123456", "1", " "} << "请填写电子邮箱！"
                                  << "edtEmail";
        // Six blanks are accepted as a password: unlike name, mobile and email, it is not trimmed
        // before it is checked.
        QTest::newRow("fine") << QStringList{"u", "      ", "      ", "1", "e"} << ""
                              << "";
    }
    void registrationChecks()
    {
        QFETCH(QStringList, input);
        QFETCH(QString, text);
        QFETCH(QString, focus);
        const tp::Outcome o = checkRegistration(input[0], input[1], input[2], input[3], input[4]);
        QCOMPARE(o.text, text);
        QCOMPARE(o.focus, focus);
        QCOMPARE(o.ok, text.isEmpty());
    }

    void payPageAddressIsEncoded()
    {
        // The name holds characters with a meaning in a query. Unescaped, "&" would start another
        // parameter and "+" could be read as a space. The slash that ends the base must not be
        // doubled in the path.
        PayPage p =
            payPageAddress(QStringLiteral("https://pay.gateway.test/"), QStringLiteral("小店 a&b=c+d"), 10);
        QVERIFY(p.outcome.ok);
        QCOMPARE(p.url.toString(QUrl::FullyEncoded),
                 QStringLiteral(
                     "https://pay.gateway.test/pay/order.aspx?username=%E5%B0%8F%E5%BA%97%20a%26b%3Dc%2Bd"
                     "&ordername=sms_order&ordermoney=10.00&ordermemo="));
        // Decoding the parameter gives back the name, so nothing was escaped twice.
        QCOMPARE(QUrlQuery(p.url).queryItemValue("username", QUrl::FullyDecoded),
                 QStringLiteral("小店 a&b=c+d"));
        // A base with a path of its own keeps it, and the order page is added behind. The amount
        // has two decimals: 500 becomes 500.00.
        p = payPageAddress(QStringLiteral("http://pay.gateway.test/base"), QStringLiteral("u"), 500);
        QCOMPARE(p.url.toString(QUrl::FullyEncoded),
                 QStringLiteral("http://pay.gateway.test/base/pay/order.aspx?username=u&ordername=sms_order"
                                "&ordermoney=500.00&ordermemo="));
        p = payPageAddress(QStringLiteral("https://pay.gateway.test"), QStringLiteral("  "), 10);
        QCOMPARE(p.outcome.text, QStringLiteral("请设置帐号或重新打开群发窗口！"));
        QVERIFY(p.url.isEmpty());
        // No address and addresses that are not http or https end the same way, with a message and
        // an empty URL.
        for (const QString& base :
             {QString(), QStringLiteral("file:///etc"), QStringLiteral("javascript:alert(1)")}) {
            p = payPageAddress(base, QStringLiteral("u"), 10);
            QCOMPARE(p.outcome.text, QStringLiteral("没有设置短信网关的充值页面地址。"));
            QVERIFY(p.url.isEmpty());
        }
    }

    void signatureIsWrittenWhenItChanged()
    {
        // Outer blanks do not count as a change.
        QVERIFY(!signatureNeedsWrite("店", " 店 "));
        QVERIFY(signatureNeedsWrite("店", "新店"));
        // An empty signature is written even when the stored one is empty too, so equality alone
        // does not decide.
        QVERIFY(signatureNeedsWrite("", ""));
        QVERIFY(signatureNeedsWrite("店", ""));
    }

    void accountNamesRoundTripThroughTheOlderForm()
    {
        QCOMPARE(EncodeCfgText(QStringLiteral("abc")), QStringLiteral("bcd"));
        QCOMPARE(EncodeCfgText(QString()), QString());
        // The unit 0x7f becomes 0x80 and leaves the ASCII range, which has to survive the way back
        // as well.
        for (const QString& s : {QStringLiteral("店长 01"), QStringLiteral("~\x7f"), QString()})
            QCOMPARE(DecodeCfgText(EncodeCfgText(s)), s);
    }

    void accountStoreKeepsTheAccount()
    {
        QTemporaryDir dir;
        // Neither level of this path exists yet, so the store has to create both folders when it
        // first writes.
        const QString folder = dir.path() + QStringLiteral("/config/tradepost");
        AccountStore store(folder);
        // Nothing stored yet: every value reads empty.
        SmsAccount a = store.read();
        QVERIFY(a.name.isEmpty() && a.password.isEmpty() && a.signature.isEmpty());

        store.writeAccount(QStringLiteral(" 店长 "), QStringLiteral("pass word=1"));
        store.writeSignature(QStringLiteral("小店"));
        // A second store on the same folder shows that the values come from the disk and not from
        // the first object's memory.
        a = AccountStore(folder).read();
        QCOMPARE(a.name, QStringLiteral("店长"));
        QCOMPARE(a.password, QStringLiteral("pass word=1"));
        QCOMPARE(a.signature, QStringLiteral("小店"));

        QFile ini(store.settingsFile());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QString content = QString::fromUtf8(ini.readAll());
        // The name is kept in the shifted form and the password sealed behind its marker, so the
        // plain password must not turn up anywhere in the file.
        QVERIFY2(!content.contains("pass word"), qPrintable(content));
        QVERIFY(content.contains(QStringLiteral("username=") + EncodeCfgText(QStringLiteral("店长"))));
        QVERIFY(content.contains("userpsw=$sb1$"));

        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(store.keyFile()).constData(), &st), 0);
        // Key file and folder must match their modes exactly. For the settings file only the bits
        // of group and others are tested, so the owner's bits may vary.
        QCOMPARE(int(st.st_mode & 0777), 0600);
        QCOMPARE(::stat(QFile::encodeName(store.settingsFile()).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0077), 0);
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0700);

        // Saving again keeps the key and still reads back; two saves differ (a new nonce).
        store.writeAccount(QStringLiteral("店长"), QStringLiteral("pass word=1"));
        QCOMPARE(store.read().password, QStringLiteral("pass word=1"));
    }

    void olderPasswordsLoadAndMarkedOnesNeedTheirKey()
    {
        QTemporaryDir dir;
        const QString key = dir.filePath("k");
        // The older form: every unit plus one.
        QCOMPARE(unprotectPassword(EncodeCfgText(QStringLiteral("旧密码123")), key),
                 QStringLiteral("旧密码123"));
        QCOMPARE(unprotectPassword(QString(), key), QString());

        // The test never makes the key file: the first call that seals a password creates it.
        const QString stored = protectPassword(QStringLiteral("新密码"), key);
        QVERIFY(isProtectedPassword(stored));
        QVERIFY(!stored.contains(QStringLiteral("新密码")));
        QCOMPARE(unprotectPassword(stored, key), QStringLiteral("新密码"));
        // Sealing the same password twice gives different texts, so stored values cannot be
        // compared to find out whether the password changed.
        QVERIFY(protectPassword(QStringLiteral("新密码"), key) != stored);

        // Damaged or foreign values read empty: the user types the password again.
        // A character in the middle carries six bits of the sealed bytes (near the end, some
        // bits of a base64 character may be padding that decodes the same).
        QString tampered = stored;
        const int at = int(tampered.size()) / 2;
        // The swap always changes the character and stays within the base64 alphabet, so the value
        // still decodes and the refusal has to come from the seal itself.
        tampered[at] = tampered[at] == 'A' ? 'B' : 'A';
        QCOMPARE(unprotectPassword(tampered, key), QString());
        QCOMPARE(unprotectPassword(QStringLiteral("$sb1$not base64!"), key), QString());
        QCOMPARE(unprotectPassword(QStringLiteral("$sb1$"), key), QString());
        // A key file that does not exist gives the same empty answer as a damaged value, not an
        // error.
        QCOMPARE(unprotectPassword(stored, dir.filePath("other")), QString());
        QFile::remove(key);
        QCOMPARE(unprotectPassword(stored, key), QString());
    }

    void olderAccountFileLoads()
    {
        QTemporaryDir dir;
        AccountStore store(dir.path());
        QFile f(store.settingsFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file as an older install left it: name and password shifted and no signature, which
        // then reads as empty. It is closed before the store reads it, so that the buffered text
        // is on disk.
        f.write(QStringLiteral("[vtsmscfg]\nusername=%1\nuserpsw=%2\n")
                    .arg(EncodeCfgText("shop"), EncodeCfgText("secret"))
                    .toUtf8());
        f.close();
        const SmsAccount a = store.read();
        QCOMPARE(a.name, QStringLiteral("shop"));
        QCOMPARE(a.password, QStringLiteral("secret"));
        QCOMPARE(a.signature, QString());
    }

    void gatewaySettingsComeFromTheFile()
    {
        QTemporaryDir dir;
        AccountStore store(dir.path());
        // Without a file the settings are empty and raise no error; the client refuses such
        // settings when it is called.
        tp::GatewaySettings s = store.gatewaySettings();
        QVERIFY(s.endpoint.isEmpty() && s.nameSpace.isEmpty() && s.payPageBase.isEmpty());
        QFile f(store.settingsFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The blanks around the address are there to be trimmed. The time-out is written in
        // seconds, so 5 is read as 5000 ms.
        f.write("[gateway]\nendpoint= https://sms.test/SendWebSerice.asmx \nnamespace=http://ns/\n"
                "paypage=https://pay.test\ntimeout=5\n");
        f.close();
        s = store.gatewaySettings();
        QCOMPARE(s.endpoint, QStringLiteral("https://sms.test/SendWebSerice.asmx"));
        QCOMPARE(s.nameSpace, QStringLiteral("http://ns/"));
        QCOMPARE(s.payPageBase, QStringLiteral("https://pay.test"));
        QCOMPARE(s.timeoutMs, 5000);
    }

    void defaultFolderFollowsXdgConfigHome()
    {
        // The variable belongs to the whole process, so its old value is kept and put back for the
        // tests that follow. An empty one is left unset.
        const QByteArray old = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", "/tmp/xdg-test");
        QCOMPARE(AccountStore::defaultFolder(), QStringLiteral("/tmp/xdg-test/tradepost"));
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(AccountStore::defaultFolder(), QDir::homePath() + QStringLiteral("/.config/tradepost"));
        if (!old.isEmpty())
            qputenv("XDG_CONFIG_HOME", old);
    }

    void importReadsTheFirstSheetByTitles()
    {
        const QVector<ImportedContact> c = readRecipientWorkbook(fixture("contacts.xls"));
        // The third row has a name but no phone. It is still imported, with an empty phone, so
        // callers must be ready for that.
        QCOMPARE(c.size(), 3);
        QCOMPARE(c[0].phone, QStringLiteral("13800000001"));
        QCOMPARE(c[0].name, QStringLiteral("张三"));
        QCOMPARE(c[1].phone, QStringLiteral("13900000002"));
        QCOMPARE(c[2].phone, QString());
        QCOMPARE(c[2].name, QStringLiteral("王五"));
    }

    void importRefusesAMissingColumnOrFile()
    {
        try {
            readRecipientWorkbook(fixture("missing_column.xls"));
            QFAIL("no error");
        } catch (const tp::WorkbookError& e) {
            // The message has to name the missing column, so that the user can mend the workbook.
            QVERIFY2(e.message().contains(QStringLiteral("联系电话")), qPrintable(e.message()));
        }
        // A missing file raises the same type of error as a missing column, so one handler covers
        // both.
        QVERIFY_THROWS_EXCEPTION(tp::WorkbookError, readRecipientWorkbook(fixture("no_such.xls")));
    }
};

QTEST_MAIN(TestSmsLogic)
#include "test_sms_logic.moc"
