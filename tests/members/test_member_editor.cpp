/*
 * Drives the logic behind the member editor: adding and updating members, checking the input,
 * filtering date keys, loading photos and reading label texts. The database tests run on a
 * MemberShop with a fixed clock, where one addMember call may write the member row, a recharge row
 * for the opening amount and a bonus for the introducer, all or none. The remaining tests pass
 * plain values, bytes or temporary files to functions and need no shop. Refusals are compared by
 * text and by the name of the control to focus, since the window relies on both.
 */
#include "MemberEditor.h"
#include "MemberFixture.h"
#include "Password.h"
#include "QueryRoutines.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

using namespace tp::members;
using namespace tp::test::members;

// Lets QTest carry a MemberInput in a data column. The macro must stand at global scope, outside
// any namespace, and before the first addColumn or QFETCH of the type.
Q_DECLARE_METATYPE(MemberInput)

namespace
{

// A discount-card member that passes every check of addMember. The level and scheme named here
// exist in a new shop, so a test changes only the field it is about.
MemberRecord newMember(const QString& id, const QString& name)
{
    MemberRecord r;
    r.memid = id;
    r.mname = name;
    r.mcid = QStringLiteral("01");
    r.cardTypeName = QStringLiteral("折扣卡");
    r.mlid = QStringLiteral("MV01");
    r.myhid = QStringLiteral("YH01");
    r.indate = QStringLiteral("2024-03-15");
    r.birthday = QStringLiteral("1980-05-06");
    r.birthdaytype = QStringLiteral("公历");
    return r;
}

// The type id and the type name are changed together, so the record describes a stored-value card
// whichever of the two is read.
MemberRecord storedValue(const QString& id, double opening)
{
    MemberRecord r = newMember(id, QStringLiteral("储值"));
    r.mcid = QStringLiteral("02");
    r.cardTypeName = QStringLiteral("储值卡");
    r.balance = opening;
    return r;
}

// Encodes a plain red picture in memory. Its size is known, so a test can tell that a loaded photo
// really is this picture.
QByteArray imageBytes(const char* format, int w = 8, int h = 6)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buf(&bytes);
    // QImage can write only to an open device; the buffer passes what it receives on to bytes.
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

} // namespace

class TestMemberEditor : public QObject
{
    Q_OBJECT
private slots:
    void addWritesTheMemberRow();
    void openingAmountOnlyForStoredValue();
    void introducerBonus();
    void introducerIsChecked_data();
    void introducerIsChecked();
    void duplicateIdAndFailedAddWriteNothing();
    void editKeepsPointsBalanceAndPassword();
    void checkOrder_data();
    void checkOrder();
    void dateKeys_data();
    void dateKeys();
    void dateCheck_data();
    void dateCheck();
    void photoRules();
    void cardCharacters();
    void langLabels();
};

void TestMemberEditor::addWritesTheMemberRow()
{
    MemberShop s;
    // Number, name and telephone carry blanks that must not be stored; the query below finds the
    // row by the trimmed 1001.
    MemberRecord r = newMember(QStringLiteral(" 1001 "), QStringLiteral(" 张三丰 "));
    r.integral = 25; // opening points: stored without a points row
    r.tel = QStringLiteral(" 0755-1 ");
    r.state = QStringLiteral("挂失");
    QVERIFY(addMember(s.shop(), r, QStringLiteral(" pw ")).ok);

    const tp::Recordset m = s.db().query(QStringLiteral("select * from memberinfo where memid='1001'"));
    QCOMPARE(m.rowCount(), 1);
    QCOMPARE(m.str("mname"), QStringLiteral("张三丰"));
    // The short code is derived from the name, one letter for each character: 张三丰 gives ZSF.
    QCOMPARE(m.str("jianma"), QStringLiteral("ZSF"));
    QCOMPARE(m.str("tel"), QStringLiteral("0755-1"));
    QCOMPARE(m.str("state"), QStringLiteral("挂失"));
    QCOMPARE(m.num("integral"), 25.0);
    QCOMPARE(m.str("operatorid"), QStringLiteral("007"));
    // A member without a photo has Null here, not an empty value.
    QVERIFY(m.isNullField("photopath"));
    // The password as typed, blanks included, is stored as a hash.
    QVERIFY(tp::Password::isHashed(m.str("psw")));
    // Unlike the other fields the password is not trimmed: " pw " matches, "pw" does not.
    QVERIFY(tp::Password::verify(m.str("psw"), QStringLiteral(" pw ")));
    QVERIFY(!tp::Password::verify(m.str("psw"), QStringLiteral("pw")));
    // Neither the 25 opening points nor the missing opening amount leaves a log row.
    QCOMPARE(s.count("select count(*) from integralchangelog"), 0);
    QCOMPARE(s.count("select count(*) from memfilllog"), 0);
}

void TestMemberEditor::openingAmountOnlyForStoredValue()
{
    MemberShop s;
    // Three adds, of which only this one has both a stored-value card and an amount above zero.
    QVERIFY(addMember(s.shop(), storedValue("C100", 100), QString()).ok);
    QVERIFY(addMember(s.shop(), storedValue("C0", 0), QString()).ok);
    MemberRecord discount = newMember("D1", "折扣");
    discount.balance = 50; // left in the disabled amount field
    QVERIFY(addMember(s.shop(), discount, QString()).ok);

    QCOMPARE(s.scalar("select balance from memberinfo where memid='C100'").toDouble(), 100.0);
    QCOMPARE(s.scalar("select balance from memberinfo where memid='D1'").toDouble(), 0.0);
    const tp::Recordset fill = s.db().query(QStringLiteral("select * from memfilllog"));
    // A single row: an opening amount of 0 writes none, and neither does the 50 typed for a
    // discount card, whose balance also stays 0.
    QCOMPARE(fill.rowCount(), 1);
    QCOMPARE(fill.str("memid"), QStringLiteral("C100"));
    QCOMPARE(fill.num("fillmoney"), 100.0);
    // The opening amount earns no bonus, so addmoney is 0.
    QCOMPARE(fill.num("addmoney"), 0.0);
    QCOMPARE(fill.str("filltime"), QStringLiteral("2024-03-15 10:20:30"));
    QCOMPARE(fill.str("operid"), QStringLiteral("007"));
}

void TestMemberEditor::introducerBonus()
{
    MemberShop s;
    s.settings.bIntroMem = true;
    // The points an introducer receives for each new member.
    s.settings.iIntro = 10;
    s.member("1001", "介绍人");
    MemberRecord r = newMember("2001", "新人");
    r.introducer = QStringLiteral(" 1001 ");
    QVERIFY(addMember(s.shop(), r, QString()).ok);
    QCOMPARE(s.scalar("select integral from memberinfo where memid='1001'").toDouble(), 10.0);
    // The introducer is stored trimmed, so it equals the other member's id exactly.
    QCOMPARE(s.scalar("select introducer from memberinfo where memid='2001'").toString(),
             QStringLiteral("1001"));
    const tp::Recordset log = s.db().query(QStringLiteral("select * from integralchangelog"));
    QCOMPARE(log.rowCount(), 1);
    QCOMPARE(log.str("memid"), QStringLiteral("1001"));
    QCOMPARE(log.num("cintegral"), 10.0);
    QCOMPARE(log.str("changetype"), QStringLiteral("介绍奖励"));
    // The bonus belongs to no sales document, so its transcode is empty.
    QCOMPARE(log.str("transcode"), QString());
    QCOMPARE(log.str("changedate"), QStringLiteral("2024-03-15 10:20:30"));

    // No introducer, or a shop that does not reward them: no bonus.
    QVERIFY(addMember(s.shop(), newMember("2002", "无"), QString()).ok);
    s.settings.bIntroMem = false;
    // The record still names 1001 as introducer; only the setting differs, so it alone must stop
    // the bonus.
    r.memid = QStringLiteral("2003");
    QVERIFY(addMember(s.shop(), r, QString()).ok);
    // One log row and 10 points in all: neither of the two later adds paid anything.
    QCOMPARE(s.count("select count(*) from integralchangelog"), 1);
    QCOMPARE(s.scalar("select integral from memberinfo where memid='1001'").toDouble(), 10.0);
}

void TestMemberEditor::introducerIsChecked_data()
{
    QTest::addColumn<QString>("introducer");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown") << "9999"
                             << "没有此会员信息！";
    QTest::newRow("lost card") << "1002"
                               << "此会员状态为挂失，不能继续！";
    // The new member cannot be its own introducer. This has its own message, although 3001 is not
    // in the table yet.
    QTest::newRow("the new member") << "3001"
                                    << "介绍人不能是会员本人！";
    // 100 is the beginning of both 1001 and 1002, but an introducer must be given by the whole id.
    QTest::newRow("partial id") << "100"
                                << "没有此会员信息！";
}

void TestMemberEditor::introducerIsChecked()
{
    QFETCH(QString, introducer);
    QFETCH(QString, message);
    MemberShop s;
    s.settings.bIntroMem = true;
    s.member("1001", "正常");
    s.member("1002", "挂失", "01", 0, QStringLiteral("挂失"));
    MemberRecord r = newMember("3001", "新人");
    r.introducer = introducer;
    const tp::Outcome o = addMember(s.shop(), r, QString());
    QVERIFY(!o.ok);
    QCOMPARE(o.text, message);
    QCOMPARE(o.focus, QStringLiteral("btneIntro"));
    // The introducer is checked as a condition of the whole add: no member row, no log row and no
    // points may remain after a refusal.
    QCOMPARE(s.count("select count(*) from memberinfo where memid='3001'"), 0);
    QCOMPARE(s.count("select count(*) from integralchangelog"), 0);
    QCOMPARE(s.scalar("select sum(integral) from memberinfo").toDouble(), 0.0);
}

void TestMemberEditor::duplicateIdAndFailedAddWriteNothing()
{
    MemberShop s;
    s.member("1001", "老会员");
    // A held id is refused with its own message and the focus on the number field, not with a
    // database error text.
    tp::Outcome o = addMember(s.shop(), newMember("1001", "重复"), QString());
    QCOMPARE(o.text, QStringLiteral("此会员编号已存在！"));
    QCOMPARE(o.focus, QStringLiteral("edtmemid"));

    // A statement failing inside the transaction: no member, no recharge row, an error shown.
    s.settings.bIntroMem = true;
    // An opening amount of 80 makes addMember write a recharge row, which this trigger aborts. The
    // member row belongs to the same transaction and must vanish with it.
    s.db().execScript(QStringLiteral("create trigger nofill before insert on memfilllog begin "
                                     "select raise(abort,'disk full'); end"));
    o = addMember(s.shop(), storedValue("C1", 80), QString());
    QVERIFY(!o.ok);
    QVERIFY(o.text.contains(QStringLiteral("disk full")));
    QCOMPARE(s.count("select count(*) from memberinfo where memid='C1'"), 0);
}

void TestMemberEditor::editKeepsPointsBalanceAndPassword()
{
    MemberShop s;
    MemberRecord r = storedValue("C1", 100);
    QVERIFY(addMember(s.shop(), r, QStringLiteral("secret")).ok);
    // Kept to compare character for character: an edit without a new password must not touch the
    // stored hash.
    const QString hash = s.scalar("select psw from memberinfo where memid='C1'").toString();
    std::optional<MemberRecord> loaded = loadMember(s.shop(), "C1");
    QVERIFY(loaded);
    QCOMPARE(loaded->cardTypeName, QStringLiteral("储值卡"));
    // Points earned and money spent after the dialog opened.
    s.set("C1", "integral", 77);
    s.set("C1", "balance", 12.5);
    loaded->mname = QStringLiteral("改名");
    // These stale values must not reach the table: an update leaves points and balance to the
    // sales and recharge code, so 77 and 12.5 survive.
    loaded->integral = 0;
    loaded->balance = 999;
    // A birthday type left empty is stored as Null.
    loaded->birthdaytype.clear();
    // std::nullopt means that the password stays as it is; a string, as in the second update
    // below, replaces it.
    QVERIFY(updateMember(s.shop(), *loaded, std::nullopt).ok);
    tp::Recordset m = s.db().query(QStringLiteral("select * from memberinfo where memid='C1'"));
    QCOMPARE(m.str("mname"), QStringLiteral("改名"));
    // The short code follows the new name: 改名 gives GM.
    QCOMPARE(m.str("jianma"), QStringLiteral("GM"));
    QCOMPARE(m.num("integral"), 77.0);
    QCOMPARE(m.num("balance"), 12.5);
    QCOMPARE(m.str("psw"), hash);
    QVERIFY(m.isNullField("birthdaytype"));
    QCOMPARE(m.str("operatorid"), QStringLiteral("007"));

    QVERIFY(updateMember(s.shop(), *loaded, QStringLiteral("new")).ok);
    QVERIFY(tp::Password::verify(s.scalar("select psw from memberinfo where memid='C1'").toString(), "new"));
    // An update that finds no row must report a failure and not pass for a success that changed
    // nothing.
    loaded->memid = QStringLiteral("GONE");
    QVERIFY(!updateMember(s.shop(), *loaded, std::nullopt).ok);
}

void TestMemberEditor::checkOrder_data()
{
    QTest::addColumn<MemberInput>("input");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("focus");
    // A valid input to start from. with() changes a copy of it, so no row can affect another.
    MemberInput ok;
    ok.memid = QStringLiteral("1");
    ok.mname = QStringLiteral("名");
    ok.schemeCount = 1;
    ok.levelCount = 1;
    auto with = [&](auto change) {
        MemberInput in = ok;
        change(in);
        return in;
    };
    // Each row breaks every later rule too, so the order shows.
    QTest::newRow("id") << with([](MemberInput& i) {
        i.memid = " ";
        i.mname = "";
        i.password = "a";
    }) << "请填写会员卡号！"
                        << "系统提示"
                        << "edtmemid";
    QTest::newRow("name") << with([](MemberInput& i) {
        i.mname = " ";
        i.password = "a";
    }) << "请填写会员姓名！"
                          << "系统提示"
                          << "edtmname";
    // The two passwords differ only by a trailing blank, so they are compared as typed. The
    // birthday without a type would be the next refusal if this one did not come first.
    QTest::newRow("password") << with([](MemberInput& i) {
        i.password = "a";
        i.passwordAgain = "a ";
        i.birthday = "1980";
    }) << "密码不一致！"
                              << "系统提示 "
                              << "edtMPsw";
    // This caption and the one for the password end in a blank, the others do not. The comparison
    // is exact, so the blank has to stay.
    QTest::newRow("birthday type") << with([](MemberInput& i) {
        i.birthday = "1980-01-01";
        i.schemeCount = 0;
    }) << "请选择生日类型！"
                                   << "系统提示 "
                                   << "cmbBirthdaytype";
    // A count of 0 means that the list offers nothing to choose, so the user must first create a
    // scheme; levels are tested after schemes.
    QTest::newRow("schemes") << with([](MemberInput& i) {
        i.schemeCount = 0;
        i.levelCount = 0;
    }) << "请先添加优惠方式！"
                             << "系统提示"
                             << "cmbYh";
    QTest::newRow("levels") << with([](MemberInput& i) { i.levelCount = 0; }) << "请先添加会员级别！"
                            << "系统提示"
                            << "cmbLevel";
    // The rebate is a factor of the price, so 1.5 is out of range.
    QTest::newRow("rebate above 1") << with([](MemberInput& i) { i.memrebate = 1.5; })
                                    << "指定折扣应在0到1之间！"
                                    << "系统提示"
                                    << "cneMemRebate";
    QTest::newRow("negative opening") << with([](MemberInput& i) { i.balance = -5; }) << "开户金额无效！"
                                      << "系统提示"
                                      << "cuyBlance";
    // Too large gets a message of its own, apart from the one for negative amounts.
    QTest::newRow("opening too large") << with([](MemberInput& i) { i.balance = 1e12; }) << "开户金额太大！"
                                       << "系统提示"
                                       << "cuyBlance";
    // An empty message marks the row that must succeed. The caption is filled in even then.
    QTest::newRow("all well") << ok << ""
                              << "系统提示"
                              << "";
}

void TestMemberEditor::checkOrder()
{
    QFETCH(MemberInput, input);
    QFETCH(QString, message);
    QFETCH(QString, caption);
    QFETCH(QString, focus);
    const tp::Outcome o = checkMemberInput(input);
    // The expected result is derived from the message column: no message means ok.
    QCOMPARE(o.ok, message.isEmpty());
    QCOMPARE(o.text, message);
    QCOMPARE(o.caption, caption);
    QCOMPARE(o.focus, focus);
}

// text is what the field holds before the key. accept tells whether the key goes in, dash whether
// a dash has to be put in front of it first.
void TestMemberEditor::dateKeys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("dash");
    // The year is complete, so the dash is supplied: 2020 and the key 1 become 2020-1.
    QTest::newRow("year, then a digit") << "2020"
                                        << "1" << true << true;
    // No month starts with 2.
    QTest::newRow("month tens 2 refused") << "2020-"
                                          << "2" << false << false;
    QTest::newRow("month tens 1") << "2020-"
                                  << "1" << true << false;
    // The second month digit passes unchecked, so 2020-15 can be typed. checkDateText refuses it
    // later, as the case "month 15" shows.
    QTest::newRow("month units not tested") << "2020-1"
                                            << "5" << true << false;
    // The month is complete, so 2020-01 and the key 3 become 2020-01-3.
    QTest::newRow("after the month") << "2020-01"
                                     << "3" << true << true;
    QTest::newRow("day tens 4 refused") << "2020-01-"
                                        << "4" << false << false;
    // After a 3 only 0 and 1 make a day; after a 2 even 9 is accepted.
    QTest::newRow("day 35 refused") << "2020-01-3"
                                    << "5" << false << false;
    QTest::newRow("day 30") << "2020-01-3"
                            << "0" << true << false;
    QTest::newRow("day 31") << "2020-01-3"
                            << "1" << true << false;
    QTest::newRow("day 29") << "2020-01-2"
                            << "9" << true << false;
    QTest::newRow("letter") << "20"
                            << "a" << false << false;
    // Editing keys must pass, or a wrong digit could not be taken back. They add no dash even
    // where the next digit would.
    QTest::newRow("backspace") << "2020"
                               << "\b" << true << false;
    // A typed dash is refused, as the filter supplies the dashes itself.
    QTest::newRow("dash without one") << "20"
                                      << "-" << false << false;
    QTest::newRow("dash after year dash") << "2020-1"
                                          << "-" << false << false;
    QTest::newRow("enter") << "2020-01-01"
                           << "\r" << true << false;
    // Unicode counts this character as a digit too, so the filter must accept ASCII digits only
    // and not everything that QChar calls a digit.
    QTest::newRow("full-width digit") << "20"
                                      << "１" << false << false;
}

void TestMemberEditor::dateKeys()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(bool, accept);
    QFETCH(bool, dash);
    const DateKey k = filterDateKey(text, key.at(0));
    QCOMPARE(k.accept, accept);
    QCOMPARE(k.appendDash, dash);
}

void TestMemberEditor::dateCheck_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("lunar");
    QTest::addColumn<QString>("result"); // "!" for the error
    // Missing zeros are filled in: 2020-1-5 becomes 2020-01-05.
    QTest::newRow("rewritten") << "2020-1-5" << false << "2020-01-05";
    // Blank text is no error and comes back unchanged, both blanks included.
    QTest::newRow("blank") << "  " << false << "  ";
    QTest::newRow("month 15") << "2020-15" << false << "!";
    QTest::newRow("no day 30 in February") << "1980-02-30" << false << "!";
    // A lunar second month can have 30 days, so the Gregorian calendar cannot judge this text and
    // it is kept as typed.
    QTest::newRow("lunar keeps anything") << "1980-02-30" << true << "1980-02-30";
    // One day before the earliest date accepted; the next row is that date itself.
    QTest::newRow("before 1899-12-30") << "1899-12-29" << false << "!";
    QTest::newRow("1899-12-30") << "1899-12-30" << false << "1899-12-30";
    QTest::newRow("words") << "yesterday" << false << "!";
}

void TestMemberEditor::dateCheck()
{
    QFETCH(QString, text);
    QFETCH(bool, lunar);
    QFETCH(QString, result);
    const std::optional<QString> r = checkDateText(text, lunar);
    // An empty optional stands for the error, so it must occur exactly where the table says "!".
    QCOMPARE(r.has_value(), result != "!");
    // Reading *r without a value would be undefined, so the text is compared only when there is
    // one.
    if (r)
        QCOMPARE(*r, result);
}

void TestMemberEditor::photoRules()
{
    // The BMP also serves further down as the valid start of the file for the size limit.
    const QByteArray bmp = imageBytes("BMP");
    PhotoLoad p = loadPhotoBytes(bmp);
    QVERIFY(p.outcome.ok);
    QCOMPARE(p.image.size(), QSize(8, 6));

    // A JPEG is kept as a bitmap of its size: the stored value is a "BM" image.
    p = loadPhotoBytes(imageBytes("JPEG", 10, 7));
    QVERIFY(p.outcome.ok);
    QCOMPARE(p.image.size(), QSize(10, 7));
    QVariant stored;
    // Writes the picture into its second argument, in the form in which it goes into the database.
    ImageToVariant(p.image, stored);
    QVERIFY(stored.toByteArray().startsWith("BM"));
    QCOMPARE(photoFromValue(stored).size(), QSize(10, 7));
    // A member without a photo has Null stored, which must give a null image and no failure.
    QVERIFY(photoFromValue(QVariant()).isNull());

    // Other bytes give an empty photo; empty, broken and too big files are refused.
    p = loadPhotoBytes(QByteArray("GIF89a........"));
    QVERIFY(p.outcome.ok);
    QVERIFY(p.image.isNull());
    QCOMPARE(loadPhotoBytes(QByteArray()).outcome.text, QStringLiteral("文件错误！"));
    // FF D8 FF begins a JPEG, so these bytes are taken for one and fail when decoded, unlike the
    // unknown format above. The length is 4 signature bytes plus the 7 letters of garbage.
    QCOMPARE(loadPhotoBytes(QByteArray("\xFF\xD8\xFF\xE0garbage", 11)).outcome.text,
             QStringLiteral("文件错误！"));
    // Zeros after the bitmap data do not disturb decoding, so the file can be padded to exactly
    // 103423 bytes, the largest size accepted. One more byte is refused.
    QByteArray limit = bmp;
    limit.append(QByteArray(103423 - bmp.size(), '\0'));
    QVERIFY(loadPhotoBytes(limit).outcome.ok);
    limit.append('\0');
    QCOMPARE(loadPhotoBytes(limit).outcome.text, QStringLiteral("文件太大！"));

    QTemporaryDir dir;
    const QString big = dir.filePath("big.jpg");
    QFile f(big);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The bytes are no picture, yet the answer is "too large" and not an empty photo, so the size
    // decides before the content.
    f.write(QByteArray(5 * 1024 * 1024, 'x'));
    // Closing writes out the buffered bytes, so the load sees the full size.
    f.close();
    QCOMPARE(loadPhotoFile(big).outcome.text, QStringLiteral("文件太大！"));
    // A file that cannot be opened gives the same message as a broken one.
    QCOMPARE(loadPhotoFile(dir.filePath("missing.jpg")).outcome.text, QStringLiteral("文件错误！"));
}

void TestMemberEditor::cardCharacters()
{
    // The separators ; % + - = ? are removed wherever they stand, and the digits keep their order.
    QCOMPARE(dropCardChars(QStringLiteral(";12%3+4-5=6?")), QStringLiteral("123456"));
    QVERIFY(isDroppedCardChar(QLatin1Char('?')));
    // Letters may be part of a card number and stay.
    QVERIFY(!isDroppedCardChar(QLatin1Char('A')));
}

void TestMemberEditor::langLabels()
{
    QTemporaryDir dir;
    QFile f(dir.filePath("lang.dat"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // One name=value pair per line. The line without an equals sign is skipped, and the carriage
    // return must not become part of "Phone:".
    f.write("edtTel=Phone:\r\nbroken line\r\n");
    f.close();
    const QHash<QString, QString> v = loadNameValues(dir.filePath("lang.dat"));
    QCOMPARE(v.value("edtTel"), QStringLiteral("Phone:"));
    QVERIFY(!v.contains("edtEmail"));
    // A missing file is no error: the result is just empty.
    QVERIFY(loadNameValues(dir.filePath("none.dat")).isEmpty());
}

QTEST_MAIN(TestMemberEditor)
#include "test_member_editor.moc"
