/*
 * Replaces a list's rows and finds the kept row again by comparing key texts.
 */
#include "ListRows.h"

#include "DataGrid.h"
#include "RecordsetModel.h"

namespace tp
{

void showRowsKeeping(DataGrid* grid, RecordsetModel* model, const Recordset& rows, const QString& keyField,
                     const QString& keepId)
{
    // Read before setRecordset, since the current row belongs to the old rows.
    const QString current = keepId.isEmpty() ? variantText(grid->currentValue(keyField)) : keepId;
    model->setRecordset(rows);
    if (current.isEmpty())
        return;
    for (int r = 0; r < model->rowCount(); ++r)
        if (variantText(model->fieldValue(r, keyField)) == current) {
            grid->setCurrentSourceRow(r);
            return;
        }
}

} // namespace tp
