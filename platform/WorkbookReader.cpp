/*
 * Turns an .xls file into tables of typed cells and reports what cannot be read as WorkbookError.
 * The WorkbookReader constructor loads the whole file and parses it into m_book, so later
 * readSheet calls work from memory and do not open the file again. The parser's biff8::Failure is
 * caught at both places that call it and goes through fail(), which puts the file name before the
 * reason. The WorkbookTable lookups then find cells by column title: number() builds on cell(),
 * and cell() on column().
 */
#include "WorkbookReader.h"

#include "Biff8Reader.h"
#include "Recordset.h"
#include "TypedNumber.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace tp
{

QString WorkbookCell::text() const
{
    switch (type) {
    case Empty:
        return QString();
    case Integer:
        return QString::number(value.toLongLong());
    case Real:
        return variantText(value);
    case Text:
    case Date:
        return value.toString();
    }
    return QString();
}

double WorkbookCell::number(bool* ok) const
{
    bool good = false;
    double v = 0.0;
    switch (type) {
    case Integer:
    case Real:
        v = value.toDouble();
        good = true;
        break;
    case Text:
        v = value.toString().trimmed().toDouble(&good);
        break;
    default:
        break;
    }
    if (ok)
        *ok = good;
    return good ? v : 0.0;
}

int WorkbookTable::column(const QString& title) const
{
    const QString t = title.trimmed();
    // When two columns bear the same title, the leftmost one answers.
    for (int i = 0; i < titles.size(); ++i)
        if (titles.at(i).trimmed().compare(t, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

WorkbookCell WorkbookTable::cell(int row, const QString& title) const
{
    const int c = column(title);
    if (c < 0)
        throw WorkbookError(QStringLiteral("工作表“%1”中没有“%2”列。").arg(sheetName, title));
    // The row index is not checked here and must lie below rowCount(). A row may be shorter than
    // the titles: column index 4 of a row with three cells reads as an empty cell.
    const auto& r = rows.at(row);
    return c < r.size() ? r.at(c) : WorkbookCell();
}

double WorkbookTable::number(int row, const QString& title) const
{
    const WorkbookCell c = cell(row, title);
    bool ok = false;
    const double v = c.number(&ok);
    // The texts are joined, never substituted: a cell may hold "%1".
    const QString which =
        QStringLiteral("“") + title + QStringLiteral("”列的“") + c.text() + QStringLiteral("”");
    if (!ok || !std::isfinite(v))
        throw WorkbookError(which + QStringLiteral("不是数字"));
    if (!tp::isAdmissibleNumber(v))
        throw WorkbookError(which + QStringLiteral("超出范围"));
    return v;
}

void WorkbookTable::requireColumns(const QStringList& wanted) const
{
    QStringList missing;
    for (const QString& t : wanted)
        if (column(t) < 0)
            missing << QStringLiteral("“%1”").arg(t);
    if (!missing.isEmpty())
        throw WorkbookError(
            QStringLiteral("工作表“%1”中没有%2列。").arg(sheetName, missing.join(QStringLiteral("、"))));
}

WorkbookReader::WorkbookReader(const QString& fileName) : m_fileName(fileName)
{
    if (!QFileInfo(fileName).isFile())
        fail(QStringLiteral("文件不存在"));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        fail(file.errorString());
    // Checked before readAll, so an oversized file is not pulled into memory.
    if (file.size() > biff8::MaxFileBytes)
        fail(QStringLiteral("文件太大（超过%1 MB）").arg(biff8::MaxFileBytes / (1024 * 1024)));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail(file.errorString());
    if (bytes.size() > biff8::MaxFileBytes) // grew while being read
        fail(QStringLiteral("文件太大（超过%1 MB）").arg(biff8::MaxFileBytes / (1024 * 1024)));
    try {
        m_book = std::make_unique<biff8::Book>(biff8::workbookStream(bytes));
    } catch (const biff8::Failure& f) {
        fail(f.reason);
    }
    for (const biff8::Book::Sheet& s : m_book->sheets())
        m_sheets << s.name;
}

WorkbookReader::~WorkbookReader() = default;

void WorkbookReader::fail(const QString& reason) const
{
    throw WorkbookError(
        QStringLiteral("无法读取Excel文件“%1”：%2。").arg(QFileInfo(m_fileName).fileName(), reason));
}

WorkbookTable WorkbookReader::readFirstSheet() const
{
    if (m_sheets.isEmpty())
        fail(QStringLiteral("工作簿中没有工作表"));
    return readSheet(0);
}

WorkbookTable WorkbookReader::readSheet(int index) const
{
    if (!m_book)
        fail(QStringLiteral("文件未打开"));
    // The index counts from 0 but the message from 1: index 3 is reported as sheet 4.
    if (index < 0 || index >= m_sheets.size())
        fail(QStringLiteral("没有第%1个工作表").arg(index + 1));
    QVector<QVector<WorkbookCell>> all;
    try {
        all = m_book->readCells(index);
    } catch (const biff8::Failure& f) {
        fail(f.reason);
    }

    WorkbookTable t;
    t.sheetName = m_sheets.at(index);
    // Trailing rows with no value at all are formatting leftovers, not records.
    auto blank = [](const QVector<WorkbookCell>& row) {
        for (const WorkbookCell& c : row)
            if (!c.isEmpty())
                return false;
        return true;
    };
    // Blank rows between records stay, so the records below them keep their row numbers.
    while (!all.isEmpty() && blank(all.last()))
        all.removeLast();
    if (all.isEmpty())
        return t;
    for (const WorkbookCell& c : all.first())
        t.titles << c.text();
    all.removeFirst();
    t.rows = std::move(all);
    return t;
}

} // namespace tp
