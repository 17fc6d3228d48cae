// The pictures of the user guide and the README, made from the program's own windows:
//
//   tradepost-screenshots OUTDIR
//
// (scripts/screenshots.sh runs it under xvfb-run). A new test shop is made by the install code
// in a temporary program folder and given a few goods, a supplier with a purchase and two
// members. The administrator logs in with the empty password, rings up three sales on the
// cashier page by keys (cash, a member paying part by bank card, cash again) and starts a
// fourth. Then the login, the settlement, the cashier page, the goods list and the preview of
// the goods sales report are saved as PNG files in OUTDIR. Exits 1 when a step fails.
#include "AppGlobals.h"
#include "ApplyRights.h"
#include "Clock.h"
#include "GoodsCatalog.h"
#include "GoodsCategories.h"
#include "Installer.h"
#include "MemberEditor.h"
#include "QueryListFrm.h"
#include "Shop.h"
#include "ShortCode.h"
#include "StockDocument.h"
#include "Suppliers.h"
#include "TATCurrencyEdit.h"
#include "TForm1.h"
#include "TLoginFrm.h"
#include "TPosReckonFrm.h"
#include "TPosSaleFrame.h"
#include "TZemLabeledEdit.h"
#include "TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace tp;

namespace
{

QString g_out;
int g_failures = 0;

void fail(const QString& what)
{
    std::fprintf(stderr, "screenshots: %s\n", qPrintable(what));
    ++g_failures;
}

void check(const Outcome& outcome, const char* what)
{
    if (!outcome.ok)
        fail(QStringLiteral("%1: %2").arg(QLatin1String(what), outcome.text));
}

// Saves a picture of the window as OUTDIR/name.png.
void save(QWidget* w, const char* name)
{
    QApplication::processEvents();
    const QString path = QDir(g_out).filePath(QLatin1String(name) + QStringLiteral(".png"));
    if (!w->grab().save(path, "PNG", 9))
        fail(QStringLiteral("cannot write ") + path);
    else
        std::printf("%s\n", qPrintable(path));
    std::fflush(stdout);
}

// Runs `step` on the next modal window other than `previous`, once it has shown and painted;
// a dialog the step leaves open is closed.
void onModal(std::function<void(QWidget*)> step, QWidget* previous = nullptr)
{
    QTimer::singleShot(50, [step, previous] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == previous || !w->isVisible()) {
            onModal(step, previous);
            return;
        }
        QTimer::singleShot(300, w, [step, w] {
            step(w);
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
                d->reject();
        });
    });
}

template <typename T> T* named(const QObject* parent, const char* name)
{
    T* c = parent->findChild<T*>(QLatin1String(name));
    if (!c)
        qFatal("screenshots: no control %s", name);
    return c;
}

void stockShop()
{
    Shop shop = currentShop();
    const struct {
        const char* name;
    } categories[] = {{"饮料"}, {"食品"}, {"日用品"}};
    QStringList categoryIds;
    for (const auto& c : categories) {
        const goods::NextCategoryId next = goods::nextCategoryId(shop, QStringLiteral("0"));
        goods::CategoryInput in;
        in.id = next.id;
        in.name = QString::fromUtf8(c.name);
        in.parentId = QStringLiteral("0");
        check(goods::addCategory(shop, in), "category");
        categoryIds << next.id;
    }
    const struct {
        const char* id;
        const char* barcode;
        const char* name;
        const char* unit;
        const char* spec;
        double inprice, saleprice;
        int category;
    } items[] = {
        {"1001", "2000000010014", "矿泉水", "瓶", "550ml", 1.1, 2, 0},
        {"1002", "2000000010021", "绿茶饮料", "瓶", "500ml", 1.9, 3.5, 0},
        {"2001", "2000000020013", "红烧牛肉面", "桶", "110g", 3, 4.5, 1},
        {"2002", "2000000020020", "苏打饼干", "盒", "400g", 5.6, 8.5, 1},
        {"3001", "2000000030012", "香皂", "块", "115g", 4.2, 6.8, 2},
        {"3002", "2000000030029", "抽纸", "提", "3层×6包", 8.5, 12.9, 2},
    };
    goods::StockDocument purchase;
    purchase.mode = goods::StockMode::Purchase;
    purchase.date = Clock::now().date();
    purchase.number = goods::nextStockDocNo(shop.db, purchase.mode, purchase.date);
    purchase.supplierId = QStringLiteral("S001");
    purchase.supplierName = QStringLiteral("城东批发部");
    for (const auto& g : items) {
        goods::GoodsInput in;
        in.gcid = categoryIds.at(g.category);
        in.categoryText = QString::fromUtf8(categories[g.category].name);
        in.goodsid = QLatin1String(g.id);
        in.goodsname = QString::fromUtf8(g.name);
        in.gjianma = goods::shortCodeOf(in.goodsname);
        in.barcode = QLatin1String(g.barcode);
        in.unit = QString::fromUtf8(g.unit);
        in.spec = QString::fromUtf8(g.spec);
        in.inprice = g.inprice;
        in.costprice = g.inprice;
        in.saleprice = g.saleprice;
        check(goods::addGoods(shop, in), "goods");
        check(goods::addStockLine(shop.db, purchase.lines, in.goodsid, in.goodsname, in.unit, in.spec,
                                  g.inprice, 48)
                  .outcome,
              "purchase line");
    }
    goods::SupplierRecord supplier;
    supplier.supplierId = purchase.supplierId;
    supplier.name = purchase.supplierName;
    supplier.jianma = goods::shortCodeOf(supplier.name);
    supplier.linker = QStringLiteral("周军");
    supplier.indate = Clock::todayText();
    check(goods::saveSupplier(shop, supplier), "supplier");
    check(goods::saveStockDocument(shop, purchase).outcome, "purchase");

    const struct {
        const char* id;
        const char* name;
        const char* typeId;
        const char* typeName;
        double balance;
    } people[] = {{"8001", "张丽", "01", "折扣卡", 0}, {"8002", "王强", "02", "储值卡", 200}};
    for (const auto& m : people) {
        members::MemberRecord rec;
        rec.memid = QLatin1String(m.id);
        rec.mname = QString::fromUtf8(m.name);
        rec.mcid = QLatin1String(m.typeId);
        rec.cardTypeName = QString::fromUtf8(m.typeName);
        rec.mlid = QStringLiteral("MV01");
        rec.myhid = QStringLiteral("YH01");
        rec.sex = QStringLiteral("男");
        rec.birthdaytype = QStringLiteral("公历");
        rec.cardtype = QStringLiteral("身份证");
        rec.indate = Clock::todayText();
        rec.balance = m.balance;
        check(members::addMember(shop, rec, QString()), "member");
    }
}

// Logs the administrator in with the empty password, as the login window asks.
bool logIn()
{
    TLoginFrm login(nullptr);
    setTag(&login, 0);
    login.LoadLoginOperators();
    onModal([](QWidget* w) {
        save(w, "login");
        named<QLineEdit>(w, "Edit1")->clear();
        named<QPushButton>(w, "BitBtn1")->click();
    });
    return login.exec() == QDialog::Accepted && CurOperId == QLatin1String("000");
}

// Types a text and Enter into a field, over what it holds (focusing a field selects its text).
void typeLine(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// One payment in the settlement: the pay mode (by Up and Down), the amount and Enter.
void pay(QWidget* dlg, const QString& mode, const QString& amount)
{
    auto* modes = named<QComboBox>(dlg, "ComboBox1");
    auto* amountEdit = named<TATCurrencyEdit>(dlg, "ATCurrencyEdit1");
    for (int i = 0; i < modes->count() && modes->currentText() != mode; ++i)
        QTest::keyClick(amountEdit, Qt::Key_Down);
    if (modes->currentText() != mode)
        fail(QStringLiteral("no pay mode ") + mode);
    amountEdit->setFocus();
    amountEdit->selectAll();
    QTest::keyClicks(amountEdit, amount);
    QTest::keyClick(amountEdit, Qt::Key_Return);
}

// Rings up a sale on the cashier page: the member (empty: walk-in), the goods entries, then
// Enter on the empty goods field opens the settlement, where `settle` pays.
void sell(TPosSaleFrame* pos, const QString& member, const QStringList& entries,
          std::function<void(QWidget*)> settle, const char* picture = nullptr)
{
    auto* goodsField = named<TZemLabeledEdit>(pos, "edtFindGoods");
    if (!member.isEmpty())
        typeLine(named<TZemLabeledEdit>(pos, "edtFindMem"), member);
    for (const QString& e : entries) {
        if (e.endsWith(QLatin1Char('+'))) { // a quantity for the current line
            goodsField->setFocus();
            QTest::keyClicks(goodsField, e);
        } else {
            typeLine(goodsField, e);
        }
    }
    const QString bill = pos->billNo();
    onModal([settle, picture](QWidget* dlg) {
        settle(dlg);
        if (picture)
            save(dlg, picture);
        QTest::keyClick(named<TATCurrencyEdit>(dlg, "ATCurrencyEdit1"), Qt::Key_Return);
    });
    typeLine(goodsField, QString());
    if (pos->billNo() == bill)
        fail(QStringLiteral("sale %1 was not settled").arg(bill));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tradepost-screenshots OUTDIR\n");
        return 2;
    }
    g_out = args.at(1);
    if (!QDir().mkpath(g_out)) {
        std::fprintf(stderr, "screenshots: cannot create %s\n", qPrintable(g_out));
        return 1;
    }
    // A step that never finds its window ends the run instead of hanging it.
    QTimer::singleShot(300000, [] {
        QWidget* modal = QApplication::activeModalWidget();
        std::fprintf(stderr, "screenshots: a window did not open (showing: %s)\n",
                     modal ? qPrintable(modal->windowTitle()) : "none");
        std::_Exit(1);
    });

    test::TestProgramDir dir;
    // Every message box is answered and counted as a failure: none is expected.
    test::MsgBoxRecorder boxes;
    const QString programFolder = QCoreApplication::applicationDirPath();
    if (!test::copyFolder(programFolder + QStringLiteral("/report"), dir.file(QStringLiteral("report")))) {
        std::fprintf(stderr, "screenshots: no report templates beside %s\n", qPrintable(programFolder));
        return 1;
    }
    installHotkeys(dir.path());
    test::FixedClock clock(QDateTime(QDate(2026, 12, 18), QTime(10, 30, 0)));
    stockShop();
    if (!logIn()) {
        std::fprintf(stderr, "screenshots: the login failed\n");
        return 1;
    }

    TForm1 main;
    main.resize(1024, 740);
    main.show();
    QApplication::setActiveWindow(&main);
    QTest::qWait(300);
    TPosSaleFrame* pos = main.posSaleFrame();

    const QString cash = QStringLiteral("现金"), card = QStringLiteral("银行卡");
    sell(pos, QString(), {QStringLiteral("1001"), QStringLiteral("2+"), QStringLiteral("2001")},
         [&](QWidget* dlg) { pay(dlg, cash, QStringLiteral("10")); });
    sell(
        pos, QStringLiteral("8001"), {QStringLiteral("2002"), QStringLiteral("3002")},
        [&](QWidget* dlg) {
            pay(dlg, card, QStringLiteral("20"));
            pay(dlg, cash, QStringLiteral("1.4"));
        },
        "settlement");
    sell(pos, QString(), {QStringLiteral("2000000010021"), QStringLiteral("3+"), QStringLiteral("3001")},
         [&](QWidget* dlg) { pay(dlg, cash, QStringLiteral("20")); });

    // The fourth sale stays open on the page: a stored-value member and three lines.
    typeLine(named<TZemLabeledEdit>(pos, "edtFindMem"), QStringLiteral("8002"));
    for (const char* code : {"1002", "2002", "3001"})
        typeLine(named<TZemLabeledEdit>(pos, "edtFindGoods"), QLatin1String(code));
    QTest::qWait(300);
    save(&main, "cashier");

    // The goods list, as "商品资料管理" opens it.
    onModal([](QWidget* w) { save(w, "goods-list"); });
    main.command(QStringLiteral("商品资料管理"))->trigger();

    // The goods sales report of today, summed, and its print preview.
    onModal([](QWidget* w) {
        auto* list = qobject_cast<QueryListFrm*>(w);
        if (!list) {
            fail(QStringLiteral("the goods sales report is not a query list"));
            return;
        }
        list->runQuery();
        if (list->rowCount() == 0)
            fail(QStringLiteral("the goods sales report is empty"));
        onModal(
            [](QWidget* preview) {
                // The top of the page at the window's width, so the figures can be read.
                preview->resize(900, 520);
                named<QAction>(preview, "actFitWidth")->trigger();
                QTest::qWait(300);
                save(preview, "report-preview");
            },
            w);
        list->printList();
    });
    main.command(QStringLiteral("商品销售统计"))->trigger();

    main.hide();
    for (const QString& text : boxes.texts())
        fail(QStringLiteral("message: ") + text);
    return g_failures == 0 ? 0 : 1;
}
