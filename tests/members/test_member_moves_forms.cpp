/*
 * Drives the windows for transfers, card changes, points and sales filters the way an operator
 * would: typing, pressing Enter, clicking and then reading fields, message boxes and database
 * rows. A FormsFixture supplies the database and collects the message texts in order, so a list of
 * texts traces the whole dialogue. For modal dialogs the steps are handed to whenModal() before
 * the click that opens them, because that click returns only after the dialog has closed; windows
 * opened with show() are driven directly. Several tests check that a window forgets the member
 * found before as soon as a look-up fails or the typed id changes.
 */
#include "AppGlobals.h"
#include "ApplyRights.h"
#include "DataGrid.h"
#include "MemberFormsFixture.h"
#include "MovesFixture.h"
#include "Password.h"
#include "Schema.h"
#include "TATCurrencyEdit.h"
#include "TChangeCardFrm.h"
#include "TClientMngFrame.h"
#include "TDuiHuanFrm.h"
#include "TForm1.h"
#include "TJFChangeFrm.h"
#include "TMemCardZZFrm.h"
#include "TMemMngFrm.h"
#include "TNoSaleFrm.h"
#include "TZemLabeledEdit.h"
#include "TZemNumEdit.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace tp::test;
using namespace tp::test::members;

namespace
{

// A member with points, written as another window would have.
void addCard(tp::Connection& db, const QString& id, const QString& name, const QString& type, double balance,
             double integral = 0)
{
    // The member is always in the normal state here. Points are written by the update that
    // follows, so a test needing another state sets it afterwards.
    tp::test::members::addMember(db, id, name, type, "正常", balance);
    db.exec("update memberinfo set integral=:p where memid=:m", {integral, id});
}

QPushButton* button(QWidget* w, const char* name)
{
    return findNamed<QPushButton>(w, name);
}

// The member ids the list shows, in its order.
QStringList listed(QWidget* list)
{
    auto* grid = findNamed<tp::DataGrid>(list, "DBGridEh1");
    // The list is read from the grid and not from the database, so it also shows whether the
    // window has been refreshed after a change.
    QStringList ids;
    for (int r = 0; r < grid->rowCount(); ++r)
        ids << grid->value(r, "memid").toString();
    return ids;
}

using Fixture = FormsFixture;

} // namespace

// Each slot creates its fixture first and its windows after it. C++ destroys locals in reverse
// order, so the windows are gone before the fixture is.
class TestMemberMovesForms : public QObject
{
    Q_OBJECT
private slots:
    void pageButtonsMenusAndRights();
    void transferRefreshesTheList();
    void cardChangeRefreshesTheList();
    void cardChangeActsOnTheCardShown();
    void periodDialogAndSalesFilters();
    void pointsLogFromTheList();
    void exchangeWindow();
    void manualChangeWindow();
    void exchangeKeepsNoMemberAfterAFailedLookup();
    void manualChangeKeepsNoMemberAfterAFailedLookup();
    void manualChangeOfATooLargeFigure();
};

void TestMemberMovesForms::pageButtonsMenusAndRights()
{
    Fixture f;
    TForm1 w;
    auto* page = qobject_cast<TClientMngFrame*>(w.pageFrame(TForm1::ClientPage));
    QVERIFY(page);
    // Another page is brought to the front, so the menu commands are tried while the member page
    // is not the current one.
    w.showPage(TForm1::PosPage);
    const QList<QPair<QString, QString>> opens = {{"卡间转账", "MemCardZZFrm"},
                                                  {"会员换卡", "ChangeCardFrm"},
                                                  {"积分兑换商品", "DuiHuanFrm"},
                                                  {"积分增减", "JFChangeFrm"}};
    for (const auto& [caption, form] : opens) {
        QString opened;
        // Has to be set up before the trigger, as the dialog runs its own event loop and the lines
        // after the trigger wait until it is closed.
        whenModal([&](QWidget* d) { opened = d->objectName(); });
        w.command(caption)->trigger();
        QCOMPARE(opened, form);
    }
    // Only the first two entries also have a button on the member page. The window title is
    // compared too, since it differs from the caption of the button.
    for (const auto& [caption, form] : opens.mid(0, 2)) {
        QString opened;
        whenModal([&](QWidget* d) { opened = d->objectName() + "|" + d->windowTitle(); });
        tool(page, caption)->click();
        QCOMPARE(opened, form + (caption == "卡间转账" ? "|会员卡卡间转帐" : "|会员换卡"));
    }
    // Each follows its right; the manual change has none of its own.
    RightsList = tp::Schema::rightIds();
    // Starting from all rights and taking out three means that a command disabled below is
    // disabled because of one of them.
    for (const char* right : {"105", "206", "207"})
        RightsList.removeAll(right);
    // The main window already exists when the rights change. The call must reach the menu commands
    // as well as the buttons on the page inside the window.
    ApplyRights(&w);
    QVERIFY(!w.command("积分兑换商品")->isEnabled());
    QVERIFY(!w.command("卡间转账")->isEnabled());
    QVERIFY(!w.command("会员换卡")->isEnabled());
    QVERIFY(!tool(page, "卡间转账")->isEnabled());
    QVERIFY(!tool(page, "会员换卡")->isEnabled());
    QVERIFY(w.command("积分增减")->isEnabled());
    // In the member list too.
    TMemMngFrm list;
    // This window is created after RightsList was changed and gets no ApplyRights() call from the
    // test, so it has to apply the rights itself.
    list.show();
    QVERIFY(!tool(&list, "卡间转账")->isEnabled());
    QVERIFY(!tool(&list, "换卡")->isEnabled());
    QVERIFY(tool(&list, "积分跟踪")->isEnabled());
}

void TestMemberMovesForms::transferRefreshesTheList()
{
    Fixture f;
    addCard(f.db(), "C1", "甲", "02", 100);
    addCard(f.db(), "C2", "乙", "02", 20);
    addCard(f.db(), "D1", "丙", "01", 50);
    TMemMngFrm list;
    list.show();
    auto* grid = findNamed<tp::DataGrid>(&list, "DBGridEh1");
    // Row 0 is the default member 000, which puts C1 in row 1 and C2 in row 2.
    QCOMPARE(grid->value(1, "balance").toDouble(), 100.0);
    QStringList texts;
    // The fields are collected in texts and compared after the dialog has closed. A QCOMPARE
    // inside the lambda would leave only the lambda on failure, not the test.
    whenModal([&](QWidget* d) {
        auto* out = findNamed<TZemLabeledEdit>(d, "edtFindOut");
        auto* in = findNamed<TZemLabeledEdit>(d, "edtFindIn");
        auto* amount = findNamed<TATCurrencyEdit>(d, "atceMoney");
        button(d, "BitBtn1")->click(); // nothing looked up
        // The card fields drop "% + - ; = ?".
        type(out, "%C+1;\r");
        // The typed "%C+1;" has become "C1" in the search field. The id and the balance found for
        // it are read from the fields that show the result.
        texts << out->text() << findNamed<TZemLabeledEdit>(d, "edtmemidout")->text()
              << findNamed<TZemLabeledEdit>(d, "edtBalanceout")->text();
        // D1 exists but is a discount card. The field for the target id must stay empty, so a
        // refused card is not taken over.
        type(in, "D1\r");
        texts << findNamed<TZemLabeledEdit>(d, "edtmemidin")->text();
        in->clear();
        type(in, "C2\r");
        // One hundredth above the 100 on C1, which gives the message about the short balance and
        // leaves the dialog open for the next steps.
        amount->setValue(100.01);
        button(d, "BitBtn1")->click();
        // A failed look-up drops the member found before.
        in->clear();
        type(in, "NOPE\r");
        texts << findNamed<TZemLabeledEdit>(d, "edtmemidin")->text();
        amount->setValue(30);
        // C2 had been found before NOPE was typed. Had the dialog kept it, this click would
        // transfer 30 to a member no longer shown; the answer must be that there is no target.
        button(d, "BitBtn1")->click();
        in->clear();
        type(in, "C2\r");
        button(d, "BitBtn1")->click();
    });
    tool(&list, "卡间转账")->click();
    QCOMPARE(texts, QStringList({"C1", "C1", "￥100.00", "", ""}));
    // One text for each step in order: nothing looked up, D1 refused, balance too small, NOPE
    // unknown, no target, and the transfer that succeeds. An extra or missing message fails the
    // comparison.
    QCOMPARE(f.boxes.texts(), QStringList({"转出、转入卡号相同不能继续！", "此会员不是储值卡，不能转帐！",
                                           "卡内余额不足，不能转帐！", "没有此会员记录！",
                                           "请先查找转入会员！", "操作完成！"}));
    QCOMPARE(f.scalar("select balance from memberinfo where memid='C1'").toDouble(), 70.0);
    QCOMPARE(f.scalar("select balance from memberinfo where memid='C2'").toDouble(), 50.0);
    // The list shows the new balances.
    QCOMPARE(grid->value(1, "balance").toDouble(), 70.0);
    QCOMPARE(grid->value(2, "balance").toDouble(), 50.0);
}

void TestMemberMovesForms::cardChangeRefreshesTheList()
{
    Fixture f;
    addMember(f.db(), "1001", "张三");
    TMemMngFrm list;
    list.show();
    // Records whether answering No leaves the dialog open. It is checked after the dialog has
    // ended, together with the messages.
    bool stillOpen = false;
    whenModal([&](QWidget* d) {
        auto* find = findNamed<TZemLabeledEdit>(d, "edtFindOut");
        type(find, "000\r");
        // The walk-in member is refused and its id cleared; "确定" has no member then.
        QCOMPARE(find->text(), QString());
        // The new card id is filled in already, so the refusal at the next click can only be about
        // the missing member.
        type(findNamed<TZemLabeledEdit>(d, "edtFindIn"), "2001");
        button(d, "BitBtn1")->click();
        type(find, "1001\r");
        QCOMPARE(findNamed<TZemLabeledEdit>(d, "edtmnameout")->text(), QStringLiteral("张三"));
        // The field drops the hyphen, so "a-b" becomes "ab". Against "ac" the passwords differ;
        // with "ab" typed as the repeat they match, and "ab" is the password verified at the end.
        type(findNamed<TZemLabeledEdit>(d, "edtnewpsw"), "a-b");
        type(findNamed<TZemLabeledEdit>(d, "edtpsw2"), "ac");
        button(d, "BitBtn1")->click();
        findNamed<TZemLabeledEdit>(d, "edtpsw2")->clear();
        type(findNamed<TZemLabeledEdit>(d, "edtpsw2"), "ab");
        // Applies to the next question only. The second click asks again and this time the change
        // goes through, which is why the question appears twice in the list of texts.
        f.boxes.setNextAnswer(QMessageBox::No);
        button(d, "BitBtn1")->click();
        stillOpen = d->isVisible();
        button(d, "BitBtn1")->click();
    });
    tool(&list, "换卡")->click();
    QVERIFY(stillOpen);
    const QString question = QStringLiteral(
        "会员：张三\n旧卡卡号：1001\n新卡卡号：2001\n更还新卡后与之相关的旧卡记录都会更改，是否确定更换？");
    QCOMPARE(f.boxes.texts(), QStringList({"系统默认记录不能操作！", "请先查找会员！", "设置密码不一致！",
                                           question, question, "操作完成！"}));
    QVERIFY(tp::Password::verify(f.scalar("select psw from memberinfo where memid='2001'").toString(), "ab"));
    // The old id has gone from the list and the new one has taken its place without the window
    // being reopened.
    QCOMPARE(listed(&list), QStringList({"000", "2001"}));
}

void TestMemberMovesForms::cardChangeActsOnTheCardShown()
{
    Fixture f;
    addMember(f.db(), "1001", "张三");
    addMember(f.db(), "1002", "李四");
    // Opened with show() and not as a modal dialog, so the steps can follow one another here
    // without whenModal().
    TChangeCardFrm dlg;
    dlg.show();
    auto* find = findNamed<TZemLabeledEdit>(&dlg, "edtFindOut");
    type(find, "1001\r");
    // 1002 typed over the card found, without Enter: no member is meant any more.
    find->selectAll();
    type(find, "1002");
    // Typing over the id is enough to clear the name, even before Enter. Otherwise the window
    // would show 1002 while the change still meant 1001.
    QCOMPARE(findNamed<TZemLabeledEdit>(&dlg, "edtmnameout")->text(), QString());
    type(findNamed<TZemLabeledEdit>(&dlg, "edtFindIn"), "3001");
    button(&dlg, "BitBtn1")->click();
    QCOMPARE(f.boxes.texts(), QStringList({"请先查找会员！"}));
    // Both cards must still exist under their old ids after the refused click.
    QCOMPARE(f.scalar("select count(*) from memberinfo where memid in ('1001','1002')").toInt(), 2);
    // Looked up, the question names the member and both cards; the change is that member's.
    find->setFocus();
    QTest::keyClick(find, Qt::Key_Return);
    f.boxes.setNextAnswer(QMessageBox::Yes);
    button(&dlg, "BitBtn1")->click();
    // The second message is the question; value(1) gives an empty text if there is none, so the
    // comparison fails instead of reading past the end.
    QCOMPARE(f.boxes.texts().value(1), QStringLiteral("会员：李四\n旧卡卡号：1002\n新卡卡号：3001\n更还新卡后"
                                                      "与之相关的旧卡记录都会更改，是否确定更换？"));
    QCOMPARE(f.scalar("select mname from memberinfo where memid='3001'").toString(), QStringLiteral("李四"));
    // 1001 was looked up first and must not be affected by the change made for 1002.
    QCOMPARE(f.scalar("select mname from memberinfo where memid='1001'").toString(), QStringLiteral("张三"));
}

void TestMemberMovesForms::periodDialogAndSalesFilters()
{
    Fixture f;
    addMember(f.db(), "A1", "甲");
    addMember(f.db(), "B1", "乙");
    // Both documents are dated today. They differ in kind: the return for A1 counts as trade with
    // a member, the purchase under B1 does not.
    f.db().exec("insert into transinfo(transcode,transtype,transdate,csid,operid) values"
                "('X1','销售退货','2024-03-15 08:00:00','A1','000'),('C1','采购入库','2024-03-15 "
                "08:00:00','B1','000')");

    // The caption follows the tag; both pickers show today; "所有" locks them.
    for (int tag : {0, 1}) {
        TNoSaleFrm dlg;
        // The tag is set before the window is shown, because the caption depends on it: 1 asks for
        // members with sales, 0 for members without.
        tp::setTag(&dlg, tag);
        dlg.show();
        QCOMPARE(dlg.windowTitle(),
                 tag ? QStringLiteral("查询最近有消费会员") : QStringLiteral("查询最近无消费会员"));
        QCOMPARE(dlg.fromDate(), QDate(2024, 3, 15));
        QCOMPARE(dlg.toDate(), QDate(2024, 3, 15));
        auto* presets = findNamed<QComboBox>(&dlg, "ComboBox1");
        QCOMPARE(presets->currentText(), QStringLiteral("当天"));
        // The second preset covers the whole current month, 1 to 31 March, and so reaches past
        // today.
        presets->setCurrentIndex(1);
        QCOMPARE(dlg.fromDate(), QDate(2024, 3, 1));
        QCOMPARE(dlg.toDate(), QDate(2024, 3, 31));
        // The last preset tried stands for all dates. A range no longer applies, so the date
        // picker is disabled.
        presets->setCurrentIndex(5);
        QVERIFY(!findNamed<QDateEdit>(&dlg, "DateTimePicker1")->isEnabled());
    }

    TMemMngFrm list;
    list.show();
    QCOMPARE(listed(&list), QStringList({"000", "A1", "B1"}));
    auto filter = [&](const QString& caption) {
        for (QAction* a : findNamed<QMenu>(&list, "PopupMenu2")->actions())
            if (a->text() == caption)
                return a;
        // qFatal() ends the program, so the return below it is not reached. It is cast because the
        // lambda's return type is deduced and a bare nullptr would not agree with QAction*.
        qFatal("no filter %s", qPrintable(caption));
        return static_cast<QAction*>(nullptr);
    };
    // Confirmed untouched: today. A sale return counts, a purchase does not.
    QString caption;
    whenModal([&](QWidget* d) {
        caption = d->windowTitle();
        button(d, "Button1")->click();
    });
    filter("最近有消费")->trigger();
    QCOMPARE(caption, QStringLiteral("查询最近有消费会员"));
    // A1 is found through the sale return alone. B1 has only a purchase and the default member has
    // nothing, so both are missing.
    QCOMPARE(listed(&list), QStringList({"A1"}));
    // Cancel runs nothing.
    whenModal([&](QWidget* d) { button(d, "Button2")->click(); });
    filter("最近无消费")->trigger();
    // Cancelling must keep the result of the previous filter. Running the filter anyway would show
    // 000 and B1, and a reset would show three members.
    QCOMPARE(listed(&list), QStringList({"A1"}));
    whenModal([&](QWidget* d) {
        caption = d->windowTitle();
        button(d, "Button1")->click();
    });
    filter("最近无消费")->trigger();
    QCOMPARE(caption, QStringLiteral("查询最近无消费会员"));
    // The exact opposite of the first filter for the same day: the two results together are the
    // full list.
    QCOMPARE(listed(&list), QStringList({"000", "B1"}));
}

void TestMemberMovesForms::pointsLogFromTheList()
{
    Fixture f;
    addMember(f.db(), "A1", "王一");
    // A1's rows are inserted with the newer one first, so the order in the window must come from
    // sorting by date. The row for 000 must not appear in A1's log.
    f.db().execScript("insert into integralchangelog(memid,cintegral,transcode,changetype,changedate) values"
                      "('A1',30,'XS9','消费积分','2024-03-02 10:00:00'),"
                      "('A1',-10,'','积分兑换','2024-03-01 09:00:00'),"
                      "('000',5,'','积分增减','2024-03-01 09:00:00')");
    TMemMngFrm list;
    list.show();
    auto* grid = findNamed<tp::DataGrid>(&list, "DBGridEh1");
    QString opened;
    QStringList rows;
    whenModal([&](QWidget* d) {
        opened = d->windowTitle() + "|" + findNamed<QLabel>(d, "Panel1")->text();
        auto* log = findNamed<tp::DataGrid>(d, "DBGridEh2");
        for (int r = 0; r < log->rowCount(); ++r)
            rows << log->value(r, "changedate").toString() + " " + log->value(r, "cintegral").toString();
        // Column 0 of the footer carries the number of records, column 2 the sum of the changes,
        // here 30 - 10 = 20.
        rows << log->footerText(0) << log->footerText(2);
    });
    // The walk-in member is never traced: nothing opens, and the waiting step takes the next.
    grid->setCurrentSourceRow(0);
    QCOMPARE(grid->currentValue("memid").toString(), QStringLiteral("000"));
    tool(&list, "积分跟踪")->click();
    // The click on the default member opened no window, so the prepared step has not run. It stays
    // waiting and handles the window opened for A1.
    QVERIFY(opened.isEmpty());
    grid->setCurrentSourceRow(1);
    tool(&list, "积分跟踪")->click();
    QCOMPARE(opened, QStringLiteral("会员积分变动跟踪|【A1】王一"));
    // The older change comes first although it was inserted second.
    QCOMPARE(rows, QStringList({"2024-03-01 09:00:00 -10", "2024-03-02 10:00:00 30", "合计：2条记录", "20"}));
}

void TestMemberMovesForms::exchangeWindow()
{
    Fixture f;
    // 500 points are enough for G2 at 100 and two of G1 at 200 each, which uses them up exactly.
    // The stock limits are tested with G2, the points limit with G1.
    addCard(f.db(), "M1", "张三", "01", 0, 500);
    f.db().execScript(
        "insert into changegoodsinfo(goodsid,goodsname,gjianma,barcode,unit,spec,inprice,curnum,"
        "cintegral,gremark) values('G1','水杯','SB','','个','',0,5,200,''),"
        "('G2','雨伞','YS','','把','',0,1,100,'')");
    TDuiHuanFrm frm;
    frm.show();
    auto* goods = findNamed<tp::DataGrid>(&frm, "DBGridEh1");
    QCOMPARE(goods->rowCount(), 2);
    QCOMPARE(goods->footerText(0), QStringLiteral("共有：2种商品"));
    // A pick before a member is found.
    goods->setCurrentSourceRow(0);
    // The goods are selected and in stock, so the missing member is the only reason for the
    // refusal.
    frm.addLine();
    QCOMPARE(f.boxes.lastText(), QStringLiteral("请先查找会员！"));
    auto* find = findNamed<TZemLabeledEdit>(&frm, "edtFindMem");
    type(find, "%M1\r");
    QCOMPARE(find->text(), QStringLiteral("M1"));
    QCOMPARE(findNamed<TZemLabeledEdit>(&frm, "edtIntegral")->text(), QStringLiteral("500"));
    // The goods filter follows every change.
    type(findNamed<TZemLabeledEdit>(&frm, "edtFindGoods"), "YS");
    QCOMPARE(goods->rowCount(), 1);
    goods->setCurrentSourceRow(0);
    // The first call takes the single G2 in stock. The second is refused although the points would
    // suffice, so goods already picked but not yet booked count against the stock.
    frm.addLine();
    frm.addLine();
    QCOMPARE(f.boxes.lastText(), QStringLiteral("此商品库存不足！"));
    findNamed<TZemLabeledEdit>(&frm, "edtFindGoods")->clear();
    // After the filter is cleared the list holds both goods again, so the row has to be selected
    // anew before the next pick.
    goods->setCurrentSourceRow(0);
    QCOMPARE(goods->currentValue("goodsid").toString(), QStringLiteral("G1"));
    // Enter in the goods list picks too.
    QTest::keyClick(goods->view(), Qt::Key_Return);
    // The key press has added the first G1 and made 100 + 200 = 300 points. This call brings it to
    // 500; the next would need 700 and is refused for lack of points.
    frm.addLine();
    frm.addLine();
    QCOMPARE(f.boxes.lastText(), QStringLiteral("积分不足！"));
    auto* lines = findNamed<tp::DataGrid>(&frm, "DBGridEh2");
    // Each accepted pick makes a line of its own, also when the goods repeat: one for G2 and two
    // for G1.
    QCOMPARE(lines->rowCount(), 3);
    QCOMPARE(lines->footerText(4), QStringLiteral("500"));
    // A line goes with a double click.
    lines->setCurrentSourceRow(0);
    // Row 0 is G2, the first pick. Removing it lowers the total from 500 to 400.
    frm.deleteLine();
    QCOMPARE(lines->rowCount(), 2);
    button(&frm, "BitBtn1")->click();
    // 500 - 2 × 200 = 100. The points are taken only now that the exchange is booked, for the
    // lines still in the list.
    QCOMPARE(f.scalar("select integral from memberinfo where memid='M1'").toDouble(), 100.0);
    QCOMPARE(f.scalar("select count(*) from changegoodslog").toInt(), 2);
    // The exchange log gets one row per line, whereas the points log gets the whole -400 in one
    // row.
    QCOMPARE(f.scalar("select cintegral from integralchangelog").toInt(), -400);
    // Cleared for the next member, the stock as it is now.
    QCOMPARE(lines->rowCount(), 0);
    QCOMPARE(findNamed<TZemLabeledEdit>(&frm, "edtMemID")->text(), QString());
    QCOMPARE(goods->rowCount(), 2);
    // G1 had 5 in stock and two were handed out. The list reads 3 without being reopened, so the
    // window reloads the goods after booking.
    QCOMPARE(goods->value(0, "curnum").toDouble(), 3.0);
    QVERIFY(frm.isVisible());
}

void TestMemberMovesForms::manualChangeWindow()
{
    Fixture f;
    addCard(f.db(), "A1", "王一", "01", 0, 30);
    addMember(f.db(), "A2", "王二");
    TJFChangeFrm frm;
    frm.show();
    button(&frm, "Button2")->click();
    QCOMPARE(f.boxes.lastText(), QStringLiteral("请先查找会员！"));
    auto* search = findNamed<TZemLabeledEdit>(&frm, "LabeledEdit1");
    // The walk-in member is never found.
    search->setText(QStringLiteral("散客"));
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(findNamed<TZemLabeledEdit>(&frm, "LabeledEdit2")->text(), QString());
    search->clear();
    type(search, "A1\r");
    QCOMPARE(findNamed<TZemLabeledEdit>(&frm, "LabeledEdit2")->text(), QStringLiteral("A1"));
    QCOMPARE(findNamed<QLabel>(&frm, "Panel1")->text(), QStringLiteral("30"));
    // More than the 30 points A1 has. The change is still booked and leaves 30 - 50 = -20, so a
    // manual change may take the points below zero.
    findNamed<TZemNumEdit>(&frm, "ZemNumEdit1")->setValue(-50);
    auto* reason = findNamed<TZemLabeledEdit>(&frm, "LabeledEdit6");
    QCOMPARE(reason->maxLength(), 20);
    button(&frm, "Button2")->click();
    QCOMPARE(f.boxes.lastText(), QStringLiteral("积分增减完成！"));
    QCOMPARE(f.scalar("select integral from memberinfo where memid='A1'").toDouble(), -20.0);
    // The reason field was not touched, so its preset text is what ends up in the log.
    QCOMPARE(f.scalar("select changetype from integralchangelog").toString(), QStringLiteral("积分增减"));
    // After booking, the member and its points are cleared, so a second click cannot book the same
    // change again. The reason returns to its preset text.
    QCOMPARE(findNamed<QLabel>(&frm, "Panel1")->text(), QString());
    QCOMPARE(findNamed<TZemLabeledEdit>(&frm, "LabeledEdit2")->text(), QString());
    QCOMPARE(reason->text(), QStringLiteral("积分增减"));
    // Several matches leave the choice to the operator.
    search->setText(QStringLiteral("王"));
    QTest::keyClick(search, Qt::Key_Return);
    auto* choice = findNamed<QComboBox>(&frm, "DBL_Find");
    // Both A1 and A2 have the character in their names. With more than one match none is taken
    // over, and the id field stays empty until one is chosen.
    QCOMPARE(choice->count(), 2);
    QCOMPARE(findNamed<TZemLabeledEdit>(&frm, "LabeledEdit2")->text(), QString());
    choice->hidePopup();
    // Stands for the operator's choice. The index counts from 0 in the order of the list, so 1
    // means A2.
    frm.memberChosen(1);
    QCOMPARE(findNamed<TZemLabeledEdit>(&frm, "LabeledEdit2")->text(), QStringLiteral("A2"));
    QVERIFY(frm.isVisible());
}

void TestMemberMovesForms::exchangeKeepsNoMemberAfterAFailedLookup()
{
    Fixture f;
    addCard(f.db(), "M1", "张三", "01", 0, 500);
    addCard(f.db(), "M2", "李四", "01", 0, 900);
    f.db().exec("update memberinfo set state='挂失' where memid='M2'");
    // W1 and W2 share one name, so searching for it cannot settle on a member. Like M2 they have
    // 900 points, more than the goods cost, so points are not what stops the exchange.
    addCard(f.db(), "W1", "王五", "01", 0, 900);
    addCard(f.db(), "W2", "王五", "01", 0, 900);
    f.db().execScript("insert into changegoodsinfo(goodsid,goodsname,gjianma,unit,curnum,cintegral) values"
                      "('G1','水杯','SB','个',5,200)");
    const QStringList before = shopRows(f.db());
    TDuiHuanFrm frm;
    frm.show();
    auto* find = findNamed<TZemLabeledEdit>(&frm, "edtFindMem");
    auto* goods = findNamed<tp::DataGrid>(&frm, "DBGridEh1");
    auto* lines = findNamed<tp::DataGrid>(&frm, "DBGridEh2");
    goods->setCurrentSourceRow(0);
    // A lost card, then several members of one name, each after the member with 500 points:
    // nothing can be picked or booked for anyone.
    for (const char* other : {"M2", "王五"}) {
        // Emptied in each pass so that the comparison below covers only the messages of this pass.
        f.boxes.clear();
        find->clear();
        type(find, "M1\r");
        QCOMPARE(findNamed<TZemLabeledEdit>(&frm, "edtIntegral")->text(), QStringLiteral("500"));
        // The line stays in the list when the member is dropped. It is there so that the booking
        // attempt below has something it could wrongly book.
        frm.addLine(); // picked for M1
        QCOMPARE(lines->rowCount(), 1);
        // Written, not typed: the look-up itself drops the member.
        find->setText(QString::fromUtf8(other));
        QTest::keyClick(find, Qt::Key_Return);
        QCOMPARE(findNamed<TZemLabeledEdit>(&frm, "edtMemID")->text(), QString());
        QCOMPARE(findNamed<TZemLabeledEdit>(&frm, "edtIntegral")->text(), QString());
        frm.addLine();
        // There is a line to book but no member. Were M1 still remembered, its 500 points would
        // cover the 200 and the exchange would go through.
        button(&frm, "BitBtn1")->click();
        // The lost card gives a message of its own before the two refusals. The shared name gives
        // none, so only the refusals for picking and for booking remain.
        const QStringList said =
            QString::fromUtf8(other) == "M2"
                ? QStringList({"此会员状态为挂失，不能继续！", "请先查找会员！", "请先查找会员！"})
                : QStringList({"请先查找会员！", "请先查找会员！"});
        QCOMPARE(f.boxes.texts(), said);
        QCOMPARE(shopRows(f.db()), before);
        // Removes the line picked for M1, as the next pass expects exactly one line after its own
        // pick.
        frm.deleteLine();
    }
}

void TestMemberMovesForms::manualChangeKeepsNoMemberAfterAFailedLookup()
{
    Fixture f;
    addCard(f.db(), "A1", "王一", "01", 0, 30);
    addCard(f.db(), "A2", "王二", "01", 0, 30);
    // Compared after each failed attempt. Both members start with 30 points, so a change booked to
    // either of them would be noticed.
    const QStringList before = shopRows(f.db());
    TJFChangeFrm frm;
    frm.show();
    auto* search = findNamed<TZemLabeledEdit>(&frm, "LabeledEdit1");
    auto* change = findNamed<TZemNumEdit>(&frm, "ZemNumEdit1");
    // Several matches, then none, each after A1 was found: no member until one is chosen.
    for (const char* other : {"王", "NOPE"}) {
        f.boxes.clear();
        search->clear();
        type(search, "A1\r");
        QCOMPARE(findNamed<TZemLabeledEdit>(&frm, "LabeledEdit2")->text(), QStringLiteral("A1"));
        // Replaces the search text while A1 is still shown as found. The look-up started by the
        // next key press must clear the id and the points, whatever its result.
        search->setText(QString::fromUtf8(other));
        QTest::keyClick(search, Qt::Key_Return);
        findNamed<QComboBox>(&frm, "DBL_Find")->hidePopup();
        QCOMPARE(findNamed<TZemLabeledEdit>(&frm, "LabeledEdit2")->text(), QString());
        QCOMPARE(findNamed<QLabel>(&frm, "Panel1")->text(), QString());
        // A valid figure, so the missing member is the only thing that can stop the change.
        change->setValue(10);
        button(&frm, "Button2")->click();
        // A single message, the one from the button. Neither several matches nor an unknown id
        // raises a box of its own.
        QCOMPARE(f.boxes.texts(), QStringList({"请先查找会员！"}));
        QCOMPARE(shopRows(f.db()), before);
    }
    // The one chosen among the matches is changed.
    search->setText(QStringLiteral("王"));
    QTest::keyClick(search, Qt::Key_Return);
    findNamed<QComboBox>(&frm, "DBL_Find")->hidePopup();
    // Picks the second match, A2. Its points go from 30 to 40, while A1, found in both passes
    // above, keeps its 30.
    frm.memberChosen(1);
    change->setValue(10);
    button(&frm, "Button2")->click();
    QCOMPARE(f.boxes.lastText(), QStringLiteral("积分增减完成！"));
    QCOMPARE(f.scalar("select integral from memberinfo where memid='A2'").toDouble(), 40.0);
    QCOMPARE(f.scalar("select integral from memberinfo where memid='A1'").toDouble(), 30.0);
}

void TestMemberMovesForms::manualChangeOfATooLargeFigure()
{
    Fixture f;
    addCard(f.db(), "A1", "王一", "01", 0, 30);
    // Used once at the very end, so it covers the typed figure as well as the two written ones.
    const QStringList before = shopRows(f.db());
    TJFChangeFrm frm;
    frm.show();
    type(findNamed<TZemLabeledEdit>(&frm, "LabeledEdit1"), "A1\r");
    auto* change = findNamed<TZemNumEdit>(&frm, "ZemNumEdit1");
    // Typed: the edit holds eleven nines and says so at the twelfth; the points reached would
    // pass the limit.
    change->setFocus();
    // Selects what the field holds so that the first key replaces it and all eleven digits that
    // fit are typed ones.
    change->selectAll();
    // Twenty nines are sent: eleven are taken and the other nine each bring up a message, which
    // gives the nine equal texts expected below.
    QTest::keyClicks(change, QStringLiteral("99999999999999999999"));
    QCOMPARE(change->text(), QStringLiteral("99999999999"));
    // The figure itself fits the field, but 30 + 99999999999 is beyond what a member may hold, so
    // this is refused with another message.
    button(&frm, "Button2")->click();
    // Each of the nine keys beyond is refused and said.
    QCOMPARE(f.boxes.texts(), QStringList(9, QStringLiteral("数值太大！"))
                                  << QStringLiteral("会员积分太大！"));
    // Written into the field some other way: refused by the check, not booked as 0.
    for (const char* text : {"99999999999999999999", "9223372036854775807"}) {
        // Setting the text goes round the limit on typing. The first value does not fit a signed
        // 64-bit integer and the second is the largest that does, so both a failed conversion and
        // a sum that would overflow are covered.
        change->setText(QString::fromLatin1(text));
        button(&frm, "Button2")->click();
        QCOMPARE(f.boxes.lastText(), QStringLiteral("积分增减数值太大！"));
    }
    QCOMPARE(shopRows(f.db()), before);
}

// The windows need a full application object, unlike the tests that call the transfer and card
// change functions directly.
QTEST_MAIN(TestMemberMovesForms)
#include "test_member_moves_forms.moc"
