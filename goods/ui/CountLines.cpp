/*
 * Presents the counted goods as an editable table and carries them to the grid, the printed report
 * and the export. CountTable converts between CountLine and table rows, and recalculates the
 * difference and value cells when a count is edited. CountDelegate supplies the cell editor and
 * passes its text to the model, where the count is checked. The field names and the column enum
 * are shared by the table, the grid columns and the report.
 */
#include "CountLines.h"

#include "AppGlobals.h"
#include "Clock.h"
#include "DataGrid.h"
#include "ExportGrid.h"
#include "Recordset.h"
#include "TZemNumEdit.h"

#include <QAbstractItemView>
#include <QKeyEvent>

namespace tp::goods::ui
{

namespace
{
// The positions must match the Col enum, since kFields[Col] names a column and the enum also
// addresses the cells. rowOf fills its values in this same order.
const QStringList kFields{"goodsid", "goodsname", "unit",    "saleprice",
                          "sumnum",  "pdcount",   "cycount", "cymoney"};
enum Col { GoodsId, GoodsName, Unit, Price, Book, Count, Diff, Value };

QVariantList rowOf(const CountLine& l)
{
    return {l.goodsid, l.goodsname,        l.unit,       l.saleprice, l.sumnum,
            l.pdcount, countDifference(l), countValue(l)};
}
} // namespace

CountTable::CountTable(QObject* parent) : tp::MemTable(parent)
{
    setFields({{kFields[GoodsId], tp::FieldType::Text, 50},
               {kFields[GoodsName], tp::FieldType::Text, 100},
               {kFields[Unit], tp::FieldType::Text, 10},
               {kFields[Price], tp::FieldType::Currency, 0},
               {kFields[Book], tp::FieldType::Float, 0},
               {kFields[Count], tp::FieldType::Float, 0},
               {kFields[Diff], tp::FieldType::Float, 0},
               {kFields[Value], tp::FieldType::Currency, 0}});
    m_countColumn = Count;
}

void CountTable::setLines(const QList<CountLine>& lines)
{
    QVector<QVariantList> rows;
    rows.reserve(lines.size());
    for (const CountLine& l : lines)
        rows << rowOf(l);
    setRows(std::move(rows));
}

// Difference and value are not read back: they follow from count, book stock and price, and
// countDifference and countLineMoney work them out again when saving.
QList<CountLine> CountTable::lines() const
{
    QList<CountLine> out;
    out.reserve(recordCount());
    for (int r = 0; r < recordCount(); ++r) {
        CountLine l;
        l.goodsid = value(r, GoodsId).toString();
        l.goodsname = value(r, GoodsName).toString();
        l.unit = value(r, Unit).toString();
        l.saleprice = value(r, Price).toDouble();
        l.sumnum = value(r, Book).toDouble();
        l.pdcount = value(r, Count).toDouble();
        out << l;
    }
    return out;
}

// Handles edits of the count cell only; other roles and columns go straight to MemTable. A count
// of 12.5 against a book stock of 10 at price 4 sets the difference to 2.5 and the value to 10.
bool CountTable::setData(const QModelIndex& index, const QVariant& v, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != m_countColumn)
        return tp::MemTable::setData(index, v, role);
    double q = 0;
    // A double needs only the range check, while text is parsed as well, with an empty text
    // meaning 0. parseCount fills q itself; the double is copied further down.
    const tp::Outcome ok =
        v.typeId() == QMetaType::Double ? checkCount(v.toDouble()) : parseCount(v.toString(), &q);
    if (!ok) {
        // Nothing has been stored yet, so the cell keeps its previous count.
        emit countRefused(ok.text);
        return false;
    }
    if (v.typeId() == QMetaType::Double)
        q = v.toDouble();
    CountLine l;
    l.saleprice = value(index.row(), Price).toDouble();
    l.sumnum = value(index.row(), Book).toDouble();
    l.pdcount = q;
    // Calls the base class by name: the plain setData would come back into this override for the
    // count column and recurse without end.
    tp::MemTable::setData(index, q, role);
    tp::MemTable::setData(index.siblingAtColumn(Diff), countDifference(l), role);
    tp::MemTable::setData(index.siblingAtColumn(Value), countValue(l), role);
    return true;
}

QWidget* CountDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* edit = new TZemNumEdit(parent);
    edit->setObjectName(QStringLiteral("countEditor"));
    edit->setValueType(TZemNumEdit::vtFloat);
    edit->setDecimal(1);
    return edit;
}

void CountDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    static_cast<TZemNumEdit*>(editor)->setText(index.data(Qt::DisplayRole).toString());
}

void CountDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // Hands over text, not a number, so CountTable::setData takes its parsing branch and an
    // emptied editor counts as 0.
    model->setData(index, static_cast<TZemNumEdit*>(editor)->text(), Qt::EditRole);
}

// Makes Enter commit the count and step to the next row, so that a column of counts can be typed
// in one go. Other events keep the standard delegate behaviour.
bool CountDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // An item view's editor is a child of the viewport, whose parent is the view. It is
            // looked up before closeEditor, after which the editor should no longer be relied on.
            auto* view = qobject_cast<QAbstractItemView*>(editor->parentWidget()->parentWidget());
            emit commitData(editor);
            // NoHint keeps the view from choosing a next cell itself; the move is made below.
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            if (view) {
                const QModelIndex at = view->currentIndex();
                const QModelIndex below = at.sibling(at.row() + 1, at.column());
                // On the last row there is no index below, and the current cell stays.
                if (below.isValid())
                    view->setCurrentIndex(below);
            }
            // Swallows the key, so the base class does not commit and close a second time.
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void addCountColumns(tp::DataGrid* grid)
{
    grid->addColumn(kFields[GoodsId], QStringLiteral("商品编码"), 100);
    grid->addColumn(kFields[GoodsName], QStringLiteral("商品品名"), 160);
    grid->addColumn(kFields[Unit], QStringLiteral("单位"), 50);
    // The formats affect only what is shown; the cells keep their full values.
    grid->addColumn(kFields[Price], QStringLiteral("价格"), 80).displayFormat = QStringLiteral("￥0.00");
    grid->addColumn(kFields[Book], QStringLiteral("库存数量"), 80).displayFormat = QStringLiteral("0.0");
    grid->addColumn(kFields[Count], QStringLiteral("盘点数量"), 80).displayFormat = QStringLiteral("0.0");
    grid->addColumn(kFields[Diff], QStringLiteral("差异数量"), 80).displayFormat = QStringLiteral("0.0");
    grid->addColumn(kFields[Value], QStringLiteral("金额"), 90).displayFormat = QStringLiteral("￥0.00");
    // Sums signed values, so a gain of 10 and a loss of 4 show as 6.
    grid->setColumnFooter(kFields[Value], tp::FooterKind::Sum, QStringLiteral("￥0.00"));
    grid->setFooterVisible(true);
    grid->setFooterColor(Qt::yellow);
}

tp::Report countReport(const CountTable& table, const QString& operatorId)
{
    tp::Report report;
    // The path is joined without a separator, so AppPath has to end with one.
    report.loadFromFile(AppPath + QStringLiteral("report/storagepdrpt.fr3"));
    QVector<QVariantList> rows;
    rows.reserve(table.recordCount());
    for (int r = 0; r < table.recordCount(); ++r) {
        // Copies the cells in kFields order, which is also the field order given to the Recordset,
        // so columns and names stay aligned.
        QVariantList row;
        for (int c = 0; c < kFields.size(); ++c)
            row << table.value(r, c);
        rows << row;
    }
    report.setDataset(QStringLiteral("frxDBDataset1"), tp::Recordset(kFields, std::move(rows)));
    // The handler goes out with the returned report and so captures operatorId by value; a
    // reference could dangle. For other names it answers false and leaves the value alone.
    report.setValueHandler([operatorId](const QString& name, QVariant& value) {
        if (name.compare(QStringLiteral("操作员"), Qt::CaseInsensitive) != 0)
            return false;
        value = operatorId;
        return true;
    });
    return report;
}

void exportCountLines(tp::DataGrid* grid)
{
    // The time stamp has two digits each from year to second, so two exports within the same
    // second get the same text.
    ExportGrid(grid, tp::Clock::now().toString(QStringLiteral("yyMMddHHmmss")));
}

} // namespace tp::goods::ui
