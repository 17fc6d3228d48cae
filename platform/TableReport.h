#pragma once

#include "GridExport.h"
#include "Report.h"

namespace tp {

// A list report of a grid's rows: the title, the column titles on every page, the rows as
// shown, the footer texts under them and the page number. Column widths follow `widths`
// (any unit; scaled to the page), landscape when the columns need it.
Report makeTableReport(const QString& title, const GridTable& table, const QStringList& footers = {},
                       const QList<int>& widths = {});

} // namespace tp
