#pragma once

#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <stdexcept>

namespace tp
{

// Raised when a workbook cannot be read. message() is for the operator: what went wrong in
// plain words, then the reason.
class WorkbookError : public std::runtime_error
{
public:
    explicit WorkbookError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// One cell of a worksheet.
struct WorkbookCell {
    enum Type { Empty, Text, Integer, Real, Date };
    Type type = Empty;
    QVariant value; // QString for Text and Date ("YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or "HH:MM:SS"),
                    // qint64 for Integer, double for Real

    bool isEmpty() const { return type == Empty; }
    // The cell as text: whole numbers without a decimal part ("1001", not "1001.0"),
    // other numbers in their shortest form, dates as stored above, empty cells as "".
    QString text() const;
    // The cell as a number; text is read as a number when it is one. `ok` tells.
    double number(bool* ok = nullptr) const;
};

// A worksheet read as a table: the first row gives the column titles, each further row is
// one record. An empty worksheet has no titles and no rows.
class WorkbookTable
{
public:
    QString sheetName;
    QStringList titles;
    QVector<QVector<WorkbookCell>> rows;

    int rowCount() const { return int(rows.size()); }
    // Column of a title (trimmed, without regard to case), -1 when absent.
    int column(const QString& title) const;
    // The cell of a row under a title; a missing title raises WorkbookError.
    WorkbookCell cell(int row, const QString& title) const;
    // Raises WorkbookError naming every title the sheet lacks.
    void requireColumns(const QStringList& titles) const;
    // The number in a row's cell under a title, as the importers take it: a cell that holds no
    // number, or one past the program's limit (tp::isAdmissibleNumber), raises WorkbookError
    // with what the operator reads ("“数量”列的“十箱”不是数字").
    double number(int row, const QString& title) const;
};

namespace biff8
{
class Book;
}

// Reads Excel 97-2003 workbooks (.xls, BIFF8). Opening checks the file; every failure (missing
// file, not a workbook, damaged, password-protected, beyond 65536 rows or 256 columns) raises
// WorkbookError. Any file, however damaged or hostile, gives either the table or that error.
class WorkbookReader
{
public:
    explicit WorkbookReader(const QString& fileName);
    ~WorkbookReader();
    WorkbookReader(const WorkbookReader&) = delete;
    WorkbookReader& operator=(const WorkbookReader&) = delete;

    QString fileName() const { return m_fileName; }
    // Sheet names in workbook order.
    QStringList sheetNames() const { return m_sheets; }
    WorkbookTable readSheet(int index) const;
    // The first sheet; a workbook without sheets raises WorkbookError.
    WorkbookTable readFirstSheet() const;

private:
    [[noreturn]] void fail(const QString& reason) const;
    QString m_fileName;
    QStringList m_sheets;
    std::unique_ptr<biff8::Book> m_book;
};

} // namespace tp
