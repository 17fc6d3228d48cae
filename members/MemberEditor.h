#pragma once

#include "Outcome.h"
#include "Shop.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <QVariant>
#include <optional>

namespace tp::members
{

// Card type names the rules depend on.
inline QString discountCardName()
{
    return QStringLiteral("折扣卡");
}
inline QString storedValueCardName()
{
    return QStringLiteral("储值卡");
}
inline QString normalState()
{
    return QStringLiteral("正常");
}

// One member's record as the editor carries it (memberinfo's columns).
struct MemberRecord {
    QString memid, mname, mcid, mlid, myhid, state = QStringLiteral("正常"), exprisedate, sex, birthday,
                                             birthdaytype, cardtype, cardid, tel, mobile, profession, email,
                                             address, postcode, indate, nation, introducer, remark;
    double balance = 0;
    double integral = 0;
    double memrebate = 1;
    bool autoupdate = true;
    QVariant photo;       // bitmap bytes, or null
    QString cardTypeName; // mtypename of mcid, decides the opening amount
};

// Characters a card number never holds: dropped as they are typed.
bool isDroppedCardChar(QChar c);
QString dropCardChars(const QString& text);

// The input checks of a save, in their order, before anything is read from the shop.
struct MemberInput {
    QString memid, mname, password, passwordAgain, birthday, birthdaytype;
    int schemeCount = 0;
    int levelCount = 0;
    double memrebate = 1;
    double integral = 0;
    double balance = 0;
};
Outcome checkMemberInput(const MemberInput& in);

// Adds a member in one transaction: the member row, the introducer's bonus with its points
// row (when the shop rewards introducers), and for a stored-value card the opening amount
// as its first recharge. The introducer must be another member in the state "正常".
Outcome addMember(const Shop& shop, MemberRecord rec, const QString& password);
// Writes an edited member; the points, balance and operator stay as stored, and the password
// changes only when newPassword is set.
Outcome updateMember(const Shop& shop, MemberRecord rec, const std::optional<QString>& newPassword);
// The stored member, or nothing.
std::optional<MemberRecord> loadMember(const Shop& shop, const QString& memid);

// Introducer look-up by exact id: the row's memid and mname, or the refusal.
struct IntroducerLookup {
    Outcome outcome;
    QString memid, mname;
};
IntroducerLookup lookupIntroducer(const Shop& shop, const QString& id);
// The introducer field's search: members (of an existing card type and level) whose id, name
// or short code contains the text, or whose id equals it (exact); at most `limit` rows.
Recordset findIntroducers(const Shop& shop, const QString& text, bool exact, int limit = 2);

// Typing in a date field: whether the key is taken, and whether a "-" is appended to the
// text first (the caret then stands at the end).
struct DateKey {
    bool accept = true;
    bool appendDash = false;
};
DateKey filterDateKey(const QString& text, QChar key);

// Leaving a date field: the date rewritten "YYYY-MM-DD", the text as it is when blank or
// the birthday is lunar, or nothing when the text is no date (on or after 1899-12-30).
std::optional<QString> checkDateText(const QString& text, bool lunarBirthday);

// A picture file for the photo: "文件太大！" from 101 KiB on, "文件错误！" for an empty or
// undecodable file; a bitmap or a JPEG becomes the photo, other bytes an empty photo.
struct PhotoLoad {
    Outcome outcome;
    QImage image;
};
PhotoLoad loadPhotoBytes(const QByteArray& bytes);
PhotoLoad loadPhotoFile(const QString& path);
QImage photoFromValue(const QVariant& stored);

// A name=value file such as lang.dat (UTF-8, or GBK when not UTF-8); empty when missing.
QHash<QString, QString> loadNameValues(const QString& path);

// The short code stored with a name.
QString shortCode(const QString& name);

} // namespace tp::members
