#define SQLITE_HAS_CODEC 1
#include "TextIndex.h"
#include "SearchText.h"

#include "Connection.h"
#include "DbError.h"
#include "FileKey.h"
#include "SafeFile.h"

#include <sqlcipher/sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <malloc.h>
#include <mutex>
#include <sodium.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <type_traits>
#include <unistd.h>

namespace tp
{

namespace
{

// Rows the worker reads per statement: its read lock on the file is let go between slices,
// so a write of the program waits a few milliseconds at most.
constexpr int kSliceRows = 4096;
// Rows read again since the build, beyond which they are folded into the built rows.
constexpr size_t kMaxChangedItems = 4096;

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

// The kept build's file: a mark, then a secret stream (XChaCha20-Poly1305) whose first
// message is the header and whose later messages carry the rows' offsets, flags and texts in
// pieces of kSnapshotPiece bytes, the last one marked final. Anything cut short, altered or
// sealed with another key fails to open.
constexpr char kSnapshotMark[8] = {'T', 'P', 'I', 'D', 'X', '\x01', '\n', '\0'};
constexpr size_t kSnapshotPiece = 1 << 20;

struct SnapshotHeader {
    qint64 token = 0;
    quint64 rows = 0;
    quint64 textBytes = 0;
    unsigned char layout[crypto_generichash_BYTES] = {};
};

// The snapshot's key, drawn from the database's key (which may be empty for a plain file).
void snapshotKey(const QString& dbKey, unsigned char (&key)[crypto_secretstream_xchacha20poly1305_KEYBYTES])
{
    static const char context[] = "tradepost text index snapshot";
    const QByteArray k = dbKey.toUtf8();
    crypto_generichash(key, sizeof key, reinterpret_cast<const unsigned char*>(k.constData()),
                       size_t(k.size()), reinterpret_cast<const unsigned char*>(context), sizeof context - 1);
}

// What the kept rows were read by: another layout of the index never reads them.
QByteArray snapshotLayout(const TextIndexSpec& spec, const QByteArray& selectSql)
{
    const QByteArray what = "1\n" + spec.key + '\n' + selectSql;
    QByteArray hash(crypto_generichash_BYTES, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(hash.data()), size_t(hash.size()),
                       reinterpret_cast<const unsigned char*>(what.constData()), size_t(what.size()), nullptr,
                       0);
    return hash;
}

// What the kept shared codes were made of: the rows' layout and the code columns.
QByteArray codesLayout(const TextIndexSpec& spec, const QByteArray& selectSql)
{
    QByteArray layout = snapshotLayout(spec, selectSql);
    layout.append(reinterpret_cast<const char*>(&spec.codes), sizeof spec.codes);
    return layout;
}

// While the start holds the processor (TextIndex::BuildsGiveWay), the worker builds wait between
// their pieces; a lookup waiting for a build lets them go on. A wait is never longer than
// kGiveWayLimitMs, whatever the start does.
constexpr int kGiveWayLimitMs = 1000;
std::mutex giveWayMutex;
std::condition_variable giveWayEnds;
int giveWayHolds = 0;
int giveWayOverruled = 0;

void giveWayToTheStart()
{
    std::unique_lock<std::mutex> lock(giveWayMutex);
    giveWayEnds.wait_for(lock, std::chrono::milliseconds(kGiveWayLimitMs),
                         [] { return giveWayHolds == 0 || giveWayOverruled > 0; });
}

struct GiveWayOverruled {
    GiveWayOverruled()
    {
        std::lock_guard<std::mutex> lock(giveWayMutex);
        ++giveWayOverruled;
        giveWayEnds.notify_all();
    }
    ~GiveWayOverruled()
    {
        std::lock_guard<std::mutex> lock(giveWayMutex);
        --giveWayOverruled;
    }
    GiveWayOverruled(const GiveWayOverruled&) = delete;
    GiveWayOverruled& operator=(const GiveWayOverruled&) = delete;
};

// A store's three parts as the kept file carries them, one after the other: the rows'
// offsets, their flags, their texts.
template <typename S> auto snapshotParts(S& store)
{
    using Byte = std::conditional_t<std::is_const_v<S>, const unsigned char, unsigned char>;
    return std::array<std::pair<Byte*, size_t>, 3>{
        {{reinterpret_cast<Byte*>(store.start.data()), store.start.size() * sizeof(std::uint32_t)},
         {reinterpret_cast<Byte*>(store.flags.data()), store.flags.size()},
         {reinterpret_cast<Byte*>(store.text.data()), store.text.size()}}};
}

template <typename Parts> size_t partsSize(const Parts& parts)
{
    size_t total = 0;
    for (const auto& part : parts)
        total += part.second;
    return total;
}

// The generation token of `table`, read in a statement of its own; nothing when the
// database has none (a schema without the table, or no row for it).
std::optional<qint64> generationToken(sqlite3* db, const QByteArray& table)
{
    try {
        Stmt st(db, "select token from tp_index_generation where tbl=?1");
        st.bind(1, table);
        if (st.step(db) && sqlite3_column_type(st.get(), 0) == SQLITE_INTEGER)
            return sqlite3_column_int64(st.get(), 0);
    } catch (const DbError&) {
    }
    return std::nullopt;
}

// The kept shared codes' file: a mark, the length of the header, then the header and each piece
// of entries sealed on their own (XChaCha20-Poly1305, a random nonce before each), so a lookup
// opens the header and the one piece that can hold its code. The header: the token, the
// layout, the code columns, the number of pieces and, for each, the order value of its first
// entry and its sealed length. An entry: its order value (a keyed hash of the code), the
// lengths of the code and of the two keys (16 bits each), then the three texts. Entries are in
// order of that value.
constexpr char kCodesMark[8] = {'T', 'P', 'C', 'O', 'D', 'E', '\x01', '\n'};
constexpr size_t kCodesPiece = 64 * 1024;
constexpr size_t kCodesHeaderLimit = 16u << 20;
// More lengths of codes than this and the codes are not searched for (a pass over the texts
// for each length).
constexpr size_t kMaxCodeLengths = 16;
// The niceness of a worker seeking shared codes after its handover.
constexpr int kCodesNice = 10;
constexpr size_t kAeadNonce = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr size_t kAeadTag = crypto_aead_xchacha20poly1305_ietf_ABYTES;

// The shared codes' keys, drawn from the database's key: one seals the file, one orders it.
void codesKeys(const QString& dbKey, unsigned char* sealKey, unsigned char* orderKey)
{
    static const char sealContext[] = "tradepost shared codes";
    static const char orderContext[] = "tradepost shared codes order";
    const QByteArray k = dbKey.toUtf8();
    crypto_generichash(sealKey, crypto_aead_xchacha20poly1305_ietf_KEYBYTES,
                       reinterpret_cast<const unsigned char*>(k.constData()), size_t(k.size()),
                       reinterpret_cast<const unsigned char*>(sealContext), sizeof sealContext - 1);
    crypto_generichash(orderKey, crypto_shorthash_KEYBYTES,
                       reinterpret_cast<const unsigned char*>(k.constData()), size_t(k.size()),
                       reinterpret_cast<const unsigned char*>(orderContext), sizeof orderContext - 1);
}

std::uint64_t codeOrder(const std::string& code, const unsigned char* orderKey)
{
    unsigned char out[crypto_shorthash_BYTES];
    crypto_shorthash(out, reinterpret_cast<const unsigned char*>(code.data()), code.size(), orderKey);
    std::uint64_t v = 0;
    for (unsigned char b : out)
        v = (v << 8) | b;
    return v;
}

template <typename T> void putValue(std::string& to, T v)
{
    to.append(reinterpret_cast<const char*>(&v), sizeof v);
}

template <typename T> bool takeValue(const std::string& from, size_t& at, T& v)
{
    if (from.size() - at < sizeof v || at > from.size())
        return false;
    std::memcpy(&v, from.data() + at, sizeof v);
    at += sizeof v;
    return true;
}

// The additional data sealed with a piece: the token and the piece's place.
std::array<unsigned char, 12> pieceData(qint64 token, std::uint32_t piece)
{
    std::array<unsigned char, 12> ad{};
    std::memcpy(ad.data(), &token, sizeof token);
    std::memcpy(ad.data() + sizeof token, &piece, sizeof piece);
    return ad;
}

// Where one text occurs within a run of rows "c1\0c2\0...\0" laid end to end.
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

bool needsStatement(const QString& text)
{
    return text.contains(QLatin1Char('%')) || text.contains(QLatin1Char('_')) || text.contains(QChar(0));
}

TextMatch matchByStatement(Connection& db, const QString& text, int patterns, const QString& matchSql,
                           const QString& countSql, int limit, bool countAll)
{
    const QString pattern = containsPattern(text);
    QVariantList params;
    for (int i = 0; i < patterns; ++i)
        params << pattern;
    TextMatch out;
    const Recordset rs = db.query(matchSql, params + QVariantList{qMax(0, limit)});
    for (int r = 0; r < rs.rowCount(); ++r)
        out.ids << rs.value(r, 0).toString();
    out.total = int(out.ids.size());
    if (countAll && out.total == limit)
        out.total = db.scalar(countSql, params).toInt();
    return out;
}

std::optional<TextMatch> matchByStatementWithin(Connection& db, const QString& text, int patterns,
                                                const QString& matchSql, int limit, int steps)
{
    if (!db.isOpen())
        return std::nullopt;
    struct Budget {
        int left;
    } budget{steps};
    sqlite3_progress_handler(
        db.handle(), 1000, [](void* b) { return --static_cast<Budget*>(b)->left < 0 ? 1 : 0; }, &budget);
    std::optional<TextMatch> out;
    try {
        out = matchByStatement(db, text, patterns, matchSql, QString(), limit, false);
    } catch (const DbError&) {
        out.reset(); // stopped at its bound (or failed: the caller's own way answers then)
    }
    sqlite3_progress_handler(db.handle(), 0, nullptr, nullptr);
    return out;
}

QString TextIndex::codesPath(const QString& dbPath, const QByteArray& table)
{
    return dbPath + QLatin1Char('-') + QString::fromLatin1(table) + QStringLiteral(".codes");
}

bool TextIndex::sharedCodes(const Store& store, std::uint32_t codeColumns, std::vector<SharedCode>& out,
                            const std::atomic<bool>* stop)
{
    out.clear();
    const char* text = store.text.data();
    const size_t size = store.text.size();
    // Each row's code columns, one length at a time (so only the codes of one length are held).
    auto eachCode = [&](const auto& take) {
        for (int r = 0; r < store.count(); ++r) {
            std::uint32_t p = store.start[size_t(r)];
            const std::uint32_t end = store.start[size_t(r) + 1];
            for (int col = 0; p < end; ++col) {
                const auto len = std::uint32_t(std::strlen(text + p));
                if (len > 0 && col < 32 && ((codeColumns >> col) & 1u))
                    take(p, len);
                p += len + 1;
            }
        }
    };
    std::vector<std::uint32_t> lengths;
    eachCode([&](std::uint32_t, std::uint32_t len) {
        if (std::find(lengths.begin(), lengths.end(), len) == lengths.end())
            lengths.push_back(len);
    });
    if (lengths.size() > kMaxCodeLengths)
        return false;
    // A polynomial hash of each code, and of every window of the texts of the code's length,
    // rolled along: a window whose hash is a code's is compared byte for byte.
    constexpr std::uint64_t kBase = 0x100000001B3ull;
    const auto mix = [](std::uint64_t h) { return h * 0x9E3779B97F4A7C15ull; };
    struct Code {
        std::uint64_t hash;
        std::uint32_t at;
        std::int32_t first = -1, second = -1; // the first two rows containing it
    };
    for (const std::uint32_t len : lengths) {
        if (size < len)
            continue;
        std::uint64_t top = 1; // kBase^(len-1)
        for (std::uint32_t k = 1; k < len; ++k)
            top *= kBase;
        const auto hashOf = [&](const char* p) {
            std::uint64_t h = 0;
            for (std::uint32_t k = 0; k < len; ++k)
                h = h * kBase + std::uint8_t(p[k]);
            return h;
        };
        std::vector<Code> codes;
        eachCode([&](std::uint32_t at, std::uint32_t n) {
            if (n == len)
                codes.push_back({hashOf(text + at), at});
        });
        std::sort(codes.begin(), codes.end(), [&](const Code& a, const Code& b) {
            return a.hash != b.hash ? a.hash < b.hash : std::memcmp(text + a.at, text + b.at, len) < 0;
        });
        codes.erase(std::unique(codes.begin(), codes.end(),
                                [&](const Code& a, const Code& b) {
                                    return a.hash == b.hash &&
                                           std::memcmp(text + a.at, text + b.at, len) == 0;
                                }),
                    codes.end());
        int slotBits = 1;
        while ((size_t(1) << slotBits) < codes.size() * 2)
            ++slotBits;
        const size_t slotMask = (size_t(1) << slotBits) - 1;
        std::vector<std::uint32_t> table(slotMask + 1, 0);
        const int filterBits = slotBits + 3; // a bit filter eight times finer, read first
        std::vector<std::uint64_t> filter(((size_t(1) << filterBits) + 63) / 64, 0);
        for (size_t i = 0; i < codes.size(); ++i) {
            const std::uint64_t m = mix(codes[i].hash);
            size_t slot = size_t(m >> (64 - slotBits));
            while (table[slot])
                slot = (slot + 1) & slotMask;
            table[slot] = std::uint32_t(i + 1);
            const size_t bit = size_t(m >> (64 - filterBits));
            filter[bit / 64] |= std::uint64_t(1) << (bit % 64);
        }
        // The bytes codes of this length begin and end with: most windows are left at once.
        std::array<bool, 256> firsts{}, lasts{};
        for (const Code& c : codes) {
            firsts[std::uint8_t(text[c.at])] = true;
            lasts[std::uint8_t(text[c.at + len - 1])] = true;
        }
        std::uint64_t h = hashOf(text);
        size_t row = 0;
        for (size_t p = 0;; ++p) {
            if ((p & 0xFFFFF) == 0 && stop && stop->load())
                return false;
            const std::uint64_t m = mix(h);
            const size_t bit = size_t(m >> (64 - filterBits));
            if (firsts[std::uint8_t(text[p])] && lasts[std::uint8_t(text[p + len - 1])] &&
                (filter[bit / 64] >> (bit % 64) & 1u)) {
                for (size_t slot = size_t(m >> (64 - slotBits)); table[slot]; slot = (slot + 1) & slotMask) {
                    Code& c = codes[table[slot] - 1];
                    if (c.hash != h || std::memcmp(text + c.at, text + p, len) != 0)
                        continue;
                    while (store.start[row + 1] <= p)
                        ++row;
                    if (c.first < 0)
                        c.first = std::int32_t(row);
                    else if (c.second < 0 && c.first != std::int32_t(row))
                        c.second = std::int32_t(row);
                    break;
                }
            }
            if (p + len >= size)
                break;
            h = (h - std::uint8_t(text[p]) * top) * kBase + std::uint8_t(text[p + len]);
        }
        for (const Code& c : codes)
            if (c.second >= 0)
                out.push_back({std::string(text + c.at, len), store.id(c.first), store.id(c.second)});
    }
    return true;
}

void TextIndex::writeCodes(const QString& path, const QString& dbKey, qint64 token, const QByteArray& layout,
                           std::vector<SharedCode> codes)
{
    unsigned char sealKey[crypto_aead_xchacha20poly1305_ietf_KEYBYTES];
    unsigned char orderKey[crypto_shorthash_KEYBYTES];
    codesKeys(dbKey, sealKey, orderKey);
    std::vector<std::pair<std::uint64_t, size_t>> order;
    order.reserve(codes.size());
    for (size_t i = 0; i < codes.size(); ++i) {
        const SharedCode& c = codes[i];
        if (c.code.size() > 0xFFFF || c.first.size() > 0xFFFF || c.second.size() > 0xFFFF) {
            sodium_memzero(sealKey, sizeof sealKey);
            return; // a list without every shared code would answer wrongly: none is kept
        }
        order.emplace_back(codeOrder(c.code, orderKey), i);
    }
    std::sort(order.begin(), order.end());
    std::vector<std::string> pieces(1);
    std::vector<std::uint64_t> firsts;
    for (const auto& [value, i] : order) {
        const SharedCode& c = codes[i];
        if (pieces.back().size() >= kCodesPiece && value != firsts.back())
            pieces.emplace_back();
        std::string& piece = pieces.back();
        if (piece.empty())
            firsts.push_back(value);
        putValue(piece, value);
        putValue(piece, std::uint16_t(c.code.size()));
        putValue(piece, std::uint16_t(c.first.size()));
        putValue(piece, std::uint16_t(c.second.size()));
        piece += c.code;
        piece += c.first;
        piece += c.second;
    }
    if (pieces.back().empty())
        pieces.pop_back();
    codes.clear();

    std::string header;
    putValue(header, token);
    header.append(layout.constData(), size_t(layout.size()));
    putValue(header, std::uint32_t(pieces.size()));
    for (size_t i = 0; i < pieces.size(); ++i) {
        putValue(header, firsts[i]);
        putValue(header, std::uint32_t(pieces[i].size() + kAeadTag));
    }
    SafeFileWriter out(path, 0600);
    out.write(kCodesMark, sizeof kCodesMark);
    std::vector<unsigned char> sealed;
    auto seal = [&](const std::string& plain, const unsigned char* ad, size_t adBytes) {
        unsigned char nonce[kAeadNonce];
        randombytes_buf(nonce, sizeof nonce);
        sealed.resize(plain.size() + kAeadTag);
        unsigned long long len = 0;
        crypto_aead_xchacha20poly1305_ietf_encrypt(sealed.data(), &len,
                                                   reinterpret_cast<const unsigned char*>(plain.data()),
                                                   plain.size(), ad, adBytes, nullptr, nonce, sealKey);
        out.write(reinterpret_cast<const char*>(nonce), sizeof nonce);
        out.write(reinterpret_cast<const char*>(sealed.data()), qint64(len));
    };
    const auto headerBytes = std::uint32_t(header.size());
    out.write(reinterpret_cast<const char*>(&headerBytes), sizeof headerBytes);
    seal(header, reinterpret_cast<const unsigned char*>(kCodesMark), sizeof kCodesMark);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const auto ad = pieceData(token, std::uint32_t(i));
        seal(pieces[i], ad.data(), ad.size());
    }
    sodium_memzero(sealKey, sizeof sealKey);
    out.commit();
}

// The kept shared codes of one token: the header read, a piece opened for each lookup.
struct TextIndex::Codes {
    qint64 token = 0;
    bool present = false; // the file holds the shared codes of this token and layout
    QString path;
    unsigned char sealKey[crypto_aead_xchacha20poly1305_ietf_KEYBYTES] = {};
    unsigned char orderKey[crypto_shorthash_KEYBYTES] = {};
    std::vector<std::uint64_t> firsts;
    std::vector<qint64> offsets;
    std::vector<std::uint32_t> sealedBytes;
    // The file kept open, and the room a piece is read and opened in, taken (and touched) once:
    // a lookup beside a worker's build pays no page faults for them.
    mutable QFile file;
    mutable std::vector<unsigned char> sealedRoom;
    mutable std::string plainRoom;

    Codes() = default;
    Codes(const Codes&) = delete;
    Codes& operator=(const Codes&) = delete;
    ~Codes()
    {
        sodium_memzero(sealKey, sizeof sealKey);
        sodium_memzero(orderKey, sizeof orderKey);
    }

    static std::shared_ptr<Codes> open(const QString& path, const QString& dbKey, qint64 token,
                                       const QByteArray& layout)
    {
        auto codes = std::make_shared<Codes>();
        codes->token = token;
        codes->path = path;
        if (sodium_init() < 0)
            return codes;
        QFile& file = codes->file;
        file.setFileName(path);
        char mark[sizeof kCodesMark];
        std::uint32_t headerBytes = 0;
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ||
            file.read(mark, sizeof mark) != qint64(sizeof mark) ||
            std::memcmp(mark, kCodesMark, sizeof mark) != 0 ||
            file.read(reinterpret_cast<char*>(&headerBytes), sizeof headerBytes) !=
                qint64(sizeof headerBytes) ||
            headerBytes > kCodesHeaderLimit)
            return codes;
        codesKeys(dbKey, codes->sealKey, codes->orderKey);
        std::string header;
        std::vector<unsigned char> room;
        if (!unseal(file, headerBytes + kAeadTag, reinterpret_cast<const unsigned char*>(kCodesMark),
                    sizeof kCodesMark, codes->sealKey, room, header))
            return codes;
        size_t at = 0;
        qint64 kept = 0;
        std::uint32_t pieces = 0;
        if (!takeValue(header, at, kept) || kept != token || header.size() - at < size_t(layout.size()) ||
            header.compare(at, size_t(layout.size()), layout.constData(), size_t(layout.size())) != 0)
            return codes;
        at += size_t(layout.size());
        if (!takeValue(header, at, pieces))
            return codes;
        qint64 offset = file.pos();
        for (std::uint32_t i = 0; i < pieces; ++i) {
            std::uint64_t first = 0;
            std::uint32_t bytes = 0;
            if (!takeValue(header, at, first) || !takeValue(header, at, bytes) || bytes < kAeadTag)
                return codes;
            codes->firsts.push_back(first);
            codes->offsets.push_back(offset);
            codes->sealedBytes.push_back(bytes);
            offset += qint64(kAeadNonce + bytes);
        }
        codes->present = at == header.size() && offset == file.size();
        if (codes->present) {
            std::uint32_t largest = 0;
            for (const std::uint32_t bytes : codes->sealedBytes)
                largest = std::max(largest, bytes);
            codes->sealedRoom.assign(largest, 0);
            codes->plainRoom.assign(largest, '\0');
        }
        return codes;
    }

    // Reads `sealed` bytes after a nonce into `bytes` and opens them into `plain`.
    static bool unseal(QFile& file, size_t sealed, const unsigned char* ad, size_t adBytes,
                       const unsigned char* key, std::vector<unsigned char>& bytes, std::string& plain)
    {
        unsigned char nonce[kAeadNonce];
        if (bytes.size() < sealed)
            bytes.resize(sealed);
        if (sealed < kAeadTag ||
            file.read(reinterpret_cast<char*>(nonce), sizeof nonce) != qint64(sizeof nonce) ||
            file.read(reinterpret_cast<char*>(bytes.data()), qint64(sealed)) != qint64(sealed))
            return false;
        plain.resize(sealed - kAeadTag);
        unsigned long long len = 0;
        return crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(plain.data()),
                                                          &len, nullptr, bytes.data(), sealed, ad, adBytes,
                                                          nonce, key) == 0 &&
               len == plain.size();
    }

    enum class Found { Alone, Shared, Unknown };
    // Whether `code` is one that more than one row contains, and the first two of them.
    Found find(const std::string& code, std::string& first, std::string& second) const
    {
        if (!present)
            return Found::Unknown;
        const std::uint64_t value = codeOrder(code, orderKey);
        // The pieces that can hold it: the last one starting before it, and those starting at it.
        size_t i = size_t(std::lower_bound(firsts.begin(), firsts.end(), value) - firsts.begin());
        if (i > 0)
            --i;
        if (!file.isOpen() && !file.open(QIODevice::ReadOnly))
            return Found::Unknown;
        for (; i < firsts.size() && firsts[i] <= value; ++i) {
            std::string& piece = plainRoom;
            const auto ad = pieceData(token, std::uint32_t(i));
            if (!file.seek(offsets[i]) ||
                !unseal(file, sealedBytes[i], ad.data(), ad.size(), sealKey, sealedRoom, piece))
                return Found::Unknown;
            for (size_t at = 0; at < piece.size();) {
                std::uint64_t v = 0;
                std::uint16_t n = 0, a = 0, b = 0;
                if (!takeValue(piece, at, v) || !takeValue(piece, at, n) || !takeValue(piece, at, a) ||
                    !takeValue(piece, at, b) || piece.size() - at < size_t(n) + a + b)
                    return Found::Unknown;
                if (v == value && piece.compare(at, n, code) == 0) {
                    first = piece.substr(at + n, a);
                    second = piece.substr(at + n + a, b);
                    return Found::Shared;
                }
                at += size_t(n) + a + b;
            }
        }
        return Found::Alone;
    }
};

QByteArray TextIndex::codeLookupSql(int column) const
{
    QByteArray conds;
    for (const QByteArray& c : m_spec.conditions)
        conds += ", (" + c + ")";
    // Without regard to ASCII case, as the index compares: a column of binary collation is read
    // through its index made with NOCASE.
    return "select T1." + m_spec.key + conds + " from " + m_spec.table + " T1 where T1." +
           m_spec.columns[size_t(column)] + "=?1 collate nocase limit 4";
}

std::optional<qint64> TextIndex::openCodes()
{
    const std::optional<qint64> token = generationToken(m_db.handle(), m_spec.table);
    if (!token)
        return std::nullopt;
    if (!m_codes || m_codes->token != *token)
        m_codes = Codes::open(codesPath(m_db.path(), m_spec.table), m_db.key(), *token,
                              codesLayout(m_spec, selectSql()));
    if (!m_codes->present)
        return std::nullopt;
    return token;
}

void TextIndex::prepareCodes()
{
    if (!m_spec.codes || m_state == State::Ready || !m_db.isOpen() || m_db.path().isEmpty())
        return;
    try {
        sqlite3* db = m_db.handle();
        if (!openCodes())
            return;
        // The code columns' indexes from their roots down, as a first lookup reads them.
        for (int col = 0; col < int(m_spec.columns.size()) && col < 32; ++col) {
            if (!((m_spec.codes >> col) & 1u))
                continue;
            Stmt st(db, codeLookupSql(col));
            st.bind(1, QByteArray(""));
            while (st.step(db)) {
            }
        }
    } catch (const DbError&) {
    }
}

std::optional<TextMatch> TextIndex::matchCode(const QString& text, std::uint32_t columns,
                                              std::uint8_t conditions, int limit, bool countAll)
{
    if (!m_spec.codes || text.isEmpty() || limit < 1 || !m_db.isOpen() || m_db.path().isEmpty())
        return std::nullopt;
    const std::uint32_t all = (m_spec.columns.size() >= 32 ? ~0u : (1u << m_spec.columns.size()) - 1);
    columns = (columns | 1u) & all;
    if ((m_spec.codes & ~columns) != 0)
        return std::nullopt; // the code's own column is not asked
    try {
        sqlite3* db = m_db.handle();
        const std::optional<qint64> token = openCodes();
        if (!token)
            return std::nullopt;
        // The rows whose code columns hold the text, through the table's own indexes, with their
        // conditions.
        const QByteArray raw = text.toUtf8();
        std::map<std::string, std::uint8_t> owners;
        for (int col = 0; col < int(m_spec.columns.size()) && col < 32; ++col) {
            if (!((m_spec.codes >> col) & 1u))
                continue;
            Stmt st(db, codeLookupSql(col));
            st.bind(1, raw);
            while (st.step(db)) {
                std::uint8_t flags = 0;
                for (int c = 0; c < int(m_spec.conditions.size()); ++c)
                    if (sqlite3_column_type(st.get(), 1 + c) != SQLITE_NULL &&
                        sqlite3_column_int(st.get(), 1 + c) != 0)
                        flags |= std::uint8_t(1u << c);
                owners[lowerAscii(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)),
                                             sqlite3_column_bytes(st.get(), 0)))] = flags;
            }
        }
        // A commit of another connection between the two reads of the token: the rows read may
        // not be those the list was made of.
        if (owners.empty() || generationToken(db, m_spec.table) != token)
            return std::nullopt;
        std::string first, second;
        const Codes::Found found = m_codes->find(lowerAscii(raw), first, second);
        const std::uint8_t want = conditions & std::uint8_t(~kGone);
        TextMatch out;
        if (found == Codes::Found::Shared) {
            if (countAll)
                return std::nullopt;
            // The two rows kept are the first that hold the code in any column. Under a condition
            // or in fewer columns, each is read: when it holds the code in a column asked and
            // meets the conditions, it is also the first (or second) match.
            const bool narrowed = want != 0 || columns != all;
            std::optional<Stmt> row;
            if (narrowed)
                row.emplace(db, selectSql() + "where T1." + m_spec.key + "=?1");
            const std::string needle = lowerAscii(raw);
            const auto matches = [&](const std::string& key) {
                if (!narrowed)
                    return true;
                sqlite3_reset(row->get());
                row->bind(1, QByteArray::fromRawData(key.data(), qsizetype(key.size())));
                if (!row->step(db))
                    return false;
                std::string text;
                std::uint8_t flags = 0;
                appendRow(row->get(), m_spec, text, flags);
                return (flags & want) == want &&
                       rowHolds(text.data(), text.data() + text.size(), needle, columns, false);
            };
            if (!matches(first) || (limit > 1 && !matches(second)))
                return std::nullopt;
            out.ids << QString::fromUtf8(first.data(), qsizetype(first.size()));
            if (limit > 1)
                out.ids << QString::fromUtf8(second.data(), qsizetype(second.size()));
        } else if (found == Codes::Found::Alone && owners.size() == 1) {
            // No other row holds the code in any column: its own row is every match.
            if ((owners.begin()->second & want) == want)
                out.ids << QString::fromUtf8(owners.begin()->first.data(),
                                             qsizetype(owners.begin()->first.size()));
        } else {
            return std::nullopt;
        }
        out.total = int(out.ids.size());
        ++m_codeAnswers;
        return out;
    } catch (const DbError&) {
        return std::nullopt;
    }
}

QString TextIndex::snapshotPath(const QString& dbPath, const QByteArray& table)
{
    return dbPath + QLatin1Char('-') + QString::fromLatin1(table) + QStringLiteral(".idx");
}

void TextIndex::writeSnapshot(const QString& path, const QString& dbKey, qint64 token,
                              const QByteArray& layout, const Store& store)
{
    static_assert(sizeof(SnapshotHeader) == 56, "the header is written as it lies in memory");
    unsigned char key[crypto_secretstream_xchacha20poly1305_KEYBYTES];
    snapshotKey(dbKey, key);
    crypto_secretstream_xchacha20poly1305_state state;
    unsigned char streamHeader[crypto_secretstream_xchacha20poly1305_HEADERBYTES];
    crypto_secretstream_xchacha20poly1305_init_push(&state, streamHeader, key);
    sodium_memzero(key, sizeof key);

    SafeFileWriter out(path, 0600);
    out.write(kSnapshotMark, sizeof kSnapshotMark);
    out.write(reinterpret_cast<const char*>(streamHeader), sizeof streamHeader);
    std::vector<unsigned char> sealed(kSnapshotPiece + crypto_secretstream_xchacha20poly1305_ABYTES);
    auto push = [&](const unsigned char* data, size_t n, bool last) {
        unsigned long long len = 0;
        crypto_secretstream_xchacha20poly1305_push(&state, sealed.data(), &len, data, n, nullptr, 0,
                                                   last ? crypto_secretstream_xchacha20poly1305_TAG_FINAL
                                                        : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE);
        out.write(reinterpret_cast<const char*>(sealed.data()), qint64(len));
    };
    SnapshotHeader header;
    header.token = token;
    header.rows = quint64(store.count());
    header.textBytes = quint64(store.text.size());
    std::memcpy(header.layout, layout.constData(), std::min(size_t(layout.size()), sizeof header.layout));
    push(reinterpret_cast<const unsigned char*>(&header), sizeof header, false);

    const auto parts = snapshotParts(store);
    const size_t total = partsSize(parts);
    std::vector<unsigned char> piece;
    piece.reserve(kSnapshotPiece);
    size_t sent = 0;
    for (const auto& [data, size] : parts) {
        const unsigned char* bytes = data;
        for (size_t off = 0; off < size;) {
            const size_t n = std::min(kSnapshotPiece - piece.size(), size - off);
            piece.insert(piece.end(), bytes + off, bytes + off + n);
            off += n;
            if (piece.size() == kSnapshotPiece) {
                sent += piece.size();
                push(piece.data(), piece.size(), sent == total);
                piece.clear();
            }
        }
    }
    if (sent < total)
        push(piece.data(), piece.size(), true);
    out.commit();
}

bool TextIndex::readSnapshot(const QString& path, const QString& dbKey, qint64 token,
                             const QByteArray& layout, Store& into)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    char mark[sizeof kSnapshotMark];
    unsigned char streamHeader[crypto_secretstream_xchacha20poly1305_HEADERBYTES];
    if (file.read(mark, sizeof mark) != qint64(sizeof mark) ||
        std::memcmp(mark, kSnapshotMark, sizeof mark) != 0 ||
        file.read(reinterpret_cast<char*>(streamHeader), sizeof streamHeader) != qint64(sizeof streamHeader))
        return false;
    unsigned char key[crypto_secretstream_xchacha20poly1305_KEYBYTES];
    snapshotKey(dbKey, key);
    crypto_secretstream_xchacha20poly1305_state state;
    const bool opened = crypto_secretstream_xchacha20poly1305_init_pull(&state, streamHeader, key) == 0;
    sodium_memzero(key, sizeof key);
    if (!opened)
        return false;
    std::vector<unsigned char> sealed(kSnapshotPiece + crypto_secretstream_xchacha20poly1305_ABYTES);
    std::vector<unsigned char> plain(kSnapshotPiece);
    auto pull = [&](unsigned char* to, size_t n, bool last) {
        const size_t sealedBytes = n + crypto_secretstream_xchacha20poly1305_ABYTES;
        unsigned long long len = 0;
        unsigned char tag = 0;
        return file.read(reinterpret_cast<char*>(sealed.data()), qint64(sealedBytes)) ==
                   qint64(sealedBytes) &&
               crypto_secretstream_xchacha20poly1305_pull(&state, to, &len, &tag, sealed.data(), sealedBytes,
                                                          nullptr, 0) == 0 &&
               len == n && (tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL) == last;
    };
    SnapshotHeader header;
    if (!pull(plain.data(), sizeof header, false))
        return false;
    std::memcpy(&header, plain.data(), sizeof header);
    if (header.token != token || size_t(layout.size()) != sizeof header.layout ||
        std::memcmp(header.layout, layout.constData(), sizeof header.layout) != 0 ||
        header.rows >= (1u << 31) || header.textBytes >= 0xFFFFFFFFu)
        return false;

    Store store;
    store.start.resize(size_t(header.rows) + 1);
    store.flags.resize(size_t(header.rows));
    // The texts' room is taken at once and filled piece by piece (memory touched for the first
    // time is the dearest part of the read), so that the read can give way between pieces.
    const size_t textBytes = size_t(header.textBytes);
    store.text.reserve(textBytes);
    auto parts = snapshotParts(store);
    parts[2].second = textBytes;
    const size_t textStart = parts[0].second + parts[1].second;
    const size_t total = partsSize(parts);
    size_t part = 0, partOff = 0, done = 0;
    while (done < total) {
        giveWayToTheStart();
        const size_t n = std::min(kSnapshotPiece, total - done);
        if (done + n > textStart)
            store.text.resize(std::min(textBytes, done + n - textStart));
        // A piece within one part is opened where it belongs; one across parts, in between.
        const bool inPlace = partOff + n <= parts[part].second;
        if (!pull(inPlace ? parts[part].first + partOff : plain.data(), n, done + n == total))
            return false;
        for (size_t used = 0; used < n;) {
            const size_t take = std::min(n - used, parts[part].second - partOff);
            if (!inPlace)
                std::memcpy(parts[part].first + partOff, plain.data() + used, take);
            used += take;
            partOff += take;
            if (partOff == parts[part].second) {
                ++part;
                partOff = 0;
            }
        }
        done += n;
    }
    char extra = 0;
    if (file.read(&extra, 1) != 0 || store.start.front() != 0 || store.start.back() != store.text.size())
        return false;
    into = std::move(store);
    return true;
}

TextIndex::BuildsGiveWay::BuildsGiveWay()
{
    std::lock_guard<std::mutex> lock(giveWayMutex);
    ++giveWayHolds;
}

TextIndex::BuildsGiveWay::~BuildsGiveWay()
{
    std::lock_guard<std::mutex> lock(giveWayMutex);
    --giveWayHolds;
    giveWayEnds.notify_all();
}

TextIndex::TextIndex(Connection& db, TextIndexSpec spec)
    : m_db(db), m_spec(std::move(spec)), m_alive(std::make_shared<bool>(true))
{
}

void textIndexWritten(sqlite3_context* context, int argc, sqlite3_value** argv);

void textIndexWritten(sqlite3_context* context, int, sqlite3_value** argv)
{
    auto* index = static_cast<TextIndex*>(sqlite3_user_data(context));
    if (!index)
        return;
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        index->written(nullptr, 0);
    else
        index->written(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                       sqlite3_value_bytes(argv[0]));
}

void TextIndex::written(const char* key, int bytes)
{
    if (m_state == State::Empty)
        return;
    if (!key) {
        reset(); // a watched table: which rows qualify may have changed anywhere
        return;
    }
    m_dirty.insert(QString::fromUtf8(key, bytes));
    if (size_t(m_dirty.size()) > kMaxChangedItems)
        reset(); // a write of many rows: building again is quicker than reading each
}

bool TextIndex::watchWrites()
{
    if (m_watching && m_db.handle() == m_watching)
        return true;
    if (!m_db.isOpen() || m_db.inTransaction())
        return false;
    sqlite3* db = m_db.handle();
    const QByteArray function = "tp_written_" + m_spec.table;
    if (sqlite3_create_function_v2(db, function.constData(), 1, SQLITE_UTF8, this, &textIndexWritten, nullptr,
                                   nullptr, nullptr) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(db)));
    QByteArray sql;
    auto trigger = [&](const QByteArray& table, const char* event, const QByteArray& body) {
        sql += "create temp trigger if not exists tp_watch_" + m_spec.table + "_" + table + "_" + event +
               " after " + event + " on main." + table + " begin " + body + "; end;";
    };
    const QByteArray key = m_spec.key;
    trigger(m_spec.table, "insert", "select " + function + "(new." + key + ")");
    trigger(m_spec.table, "update",
            "select " + function + "(old." + key + "), " + function + "(new." + key + ")");
    trigger(m_spec.table, "delete", "select " + function + "(old." + key + ")");
    for (const QByteArray& table : m_spec.watched)
        for (const char* event : {"insert", "update", "delete"})
            trigger(table, event, "select " + function + "(null)");
    m_db.execScript(QString::fromUtf8(sql));
    m_watching = db;
    return true;
}

QByteArray TextIndex::selectSql() const
{
    QByteArray sql = "select ";
    for (const QByteArray& c : m_spec.columns)
        sql += "T1." + c + ", ";
    for (const QByteArray& c : m_spec.conditions)
        sql += "(" + c + "), ";
    sql.chop(2);
    return sql + " from " + m_spec.table + " T1 ";
}

void TextIndex::reset()
{
    cancelBuild();
    m_state = State::Empty;
    m_store = std::make_shared<Store>();
    m_items.clear();
    m_dirty.clear();
    m_dataVersion = -1;
    m_fromSnapshot = false;
}

// A build on a worker thread. The worker owns what it reads; the index takes the rows when the
// event loop hands them over, if the build is still the one it waits for.
struct TextIndex::Build {
    QString path;
    QString key;
    TextIndexSpec spec;
    QByteArray selectSql;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> finished{false};
    std::mutex handOverMutex;     // a cancel never crosses the worker's handover
    std::condition_variable done; // told when `finished` turns true
    bool failed = false;
    bool fromSnapshot = false;
    std::optional<qint64> token;                              // the table's generation as the build began
    std::shared_ptr<Store> store = std::make_shared<Store>(); // handed over whole
    std::shared_ptr<const Store> kept; // the same rows, for the worker's shared codes after the handover
    std::atomic<bool> exited{false};   // the worker's thread is done
    TextIndex* index = nullptr;
    std::weak_ptr<bool> alive;
};

TextIndex::~TextIndex()
{
    cancelBuild();
    for (auto& [build, worker] : m_workers) {
        build->cancelled = true; // a worker still seeking shared codes stops
        worker.join();
    }
    // The triggers stay with the connection: their function no longer reaches this index.
    if (m_watching && m_db.handle() == m_watching)
        sqlite3_create_function_v2(m_watching, ("tp_written_" + m_spec.table).constData(), 1, SQLITE_UTF8,
                                   nullptr, &textIndexWritten, nullptr, nullptr, nullptr);
}

void TextIndex::startBuilding()
{
    // Never inside a transaction: the worker reads what is committed, and would miss what the
    // transaction wrote before the build began (and the table's token would be its own).
    if (m_state != State::Empty || !m_db.isOpen() || m_db.inTransaction() || m_db.path().isEmpty() ||
        !QCoreApplication::instance() || !watchWrites())
        return;
    reset();
    m_state = State::Building;
    m_dataVersion = m_db.scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
    // Workers whose builds are over are let go.
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (it->first->exited) {
            it->second.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
    auto build = std::make_shared<Build>();
    build->path = m_db.path();
    build->key = m_db.key();
    build->spec = m_spec;
    build->selectSql = selectSql();
    build->token = generationToken(m_db.handle(), m_spec.table);
    build->index = this;
    build->alive = m_alive;
    m_build = build;
    m_workers.emplace_back(build, std::thread([build] {
                               buildOnWorker(build);
                               build->exited = true;
                           }));
}

void TextIndex::cancelBuild()
{
    if (!m_build)
        return;
    std::lock_guard<std::mutex> lock(m_build->handOverMutex);
    m_build->cancelled = true;
    m_build.reset();
}

void TextIndex::buildOnWorker(const std::shared_ptr<Build>& build)
{
    sqlite3* db = nullptr;
    std::optional<qint64> codesToken; // rows read from the table and kept: their shared codes too
    try {
        if (sodium_init() < 0)
            throw std::runtime_error("libsodium could not be initialised");
        Store& store = *build->store;
        // The build kept from an earlier run, when nothing it holds was written since: no
        // connection of the worker's own (and no key derivation for it) is needed then.
        const QString snapshot = snapshotPath(build->path, build->spec.table);
        const QByteArray layout = snapshotLayout(build->spec, build->selectSql);
        const std::optional<qint64> token = build->token;
        if (token && readSnapshot(snapshot, build->key, *token, layout, store)) {
            build->fromSnapshot = true;
            tighten(store);
            build->kept = build->store;
            finishWorker(build);
            keepCodes(build, *token);
            return;
        }
        store = Store();
        int rc = sqlite3_open_v2(build->path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        if (rc == SQLITE_OK && !build->key.isEmpty()) {
            const QByteArray k = filekey::keyFor(build->path, build->key);
            rc = sqlite3_key(db, k.constData(), int(k.size()));
        }
        if (rc != SQLITE_OK)
            throw DbError(QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)), rc);
        // A lock the program holds for its write is waited for, unless the build is given up.
        sqlite3_busy_handler(
            db,
            [](void* cancelled, int count) {
                if (static_cast<std::atomic<bool>*>(cancelled)->load() || count > 2000)
                    return 0;
                sqlite3_sleep(5);
                return 1;
            },
            &build->cancelled);
        QByteArray lastKey;
        giveWayToTheStart();
        bool more =
            readSlice(db, build->selectSql, build->spec, store, lastKey, kSliceRows, &build->cancelled);
        if (more && !build->cancelled) {
            // Room for the whole table at once, judged from the first slice: the texts are not
            // copied again and again as they grow. The highest rowid stands for the number of
            // rows (a count would read the whole table in one statement and hold its read lock
            // on the file all that while, so the program's next write would wait for it).
            Stmt count(db, "select max(rowid) from " + build->spec.table);
            const qint64 rows = count.step(db) ? sqlite3_column_int64(count.get(), 0) : 0;
            const qint64 perRow = qint64(store.text.size()) / qMax(1, store.count());
            store.text.reserve(size_t(rows * perRow + rows * perRow / 8 + 65536));
            store.start.reserve(size_t(rows + 1));
            store.flags.reserve(size_t(rows));
        }
        while (more && !build->cancelled) {
            giveWayToTheStart();
            more =
                readSlice(db, build->selectSql, build->spec, store, lastKey, kSliceRows, &build->cancelled);
        }
        // Kept for the next start when no write changed the rows while they were read (each
        // write draws a new token); a file that cannot be written is only a slower next start.
        if (token && !build->cancelled && generationToken(db, build->spec.table) == token) {
            try {
                writeSnapshot(snapshot, build->key, *token, layout, store);
                codesToken = token;
            } catch (const std::exception&) {
            }
        }
    } catch (const std::exception&) {
        build->failed = true;
    }
    sqlite3_close(db);
    tighten(*build->store);
    if (codesToken && !build->failed)
        build->kept = build->store;
    finishWorker(build);
    if (codesToken && !build->failed)
        keepCodes(build, *codesToken);
}

void TextIndex::keepCodes(const std::shared_ptr<Build>& build, qint64 token)
{
    // The rows as handed over: the index may let go of them meanwhile, this keeps them.
    const std::shared_ptr<const Store> store = std::move(build->kept);
    if (!build->spec.codes || !store || build->cancelled)
        return;
    try {
        const QString path = codesPath(build->path, build->spec.table);
        const QByteArray layout = codesLayout(build->spec, build->selectSql);
        if (Codes::open(path, build->key, token, layout)->present)
            return;
        // Work beside the program's own, after its index is in: it gives way to the rest.
        setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), kCodesNice);
        std::vector<SharedCode> shared;
        if (sharedCodes(*store, build->spec.codes, shared, &build->cancelled) && !build->cancelled)
            writeCodes(path, build->key, token, layout, std::move(shared));
    } catch (const std::exception&) {
    }
}

void TextIndex::finishWorker(const std::shared_ptr<Build>& build)
{
    std::lock_guard<std::mutex> lock(build->handOverMutex);
    build->finished = true;
    build->done.notify_all();
    if (build->cancelled)
        return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [build] {
            if (build->alive.lock())
                build->index->handOver(build);
        },
        Qt::QueuedConnection);
}

void TextIndex::handOver(const std::shared_ptr<Build>& build)
{
    if (build != m_build || m_state != State::Building)
        return;
    m_build.reset();
    try {
        // Another connection's commit since the build began: begin again. The program's own
        // writes meanwhile are read again at the next lookup.
        if (build->failed || !m_db.isOpen() ||
            m_db.scalar(QStringLiteral("PRAGMA data_version")).toLongLong() != m_dataVersion) {
            const bool again = !build->failed;
            reset();
            if (again)
                startBuilding();
            return;
        }
    } catch (const std::exception&) {
        reset(); // the statement goes on serving; the next lookup starts a new build
        return;
    }
    m_store = std::move(build->store);
    build->store.reset();
    m_fromSnapshot = build->fromSnapshot;
    finishBuild();
}

bool TextIndex::awaitBuild()
{
    // Inside a transaction the program may hold the lock the worker's reads wait for.
    const std::shared_ptr<Build> build = m_build;
    if (m_state != State::Building || !build || m_db.inTransaction())
        return false;
    {
        const GiveWayOverruled waiting;
        std::unique_lock<std::mutex> lock(build->handOverMutex);
        build->done.wait(lock, [&] { return build->finished.load(); });
    }
    handOver(build); // the queued handover then finds it taken
    return m_state == State::Ready;
}

void TextIndex::buildNow()
{
    reset();
    if (!watchWrites())
        throw DbError(QStringLiteral("The text index is built outside a transaction"));
    m_state = State::Building;
    try {
        m_dataVersion = m_db.scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
        QByteArray lastKey;
        const QByteArray sql = selectSql();
        while (readSlice(m_db.handle(), sql, m_spec, *m_store, lastKey, 1 << 30)) {
        }
        finishBuild();
    } catch (...) {
        reset();
        throw;
    }
}

// The lowered texts of the current row, each ended by a zero byte, and its conditions.
void TextIndex::appendRow(void* stmt, const TextIndexSpec& spec, std::string& text, std::uint8_t& flags)
{
    auto* s = static_cast<sqlite3_stmt*>(stmt);
    const int columns = int(spec.columns.size());
    for (int col = 0; col < columns; ++col) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
        const int n = sqlite3_column_bytes(s, col);
        for (int k = 0; k < n; ++k) {
            const char c = p[k];
            text.push_back(c >= 'A' && c <= 'Z' ? char(c + 32) : c);
        }
        text.push_back('\0');
    }
    flags = 0;
    for (int c = 0; c < int(spec.conditions.size()); ++c)
        if (sqlite3_column_type(s, columns + c) != SQLITE_NULL && sqlite3_column_int(s, columns + c) != 0)
            flags |= std::uint8_t(1u << c);
}

bool TextIndex::readSlice(sqlite3* db, const QByteArray& select, const TextIndexSpec& spec, Store& into,
                          QByteArray& lastKey, int maxRows, const std::atomic<bool>* cancel)
{
    const bool first = into.start.empty();
    QByteArray sql = select;
    sql += first ? "order by T1." + spec.key + " limit ?1"
                 : "where T1." + spec.key + " > ?2 order by T1." + spec.key + " limit ?1";
    Stmt st(db, sql);
    sqlite3_bind_int(st.get(), 1, maxRows);
    if (!first)
        st.bind(2, lastKey);
    if (first)
        into.start.push_back(0);
    int rows = 0;
    while (st.step(db)) {
        if (cancel && cancel->load())
            return false;
        std::uint8_t flags = 0;
        appendRow(st.get(), spec, into.text, flags);
        into.flags.push_back(flags);
        into.start.push_back(std::uint32_t(into.text.size()));
        ++rows;
        if (rows == maxRows)
            lastKey = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)),
                                 sqlite3_column_bytes(st.get(), 0));
    }
    return rows == maxRows;
}

void TextIndex::finishBuild()
{
    if (m_store->start.empty())
        m_store->start.push_back(0);
    tighten(*m_store);
    m_state = State::Ready;
    // The pages the statement read while the index was built (or the build itself, when it
    // read through this connection) stay in the connection's cache, though the index answers
    // from now on. They go back to the system, with what a worker's connection and the
    // build's growing buffers held.
    sqlite3_db_release_memory(m_db.handle());
    malloc_trim(0);
}

void TextIndex::tighten(Store& store)
{
    // Room left over is given back only when it is worth a copy. A worker does it before the
    // handover (the rows are not moved in memory after it: the worker reads them on).
    if (store.text.capacity() > store.text.size() + store.text.size() / 8 + 65536)
        store.text.shrink_to_fit();
    store.start.shrink_to_fit();
    store.flags.shrink_to_fit();
}

void TextIndex::changed(const QString& key)
{
    if (m_state != State::Empty)
        m_dirty.insert(key);
}

void TextIndex::invalidate()
{
    reset();
}

int TextIndex::findBuilt(const std::string& lowKey) const
{
    int lo = 0, hi = m_store->count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const int c = std::strcmp(m_store->id(mid), lowKey.c_str());
        if (c == 0)
            return mid;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return -1;
}

bool TextIndex::applyChanges()
{
    if (m_dirty.isEmpty())
        return true;
    if (m_db.inTransaction())
        return false; // the write may still roll back
    Stmt st(m_db.handle(), selectSql() + "where T1." + m_spec.key + "=?1");
    for (const QString& key : std::as_const(m_dirty)) {
        const QByteArray raw = key.toUtf8();
        const std::string low = lowerAscii(raw);
        m_items.erase(low);
        const int built = findBuilt(low);
        if (built >= 0)
            m_store->flags[size_t(built)] |= kGone;
        st.bind(1, raw);
        if (st.step(m_db.handle())) {
            Item item;
            appendRow(st.get(), m_spec, item.text, item.flags);
            m_items[std::string(item.text.c_str())] = std::move(item);
        }
        sqlite3_reset(st.get());
    }
    m_dirty.clear();
    if (m_items.size() > kMaxChangedItems)
        compact();
    return true;
}

void TextIndex::compact()
{
    Store merged;
    merged.text.reserve(m_store->text.size());
    merged.start.push_back(0);
    auto it = m_items.begin();
    auto add = [&](const char* text, size_t n, std::uint8_t flags) {
        merged.text.append(text, n);
        merged.start.push_back(std::uint32_t(merged.text.size()));
        merged.flags.push_back(flags);
    };
    for (int i = 0; i < m_store->count(); ++i) {
        if (m_store->flags[size_t(i)] & kGone)
            continue;
        for (; it != m_items.end() && std::strcmp(it->first.c_str(), m_store->id(i)) < 0; ++it)
            add(it->second.text.data(), it->second.text.size(), it->second.flags);
        add(m_store->id(i), m_store->start[size_t(i) + 1] - m_store->start[size_t(i)],
            m_store->flags[size_t(i)]);
    }
    for (; it != m_items.end(); ++it)
        add(it->second.text.data(), it->second.text.size(), it->second.flags);
    m_store = std::make_shared<Store>(std::move(merged));
    m_items.clear();
}

// Whether a hit at `hit` within the row starting at `row` lies in one of the columns asked.
bool TextIndex::rowHolds(const char* row, const char* end, const std::string& needle, std::uint32_t columns,
                         bool anyColumn) const
{
    for (const char* from = row; from < end;) {
        const char* hit = find(from, end, needle);
        if (!hit)
            return false;
        if (anyColumn || inColumns(row, hit, columns))
            return true;
        from = hit + 1;
    }
    return false;
}

bool TextIndex::inColumns(const char* row, const char* hit, std::uint32_t columns) const
{
    int column = 0;
    for (const char* p = row; p < hit; ++p)
        if (*p == '\0')
            ++column;
    return (columns >> column) & 1u;
}

std::optional<TextMatch> TextIndex::matchWithoutWaiting(const QString& typed, std::uint32_t columns,
                                                        std::uint8_t conditions, int limit, bool countAll)
{
    if (m_state == State::Ready)
        return match(typed, columns, conditions, limit, countAll);
    const QString text = boundedSearchText(typed);
    if (needsStatement(text))
        return std::nullopt;
    std::optional<TextMatch> m = matchCode(text, columns, conditions, limit, countAll);
    if (m)
        startBuildingSoon();
    else if (m_state == State::Empty)
        startBuilding();
    return m;
}

void TextIndex::startBuildingSoon()
{
    if (m_state != State::Empty || !QCoreApplication::instance())
        return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, alive = std::weak_ptr<bool>(m_alive)] {
            if (alive.lock())
                startBuilding();
        },
        Qt::QueuedConnection);
}

std::optional<TextMatch> TextIndex::match(const QString& typed, std::uint32_t columns,
                                          std::uint8_t conditions, int limit, bool countAll)
{
    const QString text = boundedSearchText(typed); // as the statements bound it
    if (needsStatement(text))
        return std::nullopt;
    if (m_state != State::Ready) {
        if (std::optional<TextMatch> m = matchCode(text, columns, conditions, limit, countAll)) {
            startBuildingSoon();
            return m;
        }
    }
    if (m_state != State::Ready && !awaitBuild()) {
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
    // The key is always matched: a NULL column never matches LIKE, and only the key is never
    // NULL, so an empty text finds every row through it.
    const std::uint32_t all = (m_spec.columns.size() >= 32 ? ~0u : (1u << m_spec.columns.size()) - 1);
    columns = (columns | 1u) & all;
    const bool anyColumn = columns == all;
    const std::string needle = lowerAscii(text.toUtf8());
    const std::uint8_t want = conditions & std::uint8_t(~kGone);
    auto accepted = [want](std::uint8_t flags) { return !(flags & kGone) && (flags & want) == want; };

    // Built rows, in key order.
    std::vector<const char*> fromStore;
    int total = 0;
    const char* base = m_store->text.data();
    const char* end = base + m_store->text.size();
    const auto& start = m_store->start;
    size_t i = 0;
    for (const char* from = base; from < end;) {
        const char* hit = find(from, end, needle);
        if (!hit)
            break;
        const auto off = std::uint32_t(hit - base);
        if (off >= start[i + 1])
            i = size_t(std::upper_bound(start.begin() + qsizetype(i) + 1, start.end(), off) - start.begin()) -
                1;
        const char* rowEnd = base + start[i + 1];
        if (!accepted(m_store->flags[i])) {
            from = rowEnd;
            ++i;
            continue;
        }
        if (!anyColumn && !inColumns(base + start[i], hit, columns)) {
            from = hit + 1;
            continue;
        }
        ++total;
        if (int(fromStore.size()) < limit)
            fromStore.push_back(base + start[i]);
        else if (!countAll)
            break;
        from = rowEnd;
        ++i;
    }
    // Rows read again since the build.
    std::vector<const char*> fromItems;
    for (const auto& [key, item] : m_items) {
        if (!accepted(item.flags))
            continue;
        const char* b = item.text.data();
        if (!rowHolds(b, b + item.text.size(), needle, columns, anyColumn))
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
    TextMatch out;
    out.ids.reserve(qsizetype(ids.size()));
    for (const char* id : ids)
        out.ids << QString::fromUtf8(id);
    out.total = countAll ? total : int(ids.size());
    return out;
}

qint64 TextIndex::memoryBytes() const
{
    qint64 n = qint64(m_store->text.capacity() + m_store->start.capacity() * sizeof(std::uint32_t) +
                      m_store->flags.capacity());
    for (const auto& [key, item] : m_items)
        n += qint64(key.capacity() + item.text.capacity() + 64);
    return n;
}

int TextIndex::size() const
{
    int n = int(m_items.size());
    for (std::uint8_t f : m_store->flags)
        if (!(f & kGone))
            ++n;
    return n;
}

} // namespace tp
