#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace tp
{
class DataGrid;

// Answers the save dialog of ExportGrid in place of the real one (tests): fills the file
// name (preset when the caller gives one) and the chosen filter (1 .xls, 2 .txt, 3 .htm) and
// answers true for OK.
using ExportDialogHook = std::function<bool(QWidget* parent, QString& fileName, int& filterIndex)>;
void setExportDialogHook(ExportDialogHook hook);
} // namespace tp

// Asks for a file and exports every row of the grid to it in the chosen format: a workbook
// (.xls), tab-separated text (.txt) or an HTML table (.htm). The extension of the chosen
// filter is added unless the name already ends in it. Answers the file written, empty when
// the dialog or the export was cancelled; a failed write raises tp::ExportError (an existing
// file is kept in both cases).
QString ExportGrid(tp::DataGrid* grid);
// The same with the dialog's file name preset (the hook finds it in `fileName`).
QString ExportGrid(tp::DataGrid* grid, const QString& presetName);
