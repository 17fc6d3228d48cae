#pragma once

#include <QString>

namespace tp
{
class DataGrid;
class Recordset;
class RecordsetModel;

// Refreshes a small list after its editor saved: shows `rows` in the grid's model, and the
// row whose `keyField` is `keepId` (else the row current before) stays current. A list over
// a tp::QueryModel keeps its row with QueryListFrm::showKey instead.
void showRowsKeeping(DataGrid* grid, RecordsetModel* model, const Recordset& rows, const QString& keyField,
                     const QString& keepId = QString());

} // namespace tp
