/*
 * Builds a list form from its description and runs the list's query. build() creates the parts the
 * description turns on, so the pointers to the others stay null and are tested before use. The
 * first show fills the combos and the tree, sets the dates and may run the query. A run settles
 * the party, gathers values(), has the description make a statement of them and gives it to the
 * model. The grid gets that model on the first run that does not throw; until then the list counts
 * as having no rows, and export and print do nothing.
 */
#include "QueryListFrm.h"

#include "AppGlobals.h"
#include "ApplyRights.h"
#include "CategoryTrees.h"
#include "DateRangeControls.h"
#include "ExportGrid.h"
#include "MsgBox.h"
#include "QueryModelDataset.h"
#include "Report.h"
#include "ReportPreview.h"
#include "SharedRoutines.h"
#include "Shop.h"
#include "TButtonEdit.h"
#include "TZemLabeledEdit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tp
{

QueryListFrm::QueryListFrm(QueryListDescription description, QWidget* parent)
    : TBaseFrm(parent), m_desc(std::move(description))
{
    build();
}

QueryListFrm::~QueryListFrm() = default;

void QueryListFrm::build()
{
    setObjectName(m_desc.objectName);
    setWindowTitle(m_desc.caption);

    if (m_desc.toolBar) {
        toolBar = new QToolBar(this);
        toolBar->setObjectName(QStringLiteral("ToolBar1"));
        if (m_desc.canExport)
            exportButton = addToolBarButton(toolBar, m_desc.exportName.toUtf8().constData(),
                                            QStringLiteral("导出数据"), m_desc.exportRight);
        if (m_desc.canPrint)
            printButton = addToolBarButton(toolBar, m_desc.printName.toUtf8().constData(),
                                           QStringLiteral("打印单据"), m_desc.printRight);
        closeButton =
            addToolBarButton(toolBar, m_desc.closeName.toUtf8().constData(), QStringLiteral("返回系统"));
    }

    auto* filters = new QWidget(this);
    auto* filterRows = new QVBoxLayout(filters);
    filterRows->setContentsMargins(0, 0, 0, 0);
    m_filterRow = new QHBoxLayout();
    filterRows->addLayout(m_filterRow);
    // With a single filter row this stays the first row, so the search and party code below works
    // for both layouts.
    QHBoxLayout* secondRow = m_filterRow;
    if (m_desc.twoFilterRows) {
        secondRow = new QHBoxLayout();
        filterRows->addLayout(secondRow);
    }
    // A field a person types a name or a number into shows at least eight characters.
    const int fieldWidth = fontMetrics().horizontalAdvance(QStringLiteral("商品名称商品名称"));
    if (m_desc.dates.on) {
        presetBox = new QComboBox(filters);
        presetBox->setObjectName(m_desc.dates.presetsName);
        addPresetItems(presetBox, m_desc.dates.monthly);
        // Set before the signal is connected, so building the form applies no preset and runs no
        // query.
        presetBox->setCurrentIndex(0);
        fromDate = datePicker(filters, m_desc.dates.fromName.toUtf8().constData());
        toDate = datePicker(filters, m_desc.dates.toName.toUtf8().constData());
        m_filterRow->addWidget(presetBox);
        if (!m_desc.dates.fromText.isEmpty())
            m_filterRow->addWidget(new QLabel(m_desc.dates.fromText, filters));
        m_filterRow->addWidget(fromDate);
        m_filterRow->addWidget(new QLabel(QStringLiteral("至"), filters));
        m_filterRow->addWidget(toDate);
        // The dates follow the preset at once, but a query waits until the window has been shown.
        connect(presetBox, &QComboBox::currentIndexChanged, this, [this] {
            applyPreset(presetBox, fromDate, toDate, m_desc.dates.monthly);
            if (m_desc.dates.presetRuns && m_shown)
                runQuery();
        });
    }
    if (m_desc.search.on) {
        searchEdit =
            TZemLabeledEdit::create(filters, m_desc.search.name.toUtf8().constData(), m_desc.search.label);
        searchEdit->setMinimumWidth(fieldWidth);
        secondRow->addWidget(searchEdit->EditLabel());
        secondRow->addWidget(searchEdit, 1);
        connect(searchEdit, &QLineEdit::returnPressed, this, &QueryListFrm::runQuery);
        // Typing restarts the single-shot timer, so the query runs once after a pause. With a
        // pause of 300 ms, keys at 0, 100 and 200 ms give one run at 500 ms. textEdited is not
        // emitted by setText, so text set by code starts no timer.
        if (m_desc.search.pauseMs > 0) {
            searchPause = new QTimer(this);
            searchPause->setSingleShot(true);
            searchPause->setInterval(m_desc.search.pauseMs);
            connect(searchPause, &QTimer::timeout, this, &QueryListFrm::runQuery);
            connect(searchEdit, &QLineEdit::textEdited, searchPause, qOverload<>(&QTimer::start));
        }
    }
    for (const QueryListCombo& c : m_desc.combos) {
        if (!c.label.isEmpty())
            m_filterRow->addWidget(new QLabel(c.label, filters));
        auto* box = new QComboBox(filters);
        box->setObjectName(c.name);
        box->addItems(c.items);
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents); // items filled at show widen it
        // The start index is clamped to the items: 5 in a list of three becomes 2, and an empty
        // list gets -1.
        box->setCurrentIndex(c.items.isEmpty() ? -1 : qBound(0, c.initial, int(c.items.size()) - 1));
        m_filterRow->addWidget(box);
        // The boxes are kept in the order of m_desc.combos, because fillCombos pairs the two lists
        // by index.
        comboBoxes << box;
        // activated comes from a person's choice, not from setCurrentIndex, so filling a box
        // starts no query.
        if (c.runsOnChange)
            connect(box, &QComboBox::activated, this, &QueryListFrm::runQuery);
    }
    if (m_desc.party.on) {
        // before the search text on the second row
        const int at = secondRow == m_filterRow ? secondRow->count() : 0;
        partyEdit = new TButtonEdit(filters);
        partyEdit->setObjectName(m_desc.party.name);
        partyEdit->setButtonKind(TButtonEdit::bkLookup);
        partyEdit->setMinimumWidth(fieldWidth);
        secondRow->insertWidget(at, partyEdit);
        // Inserting at the same index pushes the edit one place to the right, so the label ends up
        // in front of it. With one filter row, `at` was the end of the row, so the pair follows
        // what is already there.
        if (!m_desc.party.label.isEmpty())
            secondRow->insertWidget(at, new QLabel(m_desc.party.label, filters));
        connect(partyEdit, &TButtonEdit::buttonClick, this, &QueryListFrm::pickParty);
        if (m_desc.party.resolve)
            connect(partyEdit, &QLineEdit::returnPressed, this, &QueryListFrm::resolveParty);
    }
    if (!m_desc.runName.isEmpty()) {
        runButton = new QPushButton(m_desc.runText, filters);
        runButton->setObjectName(m_desc.runName);
        m_filterRow->addWidget(runButton);
        connect(runButton, &QPushButton::clicked, this, &QueryListFrm::runQuery);
    }
    m_filterRow->addStretch(1);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(m_desc.gridName);
    m_model = new QueryModel(currentShop().db, this);
    setUpListGrid(m_grid, m_model, m_desc.columns);
    m_grid->setFrozenColumns(m_desc.frozenColumns);
    m_grid->setRowNumbersVisible(m_desc.rowNumbers);
    if (m_desc.cellHook)
        m_grid->setCellParamsHook(m_desc.cellHook);

    QWidget* body = m_grid;
    if (m_desc.tree.on) {
        auto* split = new QSplitter(this);
        categoryTree = new QTreeWidget(split);
        categoryTree->setObjectName(m_desc.tree.name);
        categoryTree->setHeaderHidden(true);
        split->addWidget(categoryTree);
        // The splitter becomes the grid's parent and takes its place in the form's layout.
        split->addWidget(m_grid);
        split->setStretchFactor(1, 1);
        split->setSizes({180, 800});
        // itemClicked needs a real click, so setting the current node in loadTree does not run the
        // query.
        connect(categoryTree, &QTreeWidget::itemClicked, this, [this] { run(true); });
        body = split;
    }

    auto* layout = new QVBoxLayout(this);
    if (toolBar)
        layout->addWidget(toolBar);
    else
        layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(filters);
    layout->addWidget(body, 1);
    resize(m_desc.size);

    if (exportButton)
        connect(exportButton, &QToolButton::clicked, this, &QueryListFrm::exportList);
    if (printButton)
        connect(printButton, &QToolButton::clicked, this, &QueryListFrm::printList);
    if (closeButton)
        connect(closeButton, &QToolButton::clicked, this, &QDialog::reject);
}

bool QueryListFrm::showKey(const QVariant& key)
{
    // Without a source model there are no rows to search, so the key counts as not found and the
    // current row stays.
    const int row = m_grid->sourceModel() ? m_model->rowOfKey(key) : -1;
    if (row < 0)
        return false;
    m_grid->setCurrentSourceRow(row);
    return true;
}

QToolButton* QueryListFrm::addToolButton(const char* name, const QString& caption, int rightTag,
                                         std::function<void()> onClick)
{
    // Only a form whose description has a tool bar may add buttons.
    Q_ASSERT(toolBar);
    auto* b = new QToolButton(toolBar);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (rightTag)
        setTag(b, rightTag);
    // Finds the close button's action so that the new button goes in front of it. insertWidget
    // appends when the action is null, which covers a tool bar where it is not found.
    QAction* closeAction = nullptr;
    for (QAction* a : toolBar->actions())
        if (toolBar->widgetForAction(a) == closeButton)
            closeAction = a;
    toolBar->insertWidget(closeAction, b);
    connect(b, &QToolButton::clicked, this, [f = std::move(onClick)] {
        if (f)
            f();
    });
    return b;
}

bool QueryListFrm::pickParty()
{
    if (!m_desc.party.pick)
        return false;
    QString id, text;
    // A cancelled pick returns before anything is stored, so the earlier party and its text stay.
    if (!m_desc.party.pick(this, id, text))
        return false;
    m_partyId = id;
    // Stored trimmed because shownPartyId compares it with the trimmed text of the edit.
    m_partyText = text.trimmed();
    partyEdit->setText(text);
    return true;
}

bool QueryListFrm::resolveParty()
{
    QString id, text;
    bool one = false;
    try {
        // A true result fills in the party directly, and a false one opens the picker with the
        // typed text still in the edit. An exception is shown and counts as not settled, so run()
        // stops.
        one = m_desc.party.resolve(partyEdit->text().trimmed(), id, text);
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
        return false;
    }
    if (!one)
        return pickParty();
    m_partyId = id;
    m_partyText = text.trimmed();
    partyEdit->setText(text);
    return true;
}

QString QueryListFrm::shownPartyId() const
{
    // The id counts only while the edit still shows the text it was stored with. After "ABC" is
    // picked with id 7, changing the text to "ABCD" gives an empty id, and typing "ABC" again
    // gives 7.
    const QString shown = partyEdit->text().trimmed();
    return !shown.isEmpty() && shown == m_partyText ? m_partyId : QString();
}

bool QueryListFrm::settleParty()
{
    // An empty edit means no party is asked for and needs no settling, nor does a text whose id is
    // known. Any other text has to be resolved or picked first, and false stops the run.
    if (!partyEdit || partyEdit->text().trimmed().isEmpty() || !shownPartyId().isEmpty())
        return true;
    return m_desc.party.resolve ? resolveParty() : pickParty();
}

void QueryListFrm::fillCombos()
{
    for (int i = 0; i < comboBoxes.size(); ++i) {
        const QueryListCombo& c = m_desc.combos[i];
        // A box without a fill function keeps the items it got in build().
        if (!c.fill)
            continue;
        QComboBox* box = comboBoxes[i];
        box->clear();
        for (const auto& [text, data] : c.fill())
            box->addItem(text, data);
        box->setCurrentIndex(box->count() == 0 ? -1 : qBound(0, c.initial, box->count() - 1));
    }
}

void QueryListFrm::loadTree()
{
    LoadGoodsCategories();
    // Repainting is held back while the nodes are replaced and expanded, and is switched on again
    // at the end.
    categoryTree->setUpdatesEnabled(false);
    categoryTree->clear();
    auto* root = new QTreeWidgetItem(categoryTree, {m_desc.tree.rootText});
    FillCategoryTree(QStringLiteral("0"), root, categoryTree);
    categoryTree->expandAll();
    // The root has no parent, so values() reports no category while it is current.
    categoryTree->setCurrentItem(root);
    categoryTree->setUpdatesEnabled(true);
}

void QueryListFrm::showEvent(QShowEvent* event)
{
    TBaseFrm::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Those and later shows must not reset the filters a person has set.
    if (event->spontaneous() || m_shown)
        return;
    m_shown = true;
    fillCombos();
    if (categoryTree)
        loadTree();
    if (presetBox) {
        // the first preset, its dates from today as the window shows
        const QSignalBlocker block(presetBox);
        // The preset is applied directly because its handler is blocked here. Unblocked, a change
        // of index could run the query once more beside the run below.
        presetBox->setCurrentIndex(0);
        applyPreset(presetBox, fromDate, toDate, m_desc.dates.monthly);
    }
    if (m_desc.runOnShow)
        run(false);
    if (m_desc.applyRights)
        ApplyRights(this);
}

QueryListValues QueryListFrm::values() const
{
    QueryListValues v;
    // Both pickers are created together, so one test covers both.
    if (fromDate) {
        v.from = fromDate->date();
        v.to = toDate->date();
    }
    if (searchEdit)
        v.text = searchEdit->text().trimmed();
    for (QComboBox* box : comboBoxes) {
        v.combos << box->currentIndex();
        const QVariant data = box->currentData();
        // An item without data, such as the plain texts from the description, reports its text
        // instead. The two lists get one entry per box, in the same order.
        v.comboData << (data.isValid() ? data : QVariant(box->currentText()));
    }
    if (categoryTree) {
        const QTreeWidgetItem* node = categoryTree->currentItem();
        // Only nodes below the root stand for a category.
        if (node && node->parent()) {
            v.categoryId = node->data(0, CategoryIdRole).toString();
            v.categoryHasChildren = node->childCount() > 0;
        }
    }
    if (partyEdit) {
        v.partyId = shownPartyId();
        v.partyText = partyEdit->text().trimmed();
    }
    // Comes last, so a derived form can add its own values or change those gathered above.
    readValues(v);
    return v;
}

void QueryListFrm::readValues(QueryListValues&) const {}

void QueryListFrm::runQuery()
{
    run(false);
}

void QueryListFrm::run(bool fromTree)
{
    // Stops a pending pause, or a run started by Enter or a button would be followed by a second
    // one from the timer.
    if (searchPause)
        searchPause->stop();
    // An unsettled party leaves the list as it was.
    if (!settleParty())
        return;
    QueryListValues v = values();
    v.fromTree = fromTree;
    try {
        const Statement st = m_desc.statement(v);
        // The sort is read before setQuery and put back after it, so the column order a person
        // chose carries over to the new query.
        const QString sortField = m_model->sortField();
        const Qt::SortOrder sortOrder = m_model->sortOrder();
        m_model->setQuery(st.sql, st.params, m_desc.keyField, m_desc.order);
        if (!sortField.isEmpty())
            m_model->setSort(sortField, sortOrder);
        // Attached after setQuery, so a first run that throws leaves the grid without a source
        // model and rowCount() at 0. Later runs find it attached and skip this.
        if (m_grid->sourceModel() != m_model)
            m_grid->setSourceModel(m_model);
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
        return;
    }
    // Reached only when nothing threw, so a failed run keeps the values of the run before and
    // emits no signal.
    m_lastValues = v;
    emit queried();
}

void QueryListFrm::showError(const QString& text)
{
    MsgBox::error(this, text);
}

int QueryListFrm::rowCount() const
{
    return m_grid->sourceModel() ? m_grid->rowCount() : 0;
}

QVariant QueryListFrm::currentValue(const QString& field) const
{
    // The grid is asked only when it has rows; otherwise the caller gets an invalid value.
    return rowCount() > 0 ? m_grid->currentValue(field) : QVariant();
}

void QueryListFrm::exportList()
{
    if (rowCount() == 0)
        return;
    try {
        // The returned file name is not used, so a cancelled export ends without a message, while
        // a failed write arrives as an exception and is shown.
        ExportGrid(m_grid);
    } catch (const std::exception& e) {
        MsgBox::error(this, QString::fromUtf8(e.what()));
    }
}

bool QueryListFrm::prepareReport(Report& report) const
{
    // False means there is nothing to print, and the report is left untouched.
    if (rowCount() == 0)
        return false;
    if (m_desc.templateFile.isEmpty()) {
        report = m_grid->printReport(m_desc.printTitle);
        return true;
    }
    // No separator is added after AppPath, so it has to end in one.
    const QString path = AppPath + QStringLiteral("report/") + m_desc.templateFile;
    if (!QFileInfo::exists(path))
        throw ReportError(QStringLiteral("找不到报表模板 ") + QDir::toNativeSeparators(path));
    report.clearDatasets();
    report.setDataset(m_desc.datasetName, std::make_shared<QueryModelDataset>(*m_model));
    report.loadFromFile(path);
    if (m_desc.printValue) {
        const QueryListValues v = values();
        auto handler = m_desc.printValue;
        // The values and the function are copied into the handler, so it can be called after this
        // method has returned. An invalid result makes it return false.
        report.setValueHandler([v, handler](const QString& name, QVariant& value) {
            value = handler(v, name);
            return value.isValid();
        });
    }
    return true;
}

void QueryListFrm::printList()
{
    if (rowCount() == 0)
        return;
    // Without a template the grid prints itself; prepareReport has the matching branch for callers
    // that want the report object.
    if (m_desc.templateFile.isEmpty()) {
        m_grid->print(m_desc.printTitle);
        return;
    }
    try {
        Report report;
        if (prepareReport(report))
            ReportPreview::showReport(report, this);
    } catch (const std::exception& e) {
        // An exception with a blank text still gives the general message, without an empty second
        // line.
        const QString reason = QString::fromUtf8(e.what()).trimmed();
        MsgBox::error(this, reason.isEmpty() ? QStringLiteral("打印出错！")
                                             : QStringLiteral("打印出错！\n") + reason);
    }
}

// Turns the column descriptions into grid columns and collects what the model needs to know: the
// money fields and the fields to sum.
void setUpListGrid(DataGrid* grid, QueryModel* model, const QVector<QueryListColumn>& listColumns)
{
    QVector<DataGridColumn> columns;
    QStringList money;
    QStringList sums;
    bool footers = false;
    for (const QueryListColumn& c : listColumns) {
        DataGridColumn col;
        col.field = c.field;
        col.title = c.title;
        col.width = c.width;
        col.displayFormat = c.format;
        col.footer = c.footer;
        col.footerText = c.footerText;
        columns << col;
        // One column with a footer is enough to show the footer row.
        footers = footers || c.footer != FooterKind::None;
        if (c.footer == FooterKind::Sum)
            sums << c.field;
        // U+FFE5 is the fullwidth yen sign, so a format such as "￥0.00" marks a money field even
        // when the flag is not set.
        if (c.money || c.format.contains(QChar(0xFFE5)))
            money << c.field;
    }
    model->setMoneyFields(money);
    // Only the sums a footer shows: the count pass reads no column it does not need.
    model->setSumFields(sums);
    grid->setColumns(columns);
    grid->setReadOnly(true);
    grid->setFooterVisible(footers);
}

} // namespace tp
