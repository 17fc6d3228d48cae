#pragma once

#include "GridExport.h"
#include "Report.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QVector>
#include <QWidget>
#include <functional>
#include <memory>

class QAbstractItemModel;
class QTableView;

namespace tp
{

class IniFile;
class DataGridModel;
class DataGridFooter;
class DataGridView;
class QueryGridDataset;

enum class FooterKind {
    None,
    Text,  // footerText as it is ("合计：")
    Count, // the row count in the pattern footerText ("共：0个记录"); empty pattern: the bare number
    Sum,   // the column's sum in the pattern footerText, else in the column's display format
};

struct DataGridColumn {
    QString field;         // source field, found without regard to case
    QString title;         // a "|" splits a group title (top line) from the column title
    int width = 0;         // 0: a width from the title
    QString displayFormat; // number pattern ("￥0.00", "0.0"); empty: plain, money fields of a
                           // memory table "￥0.00"
    bool visible = true;
    bool readOnly = true;  // editable only when the grid is not read-only either
    bool checkBox = false; // shown as a check box (Boolean fields of a memory table are)
    FooterKind footer = FooterKind::None;
    QString footerText;
};

// Colours and font of one cell, handed to the cell hook with the grid's defaults filled in.
struct CellParams {
    QColor background;
    QColor foreground;
    QFont font;
};

// The program's data grid: a table over a recordset model, a memory table or a query model
// (QueryModel: a list that grows with the shop, read in pages), with a footer
// row (sums, counts, fixed texts), local sorting by a click on a title, frozen leading
// columns, whole-row selection, row numbers, a hook that colours rows, optional editing,
// a column layout kept in an INI file and an export of all rows.
// Columns are defined by field name; with none defined every source column is shown.
// The grid follows the source: edits, appends and deletions show at once, and the
// current row of the grid and of the source (memory table, recordset cursor) move together.
class DataGrid : public QWidget
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setSourceModel(QAbstractItemModel* model);
    QAbstractItemModel* sourceModel() const;

    // Columns.
    void setColumns(const QVector<DataGridColumn>& columns);
    // The answer stays valid until the columns change again.
    DataGridColumn& addColumn(const QString& field, const QString& title, int width = 0);
    int columnCount() const;
    const DataGridColumn& column(int col) const;
    int columnIndex(const QString& field) const; // -1 when the grid has no such column
    void setColumnTitle(const QString& field, const QString& title);
    void setColumnVisible(const QString& field, bool visible);
    void setColumnFooter(const QString& field, FooterKind kind, const QString& text = QString());
    // The fields whose footer shows a sum: what a query model under the grid needs to sum.
    QStringList sumFooterFields() const;
    void setColumnDisplayFormat(const QString& field, const QString& format);
    // Moves a column to another place (the layout remembers the order).
    void moveColumn(int from, int to);

    // Behaviour and looks.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    void setFrozenColumns(int count);
    int frozenColumns() const { return m_frozen; }
    void setRowNumbersVisible(bool visible);
    bool rowNumbersVisible() const;
    void setTitleSorting(bool enabled) { m_titleSorting = enabled; }
    void setFooterVisible(bool visible);
    bool footerVisible() const;
    void setFooterColor(const QColor& color);
    void setFooterFont(const QFont& font);
    void setRowHeight(int pixels);
    void setGridColor(const QColor& background);
    // Called for every cell painted; sourceRow is the row of the source model.
    using CellParamsHook = std::function<void(int sourceRow, const QString& field, CellParams& params)>;
    void setCellParamsHook(CellParamsHook hook);

    // Sorting: the rows of a small source are reordered for display only; a query model is
    // re-run by the database ordered by the column's field.
    void sortByColumn(int col, Qt::SortOrder order);
    void clearSort();
    int sortColumn() const;
    Qt::SortOrder sortOrder() const;

    // Rows, in the order shown.
    int rowCount() const;
    int sourceRow(int viewRow) const;
    int viewRow(int sourceRow) const;
    int currentSourceRow() const; // -1 without rows
    void setCurrentSourceRow(int sourceRow);
    QVariant value(int viewRow, const QString& field) const;
    QVariant currentValue(const QString& field) const;
    QString displayText(int viewRow, int col) const;

    // Footer.
    QString footerText(int col) const;
    // Sum of a field over all rows (money fields of a memory table or a query model rounded
    // as money); a query model's sums come from its aggregate query.
    double columnSum(const QString& field) const;

    // Layout: order and widths of the columns, by field name, in one INI section.
    enum LayoutPart { LayoutOrder = 1, LayoutWidths = 2 };
    void saveLayout(IniFile& ini, const QString& section) const;
    void restoreLayout(const IniFile& ini, const QString& section, int parts = LayoutOrder | LayoutWidths);

    // Every row (not only the selected ones) of the visible columns, as shown.
    GridTable exportTable() const;
    // The same rows read one at a time, for exports of any length: a query model's rows come
    // from its query in the grid's order, never from the pages the view holds.
    GridRows exportRows() const;
    // Prints the rows with a page title: a preview from which the operator prints. A long list
    // shows its progress while it is laid out and can be cancelled.
    void print(const QString& title);
    // The list report that print() previews.
    Report printReport(const QString& title) const;

    QTableView* view() const;

signals:
    void currentRowChanged(int sourceRow);
    void rowDoubleClicked(int sourceRow);

private:
    Report printReport(const QString& title, std::shared_ptr<QueryGridDataset>* dataset) const;
    void titleClicked(int col);
    void applyColumns();
    void syncFromSource(int sourceRow);
    void restoreCurrent(int sourceRow);
    void viewCurrentChanged();
    friend class DataGridFooter;

    DataGridView* m_view = nullptr;
    DataGridModel* m_model = nullptr;
    DataGridFooter* m_footer = nullptr;
    int m_frozen = 0;
    bool m_readOnly = true;
    bool m_titleSorting = true;
    bool m_syncing = false;
    QVector<QMetaObject::Connection> m_sourceLinks;
};

} // namespace tp
