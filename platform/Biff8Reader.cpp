/*
 * Turns the bytes of an Excel 97-2003 file into tables of typed cells, in three steps that run in
 * order. workbookStream takes the record stream out of the OLE container. The Book constructor
 * walks the records at its start and keeps the sheet list, the shared strings, the date system and
 * a date kind for each cell format. readCells then goes to one sheet's offset and uses those
 * tables to turn its records into rows. Records steps through the stream and joins continued
 * records, while Cursor decodes strings from the joined bytes. Input found to be damaged ends in a
 * thrown Failure.
 */
#include "Biff8Reader.h"

#include <QDate>
#include <QHash>
#include <QTime>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-utils.h>

namespace tp::biff8
{

namespace
{

// Record types.
constexpr quint16 BofType = 0x0809;
constexpr quint16 EofType = 0x000A;
constexpr quint16 ContinueType = 0x003C;
constexpr quint16 FilepassType = 0x002F;
constexpr quint16 DatemodeType = 0x0022;
constexpr quint16 FormatType = 0x041E;
constexpr quint16 XfType = 0x00E0;
constexpr quint16 BoundsheetType = 0x0085;
constexpr quint16 SstType = 0x00FC;
constexpr quint16 DimensionsType = 0x0200;
constexpr quint16 LabelSstType = 0x00FD;
constexpr quint16 LabelType = 0x0204;
constexpr quint16 RstringType = 0x00D6;
constexpr quint16 NumberType = 0x0203;
constexpr quint16 RkType = 0x027E;
constexpr quint16 MulRkType = 0x00BD;
constexpr quint16 BoolErrType = 0x0205;
constexpr quint16 FormulaType = 0x0006;
constexpr quint16 StringType = 0x0207;

Failure notAWorkbook()
{
    return {QStringLiteral("文件不是Excel 97-2003工作簿（.xls）")};
}
Failure damagedFile()
{
    return {QStringLiteral("文件已损坏或不完整")};
}
Failure noWorkbookStream()
{
    return {QStringLiteral("文件中没有Excel 97-2003格式的工作簿")};
}
// For records that do not add up, where damagedFile stands for a container that cannot be opened
// or read.
Failure damagedContent()
{
    return {QStringLiteral("工作簿内容已损坏")};
}

// There is no bounds check here: the caller must already know that the bytes from `pos` on lie
// inside the array. `pos` needs no alignment.
quint16 u16At(const QByteArray& d, qsizetype pos)
{
    return qFromLittleEndian<quint16>(d.constData() + pos);
}
quint32 u32At(const QByteArray& d, qsizetype pos)
{
    return qFromLittleEndian<quint32>(d.constData() + pos);
}
double f64At(const QByteArray& d, qsizetype pos)
{
    // The bits are put in host order as an integer and then copied, so no double is read through a
    // pointer of another type.
    const quint64 bits = qFromLittleEndian<quint64>(d.constData() + pos);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// next() returns only records whose body lies wholly in the stream, so offsets below `size` can be
// read from `body` without asking the stream again.
struct Record {
    quint16 type = 0;
    qsizetype body = 0; // offset of the body in the stream
    qsizetype size = 0;
};

// A record body with the CONTINUE records after it appended; `breaks` holds the offsets at
// which each CONTINUE body starts.
struct Joined {
    QByteArray data;
    QVector<qsizetype> breaks;
};

class Records
{
public:
    Records(const QByteArray& d, qsizetype pos) : m_d(d), m_pos(pos) {}
    bool atEnd() const { return m_pos >= m_d.size(); }

    Record next()
    {
        // A tail of one to three bytes is no header and counts as damage, so next() can throw
        // although atEnd() was false.
        if (m_d.size() - m_pos < 4)
            throw damagedContent();
        Record r;
        r.type = u16At(m_d, m_pos);
        r.size = u16At(m_d, m_pos + 2);
        r.body = m_pos + 4;
        // Compares with what is left before m_pos moves, which keeps m_pos from ever passing the
        // end of the data.
        if (m_d.size() - r.body < r.size)
            throw damagedContent();
        m_pos = r.body + r.size;
        return r;
    }

    // Call it straight after the next() that returned `first`: it takes the CONTINUE records at
    // the current position and moves past them. A record without any gives its own body and no
    // breaks.
    Joined joined(const Record& first)
    {
        Joined j;
        j.data = m_d.mid(first.body, first.size);
        while (m_d.size() - m_pos >= 4 && u16At(m_d, m_pos) == ContinueType) {
            const Record c = next();
            // The length before appending is where the new body starts: 8224 bytes followed by a
            // CONTINUE of 100 give a break at 8224 and 8324 bytes in all.
            j.breaks.append(j.data.size());
            j.data.append(m_d.constData() + c.body, c.size);
        }
        return j;
    }

private:
    const QByteArray& m_d;
    qsizetype m_pos;
};

// Reads forward through a joined record. Characters of a string that run into the next
// CONTINUE go on behind a fresh option byte there (its bit 0: two bytes a character).
class Cursor
{
public:
    // Keeps a reference to the joined record, which must outlive the cursor.
    Cursor(const Joined& j, qsizetype pos) : m_j(j), m_pos(pos) {}

    qsizetype left() const { return m_j.data.size() - m_pos; }
    quint8 u8()
    {
        need(1);
        return quint8(m_j.data.at(m_pos++));
    }
    quint16 u16()
    {
        need(2);
        const quint16 v = u16At(m_j.data, m_pos);
        m_pos += 2;
        return v;
    }
    quint32 u32()
    {
        need(4);
        const quint32 v = u32At(m_j.data, m_pos);
        m_pos += 4;
        return v;
    }
    // The count is 64 bits wide so that a length from the file cannot wrap before need() checks
    // it. Breaks are crossed without taking an option byte, which stands only before continued
    // characters.
    void skip(qint64 n)
    {
        need(n);
        m_pos += n;
    }

    // Copies one run for each stretch between breaks and takes the width anew behind a break. With
    // count 10, one byte a character and 4 bytes before the break, it copies 4, reads the option
    // byte and, if bit 0 is set there, takes the other 6 from 12 bytes.
    QString chars(int count, bool wide)
    {
        // The count comes from the file, so the buffer is limited by the bytes left. A character
        // uses at least one byte, so the writes below cannot run past it.
        QString s(qsizetype(qMin<qint64>(count, left())), Qt::Uninitialized);
        QChar* out = s.data();
        qsizetype written = 0;
        int remaining = count;
        for (;;) {
            const qsizetype end = nextBreak();
            const qsizetype avail = end - m_pos;
            const int n = int(qMin<qint64>(remaining, wide ? avail / 2 : avail));
            const char* p = m_j.data.constData() + m_pos;
            if (wide) {
                for (int i = 0; i < n; ++i)
                    out[written + i] = QChar(qFromLittleEndian<quint16>(p + 2 * i));
            } else {
                for (int i = 0; i < n; ++i)
                    out[written + i] = QChar(quint8(p[i]));
            }
            written += n;
            m_pos += wide ? 2 * qsizetype(n) : n;
            remaining -= n;
            // Tested before the break is handled: a string that ends exactly at a break leaves the
            // cursor there, and the next string's header is read without losing a byte to an
            // option byte.
            if (remaining == 0) {
                s.truncate(written);
                return s;
            }
            // The run ended at the end of the data, so there is no further body to hold the
            // missing characters.
            if (end >= m_j.data.size())
                throw damagedContent();
            m_pos = end; // an odd byte before a break cannot hold a character
            wide = u8() & 0x01;
        }
    }

    // A string with a two-byte length (`shortLength`: one byte), its option byte, and for
    // the full form the formatting runs and phonetic data, which are skipped.
    QString string(bool shortLength = false)
    {
        const int count = shortLength ? u8() : u16();
        const quint8 options = u8();
        // These two counts stand before the characters, but what they measure stands after them.
        // Both must be consumed, or the next string of the shared table would start at the wrong
        // byte.
        const int runs = (options & 0x08) ? u16() : 0;
        const quint32 ext = (options & 0x04) ? u32() : 0;
        QString s = chars(count, options & 0x01);
        skip(4 * qint64(runs));
        skip(qint64(ext));
        return s;
    }

private:
    void need(qint64 n) const
    {
        // Throws before anything is read or moved. The test for a negative count keeps skip() from
        // going backwards.
        if (n < 0 || left() < n)
            throw damagedContent();
    }
    qsizetype nextBreak()
    {
        // m_bi can only go forward because m_pos never goes back. A break equal to m_pos is kept,
        // so characters due to start right at a break find no room and chars() reads the option
        // byte first.
        while (m_bi < m_j.breaks.size() && m_j.breaks.at(m_bi) < m_pos)
            ++m_bi;
        return m_bi < m_j.breaks.size() ? m_j.breaks.at(m_bi) : m_j.data.size();
    }

    const Joined& m_j;
    qsizetype m_pos;
    qsizetype m_bi = 0;
};

// Bit 1 chooses between a signed 30-bit integer and the top 30 bits of a double; bit 0 asks for a
// division by 100. 0x0000C0E7 has both set: shifted right by two it is 12345, which gives 123.45.
// 0x3FF00000 has neither and gives 1.0.
double rkValue(quint32 rk)
{
    double v;
    if (rk & 0x02) {
        // The cast to a signed type comes before the shift so that the sign is kept: 0xFFFFFFFE
        // gives -1.
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 0x01) ? v / 100.0 : v;
}

// Kept as a plain quint8 in Book::m_xfDates and cast back in numberCell.
enum class DateKind : quint8 { None, Date, Time, DateTime };

// Asked only for indexes without a FORMAT record, since the constructor prefers the workbook's own
// format text. Index 14 gives Date, 22 gives DateTime and 2 gives None.
DateKind kindOfBuiltinFormat(quint16 f)
{
    if ((f >= 14 && f <= 17) || (f >= 27 && f <= 31) || f == 36 || (f >= 50 && f <= 54) || f == 57 || f == 58)
        return DateKind::Date;
    if ((f >= 18 && f <= 21) || (f >= 32 && f <= 35) || (f >= 45 && f <= 47) || f == 55 || f == 56)
        return DateKind::Time;
    if (f == 22)
        return DateKind::DateTime;
    return DateKind::None;
}

// What a number format shows: its letters outside quotes, escapes and brackets decide;
// "m" is a month unless the format also has hours or seconds.
DateKind kindOfFormat(const QString& format)
{
    // "yyyy-mm-dd" ends as Date, "mm:ss" as Time because of its "s", "yyyy-mm-dd hh:mm" as
    // DateTime and "0.00" as None.
    bool date = false, time = false, month = false;
    const QString f = format.toLower();
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f.at(i);
        if (c == QLatin1Char('"')) {
            const qsizetype end = f.indexOf(QLatin1Char('"'), i + 1);
            // The loop's own increment then steps over the closing quote. An unclosed quote ends
            // the scan.
            i = end < 0 ? f.size() : end;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            // The character after one of these is not a format letter, so it is passed over: the
            // "d" in "0\d" makes no date.
            ++i;
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = f.indexOf(QLatin1Char(']'), i + 1);
            const QChar first = i + 1 < f.size() ? f.at(i + 1) : QChar();
            if (first == QLatin1Char('h') || first == QLatin1Char('m') || first == QLatin1Char('s'))
                time = true; // elapsed time
            i = end < 0 ? f.size() : end;
        } else if (c == QLatin1Char('y') || c == QLatin1Char('d')) {
            date = true;
        } else if (c == QLatin1Char('h') || c == QLatin1Char('s')) {
            time = true;
        } else if (c == QLatin1Char('m')) {
            month = true;
        }
    }
    // Decided after the whole text has been read, because the hours or seconds may come behind the
    // "m".
    date = date || (month && !time);
    if (date && time)
        return DateKind::DateTime;
    return date ? DateKind::Date : time ? DateKind::Time : DateKind::None;
}

// An exclusive limit: in the 1900 system 2958465 is 9999-12-31, the last day numberCell shows as a
// date.
constexpr double LastSerialDay = 2958466.0; // 10000-01-01

QString dateText(double serial, DateKind kind, bool base1904)
{
    // Whole days and the rest of the day are split: 45292.75 is day 45292 and 0.75 * 86400 = 64800
    // seconds, in the 1900 system 2024-01-01 18:00:00.
    qint64 days = qint64(std::floor(serial));
    qint64 seconds = std::llround((serial - double(days)) * 86400.0);
    // Rounding can fill the day: 0.999999 * 86400 is 86399.91, which rounds to 86400 and becomes
    // 00:00:00 of the next day. This must come before the base is chosen, which depends on the day
    // number.
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    // Day 60 of the 1900 system is the 29 February 1900 that never was.
    const QDate base = base1904 ? QDate(1904, 1, 1) : days < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    // In the 1900 system the base moves back a day from 60 on, so 59 and 60 both give 1900-02-28
    // and 61 gives 1900-03-01.
    const QString date = base.addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
    const QString time = QTime(0, 0).addSecs(int(seconds)).toString(QStringLiteral("HH:mm:ss"));
    switch (kind) {
    case DateKind::Date:
        return date;
    case DateKind::Time:
        return time;
    default:
        return date + QLatin1Char(' ') + time;
    }
}

// Lets unique_ptr drop GObject references, so the libgsf objects are released on the throwing
// paths too.
struct GObjectUnref {
    void operator()(void* p) const
    {
        if (p)
            g_object_unref(p);
    }
};
template <class T> using GPtr = std::unique_ptr<T, GObjectUnref>;

} // namespace

QByteArray workbookStream(const QByteArray& file)
{
    static const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    // The size is tested first so that memcmp cannot read past a short array. A short file that
    // does begin with the signature is reported as damaged, not as a foreign format.
    if (file.size() < 512 || std::memcmp(file.constData(), signature, 8) != 0)
        throw file.startsWith(QByteArray(signature, 8)) ? damagedFile() : notAWorkbook();

    // gsf_init sets up the library for the whole process; call_once keeps it to one run even when
    // several threads read files.
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });

    // FALSE leaves the memory with `file`, which must therefore outlive these objects. The result
    // is copied into its own array before they go.
    GPtr<GsfInput> input(gsf_input_memory_new(reinterpret_cast<const guint8*>(file.constData()),
                                              gsf_off_t(file.size()), FALSE));
    GError* err = nullptr;
    GPtr<GsfInfile> ole(gsf_infile_msole_new(input.get(), &err));
    if (err)
        g_error_free(err);
    if (!ole)
        throw damagedFile();

    int found = -1;
    bool biff5 = false;
    const int n = gsf_infile_num_children(ole.get());
    // The search stops at the first "Workbook". "Book" is only remembered for a clearer message,
    // so a file with both streams is read through "Workbook".
    for (int i = 0; i < n && found < 0; ++i) {
        const char* name = gsf_infile_name_by_index(ole.get(), i);
        if (!name)
            continue;
        if (qstricmp(name, "Workbook") == 0)
            found = i;
        else if (qstricmp(name, "Book") == 0)
            biff5 = true;
    }
    if (found < 0)
        throw biff5 ? Failure{QStringLiteral("工作簿的格式版本太旧（BIFF5）")} : noWorkbookStream();

    GPtr<GsfInput> stream(gsf_infile_child_by_index(ole.get(), found));
    if (!stream)
        throw damagedFile();
    // The size is checked before the buffer is allocated, since it comes from the container.
    const gsf_off_t size = gsf_input_size(stream.get());
    if (size <= 0)
        throw noWorkbookStream();
    if (size > MaxFileBytes)
        throw damagedFile(); // larger than any file we take
    QByteArray data(qsizetype(size), Qt::Uninitialized);
    if (!gsf_input_read(stream.get(), size_t(size), reinterpret_cast<guint8*>(data.data())))
        throw damagedFile();
    return data;
}

// Reads the globals up to their EOF. The stream is kept because readCells goes back into it at the
// sheet offsets.
Book::Book(QByteArray stream) : m_stream(std::move(stream))
{
    Records records(m_stream, 0);
    const Record bof = records.next();
    // Here the record type itself gives the version: (0x0209 >> 9) + 2 is 3, and 0x0009 and 0x0409
    // give 2 and 4.
    if (bof.type == 0x0009 || bof.type == 0x0209 || bof.type == 0x0409)
        throw Failure{QStringLiteral("工作簿的格式版本太旧（BIFF%1）").arg((bof.type >> 9) + 2)};
    if (bof.type != BofType || bof.size < 4)
        throw noWorkbookStream();
    // Under the shared BOF type the version field decides: 0x0500 is refused as BIFF5.
    const quint16 version = u16At(m_stream, bof.body);
    if (version != 0x0600)
        throw Failure{QStringLiteral("工作簿的格式版本太旧（BIFF%1）").arg(version >> 8)};
    // 0x0005 marks the workbook globals; a stream that opens with another kind of substream has no
    // sheet list to read.
    if (u16At(m_stream, bof.body + 2) != 0x0005)
        throw noWorkbookStream();

    QVector<quint16> xfFormats; // number format of each cell format
    QHash<quint16, QString> formats;
    while (!records.atEnd()) {
        const Record r = records.next();
        if (r.type == EofType)
            break;
        switch (r.type) {
        // The record bodies behind FILEPASS are encrypted, so nothing after it could be
        // understood.
        case FilepassType:
            throw Failure{QStringLiteral("工作簿设有密码保护，请先在Excel中取消密码再导入")};
        case DatemodeType:
            if (r.size >= 2)
                m_1904 = u16At(m_stream, r.body) != 0;
            break;
        case XfType:
            // A short XF is refused, not skipped: cells name their format by position, and a gap
            // would shift the later ones.
            if (r.size < 4)
                throw damagedContent();
            xfFormats.append(u16At(m_stream, r.body + 2));
            break;
        case FormatType: {
            const Joined j = records.joined(r);
            Cursor c(j, 0);
            const quint16 index = c.u16();
            formats.insert(index, c.string());
            break;
        }
        case BoundsheetType: {
            const Joined j = records.joined(r);
            Cursor c(j, 0);
            Sheet s;
            s.offset = c.u32();
            c.u8(); // visibility
            const quint8 kind = c.u8();
            s.name = c.string(true);
            // An index into sheets() therefore counts the kept worksheets, not the BOUNDSHEET
            // records.
            if (kind == 0) // worksheets; charts and macro sheets hold no table
                m_sheets.append(s);
            break;
        }
        case SstType: {
            const Joined j = records.joined(r);
            Cursor c(j, 0);
            c.u32(); // references
            const quint32 unique = c.u32();
            // Each string takes at least three bytes: the count never reserves more.
            m_strings.reserve(qsizetype(qMin<qint64>(unique, c.left() / 3)));
            // The count is only a claim of the file. The loop ends with the data, so m_strings may
            // be shorter, and readCells checks an index against its real size.
            for (quint32 i = 0; i < unique && c.left() > 0; ++i)
                m_strings.append(c.string());
            break;
        }
        default:
            break;
        }
    }
    // Done after the loop, so the order of XF and FORMAT records does not matter. A FORMAT record
    // wins over the built-in meaning of its index.
    m_xfDates.reserve(xfFormats.size());
    for (quint16 f : xfFormats) {
        const auto it = formats.constFind(f);
        m_xfDates.append(quint8(it != formats.constEnd() ? kindOfFormat(*it) : kindOfBuiltinFormat(f)));
    }
}

WorkbookCell Book::numberCell(double v, quint16 xf) const
{
    if (!std::isfinite(v))
        throw damagedContent(); // no workbook stores a NaN or an infinity
    WorkbookCell cell;
    // An unknown cell format, a negative value or one beyond the last day is not an error: the
    // cell stays a plain number.
    if (xf < m_xfDates.size() && v >= 0.0 && v < LastSerialDay) {
        const DateKind kind = DateKind(m_xfDates.at(xf));
        if (kind != DateKind::None) {
            cell.type = WorkbookCell::Date;
            cell.value = dateText(v, kind, m_1904);
            return cell;
        }
    }
    // Below 9.0e15, which is under 2^53, whole doubles are exact, so the cast loses nothing: 3.0
    // becomes Integer 3, while 2.5 stays Real.
    if (std::floor(v) == v && std::fabs(v) < 9.0e15) {
        cell.type = WorkbookCell::Integer;
        cell.value = qint64(v);
    } else {
        cell.type = WorkbookCell::Real;
        cell.value = v;
    }
    return cell;
}

QVector<QVector<WorkbookCell>> Book::readCells(int index) const
{
    // `index` must be a valid position in sheets().
    const Sheet& sheet = m_sheets.at(index);
    // One-pass arguments: a sheet name holding "%2" stays as it is.
    auto outOfBounds = [&] {
        return Failure{QStringLiteral("工作表“%1”超出Excel 97-2003工作表的上限（%2行、%3列）")
                           .arg(sheet.name, QString::number(MaxRows), QString::number(MaxColumns))};
    };
    if (sheet.offset >= quint32(m_stream.size()))
        throw damagedContent();
    Records records(m_stream, qsizetype(sheet.offset));
    // The sheet's own BOF is consumed here, so `depth` below counts only the substreams inside it.
    const Record bof = records.next();
    if (bof.type != BofType)
        throw damagedContent();

    QVector<QVector<WorkbookCell>> rows;
    qint64 cellSlots = 0;
    qsizetype lastWidth = 1;
    // Cells enter `rows` only through here. Bounds come first, so even an empty cell out of range
    // fails. An empty cell creates no row and erases nothing; for a repeated position the last
    // value stays.
    auto put = [&](quint32 r, quint32 c, WorkbookCell cell) {
        if (c >= quint32(MaxColumns) || r >= quint32(MaxRows))
            throw outOfBounds();
        if (cell.isEmpty())
            return;
        if (r >= quint32(rows.size()))
            rows.resize(qsizetype(r) + 1);
        QVector<WorkbookCell>& row = rows[r];
        if (c >= quint32(row.size())) {
            // Capacity is what costs memory, so it is what the budget counts. A new row starts
            // as wide as the one before it: rows of a table are alike.
            if (c >= quint32(row.capacity())) {
                // After a row 12 wide, the first cell at column 0 reserves max(1, 12) = 12 slots.
                // A later cell at column 12 reserves max(13, 24) = 24 and adds 12 to the budget.
                const qsizetype want = qMax(qsizetype(c) + 1, row.isEmpty() ? lastWidth : 2 * row.capacity());
                const qsizetype capacity = qMin<qsizetype>(want, MaxColumns);
                cellSlots += capacity - row.capacity();
                // Checked before the memory is reserved. The budget of 4194304 slots equals 16384
                // rows of the full 256 columns.
                if (cellSlots > MaxCells)
                    throw Failure{QStringLiteral("工作表“%1”的单元格太多（超过%2个）")
                                      .arg(sheet.name, QString::number(MaxCells))};
                row.reserve(capacity);
            }
            row.resize(qsizetype(c) + 1);
            lastWidth = row.size();
        }
        row[c] = std::move(cell);
    };
    // An empty string gives an empty cell, which put() drops.
    auto text = [](const QString& s) {
        WorkbookCell cell;
        if (!s.isEmpty()) {
            cell.type = WorkbookCell::Text;
            cell.value = s;
        }
        return cell;
    };
    auto integer = [](qint64 v) {
        WorkbookCell cell;
        cell.type = WorkbookCell::Integer;
        cell.value = v;
        return cell;
    };
    // next() has checked that the body lies in the stream; this checks that the fixed fields lie
    // in the body.
    auto atLeast = [](const Record& r, qsizetype size) {
        if (r.size < size)
            throw damagedContent();
    };
    const QByteArray& d = m_stream;

    int depth = 0; // embedded substreams (charts) inside the sheet are passed over
    // A row of -1 means that no formula is waiting. The position must be kept because a STRING
    // record does not carry one.
    qint64 formulaRow = -1, formulaColumn = -1; // a formula whose text follows in a STRING record
    while (!records.atEnd()) {
        const Record r = records.next();
        if (r.type == BofType) {
            ++depth;
            continue;
        }
        if (r.type == EofType) {
            // The EOF of the sheet itself ends the reading. A stream that stops without one gives
            // the rows read so far.
            if (depth == 0)
                break;
            --depth;
            continue;
        }
        if (depth > 0)
            continue;
        // A formula's text comes in the STRING record after it, behind its shared-formula,
        // array or table record when it has one.
        if (r.type != StringType && r.type != ContinueType && r.type != 0x04BC && r.type != 0x0221 &&
            r.type != 0x0236)
            formulaRow = -1;
        switch (r.type) {
        case DimensionsType:
            atLeast(r, 12);
            // These fields hold the last row and column plus one, so a value equal to the limit
            // still fits. An oversized sheet is refused here before its cells are read.
            if (u32At(d, r.body + 4) > quint32(MaxRows) || u16At(d, r.body + 10) > MaxColumns)
                throw outOfBounds();
            break;
        case LabelSstType: {
            atLeast(r, 10);
            const quint32 i = u32At(d, r.body + 6);
            if (i >= quint32(m_strings.size()))
                throw damagedContent();
            put(u16At(d, r.body), u16At(d, r.body + 2), text(m_strings.at(i)));
            break;
        }
        case LabelType:
        case RstringType: {
            atLeast(r, 6);
            const Joined j = records.joined(r);
            // Row, column and format fill the first six bytes, which atLeast has checked; the
            // string header starts behind them.
            Cursor c(j, 6);
            const int count = c.u16();
            const quint8 options = c.u8();
            put(u16At(d, r.body), u16At(d, r.body + 2), text(c.chars(count, options & 0x01)));
            break;
        }
        case NumberType:
            atLeast(r, 14);
            put(u16At(d, r.body), u16At(d, r.body + 2),
                numberCell(f64At(d, r.body + 6), u16At(d, r.body + 4)));
            break;
        case RkType:
            atLeast(r, 10);
            put(u16At(d, r.body), u16At(d, r.body + 2),
                numberCell(rkValue(u32At(d, r.body + 6)), u16At(d, r.body + 4)));
            break;
        case MulRkType: {
            atLeast(r, 6);
            const quint32 row = u16At(d, r.body);
            const quint32 first = u16At(d, r.body + 2);
            // Six bytes go to the row, the first column and the closing last column, and six to
            // each cell: a size of 24 gives 3 cells. With first column 2 they land in columns 2, 3
            // and 4.
            const qsizetype count = (r.size - 6) / 6;
            for (qsizetype k = 0; k < count; ++k) {
                const qsizetype at = r.body + 4 + 6 * k;
                put(row, first + quint32(k), numberCell(rkValue(u32At(d, at + 2)), u16At(d, at)));
            }
            break;
        }
        case BoolErrType:
            atLeast(r, 8);
            if (quint8(d.at(r.body + 7)) == 0) // a truth value; error values stay empty
                put(u16At(d, r.body), u16At(d, r.body + 2), integer(quint8(d.at(r.body + 6)) ? 1 : 0));
            break;
        case FormulaType: {
            atLeast(r, 14);
            const quint32 row = u16At(d, r.body), column = u16At(d, r.body + 2);
            // The eight result bytes start at 6. 0xFFFF in their top two would make a NaN, so it
            // can mark a result that is no number; byte 6 then tells the kind. Kinds other than
            // text and truth values leave the cell empty.
            if (u16At(d, r.body + 12) != 0xFFFF) {
                put(row, column, numberCell(f64At(d, r.body + 6), u16At(d, r.body + 4)));
            } else if (quint8(d.at(r.body + 6)) == 0) {
                formulaRow = row;
                formulaColumn = column;
            } else if (quint8(d.at(r.body + 6)) == 1) {
                put(row, column, integer(quint8(d.at(r.body + 8)) ? 1 : 0));
            }
            break;
        }
        case StringType:
            // A STRING with no formula waiting is ignored, and the reset below lets one formula
            // take only one text.
            if (formulaRow >= 0) {
                const Joined j = records.joined(r);
                Cursor c(j, 0);
                const int count = c.u16();
                const quint8 options = c.u8();
                put(quint32(formulaRow), quint32(formulaColumn), text(c.chars(count, options & 0x01)));
                formulaRow = -1;
            }
            break;
        default:
            break;
        }
    }
    return rows;
}

} // namespace tp::biff8
