/*
 * Reads and edits a settings file as a list of text lines, with no parsed copy kept between calls.
 * Each read loads the file, finds the section header and then looks for the key below it. Each
 * write loads the lines, changes only those concerned and saves the whole list, so comments and
 * unknown lines survive. Two calls are two separate passes over the file, so values that belong
 * together should go through one writeValues() or replaceSection().
 */
#include "IniFile.h"
#include "SafeFile.h"
#include "TextCodec.h"

#include <QFile>
#include <cmath>
#include <stdexcept>

namespace tp
{

IniFile::IniFile(const QString& fileName) : m_fileName(fileName) {}

QStringList IniFile::load(bool forWrite) const
{
    QFile f(m_fileName);
    // A missing file gives no lines in both modes, which is how a first write comes to create it.
    if (!f.open(QIODevice::ReadOnly)) {
        // A file that is there but cannot be read is never replaced by one holding only
        // the new key.
        if (forWrite && f.exists())
            throw FileWriteError(QStringLiteral("无法读取文件：%1（%2）").arg(m_fileName, f.errorString()));
        return {};
    }
    // A settings file is a few kilobytes: a far larger one is no settings file (a damaged
    // disk, a wrong copy), refused at once and by name.
    if (f.size() > kSettingsFileLimit)
        throw SettingsFileError(QStringLiteral("设置文件 %1 有 %2 字节，不是程序的设置文件，请检查或删除它。")
                                    .arg(m_fileName)
                                    .arg(f.size()));
    QByteArray bytes = f.readAll();
    // A byte order mark left in place would stand before the first "[" and hide that section
    // header. It is not written back.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // A GBK file turns into UTF-8 with its first write, since save() knows only that encoding.
    const QString text = isValidUtf8(bytes) ? QString::fromUtf8(bytes) : fromGbk(bytes);
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    // The line break at the end of the file leaves an empty last piece: "a\r\nb\r\n" splits into
    // "a", "b" and "". Kept, it would add a blank line with each write.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Every line gets CRLF, whatever ending it had when it was read.
void IniFile::save(const QStringList& lines)
{
    QByteArray out;
    for (const QString& l : lines) {
        out += l.toUtf8();
        out += "\r\n";
    }
    writeFileSafely(m_fileName, out);
}

// Text after the closing bracket is ignored, so "[setup] x" still names "setup". A line with no
// "]" is no header and does not end a section.
static bool isHeader(const QString& line, QString* name = nullptr)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const int close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return false;
    if (name)
        *name = t.mid(1, close - 1).trimmed();
    return true;
}

static bool keyOf(const QString& line, QString* key, QString* value = nullptr)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
        return false;
    // The first "=" divides the line, so a value may hold more of them: "a=b=c" gives key "a" and
    // value "b=c".
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    *key = line.left(eq).trimmed();
    if (value)
        *value = line.mid(eq + 1).trimmed();
    return true;
}

// The first header of that name wins; a later section with the same name is not reached.
int IniFile::findSection(const QStringList& lines, const QString& section)
{
    QString name;
    for (int i = 0; i < lines.size(); ++i)
        if (isHeader(lines.at(i), &name) && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int IniFile::findKey(const QStringList& lines, int header, const QString& key, int* sectionEnd)
{
    int i = header + 1;
    int found = -1;
    // Starts at the header, so that an empty section takes its first key directly below it.
    int lastContent = header;
    for (; i < lines.size(); ++i) {
        if (isHeader(lines.at(i)))
            break;
        // The scan goes on after the key is found because sectionEnd needs the last line with
        // content. With the header at 2, keys at 3 and 4 and a blank line at 5, it becomes 5, and
        // a new key lands before the blank line.
        if (!lines.at(i).trimmed().isEmpty())
            lastContent = i;
        QString k;
        // The first of several equal keys counts, for reading as for writing.
        if (found < 0 && keyOf(lines.at(i), &k) && k.compare(key, Qt::CaseInsensitive) == 0)
            found = i;
    }
    if (sectionEnd)
        *sectionEnd = lastContent + 1;
    return found;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    const QStringList lines = load();
    const int h = findSection(lines, section);
    if (h < 0)
        return def;
    const int k = findKey(lines, h, key);
    if (k < 0)
        return def;
    QString name, value;
    keyOf(lines.at(k), &name, &value);
    // A key that is there with nothing after "=" gives an empty text, not the default.
    return value;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    const QStringList lines = load();
    const int h = findSection(lines, section);
    return h >= 0 && findKey(lines, h, key) >= 0;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const
{
    const QString s = readString(section, key, QString());
    bool ok = false;
    int v = s.toInt(&ok);
    // Decimal is tried first, then hexadecimal after "0x": "0x1F" reads as 31. Empty text, or a
    // number too large for int, gives the default.
    if (!ok && (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)))
        v = s.mid(2).toInt(&ok, 16);
    return ok ? v : def;
}

// Any number but 0 is true; a word such as "true" is no number and gives the default.
bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    return readInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::readFloat(const QString& section, const QString& key, double def) const
{
    const QString s = readString(section, key, QString());
    bool ok = false;
    const double v = s.toDouble(&ok);
    return ok && std::isfinite(v) ? v : def;
}

QStringList IniFile::readSection(const QString& section) const
{
    const QStringList lines = load();
    QStringList keys;
    const int h = findSection(lines, section);
    if (h < 0)
        return keys;
    for (int i = h + 1; i < lines.size() && !isHeader(lines.at(i)); ++i) {
        QString k;
        if (keyOf(lines.at(i), &k))
            keys << k;
    }
    return keys;
}

QStringList IniFile::sections() const
{
    QStringList out;
    QString name;
    for (const QString& l : load())
        if (isHeader(l, &name))
            out << name;
    return out;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    writeValues(section, {{key, value}});
}

void IniFile::writeValues(const QString& section, const QList<QPair<QString, QString>>& entries)
{
    QStringList lines = load(true);
    for (const auto& kv : entries) {
        const QString entry = kv.first + QLatin1Char('=') + kv.second;
        // Looked up anew for each entry, since the one before may have added lines or the section
        // itself.
        const int h = findSection(lines, section);
        if (h < 0) {
            // Puts a blank line between the new section and the text above, unless one is there or
            // the file is empty.
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines << QString();
            lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
            continue;
        }
        int end = 0;
        const int k = findKey(lines, h, kv.first, &end);
        // The whole line is replaced, so the key takes the spelling given here.
        if (k >= 0)
            lines[k] = entry;
        else
            lines.insert(end, entry);
    }
    save(lines);
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeFloat(const QString& section, const QString& key, double value)
{
    writeString(section, key, iniNumberText(value));
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    // Loaded as for a write, so an unreadable file raises an error instead of looking as if the
    // key were absent. When nothing is found, the file is not rewritten.
    QStringList lines = load(true);
    const int h = findSection(lines, section);
    if (h < 0)
        return;
    const int k = findKey(lines, h, key);
    if (k < 0)
        return;
    lines.removeAt(k);
    save(lines);
}

void IniFile::eraseSection(const QString& section)
{
    QStringList lines = load(true);
    const int h = findSection(lines, section);
    if (h < 0)
        return;
    // The section reaches to the next header or the end of the file, so its comments and blank
    // lines go with it.
    int e = h + 1;
    while (e < lines.size() && !isHeader(lines.at(e)))
        ++e;
    lines.erase(lines.begin() + h, lines.begin() + e);
    save(lines);
}

void IniFile::replaceSection(const QString& section, const QList<QPair<QString, QString>>& entries)
{
    QStringList lines = load(true);
    int h = findSection(lines, section);
    if (h >= 0) {
        int e = h + 1;
        while (e < lines.size() && !isHeader(lines.at(e)))
            ++e;
        // The old section goes entirely, comments included, and the new one is added at the end of
        // the file, so its place among the sections can change. With no entries a bare header
        // remains.
        lines.erase(lines.begin() + h, lines.begin() + e);
    }
    if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
        lines << QString();
    lines << QLatin1Char('[') + section + QLatin1Char(']');
    for (const auto& kv : entries)
        lines << kv.first + QLatin1Char('=') + kv.second;
    save(lines);
}

QString iniNumberText(double v)
{
    // Fifteen digits hide binary rounding: 0.1 + 0.2 is stored as 0.3. Very large or small values
    // take an exponent, which readFloat() understands.
    return QString::number(v, 'g', 15);
}

} // namespace tp
