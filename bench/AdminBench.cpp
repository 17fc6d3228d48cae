// Times the database backup, the restore and the system log viewer against plain baselines, prints
// Markdown tables and passes the figures to record(). The last backup of the first loop is the
// file the restore loop reads, so the loops must keep their order. The log viewer comes last: log
// rows added between the backup and the restore would be gone once the backup is put back. A
// failed backup, restore or check ends the program through qFatal. File work is measured in
// seconds, the viewer in microseconds. SQLITE_HAS_CODEC has to be defined before sqlite3.h is
// included.
#define SQLITE_HAS_CODEC 1
#include "AdminBench.h"

#include "AdminCommands.h"
#include "AppGlobals.h"
#include "BenchTools.h"
#include "DatabaseAdmin.h"
#include "DatabaseCheck.h"
#include "FileCopier.h"
#include "QueryModel.h"
#include "RawStatement.h"
#include "TDM.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <fcntl.h>
#include <sqlcipher/sqlite3.h>
#include <unistd.h>

namespace tp::bench
{

namespace
{

// The plain copy: read and write in 1 MB blocks, then fsync, as any careful copy does.
void plainCopy(const QString& from, const QString& to)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot copy %s", qPrintable(from));
    QByteArray buf(1 << 20, Qt::Uninitialized);
    for (qint64 n; (n = in.read(buf.data(), buf.size())) > 0;)
        out.write(buf.constData(), n);
    // flush() hands QFile's own buffer to the system first; fsync can only force out what the
    // system already has.
    out.flush();
    ::fsync(out.handle());
}

double seconds(const std::function<void()>& op)
{
    QElapsedTimer t;
    t.start();
    op();
    return t.nsecsElapsed() / 1e9;
}

// A year of log rows: logins, serial port starts, bill deletions, a backup a day.
void addLogYear(Connection& db, const QDate& today, int perDay)
{
    // Counts rows of any date: with perDay 40 the shop needs 14,600 rows, with 300 it needs
    // 109,500. Below that, a whole further year is added on top of what is there.
    const int have = db.scalar(QStringLiteral("select count(*) from syslog")).toInt();
    if (have >= perDay * 365)
        return;
    const QStringList operators{QStringLiteral("000")};
    // One transaction for the whole year; otherwise each insert would be committed by itself,
    // which is far slower.
    db.begin();
    for (int d = 365; d >= 1; --d) {
        const QString day = today.addDays(-d).toString(QStringLiteral("yyyy-MM-dd"));
        for (int i = 0; i < perDay; ++i) {
            // Spreads the day's rows evenly over 12 hours from 08:00. With perDay 300 the step is
            // 43200 / 300 = 144 seconds, so row 10 falls at 28800 + 1440 = 30240, which is
            // 08:24:00, and row 299 at 19:57:36. perDay must be from 1 to 43200: above that the
            // step is 0.
            const int secs = 8 * 3600 + i * (12 * 3600 / perDay);
            const QString when = day + QStringLiteral(" %1:%2:%3")
                                           .arg(secs / 3600, 2, 10, QLatin1Char('0'))
                                           .arg(secs / 60 % 60, 2, 10, QLatin1Char('0'))
                                           .arg(secs % 60, 2, 10, QLatin1Char('0'));
            const int kind = i % 4;
            db.exec(QStringLiteral("insert into syslog(eventdate,eventtype,eventcontent,operid) "
                                   "values(:d,:t,:c,'000')"),
                    {when,
                     kind == 0   ? QStringLiteral("操作员登录")
                     : kind == 1 ? QStringLiteral("串口初始化")
                     : kind == 2 ? QStringLiteral("删除单据")
                                 : QStringLiteral("数据备份恢复"),
                     QStringLiteral("事件 %1").arg(i)});
        }
    }
    db.commit();
}

} // namespace

void benchAdmin(const Shop& shop, const QDate& today, bool small)
{
    const QString dbPath = DM->databasePath();
    const QString key = DM->databaseKey();
    const double mb = QFileInfo(dbPath).size() / 1048576.0;
    // Beside the database's own folder; QTemporaryDir removes it with the copies when the function
    // returns.
    QTemporaryDir work(QFileInfo(dbPath).absolutePath() + QStringLiteral("/../bench-admin-XXXXXX"));
    const QString ours = work.filePath(QStringLiteral("ours.dbbak"));
    const QString plain = work.filePath(QStringLiteral("plain.dbbak"));
    const int runs = small ? 3 : 3;

    std::printf("\n## Backup and restore (%.0f MB database), seconds, medians of %d\n\n", mb, runs);
    std::printf("| case | ours | copy + quick_check | ratio | target |\n|---|---:|---:|---:|---:|\n");
    std::vector<double> backupOurs, backupBase;
    for (int i = 0; i < runs; ++i) {
        // Both files go first, so a run does not write over the files of the run before.
        QFile::remove(ours);
        QFile::remove(plain);
        // Closing and reopening the program's connection is part of the timed work and so counts
        // in our figure.
        backupOurs.push_back(seconds([&] {
            DM->closeConnection();
            QString why;
            if (!backupDatabaseFile(nullptr, dbPath, key, ours, &why))
                qFatal("backup failed: %s", qPrintable(why));
            DM->ensureOpen();
        }));
        // Runs with the connection open again. An empty answer from checkDatabaseFile means that
        // it found nothing wrong.
        backupBase.push_back(seconds([&] {
            plainCopy(dbPath, plain);
            if (!checkDatabaseFile(plain, key).isEmpty())
                qFatal("quick_check failed");
        }));
    }
    // The ratio is ours over base: 3.0 s against 2.0 s prints 1.50, just within the target.
    const double bo = median(backupOurs), bb = median(backupBase);
    std::printf("| backup | %.2f | %.2f | %.2f | ≤ 1.5 |\n", bo, bb, bo / bb);
    record({QStringLiteral("backup"), bo, bb, QStringLiteral("a file copy and quick_check"), 1.5,
            QStringLiteral("s")});

    const admin::RestoreSteps steps = admin::programRestoreSteps(nullptr);
    std::vector<double> restoreOurs, restoreBase;
    for (int i = 0; i < runs; ++i) {
        // dbPath is the live database, so after this loop the shop is as it was at the last
        // backup.
        restoreOurs.push_back(seconds([&] {
            const Outcome o = admin::restoreDatabase(dbPath, key, ours, steps);
            if (!o.ok)
                qFatal("restore failed: %s", qPrintable(o.text));
        }));
        QFile::remove(plain);
        restoreBase.push_back(seconds([&] {
            plainCopy(ours, plain);
            if (!checkDatabaseFile(plain, key).isEmpty())
                qFatal("quick_check failed");
        }));
    }
    const double ro = median(restoreOurs), rb = median(restoreBase);
    std::printf("| restore (and open) | %.2f | %.2f | %.2f | ≤ 1.5 |\n", ro, rb, ro / rb);
    record({QStringLiteral("restore (and open)"), ro, rb, QStringLiteral("a file copy and quick_check"), 1.5,
            QStringLiteral("s")});

    benchLogViewer(shop, today, small);
}

void benchLogViewer(const Shop& shop, const QDate& today, bool small)
{
    // The log viewer: a year of rows, the range "所有", newest first; count and first page.
    Connection& db = shop.db;
    addLogYear(db, today, small ? 40 : 300);
    const int logRows = db.scalar(QStringLiteral("select count(*) from syslog")).toInt();
    const Statement st = admin::sysLogStatement(QDate(1900, 1, 1), QDate(9999, 12, 31), QString());
    const Statement month = admin::sysLogStatement(today.addMonths(-1), today, QStringLiteral("000"));
    std::printf("\n## System log viewer (%d log rows), µs, medians of 15\n\n", logRows);
    std::printf("| case | ours | hand-written SQL | ratio | target |\n|---|---:|---:|---:|---:|\n");
    for (const auto& [name, statement, all] : {std::tuple{"所有, every operator", st, true},
                                               std::tuple{"last month, one operator", month, false}}) {
        // As the window reads it: no footer sums (the count alone), the rows it shows.
        const auto ours = [&] {
            // A new model is built in each run, so its setup counts in our time, while the
            // hand-written statements are prepared once, before the timing.
            QueryModel model(db);
            model.setSumFields({});
            model.setQuery(statement.sql, statement.params, QStringLiteral("logid"),
                           {{QStringLiteral("eventdate"), Qt::DescendingOrder}});
            // 40 rows at most, the same as the limit in the hand-written page.
            for (int r = 0; r < qMin(model.rowCount(), 40); ++r)
                model.rowValues(r);
        };
        Raw count(db.handle(), all ? "select count(*) from syslog T1 join operinfo T2 on T1.operid=T2.operid"
                                   : "select count(*) from syslog T1 join operinfo T2 on T1.operid=T2.operid "
                                     "where T1.eventdate>=?1 and T1.eventdate<=?2 and T1.operid=?3");
        Raw page(
            db.handle(),
            all ? "select T1.eventdate,T1.eventtype,T1.eventcontent,T2.opername from syslog T1 join operinfo "
                  "T2 on T1.operid=T2.operid order by T1.eventdate desc limit 40"
                : "select T1.eventdate,T1.eventtype,T1.eventcontent,T2.opername from syslog T1 join operinfo "
                  "T2 on T1.operid=T2.operid where T1.eventdate>=?1 and T1.eventdate<=?2 and T1.operid=?3 "
                  "order by T1.eventdate desc limit 40");
        if (!all) {
            // sysLogStatement's parameters have to come in the order start, end, operator, as the
            // hand-written SQL takes them for ?1, ?2 and ?3. The unrestricted statements have no
            // placeholders, so nothing is bound for them.
            for (Raw* r : {&count, &page})
                r->text(1, statement.params.at(0).toString())
                    .text(2, statement.params.at(1).toString())
                    .text(3, statement.params.at(2).toString());
        }
        // Ours and the baseline in turn, so both meet the same load.
        const PairedMedians m = paired(15, ours, [&] {
            count.run();
            page.run();
        });
        const double o = m.ours, b = m.base;
        std::printf("| %s | %.0f | %.0f | %.2f | ≤ 2 |\n", name, o, b, o / b);
        record({QStringLiteral("system log viewer, ") + QString::fromUtf8(name), o, b,
                QStringLiteral("hand-written SQL: count and first page, prepared once"), 2.0});
    }
}

} // namespace tp::bench
