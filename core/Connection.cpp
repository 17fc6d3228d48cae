#define SQLITE_HAS_CODEC 1
#include "Connection.h"
#include "DbError.h"
#include "FileKey.h"

#include <sqlcipher/sqlite3.h>

#include <QFileInfo>
#include <QScopeGuard>
#include <charconv>
#include <cmath>

namespace tp
{

QString sqliteErrorSentence(int code)
{
    switch (code & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("磁盘空间已满，数据未能保存");
    case SQLITE_READONLY:
        return QStringLiteral("数据库只能读取，无法写入，请检查程序目录和数据库文件的写入权限");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("数据库文件已损坏或无法解密");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("数据库正被其他程序占用，请稍后再试");
    case SQLITE_IOERR:
        return QStringLiteral("读写数据库文件时出错，请检查磁盘");
    case SQLITE_CANTOPEN:
        return QStringLiteral("无法打开数据库文件");
    default:
        return QString();
    }
}

QString sqliteErrorText(int code, const QString& sqliteText)
{
    const QString sentence = sqliteErrorSentence(code);
    if (sentence.isEmpty())
        return sqliteText;
    return QStringLiteral("%1（%2）").arg(sentence, sqliteText);
}

namespace
{
const int kBusyTimeoutMs = 5000;

Connection::DamageObserver& damageObserver()
{
    static Connection::DamageObserver observer;
    return observer;
}

// Tells the observer of a failure that came from a damaged file.
void noticeDamage(sqlite3* db, int code, const QString& text)
{
    if (!db || !damageObserver() || ((code & 0xff) != SQLITE_CORRUPT && (code & 0xff) != SQLITE_NOTADB))
        return;
    const char* file = sqlite3_db_filename(db, "main");
    damageObserver()(file ? QString::fromUtf8(file) : QString(), text);
}

// The error of the connection's last failure, with SQLite's text and extended code.
DbError lastError(sqlite3* db, int rc, const QString& context = QString())
{
    QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    const int code = db ? sqlite3_extended_errcode(db) : rc;
    if (!context.isEmpty())
        text = context + QStringLiteral(": ") + text;
    DbError error(sqliteErrorText(code, text), code);
    noticeDamage(db, code, error.message());
    return error;
}

[[noreturn]] void raise(sqlite3* db, int rc, const QString& context = QString())
{
    throw lastError(db, rc, context);
}
} // namespace

void Connection::setDamageObserver(DamageObserver observer)
{
    damageObserver() = std::move(observer);
}

Connection::~Connection()
{
    close();
}

[[noreturn]] void Connection::fail(int rc, const QString& context) const
{
    raise(m_db, rc, context);
}

// Sets the key of a freshly opened connection. A key that does not take closes the
// connection and raises: the file must never be used (or created) without its encryption.
static void keyDatabase(sqlite3* db, const QByteArray& k)
{
    if (k.isEmpty())
        return;
    const int rc = sqlite3_key(db, k.constData(), int(k.size()));
    if (rc != SQLITE_OK) {
        const QString msg =
            QStringLiteral("Cannot set the database key: ") + QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        throw DbError(msg, rc);
    }
}

void Connection::open(const QString& path, const QString& key)
{
    close();
    if (!QFileInfo::exists(path))
        throw DbError(
            sqliteErrorText(SQLITE_CANTOPEN, QStringLiteral("Database file not found: %1").arg(path)),
            SQLITE_CANTOPEN);
    sqlite3* db = nullptr;
    // Opens the file with a key and reads it; the connection stays open when the read failed.
    const auto openWith = [&db, &path](const QByteArray& k) {
        int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc != SQLITE_OK) {
            const auto closeOnExit = qScopeGuard([db] { sqlite3_close(db); });
            raise(db, rc);
        }
        // Before any statement: a lock another process holds for a moment is waited for.
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        keyDatabase(db, k);
        // A wrong key shows only on the first read.
        return sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    };
    // The key derived once for the file, else (or when the file refuses it) the passphrase.
    const QByteArray derived = filekey::derivedKey(path, key);
    int rc = openWith(derived.isEmpty() ? key.toUtf8() : derived);
    if (!derived.isEmpty() && (rc == SQLITE_OK || (rc & 0xff) == SQLITE_NOTADB)) {
        filekey::opened(path, key, rc == SQLITE_OK);
        if (rc != SQLITE_OK) {
            sqlite3_close(db);
            db = nullptr;
            rc = openWith(key.toUtf8());
        }
    }
    if (rc != SQLITE_OK) {
        const auto closeOnExit = qScopeGuard([db] { sqlite3_close(db); });
        raise(db, rc);
    }
    m_db = db;
    m_path = path;
    m_key = key;
    applyPragmas();
}

void Connection::create(const QString& path, const QString& key)
{
    close();
    if (QFileInfo::exists(path))
        throw DbError(QStringLiteral("Database file already exists: %1").arg(path), SQLITE_CANTOPEN);
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const auto closeOnExit = qScopeGuard([db] { sqlite3_close(db); });
        raise(db, rc);
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    keyDatabase(db, key.toUtf8());
    m_db = db;
    m_path = path;
    m_key = key;
    applyPragmas();
}

void Connection::applyPragmas()
{
    // A page cache that holds the catalogue and its search indexes decrypted: the cashier's
    // typed lookups scan them.
    execScript(QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA foreign_keys=OFF; "
                              "PRAGMA cache_size=-65536;"));
}

void Connection::clearCache()
{
    // A statement running now (a list read row by row) goes when its run ends.
    for (const PreparedPtr& p : std::as_const(m_cache)) {
        p->kept = false;
        if (!p->busy)
            sqlite3_finalize(p->stmt);
    }
    m_cache.clear();
}

void Connection::close()
{
    if (!m_db)
        return;
    // What is attached may still use the connection while it goes.
    auto attached = std::move(m_attached);
    m_attached.clear();
    attached.clear();
    clearCache();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

// Binds one value; answers SQLite's result code. Texts and blobs are bound from `texts`,
// which holds them until the statement is reset, so SQLite reads them without a copy.
static int bindValue(sqlite3_stmt* stmt, int idx, const QVariant& v, QVarLengthArray<QByteArray, 8>& texts)
{
    if (!v.isValid() || v.isNull())
        return sqlite3_bind_null(stmt, idx);
    const auto bindText = [&](QByteArray t) {
        texts.push_back(std::move(t));
        const QByteArray& b = texts.back();
        return sqlite3_bind_text(stmt, idx, b.constData(), int(b.size()), SQLITE_STATIC);
    };
    switch (v.typeId()) {
    case QMetaType::Bool:
        return sqlite3_bind_int(stmt, idx, v.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return sqlite3_bind_int64(stmt, idx, v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt, idx, v.toDouble());
    case QMetaType::QByteArray: {
        texts.push_back(v.toByteArray());
        const QByteArray& b = texts.back();
        return sqlite3_bind_blob(stmt, idx, b.constData(), int(b.size()), SQLITE_STATIC);
    }
    case QMetaType::QDate:
        return bindText(v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8());
    case QMetaType::QDateTime:
        return bindText(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8());
    default:
        return bindText(v.toString().toUtf8());
    }
}

Connection::PreparedPtr Connection::prepare(const QString& sql, const QVariantList& params, BoundTexts& texts)
{
    if (!m_db)
        throw DbError(QStringLiteral("The database connection is not open"), SQLITE_MISUSE);
    if (m_observer)
        m_observer(sql, params);
    PreparedPtr p;
    const auto found = m_cache.constFind(sql);
    if (found != m_cache.cend() && !found.value()->busy) {
        p = found.value();
    } else {
        sqlite3_stmt* stmt = nullptr;
        const QByteArray text = sql.toUtf8();
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &stmt, &tail);
        if (rc != SQLITE_OK)
            fail(rc);
        if (!stmt)
            throw DbError(QStringLiteral("Empty statement"), SQLITE_MISUSE);
        if (tail && *tail) {
            const QByteArray rest = QByteArray(tail).trimmed();
            if (!rest.isEmpty() && rest != ";") {
                sqlite3_finalize(stmt);
                throw DbError(QStringLiteral("Only one statement may be run at a time"), SQLITE_MISUSE);
            }
        }
        p = std::make_shared<Prepared>();
        p->stmt = stmt;
        // The first of a text is kept; a second one, made while the first runs, is not.
        if (found == m_cache.cend()) {
            if (m_cache.size() >= 200)
                clearCache();
            p->kept = true;
            m_cache.insert(sql, p);
        }
    }
    sqlite3_stmt* stmt = p->stmt;
    const int markers = sqlite3_bind_parameter_count(stmt);
    if (markers != params.size()) {
        discard(sql, p);
        throw DbError(QStringLiteral("The statement has %1 parameter marker(s) but %2 value(s) were given")
                          .arg(markers)
                          .arg(params.size()),
                      SQLITE_RANGE);
    }
    for (int i = 0; i < markers; ++i) {
        const int rc = bindValue(stmt, i + 1, params.at(i), texts);
        if (rc != SQLITE_OK) {
            discard(sql, p);
            throw DbError(QStringLiteral("Cannot bind value %1 of the statement: %2")
                              .arg(i + 1)
                              .arg(QString::fromUtf8(sqlite3_errstr(rc))),
                          rc);
        }
    }
    p->busy = true;
    return p;
}

void Connection::release(const PreparedPtr& p)
{
    sqlite3_reset(p->stmt);
    sqlite3_clear_bindings(p->stmt);
    p->busy = false;
    if (!p->kept)
        sqlite3_finalize(p->stmt);
}

void Connection::discard(const QString& sql, const PreparedPtr& p)
{
    sqlite3_reset(p->stmt);
    sqlite3_finalize(p->stmt);
    if (p->kept) {
        p->kept = false;
        m_cache.remove(sql);
    }
}

const QStringList& Connection::fieldsOf(Prepared& p)
{
    const int cols = sqlite3_column_count(p.stmt);
    bool same = p.names.size() == cols;
    for (int c = 0; same && c < cols; ++c)
        same = p.names.at(c) == sqlite3_column_name(p.stmt, c);
    if (!same) {
        p.names.clear();
        p.fields.clear();
        p.names.reserve(cols);
        p.fields.reserve(cols);
        for (int c = 0; c < cols; ++c) {
            p.names << QByteArray(sqlite3_column_name(p.stmt, c));
            p.fields << QString::fromUtf8(p.names.constLast());
        }
    }
    return p.fields;
}

// Hands each row of a statement whose first step answered `rc` to `row` until it answers
// false or the rows end; an error of a step is raised.
template <typename F> static void stepRows(sqlite3* db, sqlite3_stmt* stmt, int rc, F&& row)
{
    for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt))
        if (!row())
            return;
    if (rc != SQLITE_DONE) {
        noticeDamage(db, sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
        throw DbError(QString::fromUtf8(sqlite3_errmsg(db)), rc);
    }
}

QVariant Connection::columnValue(sqlite3_stmt* stmt, int col)
{
    switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, col)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, col));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, col)),
                                          sqlite3_column_bytes(stmt, col)));
    case SQLITE_BLOB: {
        const void* p = sqlite3_column_blob(stmt, col);
        return QVariant(QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(stmt, col)));
    }
    default:
        return QVariant();
    }
}

Recordset Connection::query(const QString& sql, const QVariantList& params)
{
    BoundTexts texts;
    const PreparedPtr p = prepare(sql, params, texts);
    sqlite3_stmt* stmt = p->stmt;
    // The names after the first step: a kept statement is prepared again there after a
    // schema change, and its columns may have changed.
    int rc = sqlite3_step(stmt);
    const QStringList fields = fieldsOf(*p);
    const int cols = int(fields.size());
    QVector<QVariantList> rows;
    for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
        QVariantList row;
        row.reserve(cols);
        for (int c = 0; c < cols; ++c)
            row << columnValue(stmt, c);
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        const DbError error = lastError(m_db, rc);
        discard(sql, p);
        throw error;
    }
    release(p);
    return Recordset(fields, std::move(rows));
}

QStringList Connection::forEachRow(const QString& sql, const QVariantList& params,
                                   const std::function<bool(const QVariantList& row)>& row)
{
    BoundTexts texts;
    const PreparedPtr p = prepare(sql, params, texts);
    sqlite3_stmt* stmt = p->stmt;
    QStringList fields;
    try {
        const int rc = sqlite3_step(stmt);
        fields = fieldsOf(*p); // after the first step, as in query()
        const int cols = int(fields.size());
        QVariantList values;
        values.reserve(cols);
        stepRows(m_db, stmt, rc, [&] {
            values.clear();
            for (int c = 0; c < cols; ++c)
                values << columnValue(stmt, c);
            return row(values);
        });
    } catch (...) {
        // The statement may be in any state: it is not kept for reuse.
        discard(sql, p);
        throw;
    }
    release(p);
    return fields;
}

void Connection::forEachStep(const QString& sql, const QVariantList& params,
                             const std::function<bool(sqlite3_stmt* stmt)>& step)
{
    BoundTexts texts;
    const PreparedPtr p = prepare(sql, params, texts);
    sqlite3_stmt* stmt = p->stmt;
    sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_SORT, 1);
    try {
        stepRows(m_db, stmt, sqlite3_step(stmt), [&] { return step(stmt); });
    } catch (...) {
        discard(sql, p);
        throw;
    }
    release(p);
}

int Connection::exec(const QString& sql, const QVariantList& params)
{
    BoundTexts texts;
    const PreparedPtr p = prepare(sql, params, texts);
    int rc;
    while ((rc = sqlite3_step(p->stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        const DbError error = lastError(m_db, rc);
        discard(sql, p);
        throw error;
    }
    const int changed = sqlite3_changes(m_db);
    release(p);
    return changed;
}

void Connection::execScript(const QString& sql)
{
    if (!m_db)
        throw DbError(QStringLiteral("The database connection is not open"), SQLITE_MISUSE);
    char* err = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString text = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(err);
        const int code = sqlite3_extended_errcode(m_db);
        noticeDamage(m_db, code, text);
        throw DbError(sqliteErrorText(code, text), code);
    }
}

QVariant Connection::scalar(const QString& sql, const QVariantList& params)
{
    const Recordset rs = query(sql, params);
    if (rs.rowCount() == 0 || rs.fieldCount() == 0)
        return QVariant();
    return rs.value(0, 0);
}

bool Connection::inTransaction() const
{
    return m_db && !sqlite3_get_autocommit(m_db);
}

void Connection::begin()
{
    execScript(QStringLiteral("BEGIN IMMEDIATE"));
}
void Connection::commit()
{
    execScript(QStringLiteral("COMMIT"));
}
void Connection::rollback()
{
    execScript(QStringLiteral("ROLLBACK"));
}

qint64 Connection::lastInsertId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

namespace
{

// The digits of a decimal text "d.ddde±XX" (the point may be missing) and its exponent.
void splitDecimal(const QByteArray& s, QByteArray& mant, int& exp)
{
    const int ePos = s.indexOf('e');
    mant = s.left(ePos);
    mant.replace(".", "");
    exp = s.mid(ePos + 1).toInt();
}

} // namespace

double roundDecimal(double x, int digits)
{
    if (!std::isfinite(x) || x == 0.0)
        return x;
    // The decimal value the double stands for, at 15 significant digits, so binary noise
    // does not tip the result.
    QByteArray mant;
    int exp = 0;
    splitDecimal(QByteArray::number(std::fabs(x), 'e', 14), mant, exp);
    int keep = exp + 1 + digits; // mantissa digits that stay
    if (keep >= mant.size()) {
        // The digit that decides lies beyond those 15: take the shortest text that reads
        // back as this double, which holds every digit the value has.
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
        splitDecimal(QByteArray(buf, int(r.ptr - buf)), mant, exp);
        keep = exp + 1 + digits;
        if (keep >= mant.size())
            return x;
    }
    if (keep < 0)
        return 0.0;
    qint64 v = keep > 0 ? mant.left(keep).toLongLong() : 0;
    if (mant.at(keep) >= '5')
        ++v;
    // Rebuild the result as text so the division adds no binary error of its own.
    QByteArray txt = QByteArray::number(v);
    if (digits > 0) {
        while (txt.size() <= digits)
            txt.prepend('0');
        txt.insert(txt.size() - digits, '.');
    } else if (digits < 0) {
        txt.append(QByteArray(-digits, '0'));
    }
    const double out = txt.toDouble();
    return x < 0 ? -out : out;
}

QString nocaseKey(const QString& id)
{
    QString k = id;
    for (QChar& c : k)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    return k;
}

double roundMoney(double x)
{
    return roundDecimal(x, 4);
}
bool isZeroMoney(double x)
{
    return roundMoney(x) == 0.0;
}

} // namespace tp
