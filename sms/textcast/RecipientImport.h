#pragma once

#include <QString>
#include <QVector>

namespace tp::sms
{

// One contact of an imported workbook.
struct ImportedContact {
    QString phone; // "联系电话", as text (a whole number without ".0"); empty cells read empty
    QString name;  // "联系人"
};

// The contacts of the first sheet of a workbook, whose title row must hold "联系人" and
// "联系电话" (other columns are ignored). A file that cannot be read, has no sheet or lacks a
// column raises tp::WorkbookError with the reason.
QVector<ImportedContact> readRecipientWorkbook(const QString& fileName);

} // namespace tp::sms
