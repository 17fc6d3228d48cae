/*
 * Exports a grid as an Excel BIFF8 workbook, tab-separated text or an HTML table. File exports of
 * a GridTable are wrapped by gridRows(), so they share the row-by-row writers, where eachRow()
 * feeds the rows and asks Progress about cancelling. Workbook cells gather in Biff8Builder until
 * finish() emits the stream, which libgsf packs into a compound file; text and HTML pass through
 * ChunkedFile. A SafeFileWriter commits as the last step, a cancelled export returns false before
 * that, and failures reach the caller as ExportError.
 */
#include "GridExport.h"

#include "DisplayFormat.h"
#include "Progress.h"
#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>

#include <gsf/gsf-infile.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

namespace tp
{

QString exportExtension(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Xls:
        return QStringLiteral("xls");
    case ExportFormat::Txt:
        return QStringLiteral("txt");
    case ExportFormat::Htm:
        return QStringLiteral("htm");
    }
    return QString();
}

QString exportFileName(const QString& chosen, ExportFormat format)
{
    // "report" becomes "report.txt" and "REPORT.TXT" stays as it is, but "a.xls" exported as text
    // becomes "a.xls.txt".
    const QString ext = exportExtension(format);
    // The whole ".ext" is compared, so a name such as "reporttxt" still gets its extension.
    if (chosen.endsWith(QLatin1Char('.') + ext, Qt::CaseInsensitive))
        return chosen;
    return chosen + QLatin1Char('.') + ext;
}

namespace
{

constexpr int MaxRecordData = 8224; // BIFF8 record body limit
constexpr int MaxRows = 65536;
constexpr int MaxColumns = 256;
constexpr int MaxCellChars = 32767;
constexpr quint16 CellXf = 15; // the first cell format after the 15 style formats

// Collects a record body field by field in little-endian order, whatever the byte order of the
// machine.
class Bytes
{
public:
    void u8(quint8 v) { m_d.append(char(v)); }
    void u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        m_d.append(b, 2);
    }
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        m_d.append(b, 4);
    }
    void f64(double v)
    {
        quint64 bits;
        // Copies the double's bit pattern into an integer, the form the byte-order conversion
        // works on.
        std::memcpy(&bits, &v, 8);
        char b[8];
        qToLittleEndian(bits, b);
        m_d.append(b, 8);
    }
    void raw(const QByteArray& b) { m_d.append(b); }
    // UTF-16 little-endian code units.
    void utf16(const QString& s)
    {
        for (QChar c : s)
            u16(c.unicode());
    }
    const QByteArray& data() const { return m_d; }
    int size() const { return int(m_d.size()); }

private:
    QByteArray m_d;
};

// Appends one record: type, body length, body. Nothing is split here, so the caller keeps the body
// within MaxRecordData; an empty body gives just the four header bytes.
void record(QByteArray& out, quint16 type, const QByteArray& body)
{
    Bytes h;
    h.u16(type);
    h.u16(quint16(body.size()));
    out.append(h.data());
    out.append(body);
}

// Overwrites four bytes in place, so they must already exist at `pos`.
void patchU32(QByteArray& out, int pos, quint32 v)
{
    qToLittleEndian(v, out.data() + pos);
}

// Short string with a one-byte length, always stored as UTF-16.
QByteArray shortUnicode(const QString& s)
{
    Bytes b;
    // The length has one byte, so callers pass at most 255 characters; the sheet name is cut to 31
    // before it gets here.
    b.u8(quint8(s.size()));
    b.u8(0x01);
    b.utf16(s);
    return b.data();
}

// The globals and the sheet both open with this body, and just `kind` differs.
QByteArray bofRecord(quint16 kind)
{
    Bytes b;
    b.u16(0x0600); // BIFF8
    b.u16(kind);   // 0x0005 workbook globals, 0x0010 worksheet
    b.u16(0x0DBB);
    b.u16(0x07CC);
    b.u32(0);
    b.u32(0x00000006);
    return b.data();
}

QByteArray fontRecord()
{
    Bytes b;
    b.u16(220);    // 11 points in twips
    b.u16(0);      // plain
    b.u16(0x7FFF); // automatic colour
    b.u16(400);    // normal weight
    b.u16(0);
    b.u8(0);
    b.u8(0);
    b.u8(134); // GB2312 character set
    b.u8(0);
    b.raw(shortUnicode(QStringLiteral("宋体")));
    return b.data();
}

QByteArray xfRecord(bool style)
{
    Bytes b;
    b.u16(0); // font
    b.u16(0); // General
    // Style and cell formats differ in this word and in one byte below; the rest of the body is
    // the same.
    b.u16(style ? 0xFFF5 : 0x0001);
    b.u8(0x20); // bottom aligned
    b.u8(0);
    b.u8(0);
    b.u8(style ? 0xF4 : 0x00);
    b.u32(0);
    b.u32(0);
    b.u16(0x20C0); // default pattern colours
    return b.data();
}

// The shared string table: SST plus as many CONTINUE records as needed, and the EXTSST
// index. A string's length header never splits; characters that do not fit go on in the
// next CONTINUE record behind a fresh option byte.
void writeSst(QByteArray& out, const QStringList& strings, quint32 totalRefs)
{
    const int n = int(strings.size());
    // Number of strings per index entry, chosen so that there are at most 128 entries. 1,000
    // strings keep the minimum of 8 and give 125 entries; 10,000 strings give a step of 79 and 127
    // entries. The index therefore always fits in one record.
    const int bucket = qMax(8, (n + 127) / 128);
    QVector<QPair<quint32, quint16>> index; // stream position and offset inside its record

    // Finished record bodies wait here and reach `out` after the loop, which recordStart() relies
    // on.
    QVector<QByteArray> bodies;
    Bytes first;
    first.u32(totalRefs);
    first.u32(quint32(n));
    QByteArray cur = first.data();
    // Closes the current body and starts the next one with the given bytes.
    auto flush = [&](const QByteArray& next) {
        bodies.append(cur);
        cur = next;
    };
    auto recordStart = [&]() {
        // Works out where the current record's header will stand: with 1,000 bytes in `out` and
        // one finished body of 8,224, it is 1000 + 4 + 8224 = 9228.
        int pos = int(out.size());
        for (const QByteArray& b : bodies)
            pos += 4 + int(b.size());
        return pos;
    };

    for (int i = 0; i < n; ++i) {
        const QString& s = strings.at(i);
        // The three-byte header and at least one character must fit together. At 8,220 bytes used,
        // 8220 + 3 + 2 exceeds 8,224, so the string starts in a new record.
        if (cur.size() + 3 + (s.isEmpty() ? 0 : 2) > MaxRecordData)
            flush(QByteArray());
        // Taken after the possible flush above, since that changes where the string starts. Both
        // numbers include the record's four-byte header: the first string follows the two counts,
        // so its offset is 4 + 8 = 12.
        if (i % bucket == 0) {
            const int start = recordStart();
            index.append({quint32(start + 4 + cur.size()), quint16(4 + cur.size())});
        }
        Bytes h;
        h.u16(quint16(s.size()));
        h.u8(0x01);
        cur.append(h.data());
        Bytes chars;
        chars.utf16(s);
        const QByteArray& cb = chars.data();
        int pos = 0;
        while (pos < cb.size()) {
            // Rounded down to an even number so that a two-byte unit is never split between
            // records: 3 bytes left give room for 2.
            int room = (MaxRecordData - int(cur.size())) & ~1;
            if (room <= 0) {
                // The option byte repeats that the characters are 16-bit. It takes one byte of the
                // new record, which leaves 8,223 and, rounded down, 8,222 for text.
                flush(QByteArray(1, char(0x01)));
                continue;
            }
            const int take = qMin(room, int(cb.size()) - pos);
            cur.append(cb.constData() + pos, take);
            pos += take;
        }
    }
    bodies.append(cur);
    // The first body becomes the SST record and the others its CONTINUE records.
    for (int i = 0; i < bodies.size(); ++i)
        record(out, i == 0 ? 0x00FC : 0x003C, bodies.at(i));

    Bytes ext;
    ext.u16(quint16(bucket));
    for (const auto& e : index) {
        ext.u32(e.first);
        ext.u16(e.second);
        ext.u16(0);
    }
    record(out, 0x00FF, ext.data());
}

// Booleans count as numbers here and are stored as 1 or 0. NaN and infinity do not, so they are
// written as the cell's text.
bool isNumberCell(const GridCell& c)
{
    if (c.value.typeId() == QMetaType::Bool)
        return true;
    return isNumericValue(c.value) && std::isfinite(c.value.toDouble());
}

// A cell holds at most 32,767 characters. A longer text is refused, not cut: a workbook that
// silently holds other text than the grid would be read back as the truth.
QString cellText(const GridCell& c, int row, const QString& column)
{
    // A stored string is exported itself; a value of another type uses the grid's display text.
    const QString s = c.value.typeId() == QMetaType::QString ? c.value.toString() : c.text;
    if (s.size() > MaxCellChars)
        throw ExportError(
            QStringLiteral("导出失败：第%1行“%2”列的文字有%3个字符，超过Excel单元格的上限%4个字符。"
                           "请导出为文本文件或网页。")
                .arg(QString::number(row), column, QString::number(s.size()), QString::number(MaxCellChars)));
    return s;
}

} // namespace

namespace
{

// `rows` includes the heading row, so a sheet takes at most 65,535 rows of data.
void checkXlsSize(qint64 rows, qint64 cols)
{
    if (rows > MaxRows)
        throw ExportError(
            QStringLiteral("导出失败：数据共%1行，超过Excel工作表的上限%2行。").arg(rows).arg(MaxRows));
    if (cols > MaxColumns)
        throw ExportError(
            QStringLiteral("导出失败：数据共%1列，超过Excel工作表的上限%2列。").arg(cols).arg(MaxColumns));
}

// Builds the workbook stream from rows handed over one at a time. The string table must
// stand before the cells that use it, so the cell records go to a scratch file as they are
// made (beyond a few megabytes) and only the distinct texts stay in memory; finish() then
// hands out globals, string table and sheet in order.
class Biff8Builder
{
public:
    explicit Biff8Builder(const QStringList& titles) : m_titles(titles), m_colCount(int(titles.size()))
    {
        checkXlsSize(1, m_colCount);
        // Headings fill row 0. An empty title gets no cell, and one over the limit is cut, while a
        // data cell over it is refused.
        for (int c = 0; c < titles.size(); ++c)
            if (!titles.at(c).isEmpty())
                textCell(0, c, titles.at(c).left(MaxCellChars));
    }

    void addRow(const QVector<GridCell>& row)
    {
        // Incremented before use, so the first data row is row 1, below the headings.
        const int r = ++m_rowsAdded;
        // A row may be longer than the headings; the widest one sets the sheet's width.
        m_colCount = qMax(m_colCount, int(row.size()));
        // Checked before any cell is made, so the row and column numbers below fit their 16 bits.
        checkXlsSize(r + 1, m_colCount);
        for (int c = 0; c < row.size(); ++c) {
            const GridCell& cell = row.at(c);
            if (isNumberCell(cell)) {
                Bytes b;
                b.u16(quint16(r));
                b.u16(quint16(c));
                b.u16(CellXf);
                b.f64(cell.value.typeId() == QMetaType::Bool ? (cell.value.toBool() ? 1.0 : 0.0)
                                                             : cell.value.toDouble());
                record(m_cells, 0x0203, b.data());
            } else {
                // value() gives an empty column name when the row runs past the headings.
                const QString s = cellText(cell, r, m_titles.value(c));
                // An empty text produces no record, and the cell stays blank.
                if (!s.isEmpty())
                    textCell(r, c, s);
            }
        }
        // Tested after a complete row, so memory holds the threshold plus at most one row of
        // records.
        if (m_cells.size() >= SpillBytes)
            spill();
    }

    // The whole stream, piece by piece.
    void finish(const QString& sheetName, const std::function<void(const QByteArray&)>& out)
    {
        // The heading row counts even when all titles are empty.
        const int rowCount = m_rowsAdded + 1;

        // Workbook globals.
        QByteArray g;
        record(g, 0x0809, bofRecord(0x0005));
        {
            Bytes b;
            b.u16(1200); // UTF-16
            record(g, 0x0042, b.data());
        }
        {
            Bytes b;
            b.u16(0);
            b.u16(0);
            b.u16(0x3000);
            b.u16(0x1E00);
            b.u16(0x0038);
            b.u16(0);
            b.u16(0);
            b.u16(1);
            b.u16(0x0258);
            record(g, 0x003D, b.data()); // WINDOW1
        }
        for (int i = 0; i < 5; ++i)
            record(g, 0x0031, fontRecord());
        // The order fixes the numbering: these fifteen take indexes 0 to 14, so the cell format
        // after them gets 15, the value of CellXf in each cell record.
        for (int i = 0; i < 15; ++i)
            record(g, 0x00E0, xfRecord(true));
        record(g, 0x00E0, xfRecord(false));
        {
            Bytes b;
            b.u16(0x8000); // built-in style of format 0
            b.u8(0x00);    // Normal
            b.u8(0xFF);
            record(g, 0x0293, b.data());
        }
        // Skips the coming record's four-byte header and so points at the first field of its body,
        // which receives the sheet's offset once the globals are complete.
        const int sheetPosAt = int(g.size()) + 4;
        {
            Bytes b;
            b.u32(0); // patched below
            b.u8(0);
            b.u8(0);
            // Excel allows sheet names of at most 31 characters.
            b.raw(shortUnicode(sheetName.left(31)));
            record(g, 0x0085, b.data()); // BOUNDSHEET
        }
        // Cells refer to strings by index, so the table can be written only when the last row has
        // been added.
        writeSst(g, m_strings, m_refs);
        record(g, 0x000A, QByteArray()); // EOF

        // The sheet.
        patchU32(g, sheetPosAt, quint32(g.size()));
        record(g, 0x0809, bofRecord(0x0010));
        {
            Bytes b;
            b.u32(0);
            // The record wants one past the last used row and column, which equals the counts. The
            // row field has 32 bits because 65,536 does not fit in 16.
            b.u32(quint32(rowCount));
            b.u16(0);
            b.u16(quint16(m_colCount));
            b.u16(0);
            record(g, 0x0200, b.data()); // DIMENSIONS
        }
        {
            Bytes b;
            b.u16(0x06B6);
            b.u16(0);
            b.u16(0);
            b.u32(64);
            b.u16(0);
            b.u16(0);
            b.u32(0);
            record(g, 0x023E, b.data()); // WINDOW2
        }
        out(g);
        // Exists only if cells were spilled. They are older than those still in memory and must go
        // out first to keep the row order.
        if (m_scratch) {
            if (!m_scratch->seek(0))
                throw ExportError(
                    QStringLiteral("导出失败：临时文件无法读取（%1）").arg(m_scratch->errorString()));
            QByteArray buf;
            while (!(buf = m_scratch->read(1 << 20)).isEmpty())
                out(buf);
            // An empty read means the end or an error, and only this test tells them apart.
            if (m_scratch->error() != QFileDevice::NoError)
                throw ExportError(
                    QStringLiteral("导出失败：临时文件无法读取（%1）").arg(m_scratch->errorString()));
        }
        // The remaining cells and the end record are joined in a copy, so m_cells stays unchanged.
        QByteArray tail = m_cells;
        record(tail, 0x000A, QByteArray());
        out(tail);
    }

private:
    static constexpr int SpillBytes = 1 << 20;

    // Counts each use but stores each distinct text once: "a", "b", "a" gives indexes 0, 1, 0,
    // with two strings and three references. writeSst() needs both numbers.
    int sst(const QString& s)
    {
        ++m_refs;
        auto it = m_stringIndex.constFind(s);
        if (it != m_stringIndex.constEnd())
            return *it;
        const int i = int(m_strings.size());
        m_strings.append(s);
        m_stringIndex.insert(s, i);
        return i;
    }

    // Stores just the index into the string table, so the record has the same size for any text.
    void textCell(int r, int c, const QString& s)
    {
        Bytes b;
        b.u16(quint16(r));
        b.u16(quint16(c));
        b.u16(CellXf);
        b.u32(quint32(sst(s)));
        record(m_cells, 0x00FD, b.data());
    }

    void spill()
    {
        // Created at the first spill, so a small sheet needs no scratch file for its cells. The
        // file is removed when the builder is destroyed.
        if (!m_scratch) {
            m_scratch = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/tp-xls-XXXXXX"));
            if (!m_scratch->open())
                throw ExportError(
                    QStringLiteral("导出失败：无法创建临时文件（%1）").arg(m_scratch->errorString()));
        }
        // A short write throws before the buffer is cleared; otherwise cells would vanish from the
        // sheet unnoticed.
        if (m_scratch->write(m_cells) != m_cells.size())
            throw ExportError(
                QStringLiteral("导出失败：临时文件写入失败（%1）").arg(m_scratch->errorString()));
        m_cells.clear();
    }

    QStringList m_titles;
    int m_colCount = 0;
    // Data rows only; the heading row is added where the total is needed.
    int m_rowsAdded = 0;
    QStringList m_strings;
    QHash<QString, int> m_stringIndex;
    quint32 m_refs = 0;
    QByteArray m_cells;
    std::unique_ptr<QTemporaryFile> m_scratch;
};

} // namespace

GridRows gridRows(const GridTable& table)
{
    GridRows rows;
    rows.titles = table.titles;
    rows.rowCount = table.rows.size();
    // The table is captured by reference, so it must outlive the returned GridRows. A callback
    // that returns false ends the walk.
    rows.forEach = [&table](const std::function<bool(const QVector<GridCell>&)>& row) {
        for (const auto& r : table.rows)
            if (!row(r))
                return;
    };
    return rows;
}

namespace
{
// Hands every row to `add`, counting on `progress`; false when the progress cancelled.
bool eachRow(const GridRows& rows, Progress* progress,
             const std::function<void(const QVector<GridCell>&)>& add)
{
    qint64 done = 0;
    bool cancelled = false;
    // Without a row source the export has no data rows and still counts as complete.
    if (rows.forEach)
        rows.forEach([&](const QVector<GridCell>& row) {
            add(row);
            ++done;
            // Progress is asked after each 256 rows: 600 rows report at 256 and 512, and the call
            // after the loop reports 600. The row in hand has already been added when a cancel is
            // seen.
            if (progress && (done & 255) == 0 && !progress->advance(done)) {
                cancelled = true;
                return false;
            }
            return true;
        });
    // The answer is ignored, because every row has been handed over by now.
    if (progress && !cancelled)
        progress->advance(done);
    return !cancelled;
}
} // namespace

QByteArray buildBiff8Workbook(const GridTable& table, const QString& sheetName)
{
    // The widest row is found first, so a table that is too large is refused before any record is
    // built.
    int colCount = int(table.titles.size());
    for (const auto& r : table.rows)
        colCount = qMax(colCount, int(r.size()));
    checkXlsSize(table.rows.size() + 1, colCount);
    Biff8Builder builder(table.titles);
    for (const auto& r : table.rows)
        builder.addRow(r);
    // Holds the bare workbook stream, without the compound file that writeXls() puts around it.
    QByteArray out;
    builder.finish(sheetName, [&](const QByteArray& piece) { out.append(piece); });
    return out;
}

void writeXls(const QString& fileName, const GridTable& table, const QString& sheetName)
{
    // With no Progress nothing can cancel, so the result carries no news and is dropped.
    writeXls(fileName, gridRows(table), nullptr, sheetName);
}

bool writeXls(const QString& fileName, const GridRows& rows, Progress* progress, const QString& sheetName)
{
    // Beyond a sheet's size nothing is read or written.
    checkXlsSize(rows.rowCount + 1, rows.titles.size());
    // All rows are read before the output file is touched, so cancelling here leaves an existing
    // target alone.
    Biff8Builder builder(rows.titles);
    if (!eachRow(rows, progress, [&](const QVector<GridCell>& row) { builder.addRow(row); }))
        return false;

    static std::once_flag once;
    // libgsf is initialised once per process, even when two threads export at the same time.
    std::call_once(once, [] { gsf_init(); });

    // The compound file is made in a scratch file, then copied into place by the safe writer,
    // so the target is replaced only by a complete file.
    const QString failText = QStringLiteral("导出文件写入失败：%1（%2）").arg(fileName);
    // The directory and its contents are deleted when the function ends, by return or by
    // exception.
    QTemporaryDir scratchDir(QDir::tempPath() + QStringLiteral("/tp-xls-XXXXXX"));
    if (!scratchDir.isValid())
        throw ExportError(failText.arg(scratchDir.errorString()));
    const QString scratch = scratchDir.filePath(QStringLiteral("book.xls"));
    GError* err = nullptr;
    const QByteArray path = QFile::encodeName(scratch);
    GsfOutput* file = gsf_output_stdio_new(path.constData(), &err);
    if (!file) {
        const QString why = err ? QString::fromUtf8(err->message) : QString();
        if (err)
            g_error_free(err);
        throw ExportError(failText.arg(why));
    }
    GsfOutfile* ole = gsf_outfile_msole_new(file);
    // Excel looks for the cell data in a stream of exactly this name.
    GsfOutput* wb = gsf_outfile_new_child(ole, "Workbook", FALSE);
    bool ok = wb != nullptr;
    // finish() can throw. Catching it here lets the libgsf objects below be closed and released
    // before the common error is thrown.
    try {
        builder.finish(sheetName, [&](const QByteArray& piece) {
            // After the first failed write `ok` stays false and later pieces are skipped.
            ok = ok && gsf_output_write(wb, gsize(piece.size()),
                                        reinterpret_cast<const guint8*>(piece.constData()));
        });
    } catch (...) {
        ok = false;
    }
    if (wb) {
        // The close stands before `ok`, so it also runs after a failure. The stream is closed
        // before its container, which completes the compound file on its own close.
        ok = gsf_output_close(wb) && ok;
        g_object_unref(wb);
    }
    ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
    QString why;
    if (const GError* e = gsf_output_error(GSF_OUTPUT(ole)))
        why = QString::fromUtf8(e->message);
    g_object_unref(ole);
    // The file may already have been closed along with the container, and a second close is
    // avoided.
    if (!gsf_output_is_closed(file))
        ok = gsf_output_close(file) && ok;
    // The container's message takes precedence; the file is asked only when there is none.
    if (why.isEmpty())
        if (const GError* e = gsf_output_error(file))
            why = QString::fromUtf8(e->message);
    g_object_unref(file);
    if (!ok)
        throw ExportError(failText.arg(why));

    QFile in(scratch);
    if (!in.open(QIODevice::ReadOnly))
        throw ExportError(failText.arg(in.errorString()));
    try {
        SafeFileWriter out(fileName);
        QByteArray buf;
        while (!(buf = in.read(1 << 20)).isEmpty())
            out.write(buf);
        // A read error also ends the loop, so it is ruled out before commit() replaces the target.
        if (in.error() != QFileDevice::NoError)
            throw ExportError(failText.arg(in.errorString()));
        out.commit();
    } catch (const FileWriteError& e) {
        throw ExportError(QStringLiteral("导出文件写入失败：%1").arg(e.message()));
    }
    return true;
}

namespace
{
// Text written through the safe writer in pieces of a few hundred kilobytes.
class ChunkedFile
{
public:
    explicit ChunkedFile(const QString& fileName) : m_out(fileName) {}
    void add(const QString& text)
    {
        // The buffer holds UTF-8, so the limit below counts bytes and not characters.
        m_buf += text.toUtf8();
        if (m_buf.size() >= (256 << 10))
            flush();
    }
    // Never flushes by itself; the bytes leave with a later add() or with commit().
    void addBytes(const QByteArray& bytes) { m_buf += bytes; }
    // Required at the end: whatever is still in the buffer is written only here.
    void commit()
    {
        flush();
        m_out.commit();
    }

private:
    void flush()
    {
        m_out.write(m_buf);
        m_buf.clear();
    }
    SafeFileWriter m_out;
    QByteArray m_buf;
};

// Runs a text export: a failed write becomes the export's message, and the old file stays.
bool writeText(const QString& fileName, const std::function<bool(ChunkedFile&)>& body)
{
    // The file object lives inside the try block, so an error on opening is translated as well as
    // one on writing or committing.
    try {
        ChunkedFile f(fileName);
        if (!body(f))
            return false; // cancelled: the temporary file goes, the old one stays
        f.commit();
        return true;
    } catch (const FileWriteError& e) {
        throw ExportError(QStringLiteral("导出文件写入失败：%1").arg(e.message()));
    }
}

QString htmlEscape(const QString& s)
{
    // Escaping comes first; afterwards it would turn the inserted break tags into visible text.
    QString out = s.toHtmlEscaped();
    // The pair is replaced before the single line feed, which would otherwise leave a stray
    // carriage return.
    out.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    out.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return out;
}

QString txtCell(QString s)
{
    // A tab or a line break inside a cell would split it; they become blanks.
    s.replace(QLatin1Char('\t'), QLatin1Char(' '));
    // Taken before the single characters, so "a\r\nb" gets one blank and not two.
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}
} // namespace

void writeTxt(const QString& fileName, const GridTable& table)
{
    writeTxt(fileName, gridRows(table));
}
void writeHtm(const QString& fileName, const GridTable& table)
{
    writeHtm(fileName, gridRows(table));
}

bool writeTxt(const QString& fileName, const GridRows& rows, Progress* progress)
{
    return writeText(fileName, [&](ChunkedFile& f) {
        // The UTF-8 byte order mark, by which programs such as Excel recognise the encoding.
        f.addBytes(QByteArray("\xEF\xBB\xBF"));
        QStringList line;
        for (const QString& t : rows.titles)
            line << txtCell(t);
        f.add(line.join(QLatin1Char('\t')) + QLatin1String("\r\n"));
        // The result becomes the body's answer, so a cancelled run is never committed.
        return eachRow(rows, progress, [&](const QVector<GridCell>& row) {
            line.clear();
            for (const GridCell& c : row)
                line << txtCell(c.text);
            f.add(line.join(QLatin1Char('\t')) + QLatin1String("\r\n"));
        });
    });
}

bool writeHtm(const QString& fileName, const GridRows& rows, Progress* progress)
{
    return writeText(fileName, [&](ChunkedFile& f) {
        QString h;
        h += QLatin1String(
            "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n</head>\r\n<body>\r\n"
            "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\r\n<tr>");
        for (const QString& t : rows.titles)
            h += QLatin1String("<th>") + htmlEscape(t) + QLatin1String("</th>");
        h += QLatin1String("</tr>\r\n");
        f.add(h);
        const bool complete = eachRow(rows, progress, [&](const QVector<GridCell>& row) {
            h = QLatin1String("<tr>");
            for (const GridCell& c : row) {
                // Used for alignment only. A Boolean is not numeric here and stays on the left,
                // although the workbook stores it as a number.
                const bool num = isNumericValue(c.value);
                h += num ? QLatin1String("<td align=\"right\">") : QLatin1String("<td>");
                h += htmlEscape(c.text) + QLatin1String("</td>");
            }
            h += QLatin1String("</tr>\r\n");
            f.add(h);
        });
        // Also added after a cancel, without effect, because writeText() then drops the file.
        f.add(QStringLiteral("</table>\r\n</body>\r\n</html>\r\n"));
        return complete;
    });
}

void writeExport(const QString& fileName, ExportFormat format, const GridTable& table)
{
    writeExport(fileName, format, gridRows(table));
}

bool writeExport(const QString& fileName, ExportFormat format, const GridRows& rows, Progress* progress)
{
    switch (format) {
    case ExportFormat::Xls:
        return writeXls(fileName, rows, progress);
    case ExportFormat::Txt:
        return writeTxt(fileName, rows, progress);
    case ExportFormat::Htm:
        return writeHtm(fileName, rows, progress);
    }
    // Reached only with a value outside the enumeration; nothing has been written then.
    return false;
}

} // namespace tp
