#pragma once

// A temporary shop for the member window tests: a fixed clock, every message box recorded,
// the operator 007 holding every right; and the small helpers the tests drive the windows
// with.

#include "AppGlobals.h"
#include "MemberUi.h"
#include "Schema.h"
#include "TestSupport.h"

#include <QToolButton>
#include <QtTest>

namespace tp::test::members
{

inline const QDateTime kFormsNow(QDate(2024, 3, 15), QTime(9, 0, 0));

inline void addMember(tp::Connection& db, const QString& id, const QString& name, const QString& type = "01",
                      const QString& state = "正常", double balance = 0)
{
    db.exec("insert into memberinfo(memid,mcid,mlid,psw,mname,jianma,state,integral,balance,myhid,indate,"
            "exprisedate,autoupdate,memrebate,isdef,mobile) values(:a,:b,'MV01','',:c,'',:d,0,:e,'YH01',"
            "'2024-01-01','',1,1,0,'')",
            {id, type, name, state, balance});
}

// The tool button with this caption; a missing one ends the test run.
inline QToolButton* tool(QWidget* w, const QString& text)
{
    for (QToolButton* b : w->findChildren<QToolButton*>())
        if (b->text() == text)
            return b;
    qFatal("no button %s", qPrintable(text));
    return nullptr;
}

// Focuses the control and types the keys (ASCII only).
inline void type(QWidget* w, const QString& text)
{
    w->setFocus();
    QTest::keyClicks(w, text);
}

struct FormsFixture {
    TestProgramDir dir;
    FixedClock clock{kFormsNow};
    MsgBoxRecorder boxes;
    DialogScript dialogs;
    FormsFixture()
    {
        CurOperId = QStringLiteral("007");
        RightsList = tp::Schema::rightIds();
    }
    ~FormsFixture() { tp::members::setPhotoCamera(nullptr); }
    tp::Connection& db() { return dir.db(); }
    QVariant scalar(const QString& sql) { return db().scalar(sql); }
};

} // namespace tp::test::members
