#define SQLITE_HAS_CODEC 1
#include "GoodsIndex.h"

#include "Connection.h"
#include "DbError.h"

#include <sqlcipher/sqlite3.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cstring>

namespace tp::goods
{

namespace
{

// Rows read per slice of a build: a few milliseconds of work between events.
constexpr int kSliceRows = 4096;
// Items read again since the build, beyond which they are folded into the built goods.
constexpr size_t kMaxChangedItems = 4096;

const char* const kColumns =
    "select goodsid, goodsname, gjianma, barcode, spec, isstop, isingoods from goodsinfo ";

// A prepared statement of the index's own reads; finalized when it goes.
class Stmt
{
public:
    Stmt(sqlite3* db, const QByteArray& sql)
    {
        const int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &m_stmt, nullptr);
        if (rc != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(db)), rc);
    }
    ~Stmt() { sqlite3_finalize(m_stmt); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    sqlite3_stmt* get() const { return m_stmt; }
    void bind(int i, const QByteArray& text)
    {
        sqlite3_bind_text(m_stmt, i, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    bool step(sqlite3* db)
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(db)), rc);
        return false;
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

bool numberEquals(sqlite3_stmt* s, int col, double value)
{
    const int type = sqlite3_column_type(s, col);
    return (type == SQLITE_INTEGER || type == SQLITE_FLOAT) && sqlite3_column_double(s, col) == value;
}

// The lowered texts of the current row, each ended by a zero byte, and its flags.
void appendRow(sqlite3_stmt* s, std::string& text, std::uint8_t& flags)
{
    for (int col = 0; col < 5; ++col) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
        const int n = sqlite3_column_bytes(s, col);
        for (int k = 0; k < n; ++k) {
            const char c = p[k];
            text.push_back(c >= 'A' && c <= 'Z' ? char(c + 32) : c);
        }
        text.push_back('\0');
    }
    flags = 0;
    // As "ifnull(isstop,0)=0" and "isingoods=1" compare: a number equal to the value (no
    // stopped flag at all is not stopped).
    if (sqlite3_column_type(s, 5) == SQLITE_NULL || numberEquals(s, 5, 0))
        flags |= 1;
    if (numberEquals(s, 6, 1))
        flags |= 2;
}

std::uint8_t required(GoodsFilter filter)
{
    switch (filter) {
    case GoodsFilter::All:
        return 0;
    case GoodsFilter::NotStopped:
        return 1;
    case GoodsFilter::NotStoppedStock:
        return 3;
    }
    return 0;
}

QString filterClause(GoodsFilter filter)
{
    switch (filter) {
    case GoodsFilter::All:
        return QString();
    case GoodsFilter::NotStopped:
        return QStringLiteral(" and ifnull(T1.isstop,0)=0");
    case GoodsFilter::NotStoppedStock:
        return QStringLiteral(" and ifnull(T1.isstop,0)=0 and T1.isingoods=1");
    }
    return QString();
}

const QString kTextMatch = QStringLiteral(
    "(T1.goodsid like :gid or T1.goodsname like :gn or T1.gjianma like :jm or T1.barcode like :bc or "
    "T1.spec like :spc)");

// Where one text matches within a run of items "f1\0f2\0...\0" laid end to end.
const char* find(const char* from, const char* end, const std::string& needle)
{
    if (needle.empty())
        return from < end ? from : nullptr;
    return static_cast<const char*>(memmem(from, size_t(end - from), needle.data(), needle.size()));
}

} // namespace

std::string lowerAscii(const QByteArray& utf8)
{
    std::string out(utf8.constData(), size_t(utf8.size()));
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return out;
}

GoodsIndex::GoodsIndex(Connection& db) : m_db(db), m_alive(std::make_shared<bool>(true)) {}

GoodsIndex::~GoodsIndex() = default;

GoodsIndex& GoodsIndex::of(Connection& db)
{
    return *db.attached<GoodsIndex>();
}

void GoodsIndex::reset()
{
    m_state = State::Empty;
    m_store = Store();
    m_items.clear();
    m_dirty.clear();
    m_lastId.clear();
    m_dataVersion = -1;
}

void GoodsIndex::startBuilding()
{
    if (m_state != State::Empty || !m_db.isOpen())
        return;
    reset();
    m_state = State::Building;
    m_dataVersion = m_db.scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
    scheduleSlice();
}

void GoodsIndex::scheduleSlice()
{
    if (!QCoreApplication::instance())
        return;
    std::weak_ptr<bool> alive = m_alive;
    QTimer::singleShot(0, QCoreApplication::instance(), [this, alive] {
        if (alive.lock())
            slice();
    });
}

void GoodsIndex::slice()
{
    if (m_state != State::Building)
        return;
    try {
        // Another connection's commit since the build began: begin again.
        if (m_db.scalar(QStringLiteral("PRAGMA data_version")).toLongLong() != m_dataVersion) {
            reset();
            startBuilding();
            return;
        }
        if (readSlice(m_store, kSliceRows))
            scheduleSlice();
        else
            finishBuild();
    } catch (const std::exception&) {
        // The statement goes on serving; the next lookup starts a new build.
        reset();
    }
}

void GoodsIndex::buildNow()
{
    reset();
    m_state = State::Building;
    try {
        m_dataVersion = m_db.scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
        while (readSlice(m_store, 1 << 30)) {
        }
        finishBuild();
    } catch (...) {
        reset();
        throw;
    }
}

bool GoodsIndex::readSlice(Store& into, int maxRows)
{
    const bool first = into.start.empty();
    QByteArray sql = kColumns;
    sql += first ? "order by goodsid limit ?1" : "where goodsid > ?2 order by goodsid limit ?1";
    Stmt st(m_db.handle(), sql);
    sqlite3_bind_int(st.get(), 1, maxRows);
    if (!first)
        st.bind(2, m_lastId);
    if (first)
        into.start.push_back(0);
    int rows = 0;
    while (st.step(m_db.handle())) {
        std::uint8_t flags = 0;
        appendRow(st.get(), into.text, flags);
        into.flags.push_back(flags);
        into.start.push_back(std::uint32_t(into.text.size()));
        m_lastId = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)),
                              sqlite3_column_bytes(st.get(), 0));
        ++rows;
    }
    return rows == maxRows;
}

void GoodsIndex::finishBuild()
{
    if (m_store.start.empty())
        m_store.start.push_back(0);
    m_store.text.shrink_to_fit();
    m_store.start.shrink_to_fit();
    m_store.flags.shrink_to_fit();
    m_lastId.clear();
    m_state = State::Ready;
}

void GoodsIndex::changed(const QString& goodsid)
{
    if (m_state != State::Empty)
        m_dirty.insert(goodsid);
}

void GoodsIndex::invalidate()
{
    reset();
}

int GoodsIndex::findBuilt(const std::string& lowId) const
{
    int lo = 0, hi = m_store.count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const int c = std::strcmp(m_store.id(mid), lowId.c_str());
        if (c == 0)
            return mid;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return -1;
}

bool GoodsIndex::applyChanges()
{
    if (m_dirty.isEmpty())
        return true;
    if (m_db.inTransaction())
        return false; // the write may still roll back
    Stmt st(m_db.handle(), QByteArray(kColumns) + "where goodsid=?1");
    for (const QString& id : std::as_const(m_dirty)) {
        const QByteArray raw = id.toUtf8();
        const std::string key = lowerAscii(raw);
        m_items.erase(key);
        const int built = findBuilt(key);
        if (built >= 0)
            m_store.flags[size_t(built)] |= Gone;
        st.bind(1, raw);
        if (st.step(m_db.handle())) {
            Item item;
            appendRow(st.get(), item.text, item.flags);
            m_items[std::string(item.text.c_str())] = std::move(item);
        }
        sqlite3_reset(st.get());
    }
    m_dirty.clear();
    if (m_items.size() > kMaxChangedItems)
        compact();
    return true;
}

void GoodsIndex::compact()
{
    Store merged;
    merged.text.reserve(m_store.text.size());
    merged.start.push_back(0);
    auto it = m_items.begin();
    auto add = [&](const char* text, size_t n, std::uint8_t flags) {
        merged.text.append(text, n);
        merged.start.push_back(std::uint32_t(merged.text.size()));
        merged.flags.push_back(flags);
    };
    for (int i = 0; i < m_store.count(); ++i) {
        if (m_store.flags[size_t(i)] & Gone)
            continue;
        for (; it != m_items.end() && std::strcmp(it->first.c_str(), m_store.id(i)) < 0; ++it)
            add(it->second.text.data(), it->second.text.size(), it->second.flags);
        add(m_store.id(i), m_store.start[size_t(i) + 1] - m_store.start[size_t(i)], m_store.flags[size_t(i)]);
    }
    for (; it != m_items.end(); ++it)
        add(it->second.text.data(), it->second.text.size(), it->second.flags);
    m_store = std::move(merged);
    m_items.clear();
}

std::optional<GoodsIdMatch> GoodsIndex::match(const QString& text, GoodsFilter filter, int limit,
                                              bool countAll)
{
    // LIKE's wildcards, and a zero byte that the texts use as a separator.
    if (text.contains(QLatin1Char('%')) || text.contains(QLatin1Char('_')) || text.contains(QChar(0)))
        return std::nullopt;
    if (m_state != State::Ready) {
        startBuilding();
        return std::nullopt;
    }
    if (m_db.scalar(QStringLiteral("PRAGMA data_version")).toLongLong() != m_dataVersion) {
        reset();
        startBuilding();
        return std::nullopt;
    }
    if (!applyChanges())
        return std::nullopt;

    limit = qMax(0, limit);
    const std::string needle = lowerAscii(text.toUtf8());
    const std::uint8_t want = required(filter);
    auto accepted = [want](std::uint8_t flags) { return !(flags & Gone) && (flags & want) == want; };

    // Built goods, in id order.
    std::vector<const char*> fromStore;
    int total = 0;
    const char* base = m_store.text.data();
    const char* end = base + m_store.text.size();
    const auto& start = m_store.start;
    size_t i = 0;
    for (const char* from = base; from < end;) {
        const char* hit = find(from, end, needle);
        if (!hit)
            break;
        const auto off = std::uint32_t(hit - base);
        if (off >= start[i + 1])
            i = size_t(std::upper_bound(start.begin() + qsizetype(i) + 1, start.end(), off) - start.begin()) -
                1;
        if (accepted(m_store.flags[i])) {
            ++total;
            if (int(fromStore.size()) < limit)
                fromStore.push_back(base + start[i]);
            else if (!countAll)
                break;
        }
        from = base + start[i + 1];
        ++i;
    }
    // Goods read again since the build.
    std::vector<const char*> fromItems;
    for (const auto& [key, item] : m_items) {
        if (!accepted(item.flags))
            continue;
        const char* b = item.text.data();
        if (!find(b, b + item.text.size(), needle))
            continue;
        ++total;
        if (int(fromItems.size()) < limit)
            fromItems.push_back(b);
        else if (!countAll)
            break;
    }

    std::vector<const char*> ids(fromStore.size() + fromItems.size());
    std::merge(fromStore.begin(), fromStore.end(), fromItems.begin(), fromItems.end(), ids.begin(),
               [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
    if (int(ids.size()) > limit)
        ids.resize(size_t(limit));
    GoodsIdMatch out;
    out.ids.reserve(qsizetype(ids.size()));
    for (const char* id : ids)
        out.ids << QString::fromUtf8(id);
    out.total = countAll ? total : int(ids.size());
    return out;
}

qint64 GoodsIndex::memoryBytes() const
{
    qint64 n = qint64(m_store.text.capacity() + m_store.start.capacity() * sizeof(std::uint32_t) +
                      m_store.flags.capacity());
    for (const auto& [key, item] : m_items)
        n += qint64(key.capacity() + item.text.capacity() + 64);
    return n;
}

int GoodsIndex::size() const
{
    int n = int(m_items.size());
    for (std::uint8_t f : m_store.flags)
        if (!(f & Gone))
            ++n;
    return n;
}

QString goodsMatchStatement(GoodsFilter filter)
{
    return QStringLiteral("select T1.goodsid as goodsid from goodsinfo T1 where ") + kTextMatch +
           filterClause(filter) + QStringLiteral(" order by T1.goodsid limit :lim");
}

QString goodsCountStatement(GoodsFilter filter)
{
    return QStringLiteral("select count(*) as cnt from goodsinfo T1 where ") + kTextMatch +
           filterClause(filter);
}

GoodsIdMatch matchGoods(Connection& db, const QString& text, GoodsFilter filter, int limit, bool countAll)
{
    if (std::optional<GoodsIdMatch> m = GoodsIndex::of(db).match(text, filter, limit, countAll))
        return *m;
    const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');
    const QVariantList params{pattern, pattern, pattern, pattern, pattern};
    GoodsIdMatch out;
    const tp::Recordset rs = db.query(goodsMatchStatement(filter), params + QVariantList{qMax(0, limit)});
    for (int r = 0; r < rs.rowCount(); ++r)
        out.ids << rs.value(r, 0).toString();
    out.total = int(out.ids.size());
    if (countAll && out.total == limit)
        out.total = db.scalar(goodsCountStatement(filter), params).toInt();
    return out;
}

} // namespace tp::goods
