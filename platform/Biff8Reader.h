#pragma once

// Reading Excel 97-2003 workbooks (BIFF8 records inside an OLE compound file) from memory.
// Every input is treated as hostile: each length and index is checked against the data
// before use, every loop advances through the data, and what is kept is bounded (at most
// 65536 rows, 256 columns and MaxCells cell slots per sheet, files up to MaxFileBytes).
// Any failure raises biff8::Failure with the reason in words for the operator.

#include "WorkbookReader.h"

#include <QByteArray>
#include <QString>
#include <QVector>

namespace tp::biff8
{

constexpr int MaxRows = 65536;
constexpr int MaxColumns = 256;
constexpr qint64 MaxCells = 4 * 1024 * 1024;
constexpr qint64 MaxFileBytes = 256 * 1024 * 1024;

struct Failure {
    QString reason;
};

// The "Workbook" stream of a compound file held in `file`.
QByteArray workbookStream(const QByteArray& file);

// The workbook globals of a BIFF8 stream and what reading a sheet needs.
class Book
{
public:
    explicit Book(QByteArray stream);

    struct Sheet {
        QString name;
        quint32 offset = 0;
    };
    const QVector<Sheet>& sheets() const { return m_sheets; }

    // The cells of a worksheet, row by row (rows and cells past the last value are left
    // out, so rows may differ in length).
    QVector<QVector<WorkbookCell>> readCells(int index) const;

private:
    WorkbookCell numberCell(double v, quint16 xf) const;

    QByteArray m_stream;
    QVector<Sheet> m_sheets;
    QVector<QString> m_strings; // the shared string table
    QVector<quint8> m_xfDates;  // for each cell format: whether it shows a date, a time or both
    bool m_1904 = false;
};

} // namespace tp::biff8
