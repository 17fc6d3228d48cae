#pragma once

#include "GridExport.h"
#include "Report.h"

#include <memory>

namespace tp
{

// A list report of a grid's rows: the title, then the column titles, then the rows as shown,
// the footer texts under them, the page number at the bottom; the column titles again at
// the top of every later page. Each column is as wide as its title, its footer and the texts
// of its first rows need, the spare width shared out; landscape when the columns need it, and
// past the page's width the widest columns narrowed alike, their cut texts ending in "…".
Report makeTableReport(const QString& title, const GridTable& table, const QStringList& footers = {});

// The same over rows read as the report is laid out: `rows` answers the text of column i as
// field "c<i>" (from 0); `numeric` marks the columns set right-aligned.
Report makeTableReport(const QString& title, const QStringList& titles,
                       std::shared_ptr<const ReportDataset> rows, const QList<bool>& numeric,
                       const QStringList& footers = {});

} // namespace tp
