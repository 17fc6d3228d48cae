#include "GridExport.h"

#include "DisplayFormat.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <mutex>

#include <gsf/gsf-infile.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

namespace tp {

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
    const QString ext = exportExtension(format);
    // The whole ".ext" is compared, so a name such as "reporttxt" still gets its extension.
    if (chosen.endsWith(QLatin1Char('.') + ext, Qt::CaseInsensitive))
        return chosen;
    return chosen + QLatin1Char('.') + ext;
}

namespace {

constexpr int MaxRecordData = 8224; // BIFF8 record body limit
constexpr int MaxRows = 65536;
constexpr int MaxColumns = 256;
constexpr int MaxCellChars = 32767;
constexpr quint16 CellXf = 15; // the first cell format after the 15 style formats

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

void record(QByteArray& out, quint16 type, const QByteArray& body)
{
    Bytes h;
    h.u16(type);
    h.u16(quint16(body.size()));
    out.append(h.data());
    out.append(body);
}

void patchU32(QByteArray& out, int pos, quint32 v)
{
    qToLittleEndian(v, out.data() + pos);
}

// Short string with a one-byte length, always stored as UTF-16.
QByteArray shortUnicode(const QString& s)
{
    Bytes b;
    b.u8(quint8(s.size()));
    b.u8(0x01);
    b.utf16(s);
    return b.data();
}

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
    b.u8(134);     // GB2312 character set
    b.u8(0);
    b.raw(shortUnicode(QStringLiteral("宋体")));
    return b.data();
}

QByteArray xfRecord(bool style)
{
    Bytes b;
    b.u16(0); // font
    b.u16(0); // General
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
    const int bucket = qMax(8, (n + 127) / 128);
    QVector<QPair<quint32, quint16>> index; // stream position and offset inside its record

    QVector<QByteArray> bodies;
    Bytes first;
    first.u32(totalRefs);
    first.u32(quint32(n));
    QByteArray cur = first.data();
    auto flush = [&](const QByteArray& next) {
        bodies.append(cur);
        cur = next;
    };
    auto recordStart = [&]() {
        int pos = int(out.size());
        for (const QByteArray& b : bodies)
            pos += 4 + int(b.size());
        return pos;
    };

    for (int i = 0; i < n; ++i) {
        const QString& s = strings.at(i);
        if (cur.size() + 3 + (s.isEmpty() ? 0 : 2) > MaxRecordData)
            flush(QByteArray());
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
            int room = (MaxRecordData - int(cur.size())) & ~1;
            if (room <= 0) {
                flush(QByteArray(1, char(0x01)));
                continue;
            }
            const int take = qMin(room, int(cb.size()) - pos);
            cur.append(cb.constData() + pos, take);
            pos += take;
        }
    }
    bodies.append(cur);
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
    const QString s = c.value.typeId() == QMetaType::QString ? c.value.toString() : c.text;
    if (s.size() > MaxCellChars)
        throw ExportError(QStringLiteral("导出失败：第%1行“%2”列的文字有%3个字符，超过Excel单元格的上限%4个字符。"
                                         "请导出为文本文件或网页。")
                              .arg(row)
                              .arg(column)
                              .arg(s.size())
                              .arg(MaxCellChars));
    return s;
}

} // namespace

QByteArray buildBiff8Workbook(const GridTable& table, const QString& sheetName)
{
    const int rowCount = int(table.rows.size()) + 1;
    int colCount = int(table.titles.size());
    for (const auto& r : table.rows)
        colCount = qMax(colCount, int(r.size()));
    if (rowCount > MaxRows)
        throw ExportError(QStringLiteral("导出失败：数据共%1行，超过Excel工作表的上限%2行。").arg(rowCount).arg(MaxRows));
    if (colCount > MaxColumns)
        throw ExportError(QStringLiteral("导出失败：数据共%1列，超过Excel工作表的上限%2列。").arg(colCount).arg(MaxColumns));

    // Shared strings, each text once.
    QStringList strings;
    QHash<QString, int> stringIndex;
    quint32 refs = 0;
    auto sst = [&](const QString& s) {
        ++refs;
        auto it = stringIndex.constFind(s);
        if (it != stringIndex.constEnd())
            return *it;
        const int i = int(strings.size());
        strings.append(s);
        stringIndex.insert(s, i);
        return i;
    };

    // Cell records of the sheet first, so the string table is known.
    QByteArray cells;
    auto textCell = [&](int r, int c, const QString& s) {
        Bytes b;
        b.u16(quint16(r));
        b.u16(quint16(c));
        b.u16(CellXf);
        b.u32(quint32(sst(s)));
        record(cells, 0x00FD, b.data());
    };
    for (int c = 0; c < table.titles.size(); ++c)
        if (!table.titles.at(c).isEmpty())
            textCell(0, c, table.titles.at(c).left(MaxCellChars));
    for (int r = 0; r < table.rows.size(); ++r) {
        const auto& row = table.rows.at(r);
        for (int c = 0; c < row.size(); ++c) {
            const GridCell& cell = row.at(c);
            if (isNumberCell(cell)) {
                Bytes b;
                b.u16(quint16(r + 1));
                b.u16(quint16(c));
                b.u16(CellXf);
                b.f64(cell.value.typeId() == QMetaType::Bool ? (cell.value.toBool() ? 1.0 : 0.0)
                                                              : cell.value.toDouble());
                record(cells, 0x0203, b.data());
            } else {
                const QString s = cellText(cell, r + 1, c < table.titles.size() ? table.titles.at(c) : QString());
                if (!s.isEmpty())
                    textCell(r + 1, c, s);
            }
        }
    }

    // Workbook globals.
    QByteArray out;
    record(out, 0x0809, bofRecord(0x0005));
    {
        Bytes b;
        b.u16(1200); // UTF-16
        record(out, 0x0042, b.data());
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
        record(out, 0x003D, b.data()); // WINDOW1
    }
    for (int i = 0; i < 5; ++i)
        record(out, 0x0031, fontRecord());
    for (int i = 0; i < 15; ++i)
        record(out, 0x00E0, xfRecord(true));
    record(out, 0x00E0, xfRecord(false));
    {
        Bytes b;
        b.u16(0x8000); // built-in style of format 0
        b.u8(0x00);    // Normal
        b.u8(0xFF);
        record(out, 0x0293, b.data());
    }
    const int sheetPosAt = int(out.size()) + 4;
    {
        Bytes b;
        b.u32(0); // patched below
        b.u8(0);
        b.u8(0);
        b.raw(shortUnicode(sheetName.left(31)));
        record(out, 0x0085, b.data()); // BOUNDSHEET
    }
    writeSst(out, strings, refs);
    record(out, 0x000A, QByteArray()); // EOF

    // The sheet.
    patchU32(out, sheetPosAt, quint32(out.size()));
    record(out, 0x0809, bofRecord(0x0010));
    {
        Bytes b;
        b.u32(0);
        b.u32(quint32(rowCount));
        b.u16(0);
        b.u16(quint16(colCount));
        b.u16(0);
        record(out, 0x0200, b.data()); // DIMENSIONS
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
        record(out, 0x023E, b.data()); // WINDOW2
    }
    out.append(cells);
    record(out, 0x000A, QByteArray());
    return out;
}

void writeXls(const QString& fileName, const GridTable& table, const QString& sheetName)
{
    const QByteArray stream = buildBiff8Workbook(table, sheetName);

    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });

    const QString failText = QStringLiteral("导出文件写入失败：%1（%2）").arg(fileName);
    GError* err = nullptr;
    const QByteArray path = QFile::encodeName(fileName);
    // The stdio output writes to a temporary file and renames it over the target on close.
    GsfOutput* file = gsf_output_stdio_new(path.constData(), &err);
    if (!file) {
        const QString why = err ? QString::fromUtf8(err->message) : QString();
        if (err)
            g_error_free(err);
        throw ExportError(failText.arg(why));
    }
    GsfOutfile* ole = gsf_outfile_msole_new(file);
    GsfOutput* wb = gsf_outfile_new_child(ole, "Workbook", FALSE);
    bool ok = wb && gsf_output_write(wb, gsize(stream.size()), reinterpret_cast<const guint8*>(stream.constData()));
    if (wb) {
        ok = gsf_output_close(wb) && ok;
        g_object_unref(wb);
    }
    ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
    QString why;
    if (const GError* e = gsf_output_error(GSF_OUTPUT(ole)))
        why = QString::fromUtf8(e->message);
    g_object_unref(ole);
    if (!gsf_output_is_closed(file))
        ok = gsf_output_close(file) && ok;
    if (why.isEmpty())
        if (const GError* e = gsf_output_error(file))
            why = QString::fromUtf8(e->message);
    g_object_unref(file);
    if (!ok)
        throw ExportError(failText.arg(why));
}

namespace {
void saveBytes(const QString& fileName, const QByteArray& bytes)
{
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw ExportError(QStringLiteral("导出文件写入失败：%1（%2）").arg(fileName, f.errorString()));
}

QString htmlEscape(const QString& s)
{
    QString out = s.toHtmlEscaped();
    out.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    out.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return out;
}

QString txtCell(QString s)
{
    // A tab or a line break inside a cell would split it; they become blanks.
    s.replace(QLatin1Char('\t'), QLatin1Char(' '));
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}
} // namespace

void writeTxt(const QString& fileName, const GridTable& table)
{
    QString text;
    QStringList line;
    for (const QString& t : table.titles)
        line << txtCell(t);
    text += line.join(QLatin1Char('\t')) + QLatin1String("\r\n");
    for (const auto& row : table.rows) {
        line.clear();
        for (const GridCell& c : row)
            line << txtCell(c.text);
        text += line.join(QLatin1Char('\t')) + QLatin1String("\r\n");
    }
    saveBytes(fileName, QByteArray("\xEF\xBB\xBF") + text.toUtf8());
}

void writeHtm(const QString& fileName, const GridTable& table)
{
    QString h;
    h += QLatin1String("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n</head>\r\n<body>\r\n"
                       "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\r\n<tr>");
    for (const QString& t : table.titles)
        h += QLatin1String("<th>") + htmlEscape(t) + QLatin1String("</th>");
    h += QLatin1String("</tr>\r\n");
    for (const auto& row : table.rows) {
        h += QLatin1String("<tr>");
        for (const GridCell& c : row) {
            const bool num = isNumericValue(c.value);
            h += num ? QLatin1String("<td align=\"right\">") : QLatin1String("<td>");
            h += htmlEscape(c.text) + QLatin1String("</td>");
        }
        h += QLatin1String("</tr>\r\n");
    }
    h += QLatin1String("</table>\r\n</body>\r\n</html>\r\n");
    saveBytes(fileName, h.toUtf8());
}

void writeExport(const QString& fileName, ExportFormat format, const GridTable& table)
{
    switch (format) {
    case ExportFormat::Xls:
        writeXls(fileName, table);
        break;
    case ExportFormat::Txt:
        writeTxt(fileName, table);
        break;
    case ExportFormat::Htm:
        writeHtm(fileName, table);
        break;
    }
}

} // namespace tp
