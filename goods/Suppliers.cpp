/*
 * Reads, searches, writes and deletes the rows of Supplierinfo. The reading functions share one
 * column list, which the insert uses as well, so the order of that list and the order of the bound
 * values belong together. Saving and deleting run their check and their write inside one
 * transaction and hand a refusal out through a captured Outcome. There is no catch here, unlike in
 * saveStockTaking, so a DbError is left to the caller.
 */
#include "Suppliers.h"
#include "SearchText.h"

namespace tp::goods
{

namespace
{

// The insert in saveSupplier binds by this order: the id first, then the values from Supplier to
// remark. A column added or moved here needs the same change in that value list, in the insert's
// placeholders, in the update and in loadSupplier.
const QString kColumns = QStringLiteral(
    "Supplierid,Supplier,jianma,linker,tel,mobile,fax,address,postcode,area,indate,email,homepage,bankname,"
    "bankcode,taxcode,remark");

QString text(const tp::Recordset& rs, const char* field)
{
    return rs.str(QString::fromLatin1(field));
}

} // namespace

// Builds a new record field by field, so a field added to SupplierRecord but not here would be
// saved empty.
SupplierRecord SupplierRecord::trimmed() const
{
    SupplierRecord r;
    r.supplierId = supplierId.trimmed();
    r.name = name.trimmed();
    r.jianma = jianma.trimmed();
    r.linker = linker.trimmed();
    r.tel = tel.trimmed();
    r.mobile = mobile.trimmed();
    r.fax = fax.trimmed();
    r.address = address.trimmed();
    r.postcode = postcode.trimmed();
    r.area = area.trimmed();
    r.indate = indate.trimmed();
    r.email = email.trimmed();
    r.homepage = homepage.trimmed();
    r.bankname = bankname.trimmed();
    r.bankcode = bankcode.trimmed();
    r.taxcode = taxcode.trimmed();
    r.remark = remark.trimmed();
    return r;
}

tp::Recordset listSuppliers(Connection& db)
{
    return db.query(QStringLiteral("select %1 from Supplierinfo order by Supplierid").arg(kColumns));
}

tp::Recordset searchSuppliers(Connection& db, const QString& text)
{
    // The text is not trimmed, unlike in the stock queries' searchPattern: a blank typed at either
    // end takes part in the match.
    const QString pattern = containsPattern(text);
    return db.query(
        QStringLiteral("select %1 from Supplierinfo where Supplierid like :sid or Supplier like :sp or "
                       "jianma like :jm or linker like :lk or tel like :tel order by Supplierid")
            .arg(kColumns),
        {pattern, pattern, pattern, pattern, pattern});
}

SupplierRecord loadSupplier(Connection& db, const QString& supplierId, bool* found)
{
    const tp::Recordset rs = db.query(
        QStringLiteral("select %1 from Supplierinfo where Supplierid=:cid").arg(kColumns), {supplierId});
    // found may be null, for callers that need no answer. An unknown id yields a record of empty
    // texts, which by itself looks like a supplier with blank fields.
    if (found)
        *found = rs.rowCount() > 0;
    SupplierRecord r;
    if (rs.rowCount() == 0)
        return r;
    r.supplierId = text(rs, "Supplierid");
    r.name = text(rs, "Supplier");
    r.jianma = text(rs, "jianma");
    r.linker = text(rs, "linker");
    r.tel = text(rs, "tel");
    r.mobile = text(rs, "mobile");
    r.fax = text(rs, "fax");
    r.address = text(rs, "address");
    r.postcode = text(rs, "postcode");
    r.area = text(rs, "area");
    r.indate = text(rs, "indate");
    r.email = text(rs, "email");
    r.homepage = text(rs, "homepage");
    r.bankname = text(rs, "bankname");
    r.bankcode = text(rs, "bankcode");
    r.taxcode = text(rs, "taxcode");
    r.remark = text(rs, "remark");
    return r;
}

// A non-empty editId selects the update, an empty one the insert. When editing, the id inside the
// record is neither checked nor written; the row is located by editId as passed, untrimmed.
Outcome saveSupplier(Shop& shop, const SupplierRecord& record, const QString& editId)
{
    const QString idField = QStringLiteral("Edit1");
    const SupplierRecord r = record.trimmed();
    if (editId.isEmpty() && r.supplierId.isEmpty())
        return Outcome::refuse(QStringLiteral("请填写客户编号！"), idField);
    if (r.name.isEmpty())
        return Outcome::refuse(QStringLiteral("请填写客户名称！"), QStringLiteral("Edit2"));
    Outcome result;
    // Leaves out the id because the two statements need it in different places: the update binds
    // it last, in its where clause, the insert first.
    const QVariantList values{r.name,     r.jianma,   r.linker,  r.tel,    r.mobile, r.fax,
                              r.address,  r.postcode, r.area,    r.indate, r.email,  r.homepage,
                              r.bankname, r.bankcode, r.taxcode, r.remark};
    tp::inTransaction(shop.db, [&] {
        if (!editId.isEmpty()) {
            shop.db.exec(
                QStringLiteral("update Supplierinfo set Supplier=:cn,jianma=:jm,linker=:lk,tel=:tel,"
                               "mobile=:mb,fax=:fax,address=:addr,postcode=:pt,area=:are,indate=:idt,"
                               "email=:em,homepage=:hp,bankname=:bn,bankcode=:bc,taxcode=:tc,remark=:rm "
                               "where Supplierid=:cid"),
                values + QVariantList{editId});
            // Leaves only the lambda; the function goes on to return the untouched result. An
            // editId that matches no row changes nothing and gives the same answer.
            return;
        }
        // Looking up the id before inserting lets a duplicate be answered with a readable refusal
        // that focuses the id field. On that path nothing has been written when the lambda
        // returns.
        if (shop.db
                .query(QStringLiteral("select Supplierid from Supplierinfo where Supplierid=:cid"),
                       {r.supplierId})
                .rowCount() > 0) {
            result = Outcome::refuse(QStringLiteral("供应商编号【%1】已存在，请更换！").arg(r.supplierId),
                                     idField);
            return;
        }
        shop.db.exec(
            QStringLiteral("insert into Supplierinfo(%1) values(:cid,:cn,:jm,:lk,:tel,:mb,:fax,:addr,:pt,"
                           ":are,:idt,:em,:hp,:bn,:bc,:tc,:rm)")
                .arg(kColumns),
            QVariantList{r.supplierId} + values);
    });
    return result;
}

// Documents and hung bills are kept in separate tables, and a hit in either is enough. One row
// proves the use, hence limit 1; the second table is read only when the first has no match.
bool supplierInUse(Connection& db, const QString& supplierId)
{
    if (db.query(QStringLiteral("select transcode from transinfo where csid=:sid limit 1"), {supplierId})
            .rowCount() > 0)
        return true;
    return db.query(QStringLiteral("select transcode from tmptransinfo where csid=:sid limit 1"),
                    {supplierId})
               .rowCount() > 0;
}

Outcome deleteSupplier(Shop& shop, const QString& supplierId, const QString& name)
{
    Outcome result;
    tp::inTransaction(shop.db, [&] {
        // The check shares the transaction with the delete, so both act on the same state of the
        // database. Only the id decides; the name appears just in the message.
        if (supplierInUse(shop.db, supplierId)) {
            result = Outcome::refuse(QStringLiteral("供应商【%1】已被使用，不能删除。").arg(name), QString(),
                                     MsgIcon::Warning);
            return;
        }
        shop.db.exec(QStringLiteral("delete from Supplierinfo where Supplierid=:gid"), {supplierId});
    });
    return result;
}

QString supplierIdByName(Connection& db, const QString& name)
{
    if (name.isEmpty())
        return QString();
    // Two rows are enough to see that a name is not unique. With two suppliers of the same name
    // the answer is empty rather than an arbitrary one of them.
    const tp::Recordset rs =
        db.query(QStringLiteral("select Supplierid from Supplierinfo where Supplier=:sn limit 2"), {name});
    return rs.rowCount() == 1 ? rs.str(QStringLiteral("Supplierid")) : QString();
}

} // namespace tp::goods
