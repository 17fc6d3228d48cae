#define SQLITE_HAS_CODEC 1
#include "StartupBench.h"

#include "BenchTools.h"

#include "AppGlobals.h"
#include "DatabaseCheck.h"
#include "FileKey.h"
#include "GoodsIndex.h"
#include "IniFile.h"
#include "TDM.h"

#include <sqlcipher/sqlite3.h>

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace tp::bench
{

namespace
{

double highest(const std::vector<double>& t)
{
    return t.empty() ? 0 : *std::max_element(t.begin(), t.end());
}

double micros(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1000.0;
}

} // namespace

void benchStartup(bool small)
{
    const int runs = small ? 5 : 7;
    const QString path = AppPath + QStringLiteral("data/vtdb.mdb");
    const QByteArray pathBytes = QFile::encodeName(path);
    const QByteArray key =
        IniFile(AppPath + QStringLiteral("setup.ini")).readString("setup", "dbpsw", QString()).toUtf8();

    std::printf("Start-up, %d alternating runs (times in µs)\n", runs);
    std::fflush(stdout);

    // Each run: the data module's start as the program makes it in a new process (connect, the
    // key derived as at a process's first open, version and index check, the rolled-back write
    // check; the damage check made ready to start beside the program), which is what stands
    // between the program's start and its login; then, apart, the damage check's answer from
    // the start and the repairs that waited for it. Beside it a bare open and key check.
    std::vector<double> start, answer, repairs, bare, sync, rssDuringCheck;
    for (int i = 0; i < runs; ++i) {
        {
            filekey::forgetAll(); // a new process has derived no key yet
            QElapsedTimer t;
            t.start();
            TDM dm;
            dm.DataModuleCreate(TDM::DamageCheck::Alongside);
            start.push_back(micros(t));
            if (!dm.startupProblem().isEmpty())
                std::fprintf(stderr, "start-up refused: %s\n", qPrintable(dm.startupProblem()));
            rssDuringCheck.push_back(residentMb());
            if (dm.damageCheck())
                dm.damageCheck()->wait();
            answer.push_back(micros(t));
            QElapsedTimer r;
            r.start();
            dm.finishStartup();
            repairs.push_back(micros(r));
        }
        {
            QElapsedTimer t;
            t.start();
            sqlite3* h = nullptr;
            sqlite3_open_v2(pathBytes.constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
            if (!key.isEmpty())
                sqlite3_key(h, key.constData(), int(key.size()));
            sqlite3_exec(h, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
            sqlite3_close(h);
            bare.push_back(micros(t));
        }
    }
    const double peakBeside = statusMegabytes("VmHWM");
    // The same start with the check before it, as it was.
    for (int i = 0; i < std::min(runs, 3); ++i) {
        filekey::forgetAll();
        QElapsedTimer t;
        t.start();
        TDM dm;
        dm.DataModuleCreate(TDM::DamageCheck::First);
        sync.push_back(micros(t));
    }
    // A login cancelled at once: the program ends when the check has stopped.
    std::vector<double> cancelled;
    for (int i = 0; i < std::min(runs, 3); ++i) {
        QElapsedTimer t;
        {
            TDM dm;
            dm.DataModuleCreate(TDM::DamageCheck::Alongside);
            dm.startDamageCheck();
            t.start();
        }
        cancelled.push_back(micros(t));
    }

    // Resident memory of a started program: the data module open, then the goods index built.
    TDM dm;
    dm.DataModuleCreate(TDM::DamageCheck::Alongside);
    dm.finishStartup();
    const double rssStarted = residentMb();
    QElapsedTimer t;
    t.start();
    goods::GoodsIndex::of(dm.ADOConnection1).buildNow();
    const double build = micros(t);
    const double rssIndexed = residentMb();

    const double ratio = median(bare) > 0 ? median(start) / median(bare) : 0;
    std::printf("\n%-64s %12s %12s\n", "case", "median", "highest");
    const auto line = [](const char* name, const std::vector<double>& v) {
        std::printf("%-64s %12.0f %12.0f\n", name, median(v), highest(v));
    };
    line("start-up to the login (damage check beside it)", start);
    line("bare open and key check", bare);
    std::printf("%-64s %12.2f %12s %s\n", "ratio", ratio, "≤ 1.50", ratio <= 1.5 ? "ok" : "MISSED");
    line("damage check's answer, from the start", answer);
    line("start-up repairs after the answer", repairs);
    line("start-up with the damage check first (before)", sync);
    line("a login cancelled at once: waiting for the check to stop", cancelled);
    std::printf("%-64s %12.0f\n", "goods index build (µs)", build);
    std::printf("%-64s %12.1f %12.1f\n", "resident memory as the login shows, the check running (MB)",
                median(rssDuringCheck), highest(rssDuringCheck));
    std::printf("%-64s %12.1f\n", "resident memory started, before the goods index (MB)", rssStarted);
    std::printf("%-64s %12.1f\n", "resident memory with the goods index built (MB)", rssIndexed);
    std::printf("%-64s %12.1f\n", "peak resident memory over the starts with the check beside (MB)",
                peakBeside);
    std::fflush(stdout);
}

} // namespace tp::bench
