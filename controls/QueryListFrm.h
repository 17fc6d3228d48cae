#pragma once

#include "DataGrid.h"
#include "Outcome.h"
#include "QueryModel.h"
#include "ShowOutcome.h"
#include "Statement.h"
#include "TBaseFrm.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>
#include <functional>

class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class TButtonEdit;
class TZemLabeledEdit;

namespace tp
{

class Report;

// What the filters of a query list hold when its query runs.
struct QueryListValues {
    QDate from; // date range (when the list has one)
    QDate to;
    QString text;           // the search text, trimmed
    QList<int> combos;      // the chosen index of each drop-down, in the description's order
    QVariantList comboData; // the data of each drop-down's chosen item (its text when it has none)
    QString categoryId;     // the chosen tree node's id; empty for the root or with no tree
    bool categoryHasChildren = false;
    bool fromTree = false; // the query was asked for by a click on the tree
    QString partyId;       // what the picker chose (member or supplier id); empty: none
    QString partyText;     // the picker's text as shown
    QVariantMap extra;     // a derived window's own filters, set in its readValues()

    QString combo(int i) const { return comboData.value(i).toString(); }
};

// One column of a query list: field, title (a "|" splits a group title from the column
// title), width, display format and footer.
struct QueryListColumn {
    QueryListColumn() = default;
    QueryListColumn(QString field, QString title, int width = 0, QString format = {},
                    FooterKind footer = FooterKind::None, QString footerText = {}, bool money = false)
        : field(std::move(field)), title(std::move(title)), width(width), format(std::move(format)),
          footer(footer), footerText(std::move(footerText)), money(money)
    {
    }
    QString field;
    QString title;
    int width = 0;
    QString format; // "￥0.00", "0.0", …; empty: plain
    FooterKind footer = FooterKind::None;
    QString footerText; // the text, count pattern or sum pattern of the footer
    bool money = false; // summed as money (4 decimals)
};

// A drop-down among the filters: fixed items, or items (text and data) filled at every show.
struct QueryListCombo {
    QueryListCombo() = default;
    QueryListCombo(QString name, QString label, QStringList items, int initial = 0, bool runsOnChange = false)
        : name(std::move(name)), label(std::move(label)), items(std::move(items)), initial(initial),
          runsOnChange(runsOnChange)
    {
    }
    QString name;  // object name
    QString label; // shown before it; empty: none
    QStringList items;
    std::function<QList<QPair<QString, QVariant>>()> fill; // when set, replaces `items` at show
    int initial = 0;
    bool runsOnChange = false; // a change runs the query at once
};

// Describes a filtered list with footers, export and print. A window of this kind is a
// description plus a statement function in the subsystem's logic, not a form of its own.
struct QueryListDescription {
    QString objectName;
    QString caption;
    QSize size{1000, 600};

    // Date range with the presets: presets list, "自" picker, "至" picker. The list starts with
    // its first item chosen ("当天", on the monthly list "当月") and the pickers showing it.
    struct Dates {
        bool on = false;
        bool monthly = false; // the monthly preset list (no "当天")
        QString presetsName = QStringLiteral("ComboBox1");
        QString fromName = QStringLiteral("DateTimePicker1");
        QString toName = QStringLiteral("DateTimePicker2");
        QString fromText = QStringLiteral("自"); // the label before the "自" picker; empty: none
        bool presetRuns = false; // choosing a preset runs the query (otherwise only the button does)
    } dates;

    // Free search text (a labelled edit). Enter runs the query; with a pause set, a typing
    // pause of that many milliseconds runs it too.
    struct Search {
        bool on = false;
        QString name = QStringLiteral("lbledt1");
        QString label = QStringLiteral("模糊查询：");
        int pauseMs = 0; // 0: only Enter and the button run it
    } search;

    QVector<QueryListCombo> combos;

    // Category tree at the left: the root node, the categories filled below it; a click on a
    // node runs the query with fromTree set.
    struct Tree {
        bool on = false;
        QString name = QStringLiteral("TV1");
        QString rootText = QStringLiteral("所有类别");
    } tree;

    // A picker button edit (member, supplier): `pick` opens the picker and fills id and text,
    // answering false when nothing was chosen. The id taken filters while the field shows the
    // text it was taken with (typed back to it, it filters again); an empty field filters by
    // nothing. With `resolve` set, Enter looks the trimmed text up: its only match is taken (id
    // and text), no match or several open the picker as the button does; without it Enter does
    // nothing. A run with a text that names no party taken settles it first, as Enter does (the
    // picker where nothing resolves it); when nothing is chosen the query does not run.
    struct Party {
        bool on = false;
        QString name = QStringLiteral("ButtonEdit1");
        QString label;
        std::function<bool(QWidget* parent, QString& id, QString& text)> pick;
        std::function<bool(const QString& typed, QString& id, QString& text)> resolve;
    } party;

    // The party field and the search text on a second row under the dates and drop-downs, for
    // a window of many filters (a long search label beside them would not fit a small screen).
    bool twoFilterRows = false;

    // The button that runs the query; an empty name: no button.
    QString runName = QStringLiteral("BitBtn1");
    QString runText = QStringLiteral("查询");
    bool runOnShow = true;

    // The query: the logic library's statement function of the filter values. The statement
    // has no ORDER BY of its own and names `keyField`, unique per row.
    std::function<Statement(const QueryListValues&)> statement;
    QString keyField;
    QList<QueryModel::SortKey> order;

    QString gridName = QStringLiteral("DBGridEh1");
    QVector<QueryListColumn> columns;
    int frozenColumns = 0;
    bool rowNumbers = false;
    DataGrid::CellParamsHook cellHook;

    // Tool bar: export, print and close, with their object names and right ids (0: always
    // enabled). Rights are applied at show when applyRights is set. Without a tool bar the
    // list is a page of a window of its own, which has the buttons and calls exportList(),
    // printList() and prepareReport() of the page showing.
    bool toolBar = true;
    QString exportName = QStringLiteral("ToolButton1");
    QString printName = QStringLiteral("ToolButton2");
    QString closeName = QStringLiteral("ToolButton3");
    int exportRight = 0;
    int printRight = 0;
    bool applyRights = true;
    bool canExport = true;
    bool canPrint = true;

    // Print: a template of the program's report folder ("memfillrpt.fr3") with its dataset
    // name and variables, or, without a template, the grid's own list report titled
    // `printTitle`. A missing template is refused with a message naming it.
    QString templateFile;
    QString datasetName;
    std::function<QVariant(const QueryListValues&, const QString& name)> printValue;
    QString printTitle;
};

// The window of a query list. Used as it is (`QueryListFrm f(desc, parent); f.exec();`), or
// derived from where a window adds a button or a filter of its own.
class QueryListFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit QueryListFrm(QueryListDescription description, QWidget* parent = nullptr);
    ~QueryListFrm() override;

    const QueryListDescription& description() const { return m_desc; }
    // The filters as they stand now.
    QueryListValues values() const;
    // The filters of the last run.
    const QueryListValues& lastValues() const { return m_lastValues; }

    DataGrid* grid() const { return m_grid; }
    QueryModel* model() const { return m_model; }
    int rowCount() const;
    // A field of the current row (empty without rows).
    QVariant currentValue(const QString& field) const;

    // Makes the row whose key field is `key` current (a list keeping the row an editor saved);
    // false when the result has no such row.
    bool showKey(const QVariant& key);

    // A tool-bar button before "返回系统" (a right id other than 0 becomes its tag).
    QToolButton* addToolButton(const char* name, const QString& caption, int rightTag,
                               std::function<void()> onClick);
    // The filter row, for a derived window's own controls (before the run button).
    QHBoxLayout* filterRow() const { return m_filterRow; }

    // The report that print shows (false, nothing prepared, when the list is empty).
    bool prepareReport(Report& report) const;

public slots:
    // Runs the query with the filters as they stand (the run button, Enter, the tree).
    void runQuery();
    void exportList();
    void printList();

signals:
    // After each run (the model holds the new result).
    void queried();

protected:
    void showEvent(QShowEvent* event) override;
    // The values the statement is called with; a derived window adds its own filters here.
    virtual void readValues(QueryListValues& values) const;
    // Shows a refusal of the statement function or a failed query.
    void showError(const QString& text);

private:
    void build();
    void fillCombos();
    void loadTree();
    void run(bool fromTree);
    bool pickParty();
    bool resolveParty();
    // Whether the party field's text is empty or names the party taken, after resolving or
    // picking when it names none.
    bool settleParty();
    // The id taken, while the field still shows the text it was taken with.
    QString shownPartyId() const;

    QueryListDescription m_desc;
    QueryListValues m_lastValues;
    bool m_shown = false;

    QToolBar* toolBar = nullptr;
    QToolButton* exportButton = nullptr;
    QToolButton* printButton = nullptr;
    QToolButton* closeButton = nullptr;
    QHBoxLayout* m_filterRow = nullptr;
    QComboBox* presetBox = nullptr;
    QDateEdit* fromDate = nullptr;
    QDateEdit* toDate = nullptr;
    TZemLabeledEdit* searchEdit = nullptr;
    QTimer* searchPause = nullptr;
    QVector<QComboBox*> comboBoxes;
    QTreeWidget* categoryTree = nullptr;
    TButtonEdit* partyEdit = nullptr;
    QString m_partyId;
    QString m_partyText; // the field's text when m_partyId was taken
    QPushButton* runButton = nullptr;
    DataGrid* m_grid = nullptr;
    QueryModel* m_model = nullptr;
};

// A read-only grid over a query model with the columns of a query list: titles, widths,
// formats and footers; only the footers' sums are summed, the money columns' rounded as money.
void setUpListGrid(DataGrid* grid, QueryModel* model, const QVector<QueryListColumn>& columns);

} // namespace tp
