#pragma once

#include <QTableView>

namespace tp
{

// The grid's table view; carries a second view over the frozen leading columns.
class DataGridView : public QTableView
{
public:
    explicit DataGridView(QWidget* parent);

    QTableView* frozenView() const { return m_frozen; }

    void setModelBoth(QAbstractItemModel* model);
    void setFrozenCount(int n);
    // Shows the frozen columns of the main view in the overlay, with the same looks.
    void refreshFrozen();
    int frozenWidth() const;
    void placeFrozen();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void updateGeometries() override;
    // Keeps the current cell from hiding under the frozen columns.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    QTableView* m_frozen = nullptr;
    int m_count = 0;
};

} // namespace tp
