/*
 * Paints a row of footer cells from the grid's column set, with texts from the grid and positions
 * from the table's horizontal header, so each cell stands under its column.
 */
#include "DataGridFooter.h"
#include "DataGrid.h"
#include "DataGridView.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

namespace tp
{

DataGridFooter::DataGridFooter(DataGrid* grid) : QWidget(grid), m_grid(grid)
{
    QFont f = font();
    f.setBold(true);
    setFont(f);
}

void DataGridFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), color);
    auto* view = static_cast<DataGridView*>(m_grid->view());
    QHeaderView* h = view->horizontalHeader();
    // The cells start after the frame and any row numbers and end before a visible scroll bar, as
    // the table's own columns do.
    const int left =
        view->frameWidth() + (view->verticalHeader()->isVisible() ? view->verticalHeader()->width() : 0);
    const int right = width() - view->frameWidth() -
                      (view->verticalScrollBar()->isVisible() ? view->verticalScrollBar()->width() : 0);
    p.setPen(palette().color(QPalette::Mid));
    auto cell = [&](int col, int x) {
        const int w = h->sectionSize(col);
        const QRect r(x, 0, w, height() - 1);
        p.fillRect(r, color);
        p.setPen(palette().color(QPalette::Mid));
        // A one-pixel outline reaches one past its width: an 80-wide cell at 100 is outlined from
        // 100 to 179, inside its own column.
        p.drawRect(r.adjusted(0, 0, -1, 0));
        p.setPen(Qt::black);
        const bool right = m_grid->column(col).footer == FooterKind::Sum;
        p.drawText(r.adjusted(3, 0, -3, 0), Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignLeft),
                   m_grid->footerText(col));
    };
    const int frozen = m_grid->frozenColumns();
    p.save();
    p.setClipRect(QRect(left, 0, qMax(0, right - left), height()));
    for (int c = 0; c < m_grid->columnCount(); ++c)
        if (!view->isColumnHidden(c) && c >= frozen)
            cell(c, left + h->sectionViewportPosition(c));
    // Frozen cells come last and ignore the scroll offset, so they cover scrolled cells that slid
    // beneath them.
    int x = left;
    for (int c = 0; c < frozen && c < m_grid->columnCount(); ++c)
        if (!view->isColumnHidden(c)) {
            cell(c, x);
            x += h->sectionSize(c);
        }
    p.restore();
}

} // namespace tp
