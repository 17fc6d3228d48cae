/*
 * Runs a DataGrid over a query model through file export, PDF printing and the progress window,
 * then reads the results back and compares them with values computed from the row number. The
 * database is filled once before the tests and shared by those that export or print; each picks
 * its rows by transcode, so the sets don't mix. Such a test builds its own model and grid,
 * attaches the model, and takes rows from exportRows or a report from printReport. Failure is
 * provoked three ways: too many rows, a cancelling progress object and a full disk. After each,
 * the file that was there before must be unchanged.
 */
#include "DataGrid.h"
#include "ExportGrid.h"
#include "GridExport.h"
#include "Progress.h"
#include "ProgressDialog.h"
#include "QueryModel.h"
#include "SafeFile.h"
#include "Shop.h"
#include "TestSupport.h"
#include "WorkbookReader.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/mount.h>
#include <unistd.h>

using namespace tp;

// Exports and printed lists of a query model read the whole result from the query, one row
// at a time, stop at a format's limit, and never leave a half-written file in place.

namespace
{

// The aliases must match the field names given to the grid in columns(). lineid has no grid column
// and serves only as the key field passed to setQuery.
const QString Sql =
    QStringLiteral("SELECT d.rowid AS lineid, d.goodsid AS goodsid, d.num AS num, d.nmoney AS nmoney "
                   "FROM transdetail d WHERE d.transcode = :code");

// Each row's values follow from its number n, counted from 1, so tests can compute what to expect:
// n = 70000 gives num 70000 % 7 = 0 and nmoney (70000 % 101) * 0.35 = 2.45. The number in goodsid
// is padded to five digits so that text order equals numeric order.
void fill(Connection& db, const QString& code, int rows)
{
    // One transaction holds the whole batch; committing tens of thousands of inserts one by one
    // would be far slower.
    inTransaction(db, [&] {
        for (int n = 1; n <= rows; ++n)
            db.exec(QStringLiteral(
                        "INSERT INTO transdetail (transcode, goodsid, num, nmoney) VALUES (:c, :g, :n, :m)"),
                    {code, QStringLiteral("货%1").arg(n, 5, 10, QLatin1Char('0')), double(n % 7),
                     (n % 101) * 0.35});
    });
}

// The order of the calls fixes the column indexes and the field order in exported files: 0
// goodsid, 1 num, 2 nmoney.
void columns(DataGrid& g)
{
    g.addColumn("goodsid", "商品编号");
    // The 0 in this text gives way to the row count, so 5000 rows print as 共：5000个记录.
    g.setColumnFooter("goodsid", FooterKind::Count, "共：0个记录");
    g.addColumn("num", "数量");
    g.addColumn("nmoney", "金额");
    g.setColumnDisplayFormat("nmoney", "￥0.00");
    g.setColumnFooter("nmoney", FooterKind::Sum);
}

// A file that can't be opened yields a marker instead of an empty array, so a lost file shows up
// in a failed comparison and can't pass for an empty one.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Files in a folder other than the ones named (a temporary file left behind).
QStringList strayFiles(const QString& folder, const QStringList& expected)
{
    QStringList stray;
    for (const QString& f : QDir(folder).entryList(QDir::Files))
        if (!expected.contains(f))
            stray << f;
    return stray;
}

// Page 0 means the whole document; otherwise the first and last page are both set to the given
// one. The "-" argument sends the text to standard output. If pdftotext can't be started the
// result is empty, which fails the callers' checks.
QString pdfText(const QString& pdf, int page = 0)
{
    QStringList args{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
             << QString::number(page);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args << pdf << QStringLiteral("-"));
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Counts rows and cancels after `stopAt` of them (0: never).
class CountingProgress : public Progress
{
public:
    explicit CountingProgress(qint64 stopAt = 0) : m_stopAt(stopAt) {}
    void start(const QString&, qint64 total, bool) override { this->total = total; }
    // The count is stored before the decision, so a test can see where the work was told to stop.
    // With a stop at 5000, 4999 continues and 5000 returns false.
    bool advance(qint64 done) override
    {
        last = done;
        return m_stopAt == 0 || done < m_stopAt;
    }
    void finish() override {}
    // Starting at -1 tells "never called" apart from a report of 0 rows.
    qint64 total = -1, last = -1;

private:
    qint64 m_stopAt;
};

// A small tmpfs mounted for the test (needs root); unmounted when it goes.
class SmallDisk
{
public:
    explicit SmallDisk(const QString& path, const QByteArray& size) : m_path(QFile::encodeName(path))
    {
        // Without root the mount isn't attempted and mounted() stays false, which the test turns
        // into a skip. The joined option string is a temporary that lives until the full
        // expression ends, so its pointer holds for the call.
        m_mounted = ::geteuid() == 0 &&
                    ::mount("tmpfs", m_path.constData(), "tmpfs", 0, ("size=" + size).constData()) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount(m_path.constData());
    }
    bool mounted() const { return m_mounted; }

private:
    QByteArray m_path;
    bool m_mounted = false;
};

} // namespace

// Qt Test runs the private slots in the order declared, with initTestCase before and
// cleanupTestCase after them. The slot ending in _data supplies the rows for its namesake.
class TestListExport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void longListStopsAtTheWorkbookLimitAndWritesEveryTextRow();
    void workbookStreamsAndReadsBack();
    void cancelledExportKeepsTheOldFile();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void printedListHasEveryRowAndPageNumbers();
    void progressWindowCancels();

private:
    // Owned by this class from initTestCase to cleanupTestCase; db() dereferences it and is valid
    // only between the two.
    test::TestProgramDir* m_dir = nullptr;
    Connection& db() { return m_dir->db(); }
};

// The sizes matter: 70000 rows exceed a worksheet's 65536, 20000 fit in one but not on the small
// disk, and 5000 fill many printed pages.
void TestListExport::initTestCase()
{
    m_dir = new test::TestProgramDir;
    fill(db(), QStringLiteral("BIG"), 70000);
    fill(db(), QStringLiteral("MID"), 20000);
    fill(db(), QStringLiteral("PRN"), 5000);
}

void TestListExport::cleanupTestCase()
{
    delete m_dir;
}

void TestListExport::longListStopsAtTheWorkbookLimitAndWritesEveryTextRow()
{
    QueryModel model(db());
    model.setQuery(Sql, {QStringLiteral("BIG")}, QStringLiteral("lineid"));
    DataGrid grid;
    columns(grid);
    grid.setSourceModel(&model);
    grid.sortByColumn(0, Qt::DescendingOrder); // the export follows the grid's order

    QTemporaryDir dir;
    const QString xls = dir.filePath(QStringLiteral("list.xls"));
    writeFileSafely(xls, "old");
    // The same row source feeds all three exports below, so it has to be readable from the start
    // more than once.
    const GridRows rows = grid.exportRows();
    QCOMPARE(rows.rowCount, 70000);
    try {
        writeExport(xls, ExportFormat::Xls, rows);
        QFAIL("a workbook of 70,001 rows was written");
    } catch (const ExportError& e) {
        // The message counts the title row too: 70000 + 1 = 70001.
        QCOMPARE(e.message(), QStringLiteral("导出失败：数据共70001行，超过Excel工作表的上限65536行。"));
    }
    QCOMPARE(readAll(xls), QByteArray("old"));

    // Text has no limit: every row, in the grid's order, as the grid shows it.
    const QString txt = dir.filePath(QStringLiteral("list.txt"));
    CountingProgress progress;
    QVERIFY(writeExport(txt, ExportFormat::Txt, rows, &progress));
    QCOMPARE(progress.last, 70000);
    const QStringList lines = QString::fromUtf8(readAll(txt)).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 70002); // titles, rows, and the empty rest after the last CR LF
    // The byte order mark is checked on the raw bytes because QString::fromUtf8 drops it, which is
    // also why the first line compares equal without it.
    QVERIFY(readAll(txt).startsWith("\xEF\xBB\xBF"));
    QCOMPARE(lines.at(0), QStringLiteral("商品编号\t数量\t金额"));
    // Sorted descending, row 70000 comes first and row 1 ends up at index 70000, after the title
    // line at index 0.
    QCOMPARE(lines.at(1), QStringLiteral("货70000\t0\t￥2.45"));
    QCOMPARE(lines.at(70000), QStringLiteral("货00001\t1\t￥0.35"));
    QVERIFY(model.pagesKept() <= 1); // the export read the query, not the view's pages

    const QString htm = dir.filePath(QStringLiteral("list.htm"));
    QVERIFY(writeExport(htm, ExportFormat::Htm, rows));
    QCOMPARE(QString::fromUtf8(readAll(htm)).count(QStringLiteral("<tr>")), 70001);
}

void TestListExport::workbookStreamsAndReadsBack()
{
    QueryModel model(db());
    model.setQuery(Sql, {QStringLiteral("MID")}, QStringLiteral("lineid"));
    DataGrid grid;
    columns(grid);
    grid.setSourceModel(&model);
    QTemporaryDir dir;
    const QString xls = dir.filePath(QStringLiteral("list.xls"));
    QVERIFY(writeExport(xls, ExportFormat::Xls, grid.exportRows()));
    const WorkbookTable t = WorkbookReader(xls).readFirstSheet();
    QCOMPARE(t.titles,
             (QStringList{QStringLiteral("商品编号"), QStringLiteral("数量"), QStringLiteral("金额")}));
    QCOMPARE(t.rowCount(), 20000);
    // First, middle and last row. Titles are held apart from the rows, so index r is row n = r +
    // 1: r = 9999 gives n = 10000, num 4 and nmoney 1 * 0.35.
    for (int r : {0, 9999, 19999}) {
        const int n = r + 1;
        QCOMPARE(t.rows.at(r).at(0).text(), QStringLiteral("货%1").arg(n, 5, 10, QLatin1Char('0')));
        QCOMPARE(t.rows.at(r).at(1).number(), double(n % 7));
        // The cell holds the plain number, not the ￥ text that the text export writes.
        QCOMPARE(t.rows.at(r).at(2).number(), (n % 101) * 0.35);
    }
}

void TestListExport::cancelledExportKeepsTheOldFile()
{
    QueryModel model(db());
    model.setQuery(Sql, {QStringLiteral("MID")}, QStringLiteral("lineid"));
    DataGrid grid;
    columns(grid);
    grid.setSourceModel(&model);
    QTemporaryDir dir;
    for (ExportFormat f : {ExportFormat::Xls, ExportFormat::Txt, ExportFormat::Htm}) {
        const QString file = dir.filePath(QStringLiteral("list.") + exportExtension(f));
        writeFileSafely(file, "old");
        CountingProgress progress(5000);
        // Cancelling is reported by a false return, whereas the row limit and a full disk throw
        // ExportError.
        QVERIFY(!writeExport(file, f, grid.exportRows(), &progress));
        // The upper bound leaves room for progress reported in steps, yet proves that the export
        // stopped long before row 20000.
        QVERIFY(progress.last >= 5000 && progress.last < 6000);
        QCOMPARE(readAll(file), QByteArray("old"));
    }
    QCOMPARE(strayFiles(dir.path(), {"list.xls", "list.txt", "list.htm"}), QStringList());
}

void TestListExport::fullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<int>("format");
    // The format travels as an int and is cast back to ExportFormat in the test.
    QTest::newRow("xls") << int(ExportFormat::Xls);
    QTest::newRow("txt") << int(ExportFormat::Txt);
    QTest::newRow("htm") << int(ExportFormat::Htm);
}

void TestListExport::fullDiskKeepsTheOldFile()
{
    QFETCH(int, format);
    const ExportFormat f = ExportFormat(format);
    QTemporaryDir dir;
    // Declared after dir so that it is destroyed first: the disk is unmounted before QTemporaryDir
    // removes the folder beneath it.
    SmallDisk disk(dir.path(), "256k");
    if (!disk.mounted())
        QSKIP("a small filesystem needs root to mount");
    const QString file = dir.filePath(QStringLiteral("list.") + exportExtension(f));
    writeFileSafely(file, "old");

    QueryModel model(db());
    model.setQuery(Sql, {QStringLiteral("MID")}, QStringLiteral("lineid")); // about 600 KB of text
    DataGrid grid;
    columns(grid);
    grid.setSourceModel(&model);
    try {
        writeExport(file, f, grid.exportRows());
        QFAIL("an export larger than the disk reported success");
    } catch (const ExportError& e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("导出文件写入失败：")), qPrintable(e.message()));
        // The system's own reason must reach the user after the fixed prefix.
        QVERIFY2(e.message().contains(QStringLiteral("No space left on device")), qPrintable(e.message()));
    }
    QCOMPARE(readAll(file), QByteArray("old"));
    QCOMPARE(strayFiles(dir.path(), {QStringLiteral("list.") + exportExtension(f)}), QStringList());
}

void TestListExport::printedListHasEveryRowAndPageNumbers()
{
    QueryModel model(db());
    model.setMoneyFields({QStringLiteral("nmoney")});
    model.setQuery(Sql, {QStringLiteral("PRN")}, QStringLiteral("lineid"));
    DataGrid grid;
    columns(grid);
    grid.setSourceModel(&model);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    const Report report = grid.printReport(QStringLiteral("销售明细"));
    report.exportPdf(pdf);
    QCOMPARE(model.pagesKept(), 1); // printing read its own pages, not the view's (only the first, read
                                    // with the count, is kept)
    // A page header kept off the first page stays so through the template file.
    const ReportTemplate saved = ReportTemplate::fromXml(report.reportTemplate().toXml());
    int headers = 0;
    for (const ReportBand& b : saved.bands)
        if (b.type == ReportBand::PageHeader) {
            QVERIFY(!b.printOnFirstPage);
            ++headers;
        }
    QCOMPARE(headers, 1);

    const QString text = pdfText(pdf);
    const QRegularExpression ids(QStringLiteral("货(\\d{5})"));
    QList<int> seen;
    for (auto it = ids.globalMatch(text); it.hasNext();)
        seen << it.next().captured(1).toInt();
    QCOMPARE(seen.size(), 5000);
    // With the size check above, this rules out missing, repeated and reordered rows.
    for (int i = 0; i < seen.size(); ++i)
        QCOMPARE(seen.at(i), i + 1);
    // A form feed normally ends each page, so their count is the page count; if the text doesn't
    // end with one, the last page is added. "a\fb\f" and "a\fb" both give 2.
    const int pages = text.count(QLatin1Char('\f')) + (text.endsWith(QLatin1Char('\f')) ? 0 : 1);
    QVERIFY(pages > 50);
    QVERIFY(text.contains(QStringLiteral("第1页 共%1页").arg(pages)));
    QVERIFY(text.contains(QStringLiteral("第%1页 共%1页").arg(pages)));
    QVERIFY(text.contains(QStringLiteral("共：5000个记录")));

    // The title first, then the column titles; later pages start with the column titles.
    const QString first = pdfText(pdf, 1);
    // Needed before the comparison below: indexOf returns -1 for a missing title, which would
    // count as coming first.
    QVERIFY(first.indexOf(QStringLiteral("销售明细")) >= 0);
    QVERIFY(first.indexOf(QStringLiteral("销售明细")) < first.indexOf(QStringLiteral("商品编号")));
    const QString second = pdfText(pdf, 2).trimmed();
    QVERIFY2(second.startsWith(QStringLiteral("商品编号")), qPrintable(second.left(80)));
    QVERIFY(!second.contains(QStringLiteral("销售明细")));
}

// The window appears once the work outlasts its delay; its button stops the work, and work
// that must not stop has no button.
void TestListExport::progressWindowCancels()
{
    // Finds the visible progress window among the application's top-level widgets. The cast on the
    // last return is needed because both returns must deduce the same type.
    auto shown = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QProgressDialog*>(w); d && d->isVisible())
                return d;
        return static_cast<QProgressDialog*>(nullptr);
    };
    {
        // Work quicker than the delay shows nothing; the delay lies beyond any stall of a loaded
        // machine.
        ProgressDialog quick(nullptr, QStringLiteral("导出"), 60000);
        quick.start(QStringLiteral("正在导出……"), 1000);
        QVERIFY(quick.advance(1));
        QTest::qWait(60);
        QVERIFY(quick.advance(2));
        QVERIFY(!shown());
        quick.finish();
    }
    {
        ProgressDialog progress(nullptr, QStringLiteral("导出"), 100);
        progress.start(QStringLiteral("正在导出……"), 1000);
        QVERIFY(progress.advance(1));
        // Outlasts the 100 ms delay, so the later advance calls can bring the window up; they
        // still return true, since showing it doesn't stop the work.
        QTest::qWait(150);
        QVERIFY(progress.advance(2));
        QTest::qWait(60);
        QVERIFY(progress.advance(3));
        QProgressDialog* d = shown();
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("导出"));
        auto* cancel = d->findChild<QPushButton*>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QStringLiteral("取消"));
        cancel->click();
        QTest::qWait(60);
        // The click takes effect here: the work learns of it from the next advance, not through a
        // call of its own.
        QVERIFY(!progress.advance(4));
        QVERIFY(progress.wasCancelled());
        progress.finish();
        QVERIFY(!shown());
    }
    {
        ProgressDialog progress(nullptr, QStringLiteral("备份数据库"), 0);
        // The third argument, false, marks work that can't be cancelled; the delay of 0 lets the
        // window show without a long wait.
        progress.start(QStringLiteral("正在备份……"), 10, false);
        QTest::qWait(60);
        QVERIFY(progress.advance(1));
        QProgressDialog* d = shown();
        QVERIFY(d);
        QVERIFY(!d->findChild<QPushButton*>());
        progress.finish();
    }
}

// Supplies main with the QApplication the widgets need. The moc file is included because the
// Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestListExport)
#include "test_listexport.moc"
