// Times member lists by sales, the points member search, a member's points history and a card
// change against hand-written statements on the same connection. The first three only read: the
// program's side goes through a query model or a search, the base reads the same kind of page into
// plain values. The card change writes, moving one member between two ids, and both sides share
// the variable that holds the present id. Results gather in one vector, printed and recorded at
// the end, and the member's own id is put back before that.
#define SQLITE_HAS_CODEC 1
#include "MovesBench.h"

#include "BenchTools.h"

#include "Clock.h"
#include "Connection.h"
#include "MemberList.h"
#include "MemberMoves.h"
#include "MemberPoints.h"
#include "Password.h"
#include "QueryModel.h"
#include "RawStatement.h"

#include <sqlcipher/sqlite3.h>

#include <cstdio>
#include <vector>

namespace tp::bench
{

namespace
{

using namespace tp::members;

// Times are in microseconds and target is the highest ratio of ours to base that passes; 0 means
// the figure is shown without being judged.
struct Line {
    QString name;
    double ours, base, target;
};

// The length in bytes is passed along, so text with a zero byte inside is not cut short there.
QString textAt(sqlite3_stmt* st, int c)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                             sqlite3_column_bytes(st, c));
}

// Every column of a row read into plain values, as a reader of the page would.
void readRow(sqlite3_stmt* st, std::vector<QVariant>& into)
{
    // Numbers are read as doubles whatever their stored type, and a NULL comes out as 0. Values
    // are appended, so the caller clears the vector before each page.
    const int n = sqlite3_column_count(st);
    for (int c = 0; c < n; ++c)
        into.push_back(sqlite3_column_type(st, c) == SQLITE_TEXT ? QVariant(textAt(st, c))
                                                                 : QVariant(sqlite3_column_double(st, c)));
}

} // namespace

void benchMoves(const Shop& shop, const QDate& today, bool small)
{
    sqlite3* db = shop.db.handle();
    const int runs = small ? 9 : 7;
    // The highest code point there is. Put after the last day of a period it sorts above that day
    // followed by a time, so a plain < takes in the whole last day.
    const QString hi = QStringLiteral("\U0010FFFF");
    std::vector<Line> out;
    std::vector<QVariant> cells;

    // --- members without and with sales in a period: count, sums and the first page ------------
    {
        // addMonths shortens the day where it must: 31 March becomes 28 February, or 29 in a leap
        // year. Only its year and month are used, so the case runs from the first to the last day
        // of that month.
        const QDate lastMonth = today.addMonths(-1);
        struct Case {
            const char* name;
            bool with;
            QDate from, to;
        };
        const QDate monthFrom(lastMonth.year(), lastMonth.month(), 1);
        const QDate monthTo(lastMonth.year(), lastMonth.month(), lastMonth.daysInMonth());
        // The whole calendar year before this one, not the last twelve months.
        const QDate yearFrom(today.year() - 1, 1, 1), yearTo(today.year() - 1, 12, 31);
        const Case cases[] = {{"members without sales, one month", false, monthFrom, monthTo},
                              {"members with sales, one month", true, monthFrom, monthTo},
                              {"members without sales, one year", false, yearFrom, yearTo},
                              {"members with sales, one year", true, yearFrom, yearTo}};
        const QByteArray columns = memberListBase().toUtf8();
        for (const Case& c : cases) {
            // Made only to learn the page size, so that the base's limit equals the number of rows
            // the model is asked for.
            const QueryModel probe(shop.db);
            const int pageSize = probe.pageSize();
            // Building the query text and the model is part of the measured time, as it is when a
            // list is opened.
            const auto ours = [&] {
                const Statement q = memberSalesQuery(c.with, c.from, c.to);
                QueryModel m(shop.db);
                m.setMoneyFields({QStringLiteral("balance")});
                m.setQuery(q.sql, q.params, QStringLiteral("memid"));
                // The smaller of the two keeps the loop inside a list that is shorter than a page.
                for (int r = 0; r < qMin(pageSize, m.rowCount()); ++r)
                    m.rowValues(r);
                m.sum(QStringLiteral("balance"));
            };
            // Starts with "and" and names T1, so it can only follow a select that already has a
            // WHERE clause and gives memberinfo that alias.
            const QByteArray test =
                QByteArray(c.with ? " and exists" : " and not exists") +
                " (select 1 from transinfo where csid=T1.memid and transtype like '销售%' "
                "and transdate>=?1 and transdate<?2)";
            // Drops the column list and keeps everything from the FROM on, so the count runs over
            // the same tables and conditions as the page.
            const QByteArray from = columns.mid(columns.indexOf(" from memberinfo"));
            Raw count(db, "select count(*),total(T1.memrebate),total(T1.balance),total(T1.integral)" + from +
                              test);
            Raw page(db, columns + test + " order by T1.memid limit " + QByteArray::number(pageSize));
            // Worked out before the timed part; the base therefore only binds these texts and
            // steps its two statements.
            const QString d1 = dayText(c.from), d2 = dayText(c.to) + hi;
            const auto base = [&] {
                count.text(1, d1).text(2, d2).run();
                cells.clear();
                page.text(1, d1).text(2, d2).each([&](sqlite3_stmt* st) { readRow(st, cells); });
            };
            const auto [o, b] = paired(runs, ours, base);
            out.push_back({QString::fromUtf8(c.name), o, b, 2.0});
        }
    }

    // --- the manual change's search: the first rows of the members a text finds ----------------
    {
        Raw search(db,
                   "select memid,mname,state,integral,cardtype,cardid,mobile from memberinfo where isdef=0 "
                   "and (memid like ?1 or mname like ?1 or jianma like ?1 or mobile like ?1) "
                   "order by memid limit ?2");
        // A single character, a run of digits and a text meant to find nobody, so that broad,
        // narrow and empty results are all timed.
        for (const char* text : {"王", "1300001", "没有这个人"}) {
            const QString t = QString::fromUtf8(text);
            const auto ours = [&] { searchPointsMembers(shop, t); };
            const auto base = [&] {
                cells.clear();
                search.text(1, QLatin1Char('%') + t + QLatin1Char('%'))
                    .integer(2, kPointsSearchRows)
                    .each([&](sqlite3_stmt* st) { readRow(st, cells); });
            };
            const auto [o, b] = paired(runs * 3, ours, base);
            out.push_back({QStringLiteral("manual change search \"%1\"").arg(t), o, b, 2.0});
        }
    }

    // --- one member's points history: count, sum and the first page, by date --------------------
    {
        // Up to 60 members with the most log entries, the longest histories first.
        const QStringList members =
            Raw(db, "select memid from integralchangelog group by memid order by count(*) desc limit 60")
                .texts();
        const int pageSize = QueryModel(shop.db).pageSize();
        Raw count(db, "select count(*),total(cintegral) from integralchangelog where memid=?1");
        // The id settles the order of entries with the same changedate, so the page is the same on
        // each run.
        Raw page(db,
                 "select id,changedate,changetype,cintegral,transcode from integralchangelog where memid=?1 "
                 "order by changedate,id limit " +
                     QByteArray::number(pageSize));
        std::vector<double> o, b;
        for (int i = 0; i < members.size(); ++i) {
            const QString& id = members.at(i);
            const auto ours = [&] {
                const Statement q = pointsLogQuery(id);
                QueryModel m(shop.db);
                m.setQuery(q.sql, q.params, QStringLiteral("id"), {{QStringLiteral("changedate")}});
                for (int r = 0; r < qMin(pageSize, m.rowCount()); ++r)
                    m.rowValues(r);
                m.sum(QStringLiteral("cintegral"));
            };
            const auto base = [&] {
                count.text(1, id).run();
                cells.clear();
                page.text(1, id).each([&](sqlite3_stmt* st) { readRow(st, cells); });
            };
            // Three runs give one figure per member, and the line reported is the median over the
            // members, so a single very long history does not decide it.
            const auto [mo, mb] = paired(3, ours, base);
            o.push_back(mo);
            b.push_back(mb);
        }
        out.push_back({QStringLiteral("points history of a member (%1 members)").arg(members.size()),
                       median(o), median(b), 2.0});
    }

    // --- the card change of the busiest member, there and back -----------------------------------
    {
        // The member with the most sale documents is the heaviest case, since the change rewrites
        // csid on each of them. The id 000 is left out.
        const QString busy =
            shop.db
                .scalar(
                    QStringLiteral("select csid from transinfo where transtype like '销售%' and csid<>'000' "
                                   "group by csid order by count(*) desc limit 1"))
                .toString();
        const int sales = shop.db
                              .scalar(QStringLiteral("select count(*) from transinfo where csid=:c and "
                                                     "transtype like '销售%'"),
                                      {busy})
                              .toInt();
        // No member may hold this id already, as both sides move the member onto it.
        const QString other = busy + QStringLiteral("X");
        Raw exists(db, "select memid from memberinfo where memid=?1");
        Raw member(db, "update memberinfo set memid=?1,psw=?2,remark=remark||?3 where memid=?4");
        // These four updates take the new id first and the old one second, which lets the base run
        // them in one loop; a statement with another order would not fit there.
        Raw exchanges(db, "update changegoodslog set memid=?1 where memid=?2");
        Raw recharges(db, "update memfilllog set memid=?1 where memid=?2");
        Raw documents(db, "update transinfo set csid=?1 where transtype like '销售%' and csid=?2");
        Raw hung(db, "update tmptransinfo set csid=?1 where csid=?2");
        // Both sides read and set this by reference, so a change starts from where the one before
        // left the member, whichever side made it. An id 123 goes to 123X, and the next change
        // brings it back to 123.
        QString at = busy; // the member's id now
        const auto ours = [&] {
            const QString to = at == busy ? other : busy;
            if (!changeCard(shop, {at, to, QString(), QString()}).ok)
                std::printf("card change refused\n");
            at = to;
        };
        const auto base = [&] {
            const QString to = at == busy ? other : busy;
            // Computed before the transaction begins, so the write lock is not held while hashing.
            const QString hash = Password::hash(QString());
            const QString remark =
                momentText(Clock::now()) + QStringLiteral(" 更换会员卡：%1->%2#13#10").arg(at, to);
            // Takes the write lock at once, and one transaction means a single commit for the five
            // updates instead of one for each.
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            exists.text(1, at).run();
            exists.text(1, to).run();
            member.text(1, to).text(2, hash).text(3, remark).text(4, at).run();
            for (Raw* r : {&exchanges, &recharges, &documents, &hung})
                r->text(1, to).text(2, at).run();
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            at = to;
        };
        const auto [o, b] = paired(small ? 6 : 10, ours, base);
        // Timed alone because the base hashes as well: a slow hash raises both sides and pulls
        // their ratio towards 1.
        const double hash = medianMicros(5, [](int) { Password::hash(QString()); });
        out.push_back({QStringLiteral("card change of the busiest member (%1 sales)").arg(sales), o, b, 1.5});
        // Given as both ours and base, so the ratio prints as 1.00, and the target of 0 keeps it
        // from being judged.
        out.push_back({QStringLiteral("  of which the password hash alone"), hash, hash, 0});
        // The number of changes made may leave the member under the other id; this moves it back.
        if (at != busy)
            changeCard(shop, {at, busy, QString(), QString()});
    }

    std::printf("\n%-52s %12s %12s %8s %8s\n", "member moves and points", "ours (us)", "base (us)", "ratio",
                "target");
    for (const Line& l : out) {
        // Flags a line only when it has a target and exceeds it: 900 against 500 is 1.80, which
        // passes at 2.0 but is marked at the card change's 1.5.
        std::printf("%-52s %12.0f %12.0f %8.2f %8.1f%s\n", qPrintable(l.name), l.ours, l.base,
                    l.ours / l.base, l.target,
                    l.target <= 0 || l.ours / l.base <= l.target ? "" : "  MISSED");
        record({l.name, l.ours, l.base,
                QStringLiteral("hand-written statements for the same writes or rows, in one transaction"),
                l.target});
    }
}

} // namespace tp::bench
