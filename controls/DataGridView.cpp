/*
 * Keeps leading columns in place by laying a second QTableView, a child of the main one, over its
 * left edge. Both views use one model and one selection model, and their vertical scroll bars
 * drive each other. Widths, row heights and hidden columns pass from the main view to the overlay.
 * setModelBoth leaves column hiding alone, so refreshFrozen has to follow it, as it does after a
 * change of columns or looks.
 */
#include "DataGridView.h"

#include <QHeaderView>
#include <QScrollBar>

namespace tp
{

DataGridView::DataGridView(QWidget* parent) : QTableView(parent)
{
    m_frozen = new QTableView(this);
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->verticalHeader()->hide();
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollMode(ScrollPerPixel);
    m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->horizontalHeader()->setHighlightSections(false);
    m_frozen->hide();
    // The viewport and the overlay are siblings, so the overlay has to be stacked above it or the
    // scrolled cells would cover it.
    viewport()->stackUnder(m_frozen);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (logical < m_count)
            m_frozen->setColumnWidth(logical, size);
        placeFrozen();
    });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int size) { m_frozen->setRowHeight(logical, size); });
    // The two connections do not loop, because a slider emits valueChanged only when its value
    // really changes. Both views scroll per pixel, so equal values mean equal offsets.
    connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(),
            &QAbstractSlider::setValue);
}

void DataGridView::setModelBoth(QAbstractItemModel* model)
{
    setModel(model);
    m_frozen->setModel(model);
    // setModel gives a view a new selection model, so the sharing has to come after both calls.
    m_frozen->setSelectionModel(selectionModel());
}

void DataGridView::setFrozenCount(int n)
{
    m_count = n;
    refreshFrozen();
}

void DataGridView::refreshFrozen()
{
    const int cols = model() ? model()->columnCount() : 0;
    int shown = 0;
    for (int c = 0; c < cols; ++c) {
        // With a count of 2 and column 0 hidden, the overlay shows column 1 alone.
        const bool frozen = c < m_count && !isColumnHidden(c);
        m_frozen->setColumnHidden(c, !frozen);
        if (frozen) {
            m_frozen->setColumnWidth(c, columnWidth(c));
            ++shown;
        }
    }
    m_frozen->setSelectionBehavior(selectionBehavior());
    m_frozen->setSelectionMode(selectionMode());
    m_frozen->setEditTriggers(editTriggers());
    m_frozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    m_frozen->setStyleSheet(styleSheet());
    m_frozen->setVisible(shown > 0);
    placeFrozen();
}

int DataGridView::frozenWidth() const
{
    int w = 0;
    for (int c = 0; c < m_count && model() && c < model()->columnCount(); ++c)
        if (!isColumnHidden(c))
            w += columnWidth(c);
    return w;
}

void DataGridView::placeFrozen()
{
    const int vh = verticalHeader()->isHidden() ? 0 : verticalHeader()->width();
    m_frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    m_frozen->setGeometry(vh + frameWidth(), frameWidth(), frozenWidth(),
                          viewport()->height() + horizontalHeader()->height());
}

void DataGridView::resizeEvent(QResizeEvent* e)
{
    QTableView::resizeEvent(e);
    placeFrozen();
}

void DataGridView::updateGeometries()
{
    QTableView::updateGeometries();
    if (m_frozen)
        placeFrozen();
}

QModelIndex DataGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = QTableView::moveCursor(action, modifiers);
    // A cell left of the frozen width lies under the overlay, so the view scrolls back by the
    // covered part. With a frozen width of 200, a cell at x 150 and a scroll value of 300, the new
    // value is 250 and the cell starts at 200.
    if (action == MoveLeft && current.column() >= m_count &&
        visualRect(current).topLeft().x() < frozenWidth()) {
        const int newValue =
            horizontalScrollBar()->value() + visualRect(current).topLeft().x() - frozenWidth();
        horizontalScrollBar()->setValue(newValue);
    }
    return current;
}

} // namespace tp
