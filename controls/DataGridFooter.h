#pragma once

#include <QColor>
#include <QWidget>

namespace tp
{

class DataGrid;

// The footer row under the table, its cells lined up with the columns.
class DataGridFooter : public QWidget
{
public:
    explicit DataGridFooter(DataGrid* grid);

    QColor color = QColor(Qt::yellow);

    QSize sizeHint() const override { return QSize(100, fontMetrics().height() + 8); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    DataGrid* m_grid;
};

} // namespace tp
