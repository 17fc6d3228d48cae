// Runs a picker's search as the least work that still shows its page. The constructors prepare the
// statements and load the matched columns into memory once, so a search pays only for binding,
// stepping and scanning. readPage does the part that goods and members share, and the goods search
// then sums the stock of the ids it answers. The statements read the database at each search,
// while the scan sees the rows as they stood at construction.
#define SQLITE_HAS_CODEC 1
#include "PickerLimits.h"

#include <sqlcipher/sqlite3.h>

#include <QSet>

namespace tp::bench
{

namespace
{

// The exact statements' "limit 200" repeats this number and the "in" lists have this many markers,
// so a page's ids fit its markers. Change them together.
constexpr int kPage = 200;

// "?first, ..., ?(first+count-1)"
QByteArray markers(int first, int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ',';
        out += '?' + QByteArray::number(first + i);
    }
    return out;
}

// A picker's page: the exact matches' ids first (their rows read by index), then the other
// matches in id order up to a full page, from memory, and their rows read by key. Answers the
// ids shown; `total` gets the count of every match.
QStringList readPage(Raw& exact, Raw& rows, const MemLimit& mem, const QString& text, int* total)
{
    QStringList leading;
    if (!text.isEmpty())
        exact.text(1, text).each([&](sqlite3_stmt* st) {
            leading << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        });
    // The scan may find the exact matches again, so it is asked for that many more: with 3 leading
    // ids it is asked for 203, at most 3 are skipped, and the 197 still needed remain.
    const QStringList page = mem.matchPage(text, kPage + int(leading.size()), total);
    QSet<QString> seen;
    for (const QString& id : leading)
        seen.insert(id.toLower());
    QStringList shown = leading;
    QStringList rest;
    for (const QString& id : page) {
        if (shown.size() >= kPage)
            break;
        if (seen.contains(id.toLower()))
            continue;
        shown << id;
        rest << id;
    }
    // Only the ids not read by the exact statement are looked up; with none left there is nothing
    // to bind.
    if (!rest.isEmpty())
        rows.textList(1, rest).run();
    return shown;
}

} // namespace

GoodsPickerLimit::GoodsPickerLimit(sqlite3* db)
    : m_exact(std::make_unique<Raw>(
          db, "select * from goodsinfo where (goodsid=?1 or barcode=?1 or gjianma=?1 collate nocase or "
              "goodsname=?1) and ifnull(isstop,0)=0 order by goodsid limit 200")),
      m_rows(std::make_unique<Raw>(db, "select * from goodsinfo where goodsid in (" + markers(1, kPage) +
                                           ") order by goodsid")),
      m_stock(std::make_unique<Raw>(db, "select d.goodsid, sum(d.num) from transdetail d join transinfo t on "
                                        "t.transcode=d.transcode where d.goodsid in (" +
                                            markers(1, kPage) + ") group by d.goodsid"))
{
    m_mem.load(db,
               "select goodsid, goodsname, gjianma, barcode, spec from goodsinfo where ifnull(isstop,0)=0 "
               "order by goodsid");
}

int GoodsPickerLimit::search(const QString& text)
{
    int total = 0;
    const QStringList shown = readPage(*m_exact, *m_rows, m_mem, text, &total);
    // Takes the leading ids too, since the exact statement reads no stock.
    if (!shown.isEmpty())
        m_stock->textList(1, shown).run();
    return total;
}

MemberPickerLimit::MemberPickerLimit(sqlite3* db)
{
    const QByteArray select =
        "select T1.memid, T1.mname, T1.sex, T2.mtypename, T3.levelname, T1.state, T1.integral, T1.balance, "
        "T1.birthday, T1.birthdaytype, T3.mrebate, T1.isdef, T1.autoupdate from memberinfo T1 join "
        "memtypeinfo "
        "T2 on T1.mcid=T2.mtypeid join memlevel T3 on T1.mlid=T3.levelid where ";
    m_exact =
        std::make_unique<Raw>(db, select + "(T1.memid=?1 or T1.mobile=?1 or T1.jianma=?1 collate nocase "
                                           "or T1.mname=?1) order by T1.memid limit 200");
    m_rows = std::make_unique<Raw>(db, select + "T1.memid in (" + markers(1, kPage) + ") order by T1.memid");
    // The two exists tests stand for the inner joins of the row statements: a member without a
    // type or level row is neither counted nor given a place on the page.
    m_mem.load(db, "select memid, mname, jianma, mobile, tel from memberinfo T1 "
                   "where exists (select 1 from memtypeinfo T2 where T2.mtypeid=T1.mcid) "
                   "and exists (select 1 from memlevel T3 where T3.levelid=T1.mlid) order by memid");
}

int MemberPickerLimit::search(const QString& text)
{
    int total = 0;
    readPage(*m_exact, *m_rows, m_mem, text, &total);
    return total;
}

} // namespace tp::bench
