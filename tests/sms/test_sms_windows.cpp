// The SMS windows against a stand-in gateway on 127.0.0.1: the sending window, the account and
// registration dialogs, the workbook import, and the panel controls.

#include "BusyButtons.h"
#include "SmsAccountStore.h"
#include "SmsGateway.h"
#include "SmsModule.h"
#include "StandInGateway.h"
#include "TACategoryPanel.h"
#include "TAEditPanel.h"
#include "TImportFrm.h"
#include "TInternalEdit.h"
#include "TRegUserFrm.h"
#include "TSendSMSFrm.h"
#include "TUserInfoSetFrm.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using tp::test::findNamed;
using tp::test::GatewayReply;
using tp::test::GatewayRequest;

namespace
{

// Drives the SMS windows the way an operator would, finding their child widgets by object name,
// and checks the message boxes raised, the state of the widgets and the requests that reach a
// local gateway. All tests share the SmsModule singleton: init() gives it a new settings folder
// and this fixed recipient source, then starts a gateway whose address is written into the
// settings file. A form reads that state when it is shown, so a test that alters settings does so
// before show(). cleanup() takes the gateway and the module state down again, so that one test
// cannot colour the next.
class FakeSource final : public tp::sms::RecipientSource
{
public:
    QStringList queryNames() override { return {QStringLiteral("所有会员"), QStringLiteral("当天生日会员")}; }
    QVector<tp::sms::RecipientItem> rows(int queryType) override
    {
        // Tests rely on these five rows and their order: checking the items at 0, 2 and 4 must
        // give the numbers ending in 1, 3 and 5.
        if (queryType == 0)
            return {{"13800000001", QStringLiteral("张三")},
                    {"13800000002", QStringLiteral("李四")},
                    {"13800000003", QStringLiteral("王五")},
                    {"13800000004", QStringLiteral("赵六")},
                    {"13800000005", QStringLiteral("钱七")}};
        if (queryType == 1)
            return {{"13900000009", QStringLiteral("寿星")}};
        // A type without a query gives no rows. Tests pass 2 to get an empty list in the window.
        return {};
    }
};

QString fixture(const QString& name)
{
    // TP_SOURCE_DIR has to be set in the environment of the test run. Unset, it reads as an empty
    // string and the path starts at /tests, where the workbooks will not be found.
    return qEnvironmentVariable("TP_SOURCE_DIR") + QStringLiteral("/tests/fixtures/sms_recipients/") + name;
}

} // namespace

class TestSmsWindows : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_config;
    // Replaced before every test, so request counts start at 0 and no script from an earlier test
    // is left.
    std::unique_ptr<tp::test::StandInGateway> m_gw;

    // Asks the module on each call instead of keeping a store, so it follows the folder that
    // init() has just set.
    tp::sms::AccountStore store() const { return tp::sms::SmsModule::instance().store(); }

    // Appends the gateway section behind the account already in the settings file. It does not
    // replace an existing section, so a test that needs another time-out removes the file first
    // and writes the account again.
    void writeGateway(int timeoutSeconds = 20)
    {
        QFile f(store().settingsFile());
        // Append keeps the account lines. QVERIFY in a helper returns from the helper alone: a
        // failure is recorded, but the calling test runs on.
        QVERIFY(f.open(QIODevice::Append));
        // The text is on disk once f goes out of scope at the end of the method, so a window shown
        // afterwards can read it.
        f.write(QStringLiteral(
                    "[gateway]\nendpoint=%1\nnamespace=%2\npaypage=https://pay.gateway.test\ntimeout=%3\n")
                    .arg(m_gw->endpoint(), tp::test::kGatewayNamespace)
                    .arg(timeoutSeconds)
                    .toUtf8());
    }

    static QStringList itemTexts(QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }

    // Compares the exact colour. A blended or anti-aliased pixel does not count as border.
    static bool isBorder(const QImage& img, int x, int y, const QColor& c)
    {
        return img.pixelColor(x, y) == c;
    }

private slots:
    // Qt Test runs this before every test function and again for every data row. The order
    // matters: the folder is set before store() writes to it, and the gateway exists before
    // writeGateway() asks for its endpoint.
    void init()
    {
        m_config = std::make_unique<QTemporaryDir>();
        tp::sms::SmsModule& module = tp::sms::SmsModule::instance();
        module.reset();
        module.setAccountFolder(m_config->path() + QStringLiteral("/tradepost"));
        module.setRecipientSource(std::make_unique<FakeSource>());
        m_gw = std::make_unique<tp::test::StandInGateway>();
        store().writeAccount(QStringLiteral("shop"), QStringLiteral("secret"));
        store().writeSignature(QStringLiteral("小店"));
        writeGateway();
    }
    void cleanup()
    {
        m_gw.reset();
        tp::sms::SmsModule::instance().reset();
        // The override cursor belongs to the whole application. One left behind here means a
        // button stayed busy, and it would also upset the cursor checks of later tests.
        QVERIFY(!QApplication::overrideCursor());
    }

    void showingLoadsQueriesRecipientsAndAccount()
    {
        TSendSMSFrm form;
        form.show();
        auto* combo = findNamed<QComboBox>(&form, "ComboBox1");
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(1), QStringLiteral("当天生日会员"));
        auto* list = findNamed<QListWidget>(&form, "CheckListBox1");
        QCOMPARE(list->count(), 5);
        // The visible text is the number, a space and the name padded with spaces. The bare number
        // is held apart in the item's user data, so code that needs it does not have to cut the
        // text up.
        QCOMPARE(list->item(0)->text(), QStringLiteral("13800000001 张三                  "));
        QCOMPARE(list->item(0)->data(Qt::UserRole).toString(), QStringLiteral("13800000001"));
        QCOMPARE(list->item(0)->checkState(), Qt::Unchecked);
        QCOMPARE(findNamed<TAEditPanel>(&form, "AEditPanel2")->LabValueCaption(), QStringLiteral("shop"));
        QCOMPARE(findNamed<QLineEdit>(&form, "LabeledEdit1")->text(), QStringLiteral("小店"));
        form.ComboBox1Change(1);
        QCOMPARE(itemTexts(list), QStringList{QStringLiteral("13900000009 寿星                  ")});
        // The list held one row from type 1. An unknown type has to empty it and not leave the old
        // recipients in place.
        form.ComboBox1Change(2);
        QCOMPARE(list->count(), 0);
    }

    void checkedNumbersMakeThePhoneList()
    {
        TSendSMSFrm form;
        form.show();
        auto* list = findNamed<QListWidget>(&form, "CheckListBox1");
        auto* phones = findNamed<QPlainTextEdit>(&form, "Memo2");
        for (int i : {0, 2, 4})
            list->item(i)->setCheckState(Qt::Checked);
        findNamed<QToolButton>(&form, "SpeedButton2")->click();
        QCOMPARE(phones->toPlainText(), QStringLiteral("13800000001,13800000003,13800000005"));
        for (int i : {0, 2, 4})
            list->item(i)->setCheckState(Qt::Unchecked);
        // Clicking with nothing checked empties the phone box, which shows that the button
        // rebuilds the list from the checks and does not add to what was there.
        findNamed<QToolButton>(&form, "SpeedButton2")->click();
        QCOMPARE(phones->toPlainText(), QString());
        auto* all = findNamed<QCheckBox>(&form, "CheckBox2");
        // The box starts unchecked, so the first click checks the whole list and the second clears
        // it.
        all->click();
        for (int i = 0; i < list->count(); ++i)
            QCOMPARE(list->item(i)->checkState(), Qt::Checked);
        all->click();
        for (int i = 0; i < list->count(); ++i)
            QCOMPARE(list->item(i)->checkState(), Qt::Unchecked);
    }

    void messageCountIsShownAsTyped()
    {
        TSendSMSFrm form;
        form.show();
        auto* memo = findNamed<QPlainTextEdit>(&form, "Memo1");
        // Three characters and one line break give 5, because the break counts as two: 2 + 2 + 1.
        // This agrees with the submission, where a line break goes out as CR LF.
        memo->setPlainText(QStringLiteral("生日\n快"));
        QCOMPARE(findNamed<QGroupBox>(&form, "GroupBox1")->title(),
                 QStringLiteral("短信内容（当前字数：5个）"));
    }

    // Each row spoils one field and leaves the others valid, so the expected text can only come
    // from the check of that field. The focus column names the widget the operator is sent back
    // to.
    void refusedInputMakesNoRequest_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("phones");
        QTest::addColumn<QString>("signature");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focus");
        // The message is a single space: blank text is refused like empty text.
        QTest::newRow("message") << " "
                                 << "1"
                                 << "s"
                                 << "请填写短信内容！"
                                 << "Memo1";
        QTest::newRow("phones") << "m"
                                << ""
                                << "s"
                                << "请填写手机号码！"
                                << "Memo2";
        QTest::newRow("signature") << "m"
                                   << "1"
                                   << ""
                                   << "请填写签名！"
                                   << "LabeledEdit1";
        // The separator here is the full-width Chinese comma. The numbers go to the gateway as one
        // string, so it is refused before anything is sent.
        QTest::newRow("comma") << "m"
                               << "1，2"
                               << "s"
                               << "请使用英文逗号！！"
                               << "Memo2";
    }
    void refusedInputMakesNoRequest()
    {
        QFETCH(QString, message);
        QFETCH(QString, phones);
        QFETCH(QString, signature);
        QFETCH(QString, text);
        QFETCH(QString, focus);
        tp::test::MsgBoxRecorder boxes;
        TSendSMSFrm form;
        form.show();
        // focusWidget() is null while no window of the application is active, and the focus check
        // below would then dereference a null pointer.
        QApplication::setActiveWindow(&form);
        findNamed<QPlainTextEdit>(&form, "Memo1")->setPlainText(message);
        findNamed<QPlainTextEdit>(&form, "Memo2")->setPlainText(phones);
        findNamed<QLineEdit>(&form, "LabeledEdit1")->setText(signature);
        auto* submit = findNamed<TToolButton>(&form, "ToolButton4");
        submit->click();
        // Exactly one box: the failed check ends the submission without a further message.
        QCOMPARE(boxes.texts(), QStringList{text});
        QCOMPARE(boxes.calls().first().icon, tp::MsgIcon::Error);
        QCOMPARE(boxes.calls().first().caption, QStringLiteral("系统提示"));
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QVERIFY(submit->isEnabled());
        QCOMPARE(m_gw->requestCount(), 0);
    }

    void submissionSendsTheSignedMessage()
    {
        tp::test::MsgBoxRecorder boxes;
        TSendSMSFrm form;
        form.show();
        // The angle brackets and the ampersand have to survive the XML request unchanged, and the
        // line break at the end tests the join with the signature.
        findNamed<QPlainTextEdit>(&form, "Memo1")->setPlainText(QStringLiteral("祝您<生日>快乐&\n"));
        findNamed<QPlainTextEdit>(&form, "Memo2")->setPlainText(QStringLiteral(" 13800000001,13800000002 "));
        findNamed<QLineEdit>(&form, "LabeledEdit1")->setText(QStringLiteral(" 新店 "));
        // Pairs of gateway result code and message. The icon is Information for all four, the
        // refusals included; only failures to get a usable answer raise the Error icon.
        const QList<QPair<int, QString>> results = {{1, "短信提交成功！"},
                                                    {0, "用户名或密码错误！"},
                                                    {5, "单次提交号码数量不能超过1000！"},
                                                    {6, "系统故障，网络性错误，稍后再试！"}};
        for (const auto& [result, text] : results) {
            m_gw->answer(QString::number(result));
            boxes.clear();
            findNamed<TToolButton>(&form, "ToolButton4")->click();
            QCOMPARE(boxes.texts(), QStringList{text});
            QCOMPARE(boxes.calls().first().icon, tp::MsgIcon::Information);
        }
        // The last request belongs to the round with result 6. The fields were not touched between
        // rounds, so it stands for the others too.
        const GatewayRequest::Operation op = m_gw->requests().last().operation();
        QCOMPARE(op.name, QStringLiteral("SendMsg"));
        // The order of the values is part of the protocol. The blanks around the numbers and the
        // signature are gone, the signature follows the message in 【】, and the fifth and sixth
        // values, \"0\" and empty, mean that no time is set.
        QCOMPARE(op.childValues,
                 QStringList({"13800000001,13800000002", QStringLiteral("祝您<生日>快乐&\r\n【新店】"),
                              "shop", "secret", "0", "", "99"}));
        // Contents stay after sending.
        QCOMPARE(findNamed<QPlainTextEdit>(&form, "Memo2")->toPlainText(),
                 QStringLiteral(" 13800000001,13800000002 "));

        // Timed: the date picker's day with the time picker's time.
        findNamed<QCheckBox>(&form, "CheckBox1")->setChecked(true);
        findNamed<QDateTimeEdit>(&form, "DateTimePicker1")->setDate(QDate(2027, 1, 2));
        findNamed<QTimeEdit>(&form, "DateTimePicker2")->setTime(QTime(8, 5, 30));
        // Code 7 complains about the time format although the time sent is well formed: the
        // message follows the gateway's answer alone.
        m_gw->answer("7");
        boxes.clear();
        findNamed<TToolButton>(&form, "ToolButton4")->click();
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("定时短信时间格式不正确！")});
        const QStringList values = m_gw->requests().last().operation().childValues;
        // Ticking the box turns the fifth value from \"0\" to \"1\" and fills the sixth, which was
        // empty, with the chosen time.
        QCOMPARE(values[4], QStringLiteral("1"));
        QCOMPARE(values[5], QStringLiteral("2027-01-02 08:05:30"));
    }

    // Faults, time-outs, drops and broken answers: their message, the button back, no hang.
    void gatewayFailuresShowTheirMessage_data()
    {
        // The number selects the branch of the gateway script in the test. The expected text is
        // only a part of the message, since the wording around it can differ between operations.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fault") << 0 << QStringLiteral("短信网关报告错误：账户异常");
        QTest::newRow("slow") << 1 << QStringLiteral("没有应答");
        QTest::newRow("dropped") << 2 << QStringLiteral("短信网关收到请求后断开了连接");
        QTest::newRow("not xml") << 3 << QStringLiteral("不是有效的 XML");
        QTest::newRow("no result") << 4 << QStringLiteral("没有 ");
    }
    void gatewayFailuresShowTheirMessage()
    {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        // init() has already written a gateway section with 20 seconds. Starting the file again
        // leaves a single section, with a time-out of 1 second.
        QFile::remove(store().settingsFile());
        store().writeAccount(QStringLiteral("shop"), QStringLiteral("secret"));
        store().writeSignature(QStringLiteral("小店"));
        writeGateway(1);
        // kind is captured by value because the gateway keeps the script until cleanup(), after
        // this function's variables are gone.
        m_gw->setScript([kind](const GatewayRequest& r) {
            GatewayReply reply;
            switch (kind) {
            case 0:
                return GatewayReply::fault(QStringLiteral("账户异常"));
            case 1:
                reply = GatewayReply::result(r.operation().name, "1");
                // Four seconds against a time-out of one. The reply itself would be a success, so
                // only the time-out can cause the error.
                reply.delayMs = 4000;
                return reply;
            case 2:
                reply.drop = true;
                return reply;
            case 3:
                // A sound JSON text, but not XML, so the parser itself has to reject it.
                return GatewayReply::raw("{\"result\": 1}");
            default:
                // Well-formed XML without a result element: parsing succeeds and the search for
                // the result has to fail.
                return GatewayReply::raw("<Envelope><Body/></Envelope>");
            }
        });
        tp::test::MsgBoxRecorder boxes;
        TSendSMSFrm form;
        form.show();
        findNamed<QPlainTextEdit>(&form, "Memo1")->setPlainText("m");
        findNamed<QPlainTextEdit>(&form, "Memo2")->setPlainText("1");
        // Submission and balance query must handle a failure alike: one error box, and the button
        // usable again.
        for (const char* name : {"ToolButton4", "ToolButton2"}) {
            boxes.clear();
            auto* button = findNamed<TToolButton>(&form, name);
            button->click();
            QCOMPARE(boxes.calls().size(), 1);
            QVERIFY2(boxes.lastText().contains(expected), qPrintable(boxes.lastText()));
            QCOMPARE(boxes.calls().first().icon, tp::MsgIcon::Error);
            QVERIFY(button->isEnabled());
            QVERIFY(!button->IsBusy());
        }
        // A failed balance query must not put anything in the balance field.
        QCOMPARE(findNamed<TAEditPanel>(&form, "AEditPanel1")->LabValueCaption(), QString());
    }

    // The gateway reads the submission and hangs up: it got the message once, and the
    // operator is told that nobody knows whether it went out.
    void droppedSubmissionIsSentOnce()
    {
        m_gw->setScript([](const GatewayRequest&) {
            GatewayReply reply;
            reply.drop = true;
            return reply;
        });
        tp::test::MsgBoxRecorder boxes;
        TSendSMSFrm form;
        form.show();
        findNamed<QPlainTextEdit>(&form, "Memo1")->setPlainText(QStringLiteral("周末特价"));
        findNamed<QPlainTextEdit>(&form, "Memo2")->setPlainText(QStringLiteral("13800000001"));
        findNamed<TToolButton>(&form, "ToolButton4")->click();
        // A silent second try could send customers the same message twice, so the count has to
        // stay at 1 and the decision is left to the operator.
        QCOMPARE(m_gw->requestCount(), 1);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral(
                                    "短信网关收到请求后断开了连接，没有应答。不能确定短信是否已经发出："
                                    "请先到短信平台查看发送记录，再决定是否重新提交，以免重复发送。")});
        QCOMPARE(boxes.calls().first().icon, tp::MsgIcon::Error);
    }

    void secondClickDuringASlowAnswerSendsNothing()
    {
        tp::test::MsgBoxRecorder boxes;
        m_gw->setScript([](const GatewayRequest& r) {
            GatewayReply reply = GatewayReply::result(r.operation().name, "1");
            // Long enough for the timer below to fire while the request is open, and far below the
            // 20 seconds written by init().
            reply.delayMs = 2500;
            return reply;
        });
        TSendSMSFrm form;
        form.show();
        findNamed<QPlainTextEdit>(&form, "Memo1")->setPlainText("m");
        findNamed<QPlainTextEdit>(&form, "Memo2")->setPlainText("1");
        auto* submit = findNamed<TToolButton>(&form, "ToolButton4");
        bool disabledMeanwhile = false;
        bool waitCursor = false;
        // Set up before the click, because click() returns only when the answer is in. The timer
        // fires from the events processed during that wait. With the form as context it cannot
        // fire after the form is gone.
        QTimer::singleShot(200, &form, [&] {
            disabledMeanwhile = !submit->isEnabled() && submit->IsBusy();
            waitCursor =
                QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            // A disabled button ignores click(), so the slot is also called directly to test its
            // own guard against a second run.
            submit->click();
            form.ToolButton4Click();
        });
        submit->click();
        QVERIFY(disabledMeanwhile);
        QVERIFY(waitCursor);
        // Three attempts, one request: the click in the timer and the direct call added nothing,
        // and neither raised a box.
        QCOMPARE(m_gw->requestCount(), 1);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("短信提交成功！")});
        QVERIFY(submit->isEnabled());
    }

    void balanceShowsTheAnswer()
    {
        tp::test::MsgBoxRecorder boxes;
        TSendSMSFrm form;
        form.show();
        auto* balance = findNamed<TAEditPanel>(&form, "AEditPanel1");
        // The answer is shown as it comes, with its comma and unit, and is not parsed into a
        // number.
        m_gw->answer(QStringLiteral("1,250 条"));
        findNamed<TToolButton>(&form, "ToolButton2")->click();
        QCOMPARE(balance->LabValueCaption(), QStringLiteral("1,250 条"));
        QVERIFY(boxes.calls().isEmpty());
        const GatewayRequest::Operation op = m_gw->requests().last().operation();
        QCOMPARE(op.name, QStringLiteral("GetSmsNum"));
        QCOMPARE(op.childValues, QStringList({"shop", "secret"}));
        for (const auto& [answer, text] :
             QList<QPair<QString, QString>>{{"-1", "帐号或密码错误！"}, {"-2", "帐号被锁定！"}}) {
            // Only the negative codes are errors. They raise a box and leave the last good
            // balance, 1,250, standing.
            m_gw->answer(answer);
            boxes.clear();
            findNamed<TToolButton>(&form, "ToolButton2")->click();
            QCOMPARE(boxes.texts(), QStringList{text});
            QCOMPARE(boxes.calls().first().icon, tp::MsgIcon::Error);
            QCOMPARE(balance->LabValueCaption(), QStringLiteral("1,250 条"));
        }
    }

    void rechargeWithoutAccountOpensNothing()
    {
        // Removed before the form is shown, since that is when the account is read. The account
        // field then stays empty.
        QFile::remove(store().settingsFile());
        tp::test::MsgBoxRecorder boxes;
        TSendSMSFrm form;
        form.show();
        QCOMPARE(findNamed<TAEditPanel>(&form, "AEditPanel2")->LabValueCaption(), QString());
        QAction* ten = form.findChild<QAction*>("N10");
        QVERIFY(ten);
        QCOMPARE(ten->property("tag").toInt(), 10);
        // Without an account the menu entry stops at an error box.
        ten->trigger();
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("请设置帐号或重新打开群发窗口！")});
        QCOMPARE(boxes.calls().first().icon, tp::MsgIcon::Error);
    }

    void closingStoresAChangedSignature()
    {
        {
            TSendSMSFrm form;
            form.show();
            findNamed<QLineEdit>(&form, "LabeledEdit1")->setText(QStringLiteral(" 新签名 "));
            // Closes the form explicitly. The block below just lets it go out of scope, so both
            // ways of ending the window have to store the signature.
            form.reject();
        }
        QCOMPARE(store().read().signature, QStringLiteral("新签名"));
        {
            TSendSMSFrm form;
            form.show();
            // Clearing the field is a change too: an empty signature has to overwrite the stored
            // one.
            findNamed<QLineEdit>(&form, "LabeledEdit1")->clear();
        }
        QCOMPARE(store().read().signature, QString());
        // The module holds its own copy of the account, which must follow the file, or other
        // windows would work with the old signature.
        QCOMPARE(tp::sms::SmsModule::instance().account.signature, QString());
    }

    void accountDialogSavesTheAccount()
    {
        tp::test::MsgBoxRecorder boxes;
        TUserInfoSetFrm dialog;
        dialog.show();
        QCOMPARE(findNamed<QLineEdit>(&dialog, "edtUsername")->text(), QStringLiteral("shop"));
        QCOMPARE(findNamed<QLineEdit>(&dialog, "edtpsw")->text(), QStringLiteral("secret"));
        QCOMPARE(findNamed<QLineEdit>(&dialog, "edtpsw")->echoMode(), QLineEdit::Password);
        // The name is trimmed, while the password keeps its spaces, both inside and at the ends,
        // because a space can be part of it.
        findNamed<QLineEdit>(&dialog, "edtUsername")->setText(QStringLiteral(" 新帐号 "));
        findNamed<QLineEdit>(&dialog, "edtpsw")->setText(QStringLiteral(" 新 密码 "));
        findNamed<QPushButton>(&dialog, "Button1")->click();
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("保存完成！")});
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const tp::sms::SmsAccount a = store().read();
        QCOMPARE(a.name, QStringLiteral("新帐号"));
        QCOMPARE(a.password, QStringLiteral(" 新 密码 "));
        QCOMPARE(tp::sms::SmsModule::instance().account.name, QStringLiteral("新帐号"));
        QFile ini(store().settingsFile());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // Searches for the password without its outer spaces, so the test would also notice a
        // readable copy that had been trimmed.
        QVERIFY(!QString::fromUtf8(ini.readAll()).contains(QStringLiteral("新 密码")));
    }

    void registerLinkRefusedWhenAnAccountIsStored()
    {
        tp::test::MsgBoxRecorder boxes;
        TUserInfoSetFrm dialog;
        dialog.show();
        dialog.Label1Click();
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("已经注册帐号，不能重复注册！")});
        QCOMPARE(boxes.calls().first().icon, tp::MsgIcon::Information);

        // The second dialog is created after the file is removed, so it starts without an account
        // and the link is allowed to open the registration.
        QFile::remove(store().settingsFile());
        TUserInfoSetFrm empty;
        empty.show();
        QString opened;
        // Has to be in place before Label1Click(), because that call opens a modal window and does
        // not return until it closes.
        tp::test::whenModal([&](QWidget* w) { opened = w->windowTitle(); });
        empty.Label1Click();
        QCOMPARE(opened, QStringLiteral("短信帐号注册"));
    }

    void registrationChecksAndResults()
    {
        tp::test::MsgBoxRecorder boxes;
        TRegUserFrm reg;
        reg.show();
        // Fills the five fields in the order of names; v needs five entries, since they are read
        // by index.
        auto set = [&](const QStringList& v) {
            const char* names[] = {"edtUserName", "edtPsw", "edtPsw2", "edtMobile", "edtEmail"};
            for (int i = 0; i < 5; ++i)
                findNamed<QLineEdit>(&reg, names[i])->setText(v[i]);
        };
        auto* button = findNamed<TButton>(&reg, "Button1");
        set({"u", "12345", "12345", "1", "e"});
        // Five characters against a minimum of six. Both entries match, so the length check is the
        // one that answers.
        button->click();
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("密码长度不能小于6位！")});
        set({"u", "123456", "123457", "1", "e"});
        button->click();
        // Both passwords now have six characters and differ in the last. The box of the first
        // click is still recorded, hence lastText().
        QCOMPARE(boxes.lastText(), QStringLiteral("密码不一致！"));
        QCOMPARE(m_gw->requestCount(), 0);

        set({" newshop ", " pass 1", " pass 1", " 13800000001 ", " a@b.c "});
        // The codes -4 and -1 have their own texts; 9 stands for any code without one. After a
        // refusal the window stays open, so the operator can correct the entries and try again.
        for (const auto& [answer, text] : QList<QPair<QString, QString>>{
                 {"-4", "请不要频繁提交注册！"}, {"-1", "用户名已存在！"}, {"9", "未知错误！"}}) {
            m_gw->answer(answer);
            boxes.clear();
            button->click();
            QCOMPARE(boxes.texts(), QStringList{text});
            QCOMPARE(boxes.calls().first().icon, tp::MsgIcon::Error);
            QVERIFY(reg.isVisible());
            QVERIFY(button->isEnabled());
        }
        const GatewayRequest::Operation op = m_gw->requests().last().operation();
        QCOMPARE(op.name, QStringLiteral("RegUser"));
        // The repeated password is not sent. Name, mobile and mail are trimmed, while the password
        // keeps its leading space.
        QCOMPARE(op.childValues, QStringList({"newshop", " pass 1", "13800000001", "a@b.c"}));

        m_gw->setScript([](const GatewayRequest&) { return GatewayReply::fault("busy"); });
        boxes.clear();
        button->click();
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("短信网关报告错误：busy")});
        QVERIFY(button->isEnabled() && reg.isVisible());

        // A second click while the gateway has not answered does nothing.
        m_gw->setScript([](const GatewayRequest& r) {
            GatewayReply reply = GatewayReply::result(r.operation().name, "1");
            reply.delayMs = 2500;
            return reply;
        });
        // Earlier rounds have already made requests, so the test counts from here and expects
        // exactly one more.
        const int before = m_gw->requestCount();
        bool busyMeanwhile = false;
        QTimer::singleShot(150, &reg, [&] {
            busyMeanwhile = button->IsBusy() && !button->isEnabled();
            // The click meets the disabled button and the direct call meets the slot's own check;
            // neither may register a second time.
            button->click();
            reg.Button1Click();
        });
        boxes.clear();
        button->click();
        QVERIFY(busyMeanwhile);
        QCOMPARE(m_gw->requestCount(), before + 1);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("帐号注册成功！")});
        QCOMPARE(boxes.calls().first().icon, tp::MsgIcon::Information);
        QCOMPARE(reg.result(), int(QDialog::Accepted));
        // The new account is not stored.
        QCOMPARE(store().read().name, QStringLiteral("shop"));
    }

    void withoutEndpointTheWindowSaysSo()
    {
        QFile::remove(store().settingsFile());
        // Writes the account back without a gateway section, so the query gets past the account
        // and fails on the missing address.
        store().writeAccount(QStringLiteral("shop"), QStringLiteral("secret"));
        tp::test::MsgBoxRecorder boxes;
        TSendSMSFrm form;
        form.show();
        findNamed<TToolButton>(&form, "ToolButton2")->click();
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("没有设置短信网关的地址。")});
        QCOMPARE(m_gw->requestCount(), 0);
    }

    void importAppendsContactsUnchecked()
    {
        tp::test::MsgBoxRecorder boxes;
        tp::test::DialogScript dialogs;
        TSendSMSFrm form;
        form.show();
        form.ComboBox1Change(2); // an empty list
        auto* list = findNamed<QListWidget>(&form, "CheckListBox1");
        // The import window knows nothing of the list. It hands every row to this callback, and
        // the form decides how to show it.
        TImportFrm import(&form, [&form](const QString& mobile, const QString& name) {
            form.appendRecipient(mobile, name);
        });
        import.show();
        auto* button = findNamed<TButton>(&import, "Button1");
        button->click();
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("请选项要导入的Excel文件！")});

        // The answer is queued first, because the next call opens the file dialog and needs it at
        // once.
        dialogs.answerNext(fixture("contacts.xls"));
        import.AEditPanel1LabelOnClick();
        QCOMPARE(import.fileName(), fixture("contacts.xls"));
        QCOMPARE(findNamed<QTableWidget>(&import, "DBGridEh1")->rowCount(), 3);
        boxes.clear();
        button->click();
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("导入完成！")});
        const QStringList expected = {QStringLiteral("13800000001 张三                  "),
                                      QStringLiteral("13900000002 李四                  "),
                                      QStringLiteral("            王五                  ")};
        // The third contact has no number. Its place is filled with spaces, so the names still
        // line up, and the row is imported all the same.
        QCOMPARE(itemTexts(list), expected);
        for (int i = 0; i < list->count(); ++i)
            QCOMPARE(list->item(i)->checkState(), Qt::Unchecked);
        QCOMPARE(list->item(2)->data(Qt::UserRole).toString(), QString());
        auto* gauge = findNamed<QProgressBar>(&import, "Gauge1");
        QCOMPARE(gauge->value(), 3);
        QCOMPARE(gauge->maximum(), 3);
        // A second import of the same file adds its rows again: duplicates are not filtered, and
        // the list grows from 3 to 6.
        button->click();
        QCOMPARE(itemTexts(list), expected + expected);

        // A missing column: its error, the button back, nothing appended.
        dialogs.answerNext(fixture("missing_column.xls"));
        import.AEditPanel1LabelOnClick();
        // Cleared after the file is chosen, so the single box counted below comes from the import
        // itself.
        boxes.clear();
        button->click();
        QCOMPARE(boxes.calls().size(), 1);
        QVERIFY2(boxes.lastText().contains(QStringLiteral("联系电话")), qPrintable(boxes.lastText()));
        QVERIFY(button->isEnabled());
        QCOMPARE(list->count(), 6);

        // Clicking the file name empties it.
        import.AEditPanel1LabValueOnClick();
        QCOMPARE(import.fileName(), QString());
        boxes.clear();
        button->click();
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("请选项要导入的Excel文件！")});
    }

    void busyButtonsBalanceTheWaitCursor()
    {
        TButton a;
        TToolButton b;
        QVERIFY(!a.IsBusy() && a.isEnabled());
        a.setIsBusy(true);
        // CanUsed() is true even while the button is busy and disabled, so it does not tell
        // whether a click would work; CheckBusy() does.
        QVERIFY(!a.isEnabled() && a.CheckBusy() && a.CanUsed());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Qt stacks override cursors, and each one set has to be restored once. Two busy buttons
        // therefore hold two entries.
        b.setIsBusy(true);
        b.setIsBusy(true); // no second override for the same button
        a.setIsBusy(false);
        QVERIFY(a.isEnabled() && !a.CheckBusy());
        // a has given back its own entry, but b is still busy, so the wait cursor stays.
        QVERIFY(QApplication::overrideCursor());
        b.setIsBusy(false);
        QVERIFY(!QApplication::overrideCursor());
        {
            // A button destroyed while busy has to release its cursor, or the application would
            // keep the wait cursor for good.
            TToolButton gone;
            gone.setIsBusy(true);
        }
        QVERIFY(!QApplication::overrideCursor());
    }

    void editPanelDrawsTheChosenEdges()
    {
        TAEditPanel panel;
        // Pixels run from 0 to 199 across and 0 to 24 down, so x = 199 and y = 24 are the last
        // column and row. The samples lie halfway along each edge, away from the corners.
        panel.resize(200, 25);
        panel.setBevelEdges(Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);
        const QColor green(0, 128, 0);
        QImage img = panel.grab().toImage();
        QVERIFY(isBorder(img, 100, 0, green));
        QVERIFY(isBorder(img, 199, 12, green));
        QVERIFY(isBorder(img, 100, 24, green));
        QVERIFY(!isBorder(img, 0, 12, green));
        // One pixel is reserved for each drawn edge, in the order left, top, right, bottom. The
        // left edge is not chosen, so its margin is 0.
        QCOMPARE(panel.layout()->contentsMargins(), QMargins(0, 1, 1, 1));

        QSignalSpy label(&panel, &TAEditPanel::OnLabelOnClick);
        QSignalSpy value(&panel, &TAEditPanel::OnLabValueOnClick);
        QTest::mouseClick(panel.labelPart(), Qt::LeftButton);
        QTest::mouseClick(panel.valuePart(), Qt::LeftButton);
        QCOMPARE(label.count(), 1);
        QCOMPARE(value.count(), 1);
        // The signal carries the panel itself, so one slot can serve several panels and tell them
        // apart.
        QCOMPARE(label.first().first().value<TAEditPanel*>(), &panel);

        // A part without a caption draws its colour alone.
        TSubDspText part;
        part.resize(70, 25);
        part.setColor(Qt::white);
        img = part.grab().toImage();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                QCOMPARE(img.pixelColor(x, y), QColor(Qt::white));
        part.setCaption(QStringLiteral("点击选择文件"));
        // Shows that the caption is painted, so the all-white check above does not pass merely
        // because the part can never draw text.
        QVERIFY(part.grab().toImage() != img);
    }

    void internalEditEditsInPlace()
    {
        QWidget host;
        host.resize(300, 200);
        host.show();
        // hasFocus() is true only inside the active window.
        QApplication::setActiveWindow(&host);
        TInternalEdit edit(&host);
        QVERIFY(!edit.isVisible());
        QCOMPARE(edit.focusPolicy(), Qt::ClickFocus);
        QCOMPARE(edit.textMargins(), QMargins(2, 2, 2, 2));
        edit.placeOver(QRect(10, 20, 120, 24));
        QVERIFY(edit.isVisible());
        QCOMPARE(edit.geometry(), QRect(10, 20, 120, 24));
        QVERIFY(edit.hasFocus());
        edit.setText(QStringLiteral("带标题"));
        edit.selectAll();
        // Drops the selection and leaves the cursor behind the last character: three characters,
        // so position 3.
        edit.deselectToEnd();
        QVERIFY(!edit.hasSelectedText());
        QCOMPARE(edit.cursorPosition(), 3);
        QTest::keyClick(&edit, Qt::Key_Return);
        QVERIFY(!edit.isVisible());
        edit.placeOver(QRect(10, 20, 120, 24));
        // An empty rectangle hides the editor, as the Return key does. It is placed again first so
        // that there is something to hide.
        edit.placeOver(QRect());
        QVERIFY(!edit.isVisible());
    }

    void categoryPanelDrawsBorderOnlyWhenShown()
    {
        TACategoryPanel panel;
        panel.resize(200, 100);
        // With a plain white header, grey in the rows 0 to 19 can only come from the border.
        panel.setHeaderStartColor(Qt::white);
        panel.setHeaderEndColor(Qt::white);
        const QColor grey(128, 128, 128);
        QImage img = panel.grab().toImage();
        QVERIFY(isBorder(img, 100, 0, grey));
        // The header is 20 pixels high, so row 19 is its last and carries the line that parts it
        // from the body. The top margin of 20 keeps children below that line.
        QVERIFY(isBorder(img, 100, 19, grey));
        QVERIFY(isBorder(img, 0, 60, grey));
        QVERIFY(isBorder(img, 199, 60, grey));
        QVERIFY(isBorder(img, 100, 99, grey));
        QCOMPARE(panel.contentsMargins(), QMargins(1, 20, 1, 1));

        panel.setDisplayBorder(false);
        img = panel.grab().toImage();
        for (const QPoint& p :
             {QPoint(100, 0), QPoint(100, 19), QPoint(0, 60), QPoint(199, 60), QPoint(100, 99)})
            QVERIFY(!isBorder(img, p.x(), p.y(), grey));
        QCOMPARE(img.pixelColor(190, 10), QColor(Qt::white)); // the header is still painted
        QCOMPARE(panel.contentsMargins(), QMargins(0, 20, 0, 0));

        panel.setDisplayBorder(true);
        // The left edge is left out, so column 0 loses its line and the left margin drops to 0.
        // The line under the header goes as well, yet the top margin stays 20, since the header
        // keeps its height.
        panel.setBorderEdges(TACategoryPanel::beTop | TACategoryPanel::beRight | TACategoryPanel::beBottom);
        img = panel.grab().toImage();
        QVERIFY(!isBorder(img, 0, 60, grey));
        QVERIFY(!isBorder(img, 100, 19, grey));
        QCOMPARE(panel.contentsMargins(), QMargins(0, 20, 1, 1));
    }
};

// Supplies main() with a QApplication, which widgets need before the first one is created.
QTEST_MAIN(TestSmsWindows)
#include "test_sms_windows.moc"
