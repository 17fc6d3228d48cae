/*
 * Checks WorkbookReader against prepared .xls files: sheet names, titles, typed cell values and
 * the errors raised for columns or files that cannot be used. A test opens a workbook by name
 * through fixture(), reads a sheet into a WorkbookTable and then asks that table for cells by row
 * number and column title. The value kinds and the bad files are table-driven: Qt Test runs the
 * function ending in _data first, then the test of the same name once for each row it added.
 */
#include "WorkbookReader.h"

#include <QtTest>

using namespace tp;

namespace
{
QString fixture(const QString& name)
{
    // TP_SOURCE_DIR must hold the source folder when the tests run. Unset, it gives an empty text,
    // the path starts at /tests and no fixture is found.
    return qEnvironmentVariable("TP_SOURCE_DIR") + QStringLiteral("/tests/fixtures/workbooks/") + name;
}
} // namespace

class TestWorkbookReader : public QObject
{
    Q_OBJECT
private slots:
    void readsSheetsTitlesAndCells();
    void valueKinds_data();
    void valueKinds();
    void emptyFirstSheetGivesNoRows();
    void missingColumnIsNamed();
    void badFilesRaiseClearErrors_data();
    void badFilesRaiseClearErrors();
};

void TestWorkbookReader::readsSheetsTitlesAndCells()
{
    WorkbookReader book(fixture(QStringLiteral("goods.xls")));
    QCOMPARE(book.sheetNames(), QStringList({QStringLiteral("张三"), QStringLiteral("Sheet2")}));
    const WorkbookTable t = book.readFirstSheet();
    QCOMPARE(t.sheetName, QStringLiteral("张三"));
    // Titles come from the sheet's title row, which is not counted as data, so the three rows
    // below are numbered 0 to 2.
    QCOMPARE(t.titles, QStringList({"商品编号", "商品名称", "售价", "折扣", "数量", "日期"}));
    QCOMPARE(t.rowCount(), 3);

    // Codes stored as numbers read back as the code, not as "1001.0".
    QCOMPARE(t.cell(0, QStringLiteral("商品编号")).text(), QStringLiteral("1001"));
    // Thirteen digits do not fit a 32-bit integer, and the code must still come back whole,
    // without an exponent or a decimal part.
    QCOMPARE(t.cell(2, QStringLiteral("商品编号")).text(), QStringLiteral("6901234567892"));
    QCOMPARE(t.cell(1, QStringLiteral("商品编号")).text(), QStringLiteral("A-02"));
    QCOMPARE(t.cell(1, QStringLiteral("商品名称")).text(), QStringLiteral("雪碧 330ml"));
    QVERIFY(t.cell(2, QStringLiteral("商品名称")).isEmpty());

    bool ok = false;
    QCOMPARE(t.cell(1, QStringLiteral("售价")).number(&ok), 12.25);
    QVERIFY(ok);
    QCOMPARE(t.cell(1, QStringLiteral("折扣")).text(), QStringLiteral("0.9"));
    QCOMPARE(t.cell(1, QStringLiteral("数量")).number(), -1.0);
    QCOMPARE(t.cell(2, QStringLiteral("数量")).number(), 1.5);
    QCOMPARE(t.cell(0, QStringLiteral("日期")).type, WorkbookCell::Date);
    QCOMPARE(t.cell(0, QStringLiteral("日期")).text(), QStringLiteral("2024-03-15"));
    QVERIFY(t.cell(1, QStringLiteral("日期")).isEmpty());
    // ok is still true from the price read above, so number() itself has to clear it for an empty
    // cell.
    t.cell(2, QStringLiteral("商品名称")).number(&ok);
    QVERIFY(!ok);

    // Titles are found trimmed and without regard to case; the second sheet reads too.
    QCOMPARE(t.column(QStringLiteral(" 数量 ")), 4);
    // Sheets are counted from 0, so 1 is Sheet2.
    QCOMPARE(book.readSheet(1).titles, QStringList({QStringLiteral("联系人")}));
}

void TestWorkbookReader::valueKinds_data()
{
    // kind is the key that finds the row in kinds.xls. The type travels as a plain int, which is
    // why the enum values are cast here and in the comparison.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    // A Date cell's text holds only the parts that apply: day and time here, the time alone in the
    // next row, the day alone in the one after.
    QTest::newRow("date and time") << "datetime" << int(WorkbookCell::Date) << "2024-03-15 13:45:30";
    QTest::newRow("time") << "time" << int(WorkbookCell::Date) << "08:05:09";
    QTest::newRow("month and year") << "month" << int(WorkbookCell::Date) << "2023-12-31";
    // Letters inside quotes in a number format are literal text, so they must not turn an amount
    // into a date.
    QTest::newRow("quoted letters are no date") << "money" << int(WorkbookCell::Real) << "1234.5";
    QTest::newRow("true") << "true" << int(WorkbookCell::Integer) << "1";
    QTest::newRow("false") << "false" << int(WorkbookCell::Integer) << "0";
    // Texts over several CONTINUE records, one and two bytes a character.
    QTest::newRow("long one-byte text")
        << "ascii" << int(WorkbookCell::Text) << QStringLiteral("abcdefghij").repeated(2000);
    // 汉字 repeated 9000 times is 18000 characters, or 36000 bytes at two bytes each; the one-byte
    // text above is 20000 bytes.
    QTest::newRow("long Chinese text")
        << "chinese" << int(WorkbookCell::Text) << QStringLiteral("汉字").repeated(9000);
    // Formulas give the value stored with them.
    QTest::newRow("formula text") << "formula text" << int(WorkbookCell::Text) << QStringLiteral("公式结果");
    QTest::newRow("formula number") << "formula number" << int(WorkbookCell::Real) << "42.5";
    QTest::newRow("formula truth value") << "formula true" << int(WorkbookCell::Integer) << "1";
    // One wide character sits between two narrow runs, 8215 + 1 + 9000 = 17216 characters in all,
    // so the reader cannot assume one width for the whole text.
    QTest::newRow("width changes in a record")
        << "mixed" << int(WorkbookCell::Text)
        << QString(8215, 'x') + QStringLiteral("中") + QString(9000, 'y');
}

void TestWorkbookReader::valueKinds()
{
    QFETCH(QString, kind);
    QFETCH(int, type);
    QFETCH(QString, text);
    // The reader is a temporary that is gone after this statement, so the table must be usable
    // without it.
    const WorkbookTable t = WorkbookReader(fixture(QStringLiteral("kinds.xls"))).readFirstSheet();
    // The first row with the wanted kind decides the test and returns. Running out of rows is a
    // failure, so a kind absent from the workbook cannot pass unnoticed.
    for (int r = 0; r < t.rowCount(); ++r) {
        if (t.cell(r, QStringLiteral("种类")).text() != kind)
            continue;
        const WorkbookCell c = t.cell(r, QStringLiteral("值"));
        QCOMPARE(int(c.type), type);
        QCOMPARE(c.text(), text);
        return;
    }
    QFAIL("kind not in the workbook");
}

void TestWorkbookReader::emptyFirstSheetGivesNoRows()
{
    WorkbookReader book(fixture(QStringLiteral("empty_sheet.xls")));
    const WorkbookTable t = book.readFirstSheet();
    QCOMPARE(t.sheetName, QStringLiteral("Sheet1"));
    QVERIFY(t.titles.isEmpty());
    QCOMPARE(t.rowCount(), 0);
}

void TestWorkbookReader::missingColumnIsNamed()
{
    const WorkbookTable t = WorkbookReader(fixture(QStringLiteral("goods.xls"))).readFirstSheet();
    try {
        // The first title exists and the other two do not. One error must name both missing
        // titles, in the order asked for.
        t.requireColumns({QStringLiteral("商品编号"), QStringLiteral("单价"), QStringLiteral("联系电话")});
        QFAIL("no error");
    } catch (const WorkbookError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("“单价”、“联系电话”")), qPrintable(e.message()));
    }
    // An unknown title throws, unlike an empty cell in a known column, which is simply returned as
    // empty.
    QVERIFY_THROWS_EXCEPTION(WorkbookError, t.cell(0, QStringLiteral("单价")));
}

void TestWorkbookReader::badFilesRaiseClearErrors_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << QStringLiteral("no-such-file.xls") << QStringLiteral("文件不存在");
    QTest::newRow("random bytes") << QStringLiteral("random.xls")
                                  << QStringLiteral("不是Excel 97-2003工作簿");
    QTest::newRow("truncated") << QStringLiteral("truncated.xls") << QString();
    QTest::newRow("password") << QStringLiteral("password.xls") << QStringLiteral("密码保护");
    QTest::newRow("text file") << QStringLiteral("make_workbooks.py")
                               << QStringLiteral("不是Excel 97-2003工作簿");
}

void TestWorkbookReader::badFilesRaiseClearErrors()
{
    QFETCH(QString, file);
    QFETCH(QString, reason);
    try {
        // Opening and reading share the try block, so the error may come from either step.
        WorkbookReader book(fixture(file));
        book.readFirstSheet();
        QFAIL("no error");
    } catch (const WorkbookError& e) {
        // The message must open with the bare file name, although the reader was given the full
        // path.
        QVERIFY2(e.message().startsWith(QStringLiteral("无法读取Excel文件“%1”：").arg(file)),
                 qPrintable(e.message()));
        QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
    }
}

QTEST_MAIN(TestWorkbookReader)
#include "test_workbookreader.moc"
