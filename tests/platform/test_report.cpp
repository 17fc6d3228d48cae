/*
 * Tests the report engine from template to output, and the preview and designer windows built on
 * it. A Report gets a template, datasets and variable values; prepare lays them out into a
 * ReportDocument of pages, bands and items, and exportPdf writes a PDF. Layout tests read the
 * items directly, while print tests read the PDF back through the pdftotext and pdfinfo programs,
 * which must be on the path. The receipt and purchase templates are found through the TP_BUILD_DIR
 * and TP_SOURCE_DIR environment variables. The clock is fixed for the whole run, and the window
 * tests script message boxes and dialogs in advance.
 */
#include "Clock.h"
#include "Report.h"
#include "ReportDesigner.h"
#include "ReportPreview.h"

#include "TestSupport.h"
#include <QComboBox>
#include <QDoubleSpinBox>

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

using namespace tp;

namespace
{

// The text of a PDF as pdftotext reads it (pages from..to, 0 for all).
QString pdfText(const QString& pdf, int from = 0, int to = 0)
{
    // With -layout, words printed side by side stay on one text line, which lets the tests match a
    // whole price row at once.
    QStringList args{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (from > 0)
        args << QStringLiteral("-f") << QString::number(from) << QStringLiteral("-l") << QString::number(to);
    // The closing "-" sends the text to standard output, where it is read below.
    args << pdf << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    // A failure comes back as text and not as an exception: the caller's contains check then
    // fails, and where the text is printed with it, the reason shows.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(30000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    // A run without a "Pages:" line gives -1, which no expected page count equals.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Lines of a text with runs of blanks squeezed to one, for matching across columns.
QStringList squeezedLines(const QString& text)
{
    QStringList out;
    for (QString l : text.split(QLatin1Char('\n'))) {
        // simplified also trims the ends, so a line of blanks becomes empty and is dropped.
        // Matches can then rely on single blanks between columns.
        l = l.simplified();
        if (!l.isEmpty())
            out << l;
    }
    return out;
}

QString receiptTemplate()
{
    // Without TP_BUILD_DIR the path would start at the root directory; initTestCase checks that
    // the file exists before the tests depend on it.
    return QString::fromLocal8Bit(qgetenv("TP_BUILD_DIR")) + QStringLiteral("/report/pos.fr3");
}

// Gives two fixed goods followed by generated ones for the indexes 2 to count - 1, so any count
// below 2 still yields two rows. The two fixed rows add up to 3 units and 1762.50. With a count of
// 120, the last name is 商品第119号.
Recordset cartLines(int count)
{
    // The values in each row below follow this order of fourteen names, so a field added here
    // needs a value at the same place in all three row lists.
    const QStringList fields{"goodsid", "goodsname", "unit",       "spec",       "saleprice",
                             "rebate",  "amount",    "totalmoney", "inprice",    "isIngoods",
                             "isFree",  "reprice",   "integral",   "lowestprice"};
    QVector<QVariantList> rows;
    rows << QVariantList{"111112", "可口可乐", "瓶",  "450ml", 2.5, 1.0, 1.0,
                         2.5,      1.8,        false, false,   2.5, 0,   2.0};
    rows << QVariantList{"223112", "VeltroTavelo", "套",  "单机版", 880.0, 1.0, 2.0,
                         1760.0,   500.0,          false, false,    880.0, 0,   800.0};
    for (int i = 2; i < count; ++i)
        rows << QVariantList{QStringLiteral("G%1").arg(i, 4, 10, QLatin1Char('0')),
                             QStringLiteral("商品第%1号").arg(i),
                             "个",
                             "",
                             1.25,
                             1.0,
                             1.0,
                             1.25,
                             1.0,
                             false,
                             false,
                             1.25,
                             0,
                             1.0};
    return Recordset(fields, rows);
}

Recordset payList()
{
    return Recordset({"paymode", "paymoney", "pmid"},
                     {QVariantList{"现金", 70.0, "01"}, QVariantList{"信用卡", 1700.0, "02"}});
}

// The twelve receipt variables as a sale answers them (names compared exactly).
QMap<QString, QVariant> receiptValues()
{
    return {{"会员名称", "张三丰"},
            {"可用积分", 1234},
            {"销售单号", "XS0905141230(退货)"},
            {"找零欠款", "找    零"},
            {"收银员", "系统管理员"},
            {"支付金额", "1770.00"},
            {"优惠金额", "0.50"},
            {"找零", "7.50"},
            {"标题", "欢迎光临本店\r\n谢谢惠顾"},
            {"脚注", "请保留小票\r\n七日内可退换"},
            {"大写金额", "壹仟柒佰陆拾贰元整"},
            {"备注信息", "单据备注信息"}};
}

void bindReceipt(Report& r, int lines)
{
    r.setDataset("frxDB_pos", cartLines(lines));
    r.setDataset("frxDBDataset1", payList());
    const auto values = receiptValues();
    // The handler runs later, when the report is laid out, so it keeps its own copy of the values.
    // Returning false tells the report that the name is not answered here.
    r.setValueHandler([values](const QString& name, QVariant& v) {
        if (!values.contains(name))
            return false;
        v = values.value(name);
        return true;
    });
}

// An A4 list with page header and footer, page and report sums.
const char* kListTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report font="WenQuanYi Micro Hei" size="10">
  <page paper="A4" margins="10"/>
  <band type="reportTitle" height="10"><text x="0" y="0" w="190" h="10" size="14" align="center">[报表标题]</text></band>
  <band type="pageHeader" height="6">
    <text x="0" y="0" w="40" h="6" frame="bottom">编号</text><text x="40" y="0" w="60" h="6" frame="bottom">名称</text>
    <text x="100" y="0" w="40" h="6" frame="bottom" align="right">金额</text>
  </band>
  <band type="masterData" dataset="frxDBD_CurStorage" height="6">
    <text x="0" y="0" w="40" h="6">[#line]:[frxDBD_CurStorage."goodsid"]</text>
    <text x="40" y="0" w="60" h="6">[frxDBD_CurStorage."goodsname"]</text>
    <text x="100" y="0" w="40" h="6" align="right">[frxDBD_CurStorage."nmoney"|#,##0.00]</text>
  </band>
  <band type="summary" height="8"><text x="0" y="1" w="140" h="6" align="right">总计：[sum(frxDBD_CurStorage."nmoney")|#,##0.00] 共[count(frxDBD_CurStorage)]条</text></band>
  <band type="pageFooter" height="8">
    <text x="0" y="1" w="100" h="6">本页小计：[sum(frxDBD_CurStorage."nmoney")|0.00]</text>
    <text x="100" y="1" w="90" h="6" align="right">第[#page]页 共[#pages]页</text>
  </band>
</report>
)";

} // namespace

class TestReport : public QObject
{
    Q_OBJECT
private:
    // One directory serves all tests, so each test writes under file names of its own. It is
    // deleted with the test object.
    QTemporaryDir m_tmp;
    QString tmp(const QString& name) const { return m_tmp.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(QFileInfo::exists(receiptTemplate()));
        // The receipt prints the current time; fixing it lets the test expect exactly 2009-05-14
        // 12:30:05. cleanupTestCase puts the real clock back.
        tp::Clock::setFixed(QDateTime(QDate(2009, 5, 14), QTime(12, 30, 5)));
    }
    void cleanupTestCase() { tp::Clock::reset(); }

    // Every variable and every line of a sale reach the printed receipt, Chinese intact.
    void receiptShowsEveryValueAndLine()
    {
        Report r;
        QVERIFY(r.loadFromFile(receiptTemplate()));
        bindReceipt(r, 2);
        const QString pdf = tmp("receipt.pdf");
        r.exportPdf(pdf);
        const QString text = pdfText(pdf);
        const QStringList lines = squeezedLines(text);
        const QString flat = lines.join(QLatin1Char('\n'));

        const auto values = receiptValues();
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            // Each part of a multi-line value is looked up alone, because it prints on its own
            // line. The part is simplified as the page text was: "找    零" is searched as "找 零".
            for (const QString& part : it.value().toString().split(QStringLiteral("\r\n")))
                QVERIFY2(flat.contains(part.simplified()), qPrintable(it.key() + ": " + part + "\n" + text));
        }
        // A title with a line break prints on two lines.
        QVERIFY(lines.contains(QStringLiteral("欢迎光临本店")));
        QVERIFY(lines.contains(QStringLiteral("谢谢惠顾")));
        QVERIFY(flat.contains(QStringLiteral("XS0905141230(退货)")));
        // The change line's label keeps its blanks in the template text.
        QVERIFY(text.contains(QStringLiteral("找")) && flat.contains(QStringLiteral("零：7.50")));
        // Lines: name with spec, then price, quantity with unit, total.
        QVERIFY2(flat.contains(QStringLiteral("可口可乐 450ml")), qPrintable(text));
        QVERIFY2(flat.contains(QStringLiteral("2.50 1瓶 1 2.50")), qPrintable(text));
        QVERIFY2(flat.contains(QStringLiteral("VeltroTavelo 单机版")), qPrintable(text));
        QVERIFY2(flat.contains(QStringLiteral("880.00 2套 1 1760.00")), qPrintable(text));
        // The totals row adds the two lines: 1 + 2 = 3 units and 2.50 + 1760.00 = 1762.50.
        QVERIFY2(flat.contains(QStringLiteral("合计 3 1762.50")), qPrintable(text));
        QVERIFY2(flat.contains(QStringLiteral("现金 70.00")), qPrintable(text));
        QVERIFY2(flat.contains(QStringLiteral("信用卡 1700.00")), qPrintable(text));
        QVERIFY2(flat.contains(QStringLiteral("2009-05-14 12:30:05")), qPrintable(text));
        QCOMPARE(pdfPages(pdf), 1);
    }

    // Numbers handed over as numbers (the settings dialog's sample values) print as money.
    void receiptFormatsNumericValues()
    {
        Report r;
        r.loadFromFile(receiptTemplate());
        bindReceipt(r, 2);
        // The handler is asked before the fixed variables, so the one set by bindReceipt has to
        // go; otherwise its ready-made texts would hide the numbers set below.
        r.setValueHandler({});
        r.setVariable("支付金额", 1770);
        r.setVariable("优惠金额", 0.5);
        r.setVariable("找零", 8);
        // The comma operator writes the PDF first and then yields its path for pdfText to read.
        const QString flat = squeezedLines(pdfText((r.exportPdf(tmp("n.pdf")), tmp("n.pdf")))).join('\n');
        QVERIFY2(flat.contains(QStringLiteral("收款：1770.00")), qPrintable(flat));
        QVERIFY2(flat.contains(QStringLiteral("优惠金额：0.50")), qPrintable(flat));
        QVERIFY2(flat.contains(QStringLiteral("：8.00")), qPrintable(flat));
    }

    // A long receipt stays one continuous page on the roll, as tall as its content.
    void longReceiptIsOneRollPage()
    {
        Report r;
        r.loadFromFile(receiptTemplate());
        bindReceipt(r, 120);
        const ReportDocument doc = r.prepare();
        QCOMPARE(doc.pageCount(), 1);
        QCOMPARE(doc.pages.first().size.width(), 80.0);
        // Asks for more than 9 mm per goods line, 1080 mm in all, so the page has truly grown with
        // its content.
        QVERIFY(doc.pages.first().size.height() > 120 * 9);

        // Binding again replaces the datasets of the same Report, and the next prepare lays out a
        // fresh page with only two lines.
        bindReceipt(r, 2);
        const double shortHeight = r.prepare().pages.first().size.height();
        QVERIFY(shortHeight < 200 && shortHeight > 60);

        const QString pdf = tmp("long.pdf");
        // Only the goods change here; the payments and the value handler stay as bound.
        r.setDataset("frxDB_pos", cartLines(120));
        r.exportPdf(pdf);
        QCOMPARE(pdfPages(pdf), 1);
        const QString text = pdfText(pdf);
        QVERIFY(text.contains(QStringLiteral("商品第119号")));
        QVERIFY(text.contains(QStringLiteral("谢谢惠顾")));
    }

    // A long goods name wraps and pushes the price row of its line down instead of
    // printing over it.
    void wrappedNamePushesRowDown()
    {
        Report r;
        r.loadFromFile(receiptTemplate());
        bindReceipt(r, 2);
        Recordset lines = cartLines(2);
        // Forty copies of one full-width character cannot fit across an 80 mm roll, so the name
        // has to wrap. The row lists values only up to totalmoney.
        r.setDataset("frxDB_pos",
                     Recordset(lines.fieldNames(), {QVariantList{"1", QString(40, QChar(0x957F)), "个", "",
                                                                 1.0, 1.0, 1.0, 1.0}}));
        const ReportDocument doc = r.prepare();
        QRectF name, price;
        // Items are recognised by the name of the template object they came from. With a single
        // goods row, each of the two names gives one rectangle.
        for (const ReportItem& it : doc.pages.first().items) {
            if (it.style.name == QLatin1String("goodsname"))
                name = it.rect;
            if (it.style.name == QLatin1String("saleprice"))
                price = it.rect;
        }
        QVERIFY(name.height() > 8); // two lines or more
        // The price must start at or below the end of the name; 0.01 mm is allowed for
        // floating-point error.
        QVERIFY2(price.top() >= name.bottom() - 0.01,
                 qPrintable(QStringLiteral("%1 %2").arg(price.top()).arg(name.bottom())));
    }

    // In the purchase document a long goods name wraps and its whole row grows with it: every
    // framed cell of the row spans the same height, and the next row starts below.
    void framedRowGrowsAsOne()
    {
        Report r;
        QVERIFY(r.loadFromFile(qEnvironmentVariable("TP_SOURCE_DIR") +
                               QStringLiteral("/report/stockinoutrpt.fr3")));
        const QString longName =
            QStringLiteral("特级有机高山乌龙茶礼盒装（含两只紫砂杯与一本冲泡手册）500克");
        r.setDataset("frxDBDataset1",
                     Recordset({"goodsid", "goodsname", "unit", "spec", "inprice", "incount", "totalmoney"},
                               {QVariantList{"6901234567892", longName, "盒", "500g", 188.0, 2.0, 376.0},
                                QVariantList{"6901234567893", "绿茶", "包", "250g", 20.0, 1.0, 20.0}}));
        const ReportDocument doc = r.prepare();
        // Items record their band as an index into the template's band list, so the band named
        // "lines" is turned into its index first.
        int linesBand = -1;
        for (int b = 0; b < r.reportTemplate().bands.size(); ++b)
            if (r.reportTemplate().bands.at(b).name == QLatin1String("lines"))
                linesBand = b;
        // Tops are rounded to hundredths of a millimetre so that cells of one row share a key in
        // spite of floating-point noise. The map sorts its keys, so first() is the upper row and
        // last() the lower.
        QMap<double, QList<ReportItem>> rows; // by top edge
        for (const ReportItem& it : doc.pages.first().items)
            if (it.band == linesBand)
                rows[qRound(it.rect.top() * 100) / 100.0] << it;
        QCOMPARE(rows.size(), 2);
        const QList<ReportItem> first = rows.first(), second = rows.last();
        QCOMPARE(first.size(), 8);
        double nameHeight = 0;
        for (const ReportItem& it : first)
            if (it.style.name == QLatin1String("goodsname"))
                nameHeight = it.rect.height();
        QVERIFY(nameHeight > 8); // wrapped onto two lines or more
        // The name cell is the one that needs the height; the other seven cells must match it, or
        // the frames of the row would end at different levels.
        for (const ReportItem& it : first)
            QVERIFY2(qAbs(it.rect.height() - nameHeight) < 0.01,
                     qPrintable(it.style.name +
                                QStringLiteral(" %1 against %2").arg(it.rect.height()).arg(nameHeight)));
        QVERIFY(second.first().rect.top() >= first.first().rect.bottom() - 0.01);
        // Growth belongs to one row only: the short name leaves its row at 6.5 mm.
        for (const ReportItem& it : second)
            QCOMPARE(it.rect.height(), 6.5);
    }

    // A text that does not fit its one-line object is cut with a mark; what fits is untouched.
    void cutTextEndsWithAnEllipsis()
    {
        Report r;
        r.setTemplate(ReportTemplate::fromXml(QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<report font="WenQuanYi Micro Hei" size="10"><page paper="A4" margins="10"/>
<band type="reportTitle" height="20">
  <text name="cut" x="0" y="0" w="25" h="6" frame="all">[long]</text>
  <text name="fits" x="30" y="0" w="40" h="6" frame="all">[short]</text>
  <text name="wrapped" x="80" y="0" w="25" h="12" wrap="1">[long]</text>
</band></report>)")));
        // Eighteen full-width characters at 10 pt, about 3.5 mm each, need some 63 mm, far more
        // than the 25 mm of the "cut" object.
        r.setVariable("long", QStringLiteral("超长的商品名称会被截断并且加上省略号"));
        r.setVariable("short", QStringLiteral("6901234567892"));
        const ReportDocument doc = r.prepare();
        // The prepared item holds the text after cutting, so the result can be compared before any
        // PDF is written.
        QMap<QString, QString> texts;
        for (const ReportItem& it : doc.pages.first().items)
            texts[it.style.name] = it.text;
        QVERIFY2(texts["cut"].endsWith(QChar(0x2026)) && texts["cut"].startsWith(QStringLiteral("超长")),
                 qPrintable(texts["cut"]));
        QCOMPARE(texts["fits"], QStringLiteral("6901234567892"));
        // This object is just as narrow but may wrap, so it keeps the whole text.
        QCOMPARE(texts["wrapped"], QStringLiteral("超长的商品名称会被截断并且加上省略号"));
        const QString pdf = tmp("cut.pdf");
        doc.exportPdf(pdf);
        const QString text = pdfText(pdf);
        // The exported page has to carry the very string of the prepared item, ellipsis included.
        QVERIFY2(text.contains(texts["cut"]) && text.contains(QStringLiteral("6901234567892")),
                 qPrintable(text));
    }

    // On the first page the report's title comes first and the column titles under it; later
    // pages start with the column titles. The same for every shipped list template.
    void reportTitleComesBeforeThePageHeader_data()
    {
        QTest::addColumn<QString>("file"); // empty: the list above
        QTest::newRow("list") << QString();
        for (const char* f : {"meminforpt.fr3", "yingyerpt.fr3", "salestockrpt.fr3"})
            QTest::newRow(f) << QString::fromLatin1(f);
    }
    void reportTitleComesBeforeThePageHeader()
    {
        QFETCH(QString, file);
        Report r;
        if (file.isEmpty())
            r.setTemplate(ReportTemplate::fromXml(QString::fromUtf8(kListTemplate)));
        else
            QVERIFY(
                r.loadFromFile(qEnvironmentVariable("TP_SOURCE_DIR") + QStringLiteral("/report/") + file));
        // No dataset is bound here; the title and the page header are laid out all the same, and
        // their places are all this test needs.
        const ReportDocument doc = r.prepare();
        QVERIFY(!doc.pages.isEmpty());
        // -1 means not found yet. Only the first area of each type is kept, and the check after
        // the loop fails if either is absent from page one.
        double title = -1, header = -1;
        for (const ReportPageOut::BandArea& a : doc.pages.first().bands) {
            const ReportBand::Type type = r.reportTemplate().bands.at(a.band).type;
            if (type == ReportBand::ReportTitle && title < 0)
                title = a.rect.top();
            if (type == ReportBand::PageHeader && header < 0)
                header = a.rect.top();
        }
        QVERIFY(title >= 0 && header >= 0);
        QVERIFY2(title < header, qPrintable(QStringLiteral("title %1, header %2").arg(title).arg(header)));
    }

    // 200 rows on A4 break into pages; numbers, page count, page sums and the total agree.
    void a4ListPaginatesWithSums()
    {
        QVector<QVariantList> rows;
        double total = 0;
        for (int i = 1; i <= 200; ++i) {
            const double m = i * 1.5;
            // The sum is 1.5 × (1 + … + 200) = 1.5 × 20100 = 30150, the figure expected in the
            // summary band.
            total += m;
            rows << QVariantList{QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0')),
                                 QStringLiteral("货品%1").arg(i), m};
        }
        Report r;
        r.setTemplate(ReportTemplate::fromXml(QString::fromUtf8(kListTemplate)));
        // The template writes this dataset as frxDBD_CurStorage; binding it in capitals shows that
        // dataset names are matched without regard to case.
        r.setDataset("FRXDBD_CURSTORAGE", Recordset({"goodsid", "goodsname", "nmoney"}, rows));
        r.setValueHandler([](const QString& name, QVariant& v) {
            if (name.compare("报表标题", Qt::CaseInsensitive) != 0)
                return false;
            v = QStringLiteral("当前库存报表");
            return true;
        });
        const QString pdf = tmp("list.pdf");
        r.exportPdf(pdf);
        const int pages = pdfPages(pdf);
        // A4 less its margins leaves 277 mm; the 6 mm header and 8 mm footer bring that to 263 mm,
        // or 43 rows of 6 mm. 200 rows therefore need at least five pages.
        QVERIFY2(pages >= 5, qPrintable(QString::number(pages)));

        double pageSums = 0;
        int seen = 0;
        for (int p = 1; p <= pages; ++p) {
            // Each page is read by itself, so its footer and rows are counted once and its page
            // number is checked against the right page.
            const QString page = pdfText(pdf, p, p);
            QVERIFY2(page.contains(QStringLiteral("第%1页 共%2页").arg(p).arg(pages)), qPrintable(page));
            QVERIFY(page.contains(QStringLiteral("编号")));
            const auto m = QRegularExpression(QStringLiteral("本页小计：([0-9.]+)")).match(page);
            QVERIFY(m.hasMatch());
            pageSums += m.captured(1).toDouble();
            seen += int(page.count(QRegularExpression(QStringLiteral("货品\\d+"))));
        }
        QCOMPARE(seen, 200);
        QCOMPARE(pageSums, total);
        const QString last = pdfText(pdf, pages, pages);
        QVERIFY2(last.contains(QStringLiteral("总计：30,150.00 共200条")), qPrintable(last));
        QVERIFY(pdfText(pdf, 1, 1).contains(QStringLiteral("当前库存报表")));
        // The line number runs on across page breaks: the last row prints as 200, not as its place
        // on the last page.
        QVERIFY(last.contains(QStringLiteral("200:S200")));
    }

    void groupsPrintHeadersAndSums()
    {
        const char* xml = R"(<report><page paper="A4"/>
          <band type="groupHeader" condition="[d.&quot;cat&quot;]" height="5"><text w="100">组[d."cat"]</text></band>
          <band type="masterData" dataset="d" height="5"><text w="100">行[d."n"]</text></band>
          <band type="groupFooter" height="5"><text w="100">小计[d."cat"]=[sum(d."n")] [count(d)]</text></band>
          <band type="summary" height="5"><text w="100">总计=[sum(d."n")]</text></band></report>)";
        Report r;
        r.setTemplate(ReportTemplate::fromXml(QString::fromUtf8(xml)));
        r.setDataset(
            "d", Recordset({"cat", "n"}, {QVariantList{"A", 1}, QVariantList{"A", 2}, QVariantList{"B", 4}}));
        // Sum and count start again with each group: A gives 1 + 2 = 3 over 2 rows, B gives 4 over
        // 1. The last group's footer prints before the summary, whose sum covers all rows: 7.
        QCOMPARE(r.prepare().texts(),
                 QStringList({"组A", "行1", "行2", "小计A=3 2", "组B", "行4", "小计B=4 1", "总计=7"}));
    }

    void formatsValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::newRow("money") << QVariant(2.5) << "0.00"
                               << "2.50";
        // The double nearest to 2.675 lies slightly below it, so rounding the binary value would
        // give 2.67. The expected 2.68 requires rounding the decimal value.
        QTest::newRow("half up") << QVariant(2.675) << "0.00"
                                 << "2.68";
        // The minus sign goes before the currency sign, not between it and the digits.
        QTest::newRow("negative") << QVariant(-1234.5) << "￥#,##0.00"
                                  << "-￥1,234.50";
        QTest::newRow("optional decimals") << QVariant(2.0) << "0.##"
                                           << "2";
        QTest::newRow("some decimals") << QVariant(1.5) << "0.##"
                                       << "1.5";
        // A text that reads as a number is formatted like one; the next row shows that any other
        // text passes through with its blanks intact.
        QTest::newRow("number text") << QVariant("70") << "0.00"
                                     << "70.00";
        QTest::newRow("plain text") << QVariant("找    零") << "0.00"
                                    << "找    零";
        QTest::newRow("no format") << QVariant(1760.0) << ""
                                   << "1760";
        // The value rounds to zero, and the minus sign must go with it: the result is 0.00 and not
        // -0.00.
        QTest::newRow("negative zero") << QVariant(-0.001) << "0.00"
                                       << "0.00";
        QTest::newRow("date") << QVariant(QDate(2009, 5, 14)) << "yyyy年MM月dd日"
                              << "2009年05月14日";
        // Null prints as nothing, so a missing value cannot be mistaken for an amount of 0.00.
        QTest::newRow("null") << QVariant() << "0.00"
                              << "";
    }
    void formatsValues()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, text);
        QCOMPARE(Report::formatValue(value, format), text);
    }

    // Variables: the handler first, then fixed values by name without regard to case;
    // unanswered names print nothing.
    void variablesAndUnknownNames()
    {
        Report r;
        r.setTemplate(ReportTemplate::fromXml(
            R"(<report><page paper="roll58"/><band type="header" height="5"><text w="50">[开始日期]|[Title]|[无此变量]|[nods."x"]</text></band></report>)"));
        r.setVariable("开始日期", "2009-05-01");
        r.setVariable("TITLE", "fixed");
        // The bars keep the four places apart: after "fixed" come the unknown variable and the
        // field of an unbound dataset, both empty.
        QCOMPARE(r.prepare().texts(), QStringList{"2009-05-01|fixed||"});
        r.setValueHandler([](const QString& n, QVariant& v) {
            // The handler receives the name as the template spells it, "Title", not as setVariable
            // spelled it. Returning false for 开始日期 lets the fixed value print.
            if (n != "Title")
                return false;
            v = "handler";
            return true;
        });
        QCOMPARE(r.prepare().texts(), QStringList{"2009-05-01|handler||"});
    }

    // A missing template gives an empty report and no error; a broken one is an error.
    void missingAndBrokenTemplates()
    {
        Report r;
        bindReceipt(r, 2);
        // A file that is absent is reported by a false result, while a file that cannot be
        // understood throws ReportError, as below.
        QVERIFY(!r.loadFromFile(tmp("nothere/pos.fr3")));
        const ReportDocument doc = r.prepare();
        // Even without a template there is one blank page, so the export still produces a PDF with
        // a page in it.
        QCOMPARE(doc.pageCount(), 1);
        QVERIFY(doc.pages.first().items.isEmpty());
        r.exportPdf(tmp("empty.pdf"));
        QCOMPARE(pdfPages(tmp("empty.pdf")), 1);

        QFile f(tmp("broken.fr3"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The XML is well formed; the height that is not a number is what makes it fail. The
        // second file fails on an unknown band type.
        f.write("<report><band type=\"masterData\" height=\"x\"></band></report>");
        f.close();
        QVERIFY_THROWS_EXCEPTION(ReportError, r.loadFromFile(tmp("broken.fr3")));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write("<report><band type=\"nonsense\"/></report>");
        f.close();
        QVERIFY_THROWS_EXCEPTION(ReportError, r.loadFromFile(tmp("broken.fr3")));
    }

    // Printing to a printer that is not in the list is an error the caller reports.
    void printerBeyondListIsAnError()
    {
        Report r;
        r.loadFromFile(receiptTemplate());
        bindReceipt(r, 2);
        // Printers are numbered from 0, so the size of the list is the first index past its end.
        // This holds with no printers installed too, when 0 is already out of range.
        QVERIFY_THROWS_EXCEPTION(ReportError, r.printTo(QPrinterInfo::availablePrinters().size()));
        QVERIFY_THROWS_EXCEPTION(ReportError, r.printTo(-1));
    }

    // Saving keeps every setting and the documenting comment of the file.
    void templateRoundTrip()
    {
        ReportTemplate t;
        QString comment;
        QVERIFY(ReportTemplate::load(receiptTemplate(), &t, &comment));
        QVERIFY(comment.contains(QStringLiteral("Band types")));
        // The comment is held apart from the template, so it must be handed to save, or the copy
        // would come back without it.
        t.save(tmp("copy.fr3"), comment);
        ReportTemplate again;
        QString comment2;
        QVERIFY(ReportTemplate::load(tmp("copy.fr3"), &again, &comment2));
        // Comparing the generated XML covers every setting that toXml writes without naming each
        // one here.
        QCOMPARE(again.toXml(), t.toXml());
        QCOMPARE(comment2, comment);
        QCOMPARE(again.page.paper, QStringLiteral("roll80"));
        QCOMPARE(again.bands.size(), t.bands.size());
    }

    // The designer saves an edit to the same file and the next print shows it.
    void designerSavesEdit()
    {
        tp::test::MsgBoxRecorder box;
        const QString path = tmp("design.fr3");
        // QFile::copy refuses to overwrite an existing file, so a leftover has to go first.
        QFile::remove(path);
        QVERIFY(QFile::copy(receiptTemplate(), path));
        // The copy takes over the source's permissions, which may be read-only; the designer needs
        // to write to it.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

        Report sample;
        bindReceipt(sample, 2);
        ReportDesigner d(sample, path);
        // The paper list speaks as the page setup does; the receipt's own roll is chosen.
        auto* paper = d.findChild<QComboBox*>("cboPaper");
        QCOMPARE(paper->itemText(1), QStringLiteral("58 毫米卷纸"));
        QCOMPARE(paper->currentText(), QStringLiteral("80 毫米卷纸"));
        // A reference to the designer's own template, searched for the text named "billno" so that
        // the test does not depend on band order.
        const ReportTemplate& t = d.reportTemplate();
        int band = -1, text = -1;
        for (int b = 0; b < t.bands.size(); ++b)
            for (int i = 0; i < t.bands[b].texts.size(); ++i)
                if (t.bands[b].texts[i].name == QLatin1String("billno"))
                    band = b, text = i;
        QVERIFY(band >= 0);
        // Selecting the text loads its content into the edit field; changing the field then edits
        // the selected text, so the selection must come first.
        d.select(band, text);
        auto* edit = d.findChild<QPlainTextEdit*>("edtText");
        QVERIFY(edit);
        QCOMPARE(edit->toPlainText(), QStringLiteral("单号：[销售单号]"));
        edit->setPlainText(QStringLiteral("小票编号：[销售单号]"));
        QVERIFY(d.isModified());
        d.findChild<QPushButton*>("btnSave")->click();
        QVERIFY(!d.isModified());
        QCOMPARE(box.lastText(), QStringLiteral("保存完成！"));

        // A new Report reads the file back from disk, which proves the edit was saved and not just
        // held by the designer.
        Report r;
        QVERIFY(r.loadFromFile(path));
        bindReceipt(r, 2);
        r.exportPdf(tmp("designed.pdf"));
        const QString flat = squeezedLines(pdfText(tmp("designed.pdf"))).join('\n');
        QVERIFY2(flat.contains(QStringLiteral("小票编号：XS0905141230(退货)")), qPrintable(flat));
        // The new label 小票编号： does not contain 单号：, so finding the old label would mean that the
        // old text still prints.
        QVERIFY(!flat.contains(QStringLiteral("单号：")));
        QVERIFY(flat.contains(QStringLiteral("欢迎光临本店")));
    }

    // The preview shows the prepared pages and moves between them.
    void previewNavigates()
    {
        QVector<QVariantList> rows;
        for (int i = 1; i <= 200; ++i)
            rows << QVariantList{QString::number(i), QStringLiteral("货品%1").arg(i), 1.0};
        Report r;
        r.setTemplate(ReportTemplate::fromXml(QString::fromUtf8(kListTemplate)));
        r.setDataset("frxDBD_CurStorage", Recordset({"goodsid", "goodsname", "nmoney"}, rows));
        ReportPreview p(r);
        p.show();
        QVERIFY(p.pageCount() > 1);
        // Pages are counted from 1, so the last page equals pageCount() and the one before it
        // pageCount() - 1.
        QCOMPARE(p.currentPage(), 1);
        p.findChild<QAction*>("actLastPage")->trigger();
        QCOMPARE(p.currentPage(), p.pageCount());
        p.findChild<QAction*>("actPriorPage")->trigger();
        QCOMPARE(p.currentPage(), p.pageCount() - 1);
        QVERIFY(
            p.findChild<QLabel*>("lblPage")->text().contains(QStringLiteral("共 %1 页").arg(p.pageCount())));
    }
    // Page setup opens on the report's own paper: OK without a change keeps the 80 mm
    // roll and its margins; choosing A4 gives A4 pages.
    void pageSetupKeepsTheReportsPaper()
    {
        Report r;
        QVERIFY(r.loadFromFile(receiptTemplate()));
        bindReceipt(r, 3);
        // A copy taken before the dialog opens, so the settings afterwards can be compared with it
        // one by one.
        const ReportPage before = r.reportTemplate().page;
        QVERIFY(before.isRoll());
        ReportPreview p(r);
        const QSizeF sizeBefore = p.document().pages.first().size;
        QCOMPARE(sizeBefore.width(), 80.0);

        // Set up before the action is triggered: a modal dialog holds trigger() until it closes,
        // so this function has to work inside it and close it.
        tp::test::whenModal([](QWidget* dlg) {
            auto* paper = dlg->findChild<QComboBox*>("cboPaper");
            QVERIFY(paper);
            QCOMPARE(paper->currentData().toString(), QStringLiteral("roll80"));
            QCOMPARE(dlg->findChild<QDoubleSpinBox*>("spnWidth")->value(), 80.0);
            static_cast<QDialog*>(dlg)->accept();
        });
        p.findChild<QAction*>("actPageSetup")->trigger();
        const ReportPage after = p.report().reportTemplate().page;
        QCOMPARE(after.paper, before.paper);
        QCOMPARE(after.landscape, before.landscape);
        QCOMPARE(after.marginLeft, before.marginLeft);
        QCOMPARE(after.marginTop, before.marginTop);
        QCOMPARE(after.marginRight, before.marginRight);
        QCOMPARE(after.marginBottom, before.marginBottom);
        // Accepting the unchanged dialog must leave the laid-out page the same size, including the
        // height that the roll took from its content.
        QCOMPARE(p.document().pages.first().size, sizeBefore);

        // The receipt is laid out for 80 mm: on a 58 mm roll its right side would be lost, and
        // the page setup says so.
        tp::test::whenModal([](QWidget* dlg) {
            auto* paper = dlg->findChild<QComboBox*>("cboPaper");
            auto* tooWide = dlg->findChild<QLabel*>("lblTooWide");
            QVERIFY(tooWide);
            QVERIFY(!tooWide->isVisible());
            // The paper is picked by its stored key and not by the label shown, and the warning
            // must appear at once, before the dialog is accepted.
            paper->setCurrentIndex(paper->findData(QStringLiteral("roll58")));
            QVERIFY(tooWide->isVisible());
            QVERIFY2(tooWide->text().contains(QStringLiteral("超过所选纸张的可打印宽度")),
                     qPrintable(tooWide->text()));
            // Cancelled, so the 58 mm choice is not carried into the next dialog.
            static_cast<QDialog*>(dlg)->reject();
        });
        p.findChild<QAction*>("actPageSetup")->trigger();
        tp::test::whenModal([](QWidget* dlg) {
            auto* paper = dlg->findChild<QComboBox*>("cboPaper");
            paper->setCurrentIndex(paper->findData(QStringLiteral("A4")));
            static_cast<QDialog*>(dlg)->accept();
        });
        p.findChild<QAction*>("actPageSetup")->trigger();
        // Page sizes are in millimetres; A4 upright replaces both the roll's width and its
        // content-driven height.
        QCOMPARE(p.document().pages.first().size, QSizeF(210, 297));
    }

    // The designer shows a template's real page size, asks before deleting a band with
    // texts, offers Save, Discard and Cancel on closing, and marks the selection.
    void designerTellsTheTruth()
    {
        tp::test::MsgBoxRecorder box;
        const QString path = tmp("truth.fr3");
        QFile::remove(path);
        QVERIFY(QFile::copy(receiptTemplate(), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        // The bytes are read before the designer opens the file, to be compared at the end with
        // what is left after Discard.
        const QByteArray original = [&] {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        Report sample;
        bindReceipt(sample, 2);
        ReportDesigner d(sample, path);
        d.show();

        // Index -1 selects the page itself instead of a band, which fills the page size fields.
        d.select(-1);
        auto* w = d.findChild<QDoubleSpinBox*>("spnPageWidth");
        auto* h = d.findChild<QDoubleSpinBox*>("spnPageHeight");
        QCOMPARE(w->value(), 80.0);
        // A roll has no fixed height, so 0 is shown. Width is locked because the named paper sets
        // it.
        QCOMPARE(h->value(), 0.0);
        QVERIFY(!w->isEnabled());
        // Filling in the fields by program must not count as an edit, or closing an untouched
        // template would ask to save it.
        QVERIFY(!d.isModified());

        // Finds the first band holding texts, since the question before deletion is expected for
        // such a band.
        int band = -1;
        for (int b = 0; b < d.reportTemplate().bands.size() && band < 0; ++b)
            if (!d.reportTemplate().bands[b].texts.isEmpty())
                band = b;
        QVERIFY(band >= 0);
        const int bands = d.reportTemplate().bands.size();

        // The selection is framed where it printed.
        d.select(band, 0);
        QVERIFY(!d.document().markedAreas(0).isEmpty());
        d.select(band);
        QVERIFY(!d.document().markedAreas(0).isEmpty());

        // The answer has to be set before the click, because the question is asked and answered
        // within it. No keeps the band; the second click, answered Yes, removes it.
        box.setNextAnswer(QMessageBox::No);
        d.findChild<QPushButton*>("btnDelete")->click();
        QVERIFY(box.lastText().startsWith(QStringLiteral("删除该区域")));
        QCOMPARE(d.reportTemplate().bands.size(), bands);
        box.setNextAnswer(QMessageBox::Yes);
        d.findChild<QPushButton*>("btnDelete")->click();
        QCOMPARE(d.reportTemplate().bands.size(), bands - 1);
        QVERIFY(d.isModified());

        // Cancel goes back to editing; Discard closes and leaves the file as it was.
        box.clear();
        // The recorder was cleared just before, so the count of one below covers the closing
        // question alone and not the two about deletion.
        box.setNextAnswer(QMessageBox::Cancel);
        d.findChild<QPushButton*>("btnClose")->click();
        QVERIFY(d.isVisible());
        QCOMPARE(box.calls().size(), 1);
        QCOMPARE(box.calls().first().buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        box.setNextAnswer(QMessageBox::Discard);
        d.findChild<QPushButton*>("btnClose")->click();
        QVERIFY(!d.isVisible());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The deleted band existed only in the designer's memory; after Discard the file must
        // match byte for byte.
        QCOMPARE(f.readAll(), original);
    }

    // A band's type is chosen through the dialogs like every other choice; Cancel adds none.
    void designerAddsBandsThroughTheDialogs()
    {
        tp::test::MsgBoxRecorder box;
        tp::test::DialogScript dialogs;
        Report sample;
        bindReceipt(sample, 2);
        // Opened on the shared receipt template itself and not on a copy, so this test must never
        // save.
        ReportDesigner d(sample, receiptTemplate());
        d.show();
        const int bands = d.reportTemplate().bands.size();
        const auto count = [&d](ReportBand::Type type) {
            int n = 0;
            for (const ReportBand& b : d.reportTemplate().bands)
                n += b.type == type ? 1 : 0;
            return n;
        };
        const int footers = count(ReportBand::PageFooter);
        // Answers are queued before addBand, which asks for the type and returns only once it has
        // one or is cancelled.
        dialogs.cancelNext();
        d.addBand();
        QCOMPARE(d.reportTemplate().bands.size(), bands);
        QVERIFY(!d.isModified());
        dialogs.answerNext(QStringLiteral("页脚"));
        d.addBand();
        QCOMPARE(d.reportTemplate().bands.size(), bands + 1);
        QCOMPARE(count(ReportBand::PageFooter), footers + 1);
        QCOMPARE(dialogs.calls().size(), 2);
        // Two dialogs have been asked so far, the cancelled one at index 0 and the answered one at
        // index 1.
        const tp::DialogCall call = dialogs.calls().at(1);
        QCOMPARE(call.kind, tp::DialogKind::Choice);
        QCOMPARE(call.caption, QStringLiteral("添加区域"));
        QCOMPARE(call.prompt, QStringLiteral("区域类型："));
        // The type offered first is 表头, so the 页脚 added above came from the answer and not from
        // the preset.
        QCOMPARE(call.start, QStringLiteral("表头"));
        QVERIFY(call.items.contains(QStringLiteral("主数据")));
        // An answer that is none of the types adds nothing.
        dialogs.answerNext(QStringLiteral("别的"));
        d.addBand();
        QCOMPARE(d.reportTemplate().bands.size(), bands + 1);
        // The added band counts as a change, so closing asks; Discard leaves the template used by
        // the other tests as it was.
        box.setNextAnswer(QMessageBox::Discard);
        d.findChild<QPushButton*>("btnClose")->click();
    }
};

QTEST_MAIN(TestReport)
#include "test_report.moc"
