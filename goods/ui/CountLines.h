#pragma once

#include "MemTable.h"
#include "Outcome.h"
#include "Report.h"
#include "StockTaking.h"

#include <QList>
#include <QStyledItemDelegate>

class QWidget;

namespace tp
{
class DataGrid;
}

namespace tp::goods::ui
{

// The lines of a stock-taking as the windows hold them: goodsid, goodsname, unit, saleprice,
// sumnum, pdcount and the computed cycount (pdcount - sumnum) and cymoney (cycount x
// saleprice). A count written through the model (the grid's count cell) is read as the
// operator typed it: empty counts 0; a text that is no number, or a negative number, is
// refused (countRefused) and the line stays as it was.
class CountTable : public tp::MemTable
{
    Q_OBJECT
public:
    explicit CountTable(QObject* parent = nullptr);

    void setLines(const QList<CountLine>& lines);
    QList<CountLine> lines() const;

    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void countRefused(const QString& text);

private:
    int m_countColumn = -1;
};

// The count cell's editor: the number edit (its keystroke rules), one decimal.
class CountDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    // Enter stores the count and moves to the next line's count.
    bool eventFilter(QObject* object, QEvent* event) override;
};

// The eight columns of the count list, "商品编码" to "金额".
void addCountColumns(tp::DataGrid* grid);

// The count list's print: report/storagepdrpt.fr3, dataset frxDBDataset1 over the lines,
// variable 操作员.
tp::Report countReport(const CountTable& table, const QString& operatorId);

// Exports the grid's rows, the file name preset to the current time as YYMMDDHHMMSS.
void exportCountLines(tp::DataGrid* grid);

} // namespace tp::goods::ui
