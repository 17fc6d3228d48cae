#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace tp
{

// The largest file the settings reader takes (bytes).
constexpr qint64 kSettingsFileLimit = 1024 * 1024;

// A settings file that is no settings file (far larger than any): its message names it.
class SettingsFileError : public std::runtime_error
{
public:
    explicit SettingsFileError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A small INI reader and writer: sections and keys are found without regard to case, every
// other key, section and line of the file is kept, and each write rewrites the file at once.
// Files are read as UTF-8, or as GBK when they are not valid UTF-8; they are written as
// UTF-8. A number that is not a finite number reads as the default; a file larger than
// kSettingsFileLimit raises SettingsFileError.
class IniFile
{
public:
    explicit IniFile(const QString& fileName);
    QString fileName() const { return m_fileName; }

    QString readString(const QString& section, const QString& key, const QString& def) const;
    int readInteger(const QString& section, const QString& key, int def) const;
    bool readBool(const QString& section, const QString& key, bool def) const;
    double readFloat(const QString& section, const QString& key, double def) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList readSection(const QString& section) const; // key names
    QStringList sections() const;

    // Each write replaces the file with a complete new one; a failure raises FileWriteError
    // (SafeFile.h) with the reason and leaves the file as it was.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    void writeFloat(const QString& section, const QString& key, double value);
    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);
    // The section's keys become `entries` (in this order) in one write of the file.
    void replaceSection(const QString& section, const QList<QPair<QString, QString>>& entries);
    // Sets each key of `entries` in the section (in place, or added in this order) in one
    // write of the file; the section's other keys stay as they are.
    void writeValues(const QString& section, const QList<QPair<QString, QString>>& entries);

private:
    // The file's lines; none when it is missing. For a write, a file that is there but
    // cannot be read raises FileWriteError.
    QStringList load(bool forWrite = false) const;
    void save(const QStringList& lines);
    // Index of the section header line, -1 when absent.
    static int findSection(const QStringList& lines, const QString& section);
    // Index of the key line inside the section starting after `header`, -1 when absent.
    static int findKey(const QStringList& lines, int header, const QString& key, int* sectionEnd = nullptr);

    QString m_fileName;
};

// The text of a number as an ini file stores it: 15 significant digits, "." (5, 10, 0.5).
QString iniNumberText(double v);

} // namespace tp
