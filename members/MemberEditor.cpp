/*
 * Checks, loads, adds and updates member records, and handles the typed dates, photos and
 * name=value files that go with them. checkMemberInput covers what can be judged without the
 * database; addMember and updateMember do not repeat those checks, so it has to run before them.
 * Both writers derive the short code from the name, hash the password, turn a DbError into a
 * refusal and notify MemberIndex once the row is written. loadMember returns the photo as the raw
 * stored value, which photoFromValue turns into an image.
 */
#include "MemberEditor.h"
#include "SearchText.h"
#include "TypedNumber.h"

#include "DbError.h"
#include "MemberIndex.h"
#include "Password.h"
#include "Pinyin.h"
#include "QueryRoutines.h"
#include "TextCodec.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <cmath>

namespace tp::members
{

namespace
{

const QString kInsertPoints =
    QStringLiteral("insert into integralchangelog(memid,cintegral,transcode,changetype,changedate) "
                   "values(:p1,:p2,:p3,:p4,:p5)");

// Makes NULL and empty text look alike to the editor. An empty birthday type, which the writers
// store as NULL, therefore comes back as empty.
QString nullToEmpty(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace

bool isDroppedCardChar(QChar c)
{
    return QStringLiteral("%+-;=?").contains(c);
}

// Keeps the remaining characters in order and does not trim: "%12-34?" becomes "1234".
QString dropCardChars(const QString& text)
{
    QString out;
    for (QChar c : text)
        if (!isDroppedCardChar(c))
            out += c;
    return out;
}

// The last argument is a length in GBK bytes, not in characters: a name of two Chinese characters
// gives 4. It is measured on the trimmed text because that is the text passed along.
QString shortCode(const QString& name)
{
    const QString n = name.trimmed();
    return GetPinyinCode(n, 0, int(toGbk(n).size()));
}

namespace
{

// The two password and birthday refusals of the editor carry a caption with a trailing blank.
Outcome withBlankCaption(Outcome o)
{
    o.caption = QStringLiteral("系统提示 ");
    return o;
}

} // namespace

// Stops at the first failure, so the order of the tests decides which message the user sees.
// Nothing is changed or stored here.
Outcome checkMemberInput(const MemberInput& in)
{
    if (in.memid.trimmed().isEmpty())
        return Outcome::refuse(QStringLiteral("请填写会员卡号！"), QStringLiteral("edtmemid"));
    if (in.mname.trimmed().isEmpty())
        return Outcome::refuse(QStringLiteral("请填写会员姓名！"), QStringLiteral("edtmname"));
    // Compared without trimming, so blanks count as part of a password; two empty fields match.
    if (in.password != in.passwordAgain)
        return withBlankCaption(Outcome::refuse(QStringLiteral("密码不一致！"), QStringLiteral("edtMPsw")));
    // The type matters only with a birthday, because it tells whether the date is to be read as a
    // lunar one.
    if (!in.birthday.trimmed().isEmpty() && in.birthdaytype.isEmpty())
        return withBlankCaption(
            Outcome::refuse(QStringLiteral("请选择生日类型！"), QStringLiteral("cmbBirthdaytype")));
    if (in.schemeCount == 0)
        return Outcome::refuse(QStringLiteral("请先添加优惠方式！"), QStringLiteral("cmbYh"));
    if (in.levelCount == 0)
        return Outcome::refuse(QStringLiteral("请先添加会员级别！"), QStringLiteral("cmbLevel"));
    // Typed numbers are stored only when they are real and in range.
    if (!std::isfinite(in.memrebate) || in.memrebate < 0 || in.memrebate > 1)
        return Outcome::refuse(QStringLiteral("指定折扣应在0到1之间！"), QStringLiteral("cneMemRebate"));
    // Tested apart from the size, so that NaN and infinity are reported as invalid rather than as
    // too large.
    if (!std::isfinite(in.integral))
        return Outcome::refuse(QStringLiteral("会员积分无效！"), QStringLiteral("edtIntegral"));
    if (!isAdmissibleNumber(in.integral))
        return Outcome::refuse(QStringLiteral("会员积分太大！"), QStringLiteral("edtIntegral"));
    if (!std::isfinite(in.balance) || in.balance < 0)
        return Outcome::refuse(QStringLiteral("开户金额无效！"), QStringLiteral("cuyBlance"));
    if (!isAdmissibleNumber(in.balance))
        return Outcome::refuse(QStringLiteral("开户金额太大！"), QStringLiteral("cuyBlance"));
    return Outcome::done();
}

// On success memid is the id as stored, not as typed, and addMember saves that one. On refusal
// memid and mname stay empty.
IntroducerLookup lookupIntroducer(const Shop& shop, const QString& id)
{
    IntroducerLookup r;
    const Recordset rs = shop.db.query(
        QStringLiteral("select memid,mname,state from memberinfo where memid=:memid"), {id.trimmed()});
    if (rs.rowCount() == 0) {
        r.outcome = Outcome::refuse(QStringLiteral("没有此会员信息！"), QStringLiteral("btneIntro"));
        return r;
    }
    // Any state other than the normal one blocks the introducer, an empty state included, and the
    // message quotes it.
    if (rs.str(QStringLiteral("state")) != normalState()) {
        r.outcome =
            Outcome::refuse(QStringLiteral("此会员状态为%1，不能继续！").arg(rs.str(QStringLiteral("state"))),
                            QStringLiteral("btneIntro"));
        return r;
    }
    r.memid = rs.str(QStringLiteral("memid"));
    r.mname = rs.str(QStringLiteral("mname"));
    return r;
}

// Offers candidates only: the state is returned but not filtered, and lookupIntroducer decides
// whether the member may be used. The joins leave out members whose card type or level row is
// missing.
Recordset findIntroducers(const Shop& shop, const QString& text, bool exact, int limit)
{
    const QString base =
        QStringLiteral("select memid,mname,state from memberinfo T1,memtypeinfo T2,memlevel T3 "
                       "where (T1.mcid=T2.mtypeid and T1.mlid=T3.Levelid)");
    const QString t = text.trimmed();
    // An exact search compares the id alone; the other one also looks in the name and the short
    // code.
    if (exact)
        return shop.db.query(base + QStringLiteral(" and (memid = :memid) limit :lim"), {t, limit});
    // One pattern serves all three columns, so it is bound three times.
    const QString like = containsPattern(t);
    return shop.db.query(base +
                             QStringLiteral(" and (memid like :memid or mname like :nm or jianma like :jm ) "
                                            "order by memid limit :lim"),
                         {like, like, like, limit});
}

// Expects input that checkMemberInput has passed. The duplicate and introducer checks come before
// the transaction, so their refusals leave the database untouched.
Outcome addMember(const Shop& shop, MemberRecord rec, const QString& password)
{
    rec.memid = rec.memid.trimmed();
    rec.introducer = rec.introducer.trimmed();
    if (shop.db.query(QStringLiteral("select memid from memberinfo where memid=:mid"), {rec.memid})
            .rowCount() > 0)
        return Outcome::refuse(QStringLiteral("此会员编号已存在！"), QStringLiteral("edtmemid"));
    if (!rec.introducer.isEmpty()) {
        // Compared through nocaseKey, so two spellings of one id that differ only in case do not
        // let a member introduce himself.
        if (nocaseKey(rec.introducer) == nocaseKey(rec.memid))
            return Outcome::refuse(QStringLiteral("介绍人不能是会员本人！"), QStringLiteral("btneIntro"));
        const IntroducerLookup intro = lookupIntroducer(shop, rec.introducer);
        if (!intro.outcome.ok)
            return intro.outcome;
        // The reward and its log row below use this id, so it must be the stored spelling.
        rec.introducer = intro.memid;
    }
    // Only a stored-value card opens with a balance.
    const bool storedValue = rec.cardTypeName == storedValueCardName();
    const double opening = storedValue ? roundMoney(rec.balance) : 0.0;
    // Taken once, so that the reward and the opening recharge carry the same time.
    const QString now = Clock::nowText();
    try {
        // The member row, the introducer's reward and the opening recharge stand or fall together.
        // The thirty values are bound by position, so a new column needs its placeholder and its
        // value at the same place in both lists.
        inTransaction(shop.db, [&] {
            shop.db.exec(QStringLiteral(
                             "insert into "
                             "memberinfo(memid,mcid,mlid,psw,mname,jianma,sex,nation,birthday,profession,tel,"
                             "mobile,address,email,cardtype,cardid,myhid,state,integral,balance,indate,"
                             "exprisedate,introducer,"
                             "photopath,autoupdate,remark,operatorid,birthdaytype,postcode,memrebate) "
                             "values(:mid,:mcid,:mlid,"
                             ":psw,:mname,:jm,:sex,:nat,:brt,:prf,:tel,:mb,:addr,:em,:cdt,:cid,:yhid,:st,:"
                             "itg,:bl,:ind,:epd,"
                             ":intd,:ph,:au,:rm,:opid,:bird,:pc,:mrb)"),
                         {rec.memid,
                          rec.mcid,
                          rec.mlid,
                          Password::hash(password),
                          rec.mname.trimmed(),
                          shortCode(rec.mname),
                          rec.sex,
                          rec.nation,
                          rec.birthday,
                          rec.profession.trimmed(),
                          rec.tel.trimmed(),
                          rec.mobile.trimmed(),
                          rec.address.trimmed(),
                          rec.email.trimmed(),
                          rec.cardtype,
                          rec.cardid.trimmed(),
                          rec.myhid,
                          rec.state,
                          rec.integral,
                          opening,
                          rec.indate.trimmed(),
                          rec.exprisedate.trimmed(),
                          rec.introducer,
                          rec.photo,
                          rec.autoupdate ? 1 : 0,
                          rec.remark,
                          shop.operatorId,
                          rec.birthdaytype.isEmpty() ? QVariant() : QVariant(rec.birthdaytype),
                          rec.postcode.trimmed(),
                          rec.memrebate});
            // The reward goes to the introducer, not to the new member, and is logged so that the
            // points total can be traced.
            if (shop.settings.bIntroMem && !rec.introducer.isEmpty()) {
                shop.db.exec(QStringLiteral("update memberinfo set integral=integral+:ig where memid=:mid"),
                             {shop.settings.iIntro, rec.introducer});
                shop.db.exec(kInsertPoints, {rec.introducer, shop.settings.iIntro, QString(),
                                             QStringLiteral("介绍奖励"), now});
            }
            // The opening balance is logged as a recharge without bonus, so the recharge log
            // accounts for the money on the card from the start.
            if (storedValue && opening > 0)
                shop.db.exec(
                    QStringLiteral("insert into memfilllog(memid,filltime,fillmoney,addmoney,operid) "
                                   "values(:mid,:ft,:fm,:adm,:opid)"),
                    {rec.memid, now, opening, 0.0, shop.operatorId});
        });
    } catch (const DbError& e) {
        return Outcome::refuse(QStringLiteral("保存失败：%1").arg(e.message()));
    }
    // Called only after the transaction has succeeded; a failed insert returns above and leaves
    // the index alone.
    MemberIndex::of(shop.db).changed(rec.memid);
    return Outcome::done();
}

// memid selects the row and cannot be changed here. The balance and operatorid are not in the
// statement either, so what rec holds for them is ignored. Without newPassword the stored password
// stays; an empty string is a new password and gets hashed.
Outcome updateMember(const Shop& shop, MemberRecord rec, const std::optional<QString>& newPassword)
{
    rec.introducer = rec.introducer.trimmed();
    // Values are bound by position. The optional hash must come third, where the statement below
    // inserts psw, and both places test newPassword so that the counts match.
    QVariantList values{rec.mcid, rec.mlid};
    if (newPassword)
        values << Password::hash(*newPassword);
    values << rec.mname.trimmed() << shortCode(rec.mname) << rec.sex << rec.nation << rec.birthday.trimmed()
           << rec.profession.trimmed() << rec.tel.trimmed() << rec.mobile.trimmed() << rec.address.trimmed()
           << rec.email.trimmed() << rec.cardtype << rec.cardid.trimmed() << rec.myhid << rec.state
           << rec.indate.trimmed() << rec.exprisedate.trimmed() << rec.introducer << rec.photo
           << (rec.autoupdate ? 1 : 0) << rec.remark
           << (rec.birthdaytype.isEmpty() ? QVariant() : QVariant(rec.birthdaytype)) << rec.postcode.trimmed()
           << rec.memrebate << rec.memid.trimmed();
    // The points are left alone: the settlement and the recharges change them meanwhile.
    const QString sql =
        QStringLiteral(
            "update memberinfo set mcid=:mcid,mlid=:mlid,%1mname=:mname,jianma=:jm,sex=:sex,nation=:nat,"
            "birthday=:brt,profession=:prf,tel=:tel,mobile=:mb,address=:addr,email=:em,cardtype=:cdt,"
            "cardid=:cid,myhid=:yhid,state=:st,indate=:ind,exprisedate=:epd,introducer=:intd,"
            "photopath=:ph,autoupdate=:au,remark=:rm,birthdaytype=:bird,postcode=:pc,memrebate=:mrb "
            "where memid=:mid")
            .arg(newPassword ? QStringLiteral("psw=:psw,") : QString());
    try {
        // No row changed means that the member was deleted or never existed; the index is then not
        // notified.
        if (shop.db.exec(sql, values) == 0)
            return Outcome::refuse(QStringLiteral("没有此会员信息！"));
    } catch (const DbError& e) {
        return Outcome::refuse(QStringLiteral("保存失败：%1").arg(e.message()));
    }
    MemberIndex::of(shop.db).changed(rec.memid.trimmed());
    return Outcome::done();
}

// The left join still returns a member whose card type row is missing, with an empty cardTypeName.
// The id is used as passed, without trimming, and the password hash is not copied into the record.
std::optional<MemberRecord> loadMember(const Shop& shop, const QString& memid)
{
    const Recordset rs = shop.db.query(
        QStringLiteral("select T1.*,T2.mtypename as mtypename from memberinfo T1 left join memtypeinfo T2 "
                       "on T1.mcid=T2.mtypeid where T1.memid=:mid"),
        {memid});
    if (rs.rowCount() == 0)
        return std::nullopt;
    auto s = [&](const char* f) { return nullToEmpty(rs.value(QLatin1String(f))); };
    MemberRecord r;
    r.memid = s("memid");
    r.mname = s("mname");
    r.mcid = s("mcid");
    r.mlid = s("mlid");
    r.myhid = s("myhid");
    r.state = s("state");
    r.exprisedate = s("exprisedate");
    r.sex = s("sex");
    r.birthday = s("birthday");
    r.birthdaytype = s("birthdaytype");
    r.cardtype = s("cardtype");
    r.cardid = s("cardid");
    r.tel = s("tel");
    r.mobile = s("mobile");
    r.profession = s("profession");
    r.email = s("email");
    r.address = s("address");
    r.postcode = s("postcode");
    r.indate = s("indate");
    r.nation = s("nation");
    r.introducer = s("introducer");
    r.remark = s("remark");
    r.balance = rs.num(QStringLiteral("balance"));
    r.integral = rs.num(QStringLiteral("integral"));
    r.memrebate = rs.num(QStringLiteral("memrebate"));
    r.autoupdate = rs.flag(QStringLiteral("autoupdate"));
    // Kept as a QVariant, so a NULL photo stays NULL if the record is saved again.
    r.photo = rs.value(QStringLiteral("photopath"));
    r.cardTypeName = s("mtypename");
    return r;
}

// Judges one key against the text typed so far, before the key is added. It only steers typing
// towards yyyy-mm-dd; checkDateText decides whether the result is a real date.
DateKey filterDateKey(const QString& text, QChar key)
{
    DateKey k;
    // Backspace passes before any rule about positions, so a wrong text can always be shortened.
    if (key == QChar(8))
        return k;
    if (key != QLatin1Char('\r') && key != QLatin1Char('-') && !key.isDigit()) {
        k.accept = false;
        return k;
    }
    // isDigit also accepts digits outside ASCII, such as full-width ones, which the date columns
    // should not receive.
    if (key.isDigit() && key.unicode() > 127) {
        k.accept = false;
        return k;
    }
    const QString s = text.left(10).trimmed();
    const int n = int(s.size());
    // Holds for a typed dash as well: after "2024" the dash key itself is refused below, while
    // appendDash asks for one, so the user does not end up with two.
    if (n == 4 || n == 7)
        k.appendDash = true;
    if (key.isDigit()) {
        const int d = key.digitValue();
        // Limits the first digit of the month to 0 or 1, the first digit of the day to 0 to 3, and
        // the digit after a day starting with 3 to 0 or 1. After "2024-05-3" a 1 passes and a 2
        // does not. A month such as 19 gets through here and is caught by checkDateText.
        if ((n == 5 && d > 1) || (n == 8 && d > 3) || (n == 9 && s.at(8) == QLatin1Char('3') && d > 1))
            k.accept = false;
    } else if (key == QLatin1Char('-')) {
        // Looks at where the first dash stands. "2024-5" has it at 5, so a second one is refused;
        // "24-5" has it at 3, so a second one passes.
        const int first = int(s.indexOf(QLatin1Char('-'))) + 1; // 1-based, 0 when none
        if (first == 0 || first == 5 || first == 6 || first == 7)
            k.accept = false;
    }
    return k;
}

// Returns the normalised text, or nullopt for a date that cannot be kept. Empty and lunar texts
// come back unchanged: a lunar date such as the 30th of the second month is valid there but not to
// QDate.
std::optional<QString> checkDateText(const QString& text, bool lunarBirthday)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || lunarBirthday)
        return text;
    static const QRegularExpression re(QStringLiteral("^(\\d{1,4})-(\\d{1,2})-(\\d{1,2})$"));
    const auto m = re.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    // The pattern checks only the shape; QDate rejects days that do not exist, such as 2023-02-29.
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // The year is taken literally: "24-5-3" means the year 24 and is refused by the lower bound,
    // while "2024-5-3" becomes "2024-05-03".
    if (!d.isValid() || d < QDate(1899, 12, 30))
        return std::nullopt;
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// The format is told from the leading bytes, not from a file name. Success does not guarantee a
// picture, so callers need to test the image for null as well.
PhotoLoad loadPhotoBytes(const QByteArray& bytes)
{
    PhotoLoad r;
    // The division drops the remainder: 103423 bytes give 100 and pass, 103424 give 101 and are
    // refused.
    if (bytes.size() / 1024 >= 101) {
        r.outcome = Outcome::refuse(QStringLiteral("文件太大！"));
        return r;
    }
    if (bytes.isEmpty()) {
        r.outcome = Outcome::refuse(QStringLiteral("文件错误！"));
        return r;
    }
    // A bitmap keeps the pixel format it was decoded to, whereas a JPEG is converted to 32-bit RGB
    // below.
    if (bytes.startsWith("BM")) {
        if (!r.image.loadFromData(bytes, "BMP"))
            r.outcome = Outcome::refuse(QStringLiteral("文件错误！"));
    } else if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8) {
        QImage jpeg;
        if (!jpeg.loadFromData(bytes, "JPEG"))
            r.outcome = Outcome::refuse(QStringLiteral("文件错误！"));
        else
            r.image = jpeg.convertToFormat(QImage::Format_RGB32);
    }
    // Any other file gives an empty photo.
    return r;
}

// At most 103425 bytes are read, and 103425 / 1024 is 101, so a file cut off by the read is
// refused for its size and never decoded in part.
PhotoLoad loadPhotoFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        PhotoLoad r;
        r.outcome = Outcome::refuse(QStringLiteral("文件错误！"));
        return r;
    }
    // Never more than the limit and a byte is read: a bigger file is refused anyway.
    return loadPhotoBytes(f.read(101 * 1024 + 1));
}

// Expects the stored bytes to be a BMP. NULL and bytes that do not decode both give a null image,
// without an error.
QImage photoFromValue(const QVariant& stored)
{
    QImage img;
    if (stored.isNull())
        return img;
    QBuffer buf;
    VariantToStream(stored, buf);
    // data() returns the whole buffer, wherever VariantToStream left the position.
    img.loadFromData(buf.data(), "BMP");
    return img;
}

// A file that cannot be opened gives an empty table, just as an empty file does.
QHash<QString, QString> loadNameValues(const QString& path)
{
    QHash<QString, QString> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray bytes = f.readAll();
    // UTF-8 is tried first because its validity can be checked; text that fails is taken as GBK.
    // Plain ASCII reads the same either way.
    const QString text = isValidUtf8(bytes) ? QString::fromUtf8(bytes) : fromGbk(bytes);
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Removes the rest of a Windows line end, which would otherwise become part of the value.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const int eq = int(line.indexOf(QLatin1Char('=')));
        // Lines without "=" or with nothing before it are skipped, and the first of two equal
        // names wins. Only the first "=" separates: "a=b=c" stores "b=c" under "a". Blanks around
        // it are kept.
        if (eq > 0 && !out.contains(line.left(eq)))
            out.insert(line.left(eq), line.mid(eq + 1));
    }
    return out;
}

} // namespace tp::members
