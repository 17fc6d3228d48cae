#pragma once

#include <QString>

namespace tp
{
class DataGrid;
} // namespace tp

// Asks for a file and exports every row of the grid to it in the chosen format: a workbook
// (.xls), tab-separated text (.txt) or an HTML table (.htm). The extension of the chosen
// filter is added unless the name already ends in it. Answers the file written, empty when
// the dialog or the export was cancelled; a failed write raises tp::ExportError (an existing
// file is kept in both cases).
QString ExportGrid(tp::DataGrid* grid);
// The same with the dialog's file name preset (a test script finds it in the call's `start`).
QString ExportGrid(tp::DataGrid* grid, const QString& presetName);
