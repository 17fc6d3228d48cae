#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_context;
struct Mem;
typedef struct Mem sqlite3_value; // as <sqlite3.h> declares it

namespace tp
{

class Connection;

// What one table's rows are held as: a key column (TEXT COLLATE NOCASE, unique), the text
// columns a typed text is matched against (the key first), and conditions of the row that a
// lookup may ask for, each a SQL expression over the row (alias T1) that reads 1 when it
// holds. The conditions are evaluated by SQLite when a row is read, so they compare exactly
// as the lookup statements compare.
struct TextIndexSpec {
    QByteArray table; // e.g. "goodsinfo"
    QByteArray key;   // e.g. "goodsid"; also the first of `columns`
    std::vector<QByteArray> columns;
    std::vector<QByteArray> conditions; // at most 7
    std::vector<QByteArray> watched;    // other tables the conditions read
    // Columns holding codes a person scans or types whole (bit i: column i; the key's bit 0
    // among them or not), each looked up by an index of the table's own that compares without
    // regard to ASCII case (NOCASE): see TextIndex::match.
    std::uint32_t codes = 0;
};

struct TextMatch {
    QStringList ids; // lowered keys, in key order (as the database orders a NOCASE key)
    int total = 0;   // every match when counted, else at most the limit
};

// The text columns of every row of a table held in memory, so a text typed by the operator
// is matched without scanning the table. A lookup answers what
//   c1 like '%t%' or c2 like '%t%' or ... (a chosen set of the columns)
//   [and condition ...]  order by key
// answers (ASCII letters without regard to case, every other character exact). A text
// holding "%" or "_" (wildcards to LIKE) or a zero byte is left to the statement.
//
// It is built on a read-only connection of its own in a worker thread (startBuilding), which
// reads the table in short slices so the program's writes never wait long for it, and is
// handed over at once when the event loop hears that it is finished; or at once on the
// caller's connection (buildNow). A lookup made while the worker builds waits for it and takes
// it over (the statement would read the same rows again beside it, and take longer); before a
// build runs, and inside a transaction, the caller's statement serves. It stays current
// without the writers' help:
//  - triggers of the connection's own (TEMP, made when the build starts) see every write to
//    the table and to the watched tables on this connection: a row added, edited or deleted
//    is read again (the old and the new key), a write to a watched table rebuilds it; rows are
//    read again at the next lookup made outside a transaction, so a rollback is seen too;
//  - PRAGMA data_version, checked at every lookup: a change that another connection
//    committed rebuilds it.
// changed(key) and invalidate() remain for a writer that wants to say so itself.
//
// A worker's build is kept beside the database file, encrypted with a key drawn from the
// database's own, with the table's generation token (table tp_index_generation, which the
// schema's triggers set to a new random value at every write that can change what the index
// holds). The next start whose token is the same reads that file instead of the table: the
// index is ready in a fraction of the time. Any other token, a file that fails to open or
// decrypt, or another table layout, and the rows are read as before (and kept again).
class TextIndex
{
public:
    TextIndex(Connection& db, TextIndexSpec spec);
    ~TextIndex();
    TextIndex(const TextIndex&) = delete;
    TextIndex& operator=(const TextIndex&) = delete;

    // While one lives, the worker builds of every index wait between their pieces: the start's
    // own work, which a person waits for, has the processor. A lookup that waits for a build
    // lets them go on; no wait is longer than a second.
    class BuildsGiveWay
    {
    public:
        BuildsGiveWay();
        ~BuildsGiveWay();
        BuildsGiveWay(const BuildsGiveWay&) = delete;
        BuildsGiveWay& operator=(const BuildsGiveWay&) = delete;
    };

    // Starts building on a worker thread; nothing when built or building, inside a
    // transaction, or without an event loop to hand the result over.
    void startBuilding();
    // Builds at once (the benchmark, tests); reads the table.
    void buildNow();
    bool isReady() const { return m_state == State::Ready; }
    // Whether the rows held came from the kept file rather than from the table.
    bool fromSnapshot() const { return m_fromSnapshot; }
    // Where a build of `table` in the database file at `dbPath` is kept.
    static QString snapshotPath(const QString& dbPath, const QByteArray& table);

    void changed(const QString& key);
    void invalidate();

    // The rows where one of `columns` (bit i: column i; bit 0, the key, always set) contains
    // `text` (used as it is: trim it first) and every condition of `conditions` (bit i:
    // condition i) holds; or nothing when the index cannot answer now: not built yet and no
    // build to wait for (one is then started), a wildcard in the text, or the connection inside
    // a transaction with changes not read yet or with the build still running. With countAll
    // the total counts every match, else the scan stops at `limit` matches.
    //
    // Before the rows are built, a text that is a whole code of a row (a value of a code column,
    // ASCII letters without regard to case) is answered at once, without waiting for the build,
    // when the shared codes kept with the last build are those of the table's current token:
    // the code's own row is found through the table's index on that column, and the kept list
    // of the codes that more than one row contains (in any column) says whether another row
    // holds it too, and which two rows come first. A code no other row holds is answered by its
    // own row alone; a shared one by the two rows kept for it, when each of them holds the code
    // in a column asked and meets the conditions (read again through the key under a condition
    // or in fewer columns). What the list cannot answer (a count of every match of a shared
    // code, a kept row that is no match) waits for the build as any other text.
    std::optional<TextMatch> match(const QString& text, std::uint32_t columns, std::uint8_t conditions,
                                   int limit, bool countAll);
    // As match(), but never waits for a build: nothing when the rows are not built and the text is
    // no whole code the kept shared codes answer (a build is then started; after a code's answer,
    // once the event loop turns).
    std::optional<TextMatch> matchWithoutWaiting(const QString& text, std::uint32_t columns,
                                                 std::uint8_t conditions, int limit, bool countAll);
    // Opens the kept shared codes of the table's current token and reads the code columns'
    // indexes from their roots down, so that the first lookup after a start finds them at hand
    // (the start does it as the main window shows, before the build is started); nothing once
    // the rows are built.
    void prepareCodes();
    // The statement that finds the rows whose code column `column` holds ?1 whole (tests).
    QByteArray codeLookupSql(int column) const;
    // How many lookups the kept shared codes answered before the rows were built (tests, the
    // benchmark).
    int codeAnswers() const { return m_codeAnswers; }
    // Where the shared codes of a build of `table` in the database file at `dbPath` are kept.
    static QString codesPath(const QString& dbPath, const QByteArray& table);

    // Bytes held for the rows (texts, offsets, flags).
    qint64 memoryBytes() const;
    int size() const;

private:
    enum class State { Empty, Building, Ready };
    // Makes the triggers that tell the index of this connection's writes; false inside a
    // transaction (a rollback would take them away again), where nothing is built.
    bool watchWrites();
    // Told by the triggers of a written row (key null: a write to a watched table).
    void written(const char* key, int bytes);
    friend void textIndexWritten(sqlite3_context* context, int argc, sqlite3_value** argv);
    static constexpr std::uint8_t kGone = 0x80;

    // Built rows: the lowered texts of each row, "c1\0c2\0...\0", one after the other in key
    // order.
    struct Store {
        std::string text;
        std::vector<std::uint32_t> start; // start of each row, and the end
        std::vector<std::uint8_t> flags;
        int count() const { return int(flags.size()); }
        const char* id(int i) const { return text.data() + start[size_t(i)]; }
    };
    // Rows read again since the build, by lowered key; these replace the built row.
    struct Item {
        std::string text;
        std::uint8_t flags = 0;
    };

    struct Build; // a build running on a worker thread
    friend struct Build;

    QByteArray selectSql() const;
    // Reads up to maxRows rows after `lastKey` (all from the first when it is empty) from
    // `db` into `into`; false when the table has no more. Stops early, answering false, once
    // `cancel` is set.
    static bool readSlice(sqlite3* db, const QByteArray& selectSql, const TextIndexSpec& spec, Store& into,
                          QByteArray& lastKey, int maxRows, const std::atomic<bool>* cancel = nullptr);
    static void appendRow(void* stmt, const TextIndexSpec& spec, std::string& text, std::uint8_t& flags);
    // The kept file of a build: read into `into` when it holds the rows of generation `token`
    // for this layout (`layout`: a hash of what the index reads), written after a build.
    static bool readSnapshot(const QString& path, const QString& dbKey, qint64 token,
                             const QByteArray& layout, Store& into);
    static void writeSnapshot(const QString& path, const QString& dbKey, qint64 token,
                              const QByteArray& layout, const Store& store);
    // The codes (the lowered texts of the code columns) that more than one row of `store`
    // contains, in any column, each with the keys of the first two rows that contain it; false
    // when the codes come in too many lengths to be searched for in one pass each.
    struct SharedCode {
        std::string code, first, second;
    };
    static bool sharedCodes(const Store& store, std::uint32_t codeColumns, std::vector<SharedCode>& out,
                            const std::atomic<bool>* stop = nullptr);
    static void writeCodes(const QString& path, const QString& dbKey, qint64 token, const QByteArray& layout,
                           std::vector<SharedCode> codes);
    struct Codes; // the kept shared codes' file, opened for one token
    // The kept shared codes of the table as it stands (opened again after a change): the table's
    // generation token, or nothing when no kept list fits it.
    std::optional<qint64> openCodes();
    // A whole code answered from the table's own indexes and the kept shared codes, or nothing.
    std::optional<TextMatch> matchCode(const QString& text, std::uint32_t columns, std::uint8_t conditions,
                                       int limit, bool countAll);
    static void buildOnWorker(const std::shared_ptr<Build>& build);
    // After a code answered before the build: the build is started once the event loop turns,
    // not inside the lookup (its triggers are made on the connection first).
    void startBuildingSoon();
    // After a worker's handover: the shared codes of its rows kept, when they are not yet for
    // `token` (on the worker, at a lower priority; stopped when the index goes).
    static void keepCodes(const std::shared_ptr<Build>& build, qint64 token);
    static void tighten(Store& store);
    // Marks the worker's build finished and asks the event loop to hand it over.
    static void finishWorker(const std::shared_ptr<Build>& build);
    void handOver(const std::shared_ptr<Build>& build);
    // Waits for the build that runs on the worker and takes it over; false when none runs,
    // the caller is inside a transaction, or the build could not be taken (failed, or begun
    // again for another connection's write).
    bool awaitBuild();
    void cancelBuild();
    void finishBuild();
    void reset();
    bool applyChanges();
    void compact();
    int findBuilt(const std::string& lowKey) const;
    bool inColumns(const char* row, const char* hit, std::uint32_t columns) const;
    // Whether a row's text (`row` to `end`) holds `needle` in one of `columns`, or anywhere.
    bool rowHolds(const char* row, const char* end, const std::string& needle, std::uint32_t columns,
                  bool anyColumn) const;

    Connection& m_db;
    TextIndexSpec m_spec;
    State m_state = State::Empty;
    bool m_fromSnapshot = false;
    qint64 m_dataVersion = -1;
    std::shared_ptr<Store> m_store = std::make_shared<Store>(); // shared with a worker seeking codes
    std::shared_ptr<Build> m_build;                             // the worker's build that will be handed over
    std::vector<std::pair<std::shared_ptr<Build>, std::thread>> m_workers; // joined when done
    std::map<std::string, Item> m_items; // replacements and additions since the build
    QSet<QString> m_dirty;               // keys to read again
    std::shared_ptr<bool> m_alive;       // lets a handover see that the index went
    sqlite3* m_watching = nullptr;       // the connection whose writes the triggers tell
    std::shared_ptr<Codes> m_codes;      // the kept shared codes, as last opened
    int m_codeAnswers = 0;
};

// Lowers ASCII letters as LIKE and NOCASE do; every other byte stays.
std::string lowerAscii(const QByteArray& utf8);

// True when a typed text holds what the index leaves to the statement: LIKE's wildcards or a
// zero byte.
bool needsStatement(const QString& text);

// What a lookup's own statements answer, for a text the index leaves to them or before it is
// built: `matchSql` binds the "%text%" pattern to each of its `patterns` markers and then the
// limit; `countSql` (run only when every listed row was taken and `countAll`) the patterns.
TextMatch matchByStatement(Connection& db, const QString& text, int patterns, const QString& matchSql,
                           const QString& countSql, int limit, bool countAll);
// The same, with the statement given at most `steps` thousand steps of the database's engine (a
// few milliseconds each hundred): nothing when it needs more. A text many rows hold is found in
// the first rows it reads.
std::optional<TextMatch> matchByStatementWithin(Connection& db, const QString& text, int patterns,
                                                const QString& matchSql, int limit, int steps);

} // namespace tp
