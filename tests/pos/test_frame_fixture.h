/*
 * Sets up a complete cashier page for one test and offers short ways to type into it and read its
 * totals. CashierShop fills the database with goods and members before it creates the page, starts
 * a sale and then clears the recorded messages. The tests rely on the exact prices, discounts and
 * ids set here, so a change to them shifts expected totals and matches.
 */
#pragma once

// A cashier page over a small test shop, for the form tests.

#include "AppGlobals.h"
#include "DataGrid.h"
#include "PosFixture.h"
#include "TATCurrencyEdit.h"
#include "TPosReckonFrm.h"
#include "TPosSaleFrame.h"
#include "TSysSetCls.h"
#include "TZemLabeledEdit.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>

namespace tp::test::pos
{

// Bill numbers carry this time down to the minute plus a two-digit counter: 12:30 on 14 May 2024
// gives XS240514123001. Changing it changes the numbers the tests expect.
inline const QDateTime kFrameNow(QDate(2024, 5, 14), QTime(12, 30, 15));

using tp::test::whenModal;

inline void installReceiptTemplate(const TestProgramDir& dir)
{
    // QFile::copy does not create folders, so the target folder has to exist first. A failed copy
    // only prints a warning and the set-up goes on.
    QDir().mkpath(dir.file(QStringLiteral("report")));
    if (!QFile::copy(qEnvironmentVariable("TP_SOURCE_DIR") + QStringLiteral("/report/pos.fr3"),
                     dir.file(QStringLiteral("report/pos.fr3"))))
        qWarning("report/pos.fr3 not found: set TP_SOURCE_DIR to the source folder");
}

struct CashierShop {
    // Members are created from top to bottom and destroyed in reverse, so the directory with its
    // database, the clock and the recorder exist for as long as the page does.
    TestProgramDir dir;
    FixedClock clock{kFrameNow};
    MsgBoxRecorder boxes;
    std::unique_ptr<TPosSaleFrame> frame;

    CashierShop()
    {
        CurOperId = QStringLiteral("000");
        CurOperName = QStringLiteral("系统管理员");
        installReceiptTemplate(dir);
        auto& db = dir.db();
        addGoods(db, goods(QStringLiteral("6901"), QStringLiteral("可乐"), 3.5, 2));
        addGoods(db, goods(QStringLiteral("6902"), QStringLiteral("面包"), 12, 8));
        addGoods(db, goods(QStringLiteral("HU"), QStringLiteral("百元"), 100, 70));
        GoodsSpec stock = goods(QStringLiteral("ST"), QStringLiteral("库存品"), 20, 10);
        // No stock is given for this item, which is what stops it at checkout.
        stock.stockGoods = true;
        addGoods(db, stock);
        MemberSpec zk;
        zk.id = QStringLiteral("1001");
        zk.name = QStringLiteral("张三");
        // Takes a 6902 line from 12 to 9.6.
        zk.memrebate = 0.8;
        addMember(db, zk);
        MemberSpec cz;
        cz.id = QStringLiteral("2001");
        cz.name = QStringLiteral("李四");
        cz.type = QStringLiteral("02");
        cz.balance = 80;
        addMember(db, cz);
        MemberSpec lost;
        lost.id = QStringLiteral("3001");
        lost.name = QStringLiteral("王五");
        lost.state = QStringLiteral("挂失");
        addMember(db, lost);
        frame = std::make_unique<TPosSaleFrame>();
        frame->resize(1100, 640);
        frame->show();
        // QApplication::focusWidget() reports a widget only in the active window, and the focus
        // checks depend on it.
        QApplication::setActiveWindow(frame.get());
        frame->NewSale();
        boxes.clear();
    }
    ~CashierShop() { frame.reset(); }

    tp::Connection& db() { return dir.db(); }
    double num(const QString& sql) { return db().scalar(sql).toDouble(); }

    void enterGoods(const QString& text)
    {
        // The text is set in one go and only Return is sent as a key, so a hot-key character in it
        // does not act as one.
        frame->findChild<TZemLabeledEdit*>("edtFindGoods")->setText(text);
        QTest::keyClick(frame->findChild<TZemLabeledEdit*>("edtFindGoods"), Qt::Key_Return);
    }
    void enterMember(const QString& text)
    {
        frame->findChild<TZemLabeledEdit*>("edtFindMem")->setText(text);
        QTest::keyClick(frame->findChild<TZemLabeledEdit*>("edtFindMem"), Qt::Key_Return);
    }
    // Returns the text as displayed, with its currency sign or label, so the tests compare
    // "￥19.00" and not a number.
    QString footer(const QString& field) const
    {
        return frame->findChild<tp::DataGrid*>("DBGridEh1")
            ->footerText(frame->findChild<tp::DataGrid*>("DBGridEh1")->columnIndex(field));
    }
};

} // namespace tp::test::pos
