/*
 * Checks the values a receipt draws from a settled bill and the text that ends up on the slip. One
 * test fills a report through prepareReceipt and reads back a variable per data row, another
 * exports the report to PDF and searches the extracted text, and the last replaces the printing
 * with a sink that counts what arrives. The expected texts also depend on the globals SysSet,
 * CurOperId and CurOperName, which have to be set before the report is read.
 */
#include "AppGlobals.h"
#include "PosFixture.h"
#include "PosReceipt.h"
#include "Report.h"
#include "TSysSetCls.h"
#include "TestSupport.h"
#include "test_frame_fixture.h"

#include <QProcess>
#include <QtTest>

using namespace tp::pos;
using namespace tp::test::pos;

namespace
{

// Runs the external pdftotext, where "-" as the output file sends the text to standard output. If
// the program cannot be started the result is empty, and the searches for receipt text fail.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The change is passed in and not worked out, so callers keep c = r - (b - d) themselves: 100 -
// (100 - 10) = 10 for the plain sale, 30 - 100 = -70 for the sale on credit.
ReceiptData bill(double b, double d, double r, double c)
{
    ReceiptData data = sampleReceipt();
    data.billNo = QStringLiteral("XS0905141230");
    data.memberId = QStringLiteral("1001");
    data.memberName = QStringLiteral("张三");
    data.billMoney = b;
    data.discount = d;
    data.received = r;
    data.change = c;
    return data;
}

} // namespace

class TestReceipt : public QObject
{
    Q_OBJECT
private slots:
    void variables_data();
    void variables();
    void renderedFromTheTemplate();
    void missingTemplateIsAPrintError();
};

void TestReceipt::variables_data()
{
    QTest::addColumn<ReceiptData>("data");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    ReceiptData sale = bill(100, 10, 100, 10);
    ReceiptData ret = sale;
    ret.isReturn = true;
    // A negative change means money still owed: the caption turns to 欠款 and the amount is shown
    // without its sign, 70.00 for -70.
    ReceiptData credit = bill(100, 0, 30, -70);
    ReceiptData toCard = bill(95, 0, 100, 5);
    // With the same positive change of 5, this flag alone turns the caption into 充值.
    toCard.changeToCard = true;
    ReceiptData exact = bill(12, 0, 12, 0);
    exact.remark = QStringLiteral("  照原样 ");
    QTest::newRow("bill") << sale << "销售单号" << QVariant("XS0905141230");
    QTest::newRow("return bill") << ret << "销售单号" << QVariant("XS0905141230(退货)");
    QTest::newRow("credit caption") << credit << "找零欠款" << QVariant("欠    款");
    QTest::newRow("credit owed") << credit << "找零" << QVariant("70.00");
    QTest::newRow("to card caption") << toCard << "找零欠款" << QVariant("充    值");
    QTest::newRow("to card") << toCard << "找零" << QVariant("5.00");
    QTest::newRow("no change caption") << exact << "找零欠款" << QVariant("找    零");
    QTest::newRow("no change") << exact << "找零" << QVariant("0.00");
    QTest::newRow("received") << sale << "支付金额" << QVariant("100.00");
    QTest::newRow("discount") << sale << "优惠金额" << QVariant("10.00");
    // decimal halves round away from zero, whatever the binary double holds
    QTest::newRow("2.675") << bill(100, 2.675, 100, 2.675) << "优惠金额" << QVariant("2.68");
    // The double nearest to 1.005 lies slightly below it, so rounding the binary value would give
    // 1.00; the expected 1.01 follows the decimal digits.
    QTest::newRow("1.005") << bill(100, 0, 101.005, 1.005) << "找零" << QVariant("1.01");
    QTest::newRow("received 1.005") << bill(100, 0, 101.005, 1.005) << "支付金额" << QVariant("101.01");
    // The amount in words is what is due after the discount, 100 - 10 = 90, and not the bill
    // total.
    QTest::newRow("capitals of B - D") << sale << "大写金额" << QVariant("玖拾元整");
    QTest::newRow("member") << sale << "会员名称" << QVariant("张三");
    QTest::newRow("remark as typed") << exact << "备注信息" << QVariant("  照原样 ");
    // The slash in the title set by variables() becomes a line break on the receipt.
    QTest::newRow("title") << sale << "标题" << QVariant("小店\r\n欢迎光临");
    QTest::newRow("footer") << sale << "脚注" << QVariant("谢谢");
    QTest::newRow("operator name") << sale << "收银员" << QVariant("张收银");
    // Matches the 52 points that variables() stores for member 1001.
    QTest::newRow("points after the sale") << sale << "可用积分" << QVariant(qint64(52));
    // A name the receipt does not know yields an invalid QVariant, not an empty text.
    QTest::newRow("unknown") << sale << "其它" << QVariant();
}

void TestReceipt::variables()
{
    QFETCH(ReceiptData, data);
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    tp::test::TestProgramDir dir;
    installReceiptTemplate(dir);
    addMember(dir.db(), [] {
        MemberSpec m;
        m.id = QStringLiteral("1001");
        m.name = QStringLiteral("张三");
        m.integral = 52;
        return m;
    }());
    SysSet->sSmallTitle = QStringLiteral("小店/欢迎光临");
    SysSet->sSmallFooter = QStringLiteral("谢谢");
    SysSet->bDisOperName = true;
    CurOperId = QStringLiteral("007");
    CurOperName = QStringLiteral("张收银");
    tp::Report report;
    prepareReceipt(report, data);
    QCOMPARE(report.variable(name), value);
    // The setting is changed after prepareReceipt and the same report is asked again, so the
    // operator is looked up when the variable is read. With names switched off it is the id, 007.
    if (name == QStringLiteral("收银员")) {
        SysSet->bDisOperName = false;
        QCOMPARE(report.variable(name), QVariant("007"));
    }
}

void TestReceipt::renderedFromTheTemplate()
{
    tp::test::TestProgramDir dir;
    installReceiptTemplate(dir);
    SysSet->sSmallTitle = QStringLiteral("小店/欢迎光临");
    SysSet->sSmallFooter = QStringLiteral("多谢惠顾");
    SysSet->bDisOperName = false;
    CurOperId = QStringLiteral("007");
    // No discount and 30 received of 100: the slip has to show 70.00 owed and the full 壹佰元整 in
    // words, next to the return mark set below.
    ReceiptData data = bill(100, 0, 30, -70);
    data.isReturn = true;
    data.remark = QStringLiteral("改日来取");
    tp::Report report;
    prepareReceipt(report, data);
    const QString pdf = dir.file(QStringLiteral("r.pdf"));
    report.exportPdf(pdf);
    const QString text = pdfText(pdf);
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Compares whole lines, not parts of the text, which proves that the two halves of the title
    // really stand on separate lines.
    QVERIFY(lines.contains(QStringLiteral("小店")));
    QVERIFY(lines.contains(QStringLiteral("欢迎光临")));
    for (const char* part : {"XS0905141230(退货)", "收银员：007", "会员：张三", "示例商品一", "欠", "70.00",
                             "收款：30.00", "壹佰元整", "改日来取", "多谢惠顾", "现金"})
        QVERIFY2(text.contains(QString::fromUtf8(part)), part);

    // A missing template prints nothing and raises nothing.
    QFile::remove(dir.file(QStringLiteral("report/pos.fr3")));
    // A new Report is used because the first one already holds the loaded template.
    tp::Report empty;
    prepareReceipt(empty, data);
    QCOMPARE(empty.prepare().texts(), QStringList());
}

// Printing without the template would give a blank slip: the cashier is told why instead.
void TestReceipt::missingTemplateIsAPrintError()
{
    tp::test::TestProgramDir dir;
    tp::test::MsgBoxRecorder boxes;
    int printed = 0;
    // The sink stands in for the printer, so printed stays 0 only if no report gets as far as
    // being printed. No template has been installed in this directory.
    setReceiptSink([&](const tp::Report&) { ++printed; });
    QVERIFY(!printReceipt(nullptr, bill(100, 0, 100, 0)));
    setReceiptSink({});
    QCOMPARE(printed, 0);
    // Exactly one message is expected, and it has to end with the name of the template file that
    // was looked for.
    QCOMPARE(boxes.texts().size(), 1);
    QVERIFY2(boxes.texts().first().startsWith(QStringLiteral("打印出错！\n找不到小票模板 ")) &&
                 boxes.texts().first().endsWith(QStringLiteral("pos.fr3")),
             qPrintable(boxes.texts().first()));
}

QTEST_MAIN(TestReceipt)
#include "test_receipt.moc"
