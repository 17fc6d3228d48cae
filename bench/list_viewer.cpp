// A window over every sale line of the generated shop (made by tradepost-bench), to look at a
// long list by hand:
//
//   tradepost-listview --folder DIR [--shots OUTDIR]
//
// With --shots it opens the list, goes to the last row and back, sorts by amount (descending),
// saving a picture of the window after each step, and quits.
#include "AppGlobals.h"
#include "BenchTools.h"
#include "Clock.h"
#include "DataGrid.h"
#include "ListBench.h"
#include "QueryModel.h"
#include "TDM.h"
#include "TSysSetCls.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <functional>

using namespace tp;

// Returns 2 when --folder is missing or has no value. Without --shots the return value is that of
// the event loop, and the timed steps further down are never reached. With --shots no event loop
// runs: the steps follow one another here, and processEvents does the painting between them.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int fi = args.indexOf("--folder");
    if (fi < 0 || fi + 1 >= args.size()) {
        std::fprintf(stderr, "usage: tradepost-listview --folder DIR [--shots OUTDIR]\n");
        return 2;
    }
    setAppPath(args.at(fi + 1));
    const int si = args.indexOf("--shots");
    // A --shots at the very end, with no directory after it, leaves this empty and opens the
    // window for use by hand.
    const QString shots = si >= 0 && si + 1 < args.size() ? args.at(si + 1) : QString();
    // A fixed day instead of the clock's, so the list covers 2024-12-01 to 2026-12-01 on whatever
    // day the program runs.
    const QDate today(2026, 12, 1);

    SysSet = new TSysSetCls();
    SysSet->LoadSettings();
    DM = new TDM();
    DM->DataModuleCreate();

    QWidget window;
    window.setWindowTitle(QStringLiteral("销售明细"));
    auto* layout = new QVBoxLayout(&window);
    auto* status = new QLabel(&window);
    layout->addWidget(status);
    auto* grid = new DataGrid(&window);
    layout->addWidget(grid);

    // The page cache filled by the same rows first: the figures below are the list's and the grid's.
    const QVariantList range{today.addYears(-2).toString(Qt::ISODate), today.toString(Qt::ISODate)};
    // The sums make the database read every line of the range, while only one row comes back. The
    // result is dropped, as the reading itself is what counts here.
    for (int i = 0; i < 2; ++i)
        DM->ADOConnection1.query(
            QStringLiteral("SELECT count(*), total(num), total(nmoney) FROM (%1)").arg(bench::saleLinesSql()),
            range);
    QApplication::processEvents();
    // Taken after the data module and the warm-up reads, so the memory printed later leaves them
    // out but includes the model, the grid's rows and the first painting.
    const double rssBefore = bench::residentMb();
    QElapsedTimer timer;
    timer.start();
    QueryModel model(DM->ADOConnection1);
    model.setMoneyFields({QStringLiteral("price"), QStringLiteral("nmoney")});
    model.setQuery(bench::saleLinesSql(),
                   {today.addYears(-2).toString(Qt::ISODate), today.toString(Qt::ISODate)},
                   QStringLiteral("lineid"), {{QStringLiteral("transdate"), Qt::AscendingOrder}});
    grid->addColumn("transdate", "日期", 150);
    grid->addColumn("transcode", "单号", 150);
    grid->setColumnFooter("transcode", FooterKind::Count, "共：0个记录");
    grid->addColumn("goodsid", "商品编号", 80);
    grid->addColumn("goodsname", "商品名称", 200);
    grid->addColumn("num", "数量", 90);
    grid->setColumnFooter("num", FooterKind::Sum);
    grid->addColumn("price", "单价", 80);
    grid->setColumnDisplayFormat("price", "￥0.00");
    grid->addColumn("nmoney", "金额", 130);
    grid->setColumnDisplayFormat("nmoney", "￥0.00");
    grid->setColumnFooter("nmoney", FooterKind::Sum);
    grid->setRowNumbersVisible(true);
    grid->setSourceModel(&model);
    window.resize(1000, 600);
    window.show();
    // Handles the waiting show and paint events, so that the opening time includes the first
    // drawing of the rows.
    QApplication::processEvents();
    status->setText(QStringLiteral("打开：%1 ms").arg(timer.elapsed()));

    if (shots.isEmpty())
        return app.exec();

    QDir().mkpath(shots);
    int step = 0;
    // The time covers the action and the events it causes. It is read before the label is changed,
    // so the label, the picture and the file writing stay out of it. The second processEvents
    // brings the new label text into the picture. The counter goes up before use: the files run
    // from 1-open.png to 5-sorted-end.png.
    auto shot = [&](const QString& name, const std::function<void()>& action) {
        QElapsedTimer t;
        t.start();
        action();
        QApplication::processEvents();
        const qint64 ms = t.elapsed();
        status->setText(QStringLiteral("%1：%2 ms（%3 行）").arg(name).arg(ms).arg(grid->rowCount()));
        QApplication::processEvents();
        const QString file = QStringLiteral("%1/%2-%3.png").arg(shots).arg(++step).arg(name);
        window.grab().save(file);
        std::printf("%s: %lld ms, resident memory %.1f MB above the window before its list -> %s\n",
                    qPrintable(name), ms, bench::residentMb() - rssBefore, qPrintable(file));
    };
    // Nothing is done here: the step only saves the window as it was opened.
    shot(QStringLiteral("open"), [] {});
    shot(QStringLiteral("end"), [&] {
        grid->view()->scrollToBottom();
        grid->setCurrentSourceRow(grid->rowCount() - 1);
    });
    shot(QStringLiteral("start"), [&] {
        grid->view()->scrollToTop();
        grid->setCurrentSourceRow(0);
    });
    shot(QStringLiteral("sorted"),
         [&] { grid->sortByColumn(grid->columnIndex("nmoney"), Qt::DescendingOrder); });
    // The same jump to the last row as before, now through the order by amount, so the two times
    // can be compared.
    shot(QStringLiteral("sorted-end"), [&] {
        grid->view()->scrollToBottom();
        grid->setCurrentSourceRow(grid->rowCount() - 1);
    });
    delete DM;
    return 0;
}
