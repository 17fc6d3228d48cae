#pragma once

#include "Recordset.h"

#include <QHash>
#include <QString>
#include <QVarLengthArray>
#include <QVariantList>
#include <functional>
#include <map>
#include <memory>
#include <typeindex>

struct sqlite3;
struct sqlite3_stmt;

namespace tp
{

// One SQLite/SQLCipher connection. Statements take ":name" markers; the i-th value of
// the parameter list is bound to the i-th marker, and the number of values must match
// the number of markers. Every failure raises DbError with SQLite's message.
class Connection
{
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens an existing database file read-write; a missing file is an error. An empty
    // key opens a plain SQLite file. The key is checked by reading the schema.
    void open(const QString& path, const QString& key);
    // Creates a new database file (the install step only).
    void create(const QString& path, const QString& key);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString path() const { return m_path; }
    // The key the file was opened with (a reader of its own opens the file with it).
    QString key() const { return m_key; }

    Recordset query(const QString& sql, const QVariantList& params = {});
    // Runs a query and hands its rows to `row` one at a time without keeping them (the list
    // is reused between calls); stops early when `row` answers false. Answers the field names.
    QStringList forEachRow(const QString& sql, const QVariantList& params,
                           const std::function<bool(const QVariantList& row)>& row);
    // As forEachRow, but hands the statement itself after each step that gave a row, for a
    // caller that reads only some columns (sqlite3_column_*, or columnValue()). Its sort
    // counter (SQLITE_STMTSTATUS_SORT) counts from the start of this run.
    void forEachStep(const QString& sql, const QVariantList& params,
                     const std::function<bool(sqlite3_stmt* stmt)>& step);
    // A column of the current row as forEachRow hands it.
    static QVariant columnValue(sqlite3_stmt* stmt, int col);
    // Runs a statement that returns no rows; answers the number of rows changed.
    int exec(const QString& sql, const QVariantList& params = {});
    // Runs several statements separated by ";" without parameters.
    void execScript(const QString& sql);
    // First column of the first row, or a null value.
    QVariant scalar(const QString& sql, const QVariantList& params = {});

    bool inTransaction() const;
    void begin();
    void commit();
    void rollback();

    qint64 lastInsertId() const;
    sqlite3* handle() const { return m_db; }

    // An object that lives with this open connection, such as a cache over its data: made
    // (from the connection) on first use, dropped when the connection closes or opens
    // again, so it never outlives the database it describes.
    template <typename T> std::shared_ptr<T> attached()
    {
        std::shared_ptr<void>& p = m_attached[std::type_index(typeid(T))];
        if (!p)
            p = std::make_shared<T>(*this);
        return std::static_pointer_cast<T>(p);
    }
    // Sees every statement of query/exec/scalar with its values just before it runs (tests
    // check the query plans of the statements the code really runs). Empty: none.
    using StatementObserver = std::function<void(const QString& sql, const QVariantList& params)>;
    void setStatementObserver(StatementObserver observer) { m_observer = std::move(observer); }
    // Told of every statement of any connection that failed because the file it read is
    // damaged (or is no database), with the file's path and the error's text, before the
    // error is raised. Empty: none.
    using DamageObserver = std::function<void(const QString& path, const QString& detail)>;
    static void setDamageObserver(DamageObserver observer);

private:
    // A prepared statement with its result's field names, kept for reuse under its SQL text.
    // The names are checked against the statement's own at every use: SQLite prepares a
    // statement again by itself after a schema change, and its columns may change with it.
    struct Prepared {
        sqlite3_stmt* stmt = nullptr;
        QStringList fields;
        QList<QByteArray> names; // the fields as SQLite gives them, for that check
        bool busy = false;       // running now: a nested use of the same text prepares another
        bool kept = false;       // in the cache; else finalized when released
    };
    using PreparedPtr = std::shared_ptr<Prepared>;
    // The text values bound to a statement, kept until it is reset so SQLite need not copy them.
    using BoundTexts = QVarLengthArray<QByteArray, 8>;

    void applyPragmas();
    // The statement of `sql`, from the cache or prepared, with the values bound.
    PreparedPtr prepare(const QString& sql, const QVariantList& params, BoundTexts& texts);
    // Resets a statement after its run: kept for the next use, or finalized.
    static void release(const PreparedPtr& prepared);
    // Finalizes a statement that failed (it may be in any state) and drops it from the cache.
    void discard(const QString& sql, const PreparedPtr& prepared);
    static const QStringList& fieldsOf(Prepared& prepared);
    [[noreturn]] void fail(int rc, const QString& context = QString()) const;
    void clearCache();

    sqlite3* m_db = nullptr;
    QString m_path;
    QString m_key;
    QHash<QString, PreparedPtr> m_cache; // prepared statements kept for reuse
    std::map<std::type_index, std::shared_ptr<void>> m_attached;
    StatementObserver m_observer;
};

// An id as the database compares ids (COLLATE NOCASE folds ASCII letters only), for
// matching ids in C++ the way a query matches them.
QString nocaseKey(const QString& id);

// Money is kept as Currency is: rounded to 4 decimals when written, and an amount is
// zero when it rounds to 0 at 4 decimals.
double roundMoney(double x);
bool isZeroMoney(double x);

// Rounds half away from zero on the value's decimal digits (15 significant digits),
// so binary noise such as 100 * 0.55 = 55.000000000000007 does not tip the result.
// Where the digits asked reach past those 15 (large values), the shortest text of the
// double decides, so every value is rounded whatever its size.
double roundDecimal(double x, int digits);

} // namespace tp
