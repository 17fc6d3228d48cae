// Workbooks through the cashier's import: damaged and hostile files give rows or a message
// (the process stays up, each file is read in bounded time and memory), and the program's own
// largest export reads back cell for cell.

#include "GridExport.h"
#include "PosFixture.h"
#include "PosSession.h"
#include "SaleLineImport.h"
#include "TestSupport.h"
#include "WorkbookReader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

using namespace tp;
using namespace tp::pos;
using namespace tp::test::pos;

namespace
{

// The path hangs on TP_SOURCE_DIR: an unset variable gives an empty prefix, so the folder is
// looked for under the root directory and the listings come back empty.
QString fixtures(const QString& folder)
{
    return qEnvironmentVariable("TP_SOURCE_DIR") + QStringLiteral("/tests/fixtures/") + folder;
}

// Linux reports ru_maxrss in kilobytes, hence the division by 1024. The figure is the highest
// resident size since the process started and never falls, so it includes whatever ran before the
// call.
qint64 peakMemoryMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return qint64(u.ru_maxrss) / 1024;
}

// A program folder with three goods and an open sale. dir is declared before session, so it is
// built first and destroyed last, and the session never outlives the folder. The goods ids are the
// same three that largestExportReadsBackEqual writes to its sheet; change them in both places.
struct TestShop {
    tp::test::TestProgramDir dir;
    PosSession session;
    TestShop()
    {
        addGoods(dir.db(), goods(QStringLiteral("G001"), QStringLiteral("甲"), 15));
        addGoods(dir.db(), goods(QStringLiteral("1001"), QStringLiteral("数字编号"), 4));
        addGoods(dir.db(), goods(QStringLiteral("条码-长"), QStringLiteral("乙"), 2));
        session.newSale(tp::currentShop());
    }
};

// The outcome of reading one file: its rows, or the reader's message.
QString readAll(const QString& file, int* rows)
{
    try {
        const WorkbookReader book(file);
        // Row counts are added to *rows, so callers start it at 0. When a later sheet throws, the
        // rows of the sheets before it stay counted although a message is returned.
        for (int i = 0; i < book.sheetNames().size(); ++i)
            *rows += book.readSheet(i).rowCount();
        // An empty string stands for success; both tests that call this tell a read file from a
        // refused one by it.
        return QString();
    } catch (const WorkbookError& e) {
        return e.message();
    }
}

} // namespace

class TestWorkbookImport : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the slots in declaration order. This one measures the peak memory of the whole
    // process, so it stays ahead of largestExportReadsBackEqual, whose big table would otherwise
    // count towards the limit.
    void hostileWorkbooksGiveRowsOrAMessage();
    void knownDamageGivesItsMessage_data();
    void knownDamageGivesItsMessage();
    void largestExportReadsBackEqual();
    void tooLongCellIsRefusedByTheExport();
};

void TestWorkbookImport::hostileWorkbooksGiveRowsOrAMessage()
{
    QStringList files;
    for (const QString& folder :
         {QStringLiteral("workbooks/hostile"), QStringLiteral("workbooks"), QStringLiteral("sale_lines")}) {
        // The listing does not descend into subfolders, so "workbooks" does not bring in the
        // hostile files a second time.
        const QDir dir(fixtures(folder));
        for (const QString& f : dir.entryList({QStringLiteral("*.xls")}, QDir::Files, QDir::Name))
            files << dir.filePath(f);
    }
    // Without this floor, a wrong path would leave the loop with few or no files to check.
    QVERIFY2(files.size() > 250, qPrintable(QString::number(files.size())));

    TestShop shop;
    int read = 0;
    for (const QString& file : files) {
        const QString name = QFileInfo(file).fileName();
        QElapsedTimer timer;
        timer.start();
        int rows = 0;
        const QString message = readAll(file, &rows);
        if (message.isEmpty())
            ++read;
        else
            QVERIFY2(message.startsWith(QStringLiteral("无法读取Excel文件“%1”：").arg(name)),
                     qPrintable(message));

        // Each file needs an empty cart, because the line count is compared with this import's
        // r.added alone. Lines left from the file before would break that comparison.
        shop.session.newSale(tp::currentShop());
        // The file is read a second time, now by way of the import, so the time limit below covers
        // both readings.
        const SaleLineImportResult r = importSaleLines(tp::currentShop(), shop.session, file);
        QVERIFY2(!r.outcome.text.isEmpty(), qPrintable(name));
        QVERIFY2(r.outcome.ok == (r.outcome.kind == MsgIcon::Information), qPrintable(name));
        QCOMPARE(shop.session.cart().count(), r.added);
        for (int i = 0; i < shop.session.cart().count(); ++i) {
            const SaleLine& l = shop.session.cart().at(i);
            // A NaN or infinity taken into a line would spread to every sum made from it.
            QVERIFY2(std::isfinite(l.saleprice) && std::isfinite(l.rebate) && std::isfinite(l.amount),
                     qPrintable(name));
        }
        // A damaged file never hangs the import (how fast it is refused is the benchmark's to say).
        QVERIFY2(timer.elapsed() < 60000,
                 qPrintable(QStringLiteral("%1: %2 ms").arg(name).arg(timer.elapsed())));
    }
    QVERIFY(read > 20); // the damage leaves some files readable: those are read, not refused
    QVERIFY2(peakMemoryMb() < 512, qPrintable(QStringLiteral("%1 MB").arg(peakMemoryMb())));
}

void TestWorkbookImport::knownDamageGivesItsMessage_data()
{
    // QFETCH looks the columns up by these names. The file column holds the name without folder or
    // extension, which the test adds.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason"); // empty: the file reads
    const QString beyond = QStringLiteral("超出Excel 97-2003工作表的上限（65536行、256列）");
    const QString damaged = QStringLiteral("工作簿内容已损坏");
    const QString broken = QStringLiteral("文件已损坏或不完整");
    QTest::newRow("2^31 rows claimed") << "dims-rows-2147483648" << beyond;
    QTest::newRow("257 columns claimed") << "dims-cols-257" << beyond;
    QTest::newRow("a cell in column 301") << "dims-cell-col-300" << beyond;
    QTest::newRow("a run of numbers past column 256") << "dims-mulrk-past-col-255" << beyond;
    // Indexes count from 0, so row 65535 and column 255 are the 65536th row and 256th column: the
    // last cell inside the limit, which has to read.
    QTest::newRow("the last cell of a sheet") << "dims-cell-row-65535-col-255" << QString();
    // Both dimensions are within the sheet's limits, but 20,000 rows by 256 columns span 5,120,000
    // cells, more than 4,194,304. At full width, 16,384 rows reach that number exactly.
    QTest::newRow("a value far right in 20000 rows")
        << "dims-every-row-at-col-255" << QStringLiteral("单元格太多（超过4194304个）");
    // A false count is not itself a reason to refuse: this file has to give rows.
    QTest::newRow("string count 2^32-1") << "sst-count-huge" << QString();
    QTest::newRow("string index past the table") << "sst-index-outside" << damaged;
    QTest::newRow("string longer than its data") << "sst-string-length-huge" << damaged;
    QTest::newRow("continue records without text") << "sst-continue-empty" << damaged;
    QTest::newRow("price NaN") << "rec-number-nan" << damaged;
    QTest::newRow("price -infinity") << "rec-number-inf" << damaged;
    QTest::newRow("record longer than the stream") << "rec-record-cut" << damaged;
    QTest::newRow("sheet outside the stream") << "rec-sheet-offset-outside" << damaged;
    QTest::newRow("Excel 95 workbook") << "rec-bof-biff5" << QStringLiteral("格式版本太旧（BIFF5）");
    QTest::newRow("sector chain loops") << "ole-chain-loop" << broken;
    QTest::newRow("sector chain leaves the file") << "ole-chain-outside" << broken;
    QTest::newRow("stream size 4 GB")
        << "ole-stream-size-huge" << QStringLiteral("没有Excel 97-2003格式的工作簿");
    QTest::newRow("sector table count 2^32") << "ole-fat-count-huge" << broken;
}

void TestWorkbookImport::knownDamageGivesItsMessage()
{
    QFETCH(QString, file);
    QFETCH(QString, reason);
    int rows = 0;
    const QString message = readAll(fixtures(QStringLiteral("workbooks/hostile/%1.xls").arg(file)), &rows);
    // An empty message is not enough here: a file that opens but yields no rows fails too.
    if (reason.isEmpty())
        QVERIFY2(message.isEmpty() && rows > 0, qPrintable(message));
    else
        QVERIFY2(message.contains(reason), qPrintable(message));
}

void TestWorkbookImport::largestExportReadsBackEqual()
{
    // 65,535 rows under the titles fill a sheet. The notes column holds Chinese, characters
    // beyond the basic plane, and texts up to the cell limit that cross record boundaries
    // at different places.
    const QStringList ids{QStringLiteral("G001"), QStringLiteral("1001"), QStringLiteral("条码-长")};
    GridTable t;
    t.titles = QStringList{"商品编号", "商品名称", "售价", "折扣", "数量", "备注"};
    t.rows.reserve(65535);
    for (int i = 0; i < 65535; ++i) {
        QString note;
        // The first matching branch wins. Rows 7, 4103, 11 and so on up to 61447 would be misread
        // as a single series, so note the step: 4096, giving 16 rows with a full cell of 32,767
        // characters.
        if (i % 4096 == 7)
            note = QString(32767, QChar(0x4E00 + i % 2000));
        else if (i % 1024 == 3)
            note = QStringLiteral("a𠮷") + QString(4000 + i % 977, QChar(0x6C34)) + QStringLiteral("末");
        else if (i % 3 == 0)
            note = QStringLiteral("第%1行 备注").arg(i);
        const QString id = ids.at(i % 3);
        // Prices run from 0.5 to 1250.25 in quarters, which a double holds exactly. Quantities run
        // from -6 to 6, so negative and zero ones are covered: row 0 gives -6 and row 6 gives 0.
        t.rows.append({GridCell{id, id}, GridCell{QStringLiteral("商品%1号").arg(i), QString()},
                       GridCell{(i % 5000) * 0.25 + 0.5, QString()}, GridCell{i % 2 ? 0.95 : 1.0, QString()},
                       GridCell{double(i % 13 - 6), QString()}, GridCell{note, note}});
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("export.xls"));
    writeXls(file, t, QStringLiteral("导出"));

    // The reader is a temporary that is gone after this statement, so the table has to stand
    // without it for the comparisons below.
    const WorkbookTable back = WorkbookReader(file).readFirstSheet();
    QCOMPARE(back.sheetName, QStringLiteral("导出"));
    QCOMPARE(back.titles, t.titles);
    QCOMPARE(back.rowCount(), 65535);
    for (int r = 0; r < t.rows.size(); ++r) {
        const auto& want = t.rows.at(r);
        QCOMPARE(back.cell(r, "商品编号").text(), want.at(0).value.toString());
        QCOMPARE(back.cell(r, "商品名称").text(), want.at(1).value.toString());
        QCOMPARE(back.cell(r, "售价").number(), want.at(2).value.toDouble());
        QCOMPARE(back.cell(r, "折扣").number(), want.at(3).value.toDouble());
        QCOMPARE(back.cell(r, "数量").number(), want.at(4).value.toDouble());
        // Compared by hand so that a failure prints the two lengths instead of texts of up to
        // 32,767 characters.
        if (back.cell(r, "备注").text() != want.at(5).text)
            QFAIL(qPrintable(QStringLiteral("row %1: note of %2 characters read as %3")
                                 .arg(r)
                                 .arg(want.at(5).text.size())
                                 .arg(back.cell(r, "备注").text().size())));
    }

    // The cashier's import takes every row as a line.
    TestShop shop;
    const SaleLineImportResult r = importSaleLines(tp::currentShop(), shop.session, file);
    QVERIFY2(r.outcome.ok, qPrintable(r.outcome.text));
    // Rows with a zero or negative quantity count as lines too.
    QCOMPARE(r.added, 65535);
    // Rows 0 to 2 cover the three ids and both discounts, 7 has a full-length note, 1027 a
    // character beyond the basic plane, and 65534 is the last. Row 32768, for example, must hold
    // the third id, price 692.5, discount 1.0 and quantity 2.
    for (int i : {0, 1, 2, 7, 1027, 32768, 65534}) {
        const SaleLine& l = shop.session.cart().at(i);
        QCOMPARE(l.goodsid, ids.at(i % 3));
        QCOMPARE(l.saleprice, (i % 5000) * 0.25 + 0.5);
        QCOMPARE(l.rebate, i % 2 ? 0.95 : 1.0);
        QCOMPARE(l.amount, double(i % 13 - 6));
    }
}

void TestWorkbookImport::tooLongCellIsRefusedByTheExport()
{
    // Excel holds 32,767 characters in a cell: a longer text is refused with the row and
    // column named, and the file already there stays as it was.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("export.xls"));
    GridTable t;
    t.titles = QStringList{"编号", "备注"};
    t.rows.append({GridCell{QStringLiteral("A"), QStringLiteral("A")},
                   GridCell{QStringLiteral("短"), QStringLiteral("短")}});
    writeXls(file, t);
    // The QFile closes when the lambda returns, so no handle is open on the file during the second
    // export.
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const QString long40k(40000, QChar(0x957F));
    // The row number in the expected message counts data rows from 1 without the titles, so this
    // second appended row is row 2.
    t.rows.append({GridCell{QStringLiteral("B"), QStringLiteral("B")}, GridCell{long40k, long40k}});
    try {
        writeXls(file, t);
        // QFAIL records the failure and returns from the test; it is reached only if the export
        // accepted the long text.
        QFAIL("no error");
    } catch (const ExportError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("第2行“备注”列的文字有40000个字符")),
                 qPrintable(e.message()));
    }
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

QTEST_MAIN(TestWorkbookImport)
#include "test_workbook_import.moc"
