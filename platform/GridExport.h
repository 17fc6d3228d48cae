#pragma once

#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <stdexcept>

namespace tp
{

class Progress;

// One exported cell: the stored value (numbers go to a workbook as numbers) and the text
// the grid shows (what the text and HTML files hold).
struct GridCell {
    QVariant value;
    QString text;
};

// What a grid hands to an export: the column titles and every row, in the order shown.
struct GridTable {
    QStringList titles;
    QVector<QVector<GridCell>> rows;
};

// Rows handed to a writer one at a time, for lists too long to hold at once: the titles, the
// number of rows (known before they are read, for a format's limit and the progress) and a
// function that hands every row in order to `row`, stopping when it answers false.
struct GridRows {
    QStringList titles;
    qint64 rowCount = 0;
    std::function<void(const std::function<bool(const QVector<GridCell>& cells)>& row)> forEach;
};

// The rows of a table held in memory; the table must outlive the answer.
GridRows gridRows(const GridTable& table);

enum class ExportFormat { Xls, Txt, Htm };

// Raised when an export cannot be written; the text is for the operator.
class ExportError : public std::runtime_error
{
public:
    explicit ExportError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// "xls", "txt" or "htm".
QString exportExtension(ExportFormat format);
// The file an export goes to: the chosen name, with "." and the extension added unless it
// already ends in that extension (compared without regard to case).
QString exportFileName(const QString& chosen, ExportFormat format);

// Writers. Each replaces the file as a whole, through SafeFileWriter (a failed write leaves an
// existing file as it was), and raises ExportError on failure. The GridRows forms read the
// rows one at a time and keep none of them (a workbook keeps its distinct texts, which its
// string table needs); they count rows on `progress` (may be null) and answer false, leaving
// the old file, when it cancelled. A workbook beyond 65,536 rows or 256 columns is refused
// before any row is read.
//  .xls: an Excel 97-2003 workbook (BIFF8) with one sheet: the titles in the first row,
//        then every row; numbers as numbers, everything else as Unicode text, empty cells
//        left blank. A text longer than a cell holds (32,767 characters) is refused.
//  .txt: UTF-8 text with a byte-order mark; the titles line, then one line per row, cells
//        separated by a tab, lines ended by CR LF.
//  .htm: an HTML page holding one table: a header row of titles and one row per grid row,
//        cell text escaped.
void writeXls(const QString& fileName, const GridTable& table,
              const QString& sheetName = QStringLiteral("Sheet1"));
void writeTxt(const QString& fileName, const GridTable& table);
void writeHtm(const QString& fileName, const GridTable& table);
void writeExport(const QString& fileName, ExportFormat format, const GridTable& table);
bool writeXls(const QString& fileName, const GridRows& rows, Progress* progress = nullptr,
              const QString& sheetName = QStringLiteral("Sheet1"));
bool writeTxt(const QString& fileName, const GridRows& rows, Progress* progress = nullptr);
bool writeHtm(const QString& fileName, const GridRows& rows, Progress* progress = nullptr);
bool writeExport(const QString& fileName, ExportFormat format, const GridRows& rows,
                 Progress* progress = nullptr);

// The BIFF8 workbook stream that writeXls puts into the compound file (for tests).
QByteArray buildBiff8Workbook(const GridTable& table, const QString& sheetName);

} // namespace tp
