/*
 * Checks the export of a grid to xls, text and HTML files. The xls file is written from one sample
 * table and read back twice, by the program's own reader and by Python's xlrd, so an error shared
 * by writer and reader would still show. Numbers are compared by the cell's value, and texts by
 * its displayed text. The remaining tests cover file names, exact text and HTML output, failed
 * writes and the row limit of a sheet.
 */
#include "GridExport.h"
#include "WorkbookReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace tp;

namespace
{
// Prefers the system interpreter over whichever python3 comes first in the PATH, and falls back to
// the PATH lookup.
QString python()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

// QString::number keeps six significant digits by default, so 1234567.8912 gets the text
// 1.23457e+06 while the value stays whole. That is why the read-back tests compare numbers by
// value.
GridCell num(double v)
{
    return GridCell{v, QString::number(v)};
}
GridCell text(const QString& s)
{
    return GridCell{s, s};
}
// A null value, unlike text(QString()), whose value is a string without characters. The read-back
// tests expect both to come back as an empty cell.
GridCell none()
{
    return GridCell{QVariant(), QString()};
}

// A table with Chinese text, negative and fractional numbers, empty cells, a text longer
// than one record and enough distinct texts to spread the string table over several records.
GridTable sampleTable()
{
    GridTable t;
    t.titles = QStringList{"编号", "名称", "金额", "数量", "备注"};
    t.rows.append({text("G001"), text("可口可乐"), num(-12.5), num(3), text("a<b>&\"c\"")});
    // Holds an integer variant where the other numbers are doubles, so both kinds pass through the
    // writer.
    t.rows.append({text("G002"), none(), num(0.1), GridCell{qint64(-7), "-7"}, text(QString())});
    t.rows.append({num(1001), text("雪碧 330ml"), num(1234567.8912), num(0), none()});
    // 6000 characters at two bytes each are 12000 bytes, more than the 8224 a BIFF8 record can
    // hold, so the text has to continue in a further record.
    t.rows.append({text("G004"), text(QString(6000, QChar(0x4E2D))), num(1e-5), num(-0.25), text("末行")});
    // Each pass adds two new texts, 3000 in all.
    for (int i = 0; i < 1500; ++i)
        t.rows.append({text(QStringLiteral("商品%1").arg(i)), text(QStringLiteral("名称%1").arg(i * 7)),
                       num(i * 0.01), num(-i), none()});
    return t;
}
} // namespace

class TestGridExport : public QObject
{
    Q_OBJECT
private slots:
    void fileNameRule_data();
    void fileNameRule();
    void xlsReadsBackThroughWorkbookReader();
    void xlsReadsBackThroughXlrd();
    void txtAndHtmHoldTheRows();
    void failedWriteRaises();
    void tooManyRowsIsRefused();

private:
    // Shared by the tests, so each uses file names of its own. The folder is deleted along with
    // the test object.
    QTemporaryDir m_dir;
};

void TestGridExport::fileNameRule_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain txt") << "/tmp/list" << int(ExportFormat::Txt) << "/tmp/list.txt";
    QTest::newRow("upper case kept") << "/tmp/list.TXT" << int(ExportFormat::Txt) << "/tmp/list.TXT";
    // A different extension is kept and the right one added after it, not put in its place.
    QTest::newRow("other extension") << "/tmp/list.xls" << int(ExportFormat::Htm) << "/tmp/list.xls.htm";
    // The name ends in "txt" without a dot, which must not count as an extension.
    QTest::newRow("ends in letters only")
        << "/tmp/reporttxt" << int(ExportFormat::Txt) << "/tmp/reporttxt.txt";
    QTest::newRow("xls") << "/tmp/会员" << int(ExportFormat::Xls) << "/tmp/会员.xls";
}

void TestGridExport::fileNameRule()
{
    QFETCH(QString, chosen);
    QFETCH(int, format);
    QFETCH(QString, expected);
    QCOMPARE(exportFileName(chosen, ExportFormat(format)), expected);
}

void TestGridExport::xlsReadsBackThroughWorkbookReader()
{
    const GridTable t = sampleTable();
    const QString file = m_dir.filePath("reader.xls");
    writeXls(file, t);

    WorkbookReader book(file);
    QCOMPARE(book.sheetNames(), QStringList{"Sheet1"});
    const WorkbookTable back = book.readFirstSheet();
    QCOMPARE(back.titles, t.titles);
    // The title row is not part of the count on either side.
    QCOMPARE(back.rowCount(), t.rows.size());
    for (int r = 0; r < t.rows.size(); ++r) {
        for (int c = 0; c < t.titles.size(); ++c) {
            const GridCell& want = t.rows.at(r).at(c);
            // The reader may return a row shorter than the titles, for instance when its last
            // cells are empty; a missing cell counts as an empty one.
            const WorkbookCell got = c < back.rows.at(r).size() ? back.rows.at(r).at(c) : WorkbookCell();
            const QString where = QStringLiteral("row %1 col %2").arg(r).arg(c);
            if (want.value.typeId() == QMetaType::QString || want.value.isNull()) {
                QVERIFY2(got.type == (want.text.isEmpty() ? WorkbookCell::Empty : WorkbookCell::Text),
                         qPrintable(where));
                QVERIFY2(got.text() == want.text, qPrintable(where));
            } else {
                // Either number type will do, since the sheet does not have to remember whether a
                // value began as an integer.
                QVERIFY2(got.type == WorkbookCell::Integer || got.type == WorkbookCell::Real,
                         qPrintable(where));
                // Compared without tolerance: values such as 0.1 and 1e-5 must come back as
                // exactly the same double.
                QVERIFY2(got.number() == want.value.toDouble(), qPrintable(where));
            }
        }
    }
}

void TestGridExport::xlsReadsBackThroughXlrd()
{
    const GridTable t = sampleTable();
    const QString file = m_dir.filePath("xlrd.xls");
    writeXls(file, t);

    // Prints one JSON array: first the list of sheet names, then for each sheet row a list of type
    // and value pairs.
    const QString script = QStringLiteral(
        "import json, sys, xlrd\n"
        "b = xlrd.open_workbook(sys.argv[1])\n"
        "s = b.sheet_by_index(0)\n"
        "out = [b.sheet_names()] + [[[c.ctype, c.value] for c in s.row(r)] for r in range(s.nrows)]\n"
        "sys.stdout.buffer.write(json.dumps(out, ensure_ascii=False).encode('utf-8'))\n");
    QProcess p;
    p.start(python(), {"-c", script, file});
    // Also false when the process could not start, so a missing Python fails here. A missing xlrd
    // gives a non-zero exit code, and its error text is shown below.
    QVERIFY(p.waitForFinished(60000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    const QJsonArray rows = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    // Two more than the data rows: the sheet names and the title row.
    QCOMPARE(rows.size(), t.rows.size() + 2);
    QCOMPARE(rows.at(0).toArray().at(0).toString(), QStringLiteral("Sheet1"));
    // Row 0 is the title row, at index 1 of the array, so data row r is asked for as r + 1 and
    // lies at index r + 2. A cell past the end of a short row becomes type 0 with an empty text.
    auto cellOf = [&](int r, int c) {
        const QJsonArray row = rows.at(r + 1).toArray();
        return c < row.size() ? row.at(c).toArray() : QJsonArray{0, ""};
    };
    for (int c = 0; c < t.titles.size(); ++c)
        QCOMPARE(cellOf(0, c).at(1).toString(), t.titles.at(c));
    for (int r = 0; r < t.rows.size(); ++r) {
        for (int c = 0; c < t.titles.size(); ++c) {
            const GridCell& want = t.rows.at(r).at(c);
            const QJsonArray got = cellOf(r + 1, c);
            const QString where = QStringLiteral("row %1 col %2").arg(r).arg(c);
            if (want.value.typeId() == QMetaType::QString || want.value.isNull()) {
                QVERIFY2(got.at(0).toInt() == (want.text.isEmpty() ? 0 : 1),
                         qPrintable(where)); // empty / text
                QVERIFY2(got.at(1).toString() == want.text, qPrintable(where));
            } else {
                QVERIFY2(got.at(0).toInt() == 2, qPrintable(where)); // number
                // Python writes a float with enough digits to restore it, so the detour through
                // JSON still allows an exact comparison.
                QVERIFY2(got.at(1).toDouble() == want.value.toDouble(), qPrintable(where));
            }
        }
    }
}

void TestGridExport::txtAndHtmHoldTheRows()
{
    GridTable t;
    t.titles = QStringList{"编号", "金额"};
    // Value and text differ on purpose: the text and HTML exports must write the displayed ￥12.50,
    // not 12.5.
    t.rows.append({text("G001"), GridCell{12.5, "￥12.50"}});
    t.rows.append({text("<b>\"甲\"&乙</b>"), GridCell{QVariant(), QString()}});
    t.rows.append({text("x\ty"), GridCell{-3.0, "-￥3.00"}});

    const QString txt = m_dir.filePath("a.txt");
    writeTxt(txt, t);
    QFile f(txt);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Fixes the file byte for byte: the UTF-8 mark, tabs between cells and CRLF after each row. An
    // empty last cell still gets its tab, and the tab inside "x\ty" becomes a space, as it would
    // otherwise start a new column.
    QCOMPARE(f.readAll(), QByteArray("\xEF\xBB\xBF") +
                              QStringLiteral("编号\t金额\r\nG001\t￥12.50\r\n<b>\"甲\"&乙</b>\t\r\n"
                                             "x y\t-￥3.00\r\n")
                                  .toUtf8());
    f.close();

    const QString htm = m_dir.filePath("a.htm");
    writeHtm(htm, t);
    QFile h(htm);
    QVERIFY(h.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(h.readAll());
    QVERIFY(page.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    QVERIFY(page.contains(QStringLiteral("<tr><th>编号</th><th>金额</th></tr>")));
    // The cell is aligned right although its text begins with a currency sign, so the alignment
    // follows the numeric value.
    QVERIFY(page.contains(QStringLiteral("<tr><td>G001</td><td align=\"right\">￥12.50</td></tr>")));
    QVERIFY(
        page.contains(QStringLiteral("<tr><td>&lt;b&gt;&quot;甲&quot;&amp;乙&lt;/b&gt;</td><td></td></tr>")));
    QVERIFY(!page.contains(QStringLiteral("<b>\"甲\"")));
    // One title row and three data rows.
    QCOMPARE(page.count(QStringLiteral("<tr>")), 4);
}

void TestGridExport::failedWriteRaises()
{
    GridTable t;
    t.titles = QStringList{"a"};
    // The parent folders do not exist, so no format can create its file there.
    const QString bad = m_dir.filePath("no/such/folder/x");
    for (ExportFormat f : {ExportFormat::Xls, ExportFormat::Txt, ExportFormat::Htm}) {
        try {
            writeExport(bad + "." + exportExtension(f), f, t);
            QFAIL("no error");
        } catch (const ExportError& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("导出文件写入失败")), qPrintable(e.message()));
        }
    }
    // An existing file stays as it was when a write fails part-way.
    const QString keep = m_dir.filePath("keep.xls");
    QFile k(keep);
    QVERIFY(k.open(QIODevice::WriteOnly));
    k.write("old");
    k.close();
    GridTable huge;
    huge.titles = QStringList{"a"};
    // 70000 rows are more than a sheet can hold, so writeXls raises; the rows themselves can stay
    // empty.
    huge.rows.resize(70000);
    QVERIFY_THROWS_EXCEPTION(ExportError, writeXls(keep, huge));
    QVERIFY(k.open(QIODevice::ReadOnly));
    QCOMPARE(k.readAll(), QByteArray("old"));
}

void TestGridExport::tooManyRowsIsRefused()
{
    GridTable t;
    t.titles = QStringList{"a"};
    t.rows.resize(65535); // with the title row exactly the sheet's limit
    QVERIFY(!buildBiff8Workbook(t, "Sheet1").isEmpty());
    // With the title row this makes 65537 rows, one over the limit.
    t.rows.resize(65536);
    try {
        buildBiff8Workbook(t, "Sheet1");
        QFAIL("no error");
    } catch (const ExportError& e) {
        QVERIFY(e.message().contains(QStringLiteral("65536")));
    }
}

QTEST_MAIN(TestGridExport)
#include "test_gridexport.moc"
