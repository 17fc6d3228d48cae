/*
 * Looks up the name and phone columns by title, then copies each sheet row into a contact in sheet
 * order, keeping blank and repeated rows.
 */
#include "RecipientImport.h"

#include "WorkbookReader.h"

namespace tp::sms
{

QVector<ImportedContact> readRecipientWorkbook(const QString& fileName)
{
    const QString nameTitle = QStringLiteral("联系人");
    const QString phoneTitle = QStringLiteral("联系电话");
    const tp::WorkbookReader book(fileName);
    const tp::WorkbookTable sheet = book.readFirstSheet();
    sheet.requireColumns({nameTitle, phoneTitle});
    const int nameCol = sheet.column(nameTitle);
    const int phoneCol = sheet.column(phoneTitle);
    QVector<ImportedContact> contacts;
    contacts.reserve(sheet.rowCount());
    for (const auto& row : sheet.rows) {
        ImportedContact c;
        // A row can be shorter than the title row: with phoneCol 3, a two-cell row still gives a
        // contact, its phone empty.
        if (phoneCol < row.size())
            c.phone = row.at(phoneCol).text();
        if (nameCol < row.size())
            c.name = row.at(nameCol).text();
        contacts.append(c);
    }
    return contacts;
}

} // namespace tp::sms
