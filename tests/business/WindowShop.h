#pragma once

// The business shop for the window tests: the administrator logged in with every right, the
// clock at 2024-05-14 09:00, message boxes recorded, the report templates in the program
// folder; and a report's text as pdftotext reads it.

#include "AppGlobals.h"
#include "BusinessFixture.h"
#include "Report.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <functional>

namespace tp::test::business
{

inline const QDateTime kWindowNow(QDate(2024, 5, 14), QTime(9, 0, 0));

inline QString pdfText(const tp::Report& report, const QString& path)
{
    report.exportPdf(path);
    return tp::test::pdfText(path, false);
}

struct WindowShop {
    tp::test::TestProgramDir dir;
    tp::test::FixedClock clock{kWindowNow};
    tp::test::MsgBoxRecorder boxes;
    explicit WindowShop(const std::function<void(tp::Connection&)>& fill = fillBusinessShop)
    {
        CurOperId = QStringLiteral("000");
        CurOperName = QStringLiteral("系统管理员");
        RightsList = dir.db()
                         .scalar(QStringLiteral("select rights from operinfo where operid='000'"))
                         .toString()
                         .split("\r\n");
        fill(dir.db());
        QDir().mkpath(dir.file(QStringLiteral("report")));
        const QDir templates(qEnvironmentVariable("TP_SOURCE_DIR") + QStringLiteral("/report"));
        for (const QString& f : templates.entryList({QStringLiteral("*.fr3")}))
            QFile::copy(templates.filePath(f), dir.file(QStringLiteral("report/") + f));
    }
};

} // namespace tp::test::business
