/*
 * Manages operators: a grid lists them, a check tree beside it shows the stored rights of the row
 * clicked, and a modal editor adds or changes one. Node ids tie the trees to the stored rights:
 * SetRights checks nodes by id and GetRights gathers the ids back into one text. The list's tree
 * is for viewing, so m_treeLocked has to be cleared before the code changes its states and set
 * again afterwards. The editor clones that tree, which FormShow must therefore have filled first.
 * After a save the editor's signal makes the list requery and select the saved operator.
 */
#include "TOperSetFrm.h"

#include "AppGlobals.h"
#include "ApplyRights.h"
#include "CategoryTrees.h"
#include "DataGrid.h"
#include "MsgBox.h"
#include "Operators.h"
#include "QueryRoutines.h"
#include "RecordsetModel.h"
#include "SharedRoutines.h"
#include "ShowOutcome.h"
#include "TCheckTree.h"
#include "TZemLabeledEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace
{
// The id sits in the item's data of column 0, which QTreeWidgetItem::clone copies, so the editor's
// cloned nodes yield the same ids as the list's.
QString nodeId(const QTreeWidgetItem* node)
{
    return node->data(0, CategoryIdRole).toString();
}

// While `locked` is set, the tree refuses every change of a state.
void lockTree(TCheckTree* tree, const bool* locked)
{
    // The flag is read through the pointer at each signal, so flipping the form's member takes
    // effect at once without reconnecting. The bool must stay valid as long as the tree can
    // signal; both callers pass a member of the form that owns the tree.
    QObject::connect(tree, &TCheckTree::stateChanging, tree,
                     [locked](QTreeWidgetItem*, TCheckTree::TCheckCheckState, bool* allow) {
                         if (*locked)
                             *allow = false;
                     });
}
} // namespace

QString GetRights(const TCheckTree* tree)
{
    QStringList ids;
    // The iterator has no constructor for a const tree, hence the cast; the loop only reads.
    for (QTreeWidgetItemIterator it(const_cast<TCheckTree*>(tree)); *it; ++it)
        if (tree->itemState(*it) == TCheckTree::csChecked)
            ids << nodeId(*it);
    return tp::admin::rightsText(ids);
}

void SetRights(TCheckTree* tree, const QString& operId)
{
    // Clearing first keeps the previous operator's checks from lingering, also when the return
    // below finds no stored rights. A locked tree would refuse these changes, so the caller
    // unlocks it beforehand.
    tree->SetAllItemStates(TCheckTree::csUnchecked);
    const QStringList ids = tp::admin::storedRights(tp::dataModuleConnection(), operId);
    if (ids.isEmpty())
        return;
    // The loop walks the nodes, not the ids, so a stored id that has no node in the tree is passed
    // over without a message.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (ids.contains(nodeId(*it)))
            tree->SetItemState(tree->indexOfNode(*it), TCheckTree::csChecked);
}

// Builds the widgets and connections only; the operators and the rights tree are loaded by
// FormShow, on the first show event.
TOperSetFrm::TOperSetFrm(QWidget* parent) : TBaseFrm(parent)
{
    setObjectName(QStringLiteral("OperSetFrm"));
    setWindowTitle(QStringLiteral("操作员设置"));
    resize(860, 520);
    auto* bar = new QToolBar(this);
    addButton = addToolBarButton(bar, "ToolButton1", QStringLiteral("添加"));
    editButton = addToolBarButton(bar, "ToolButton4", QStringLiteral("修改"));
    deleteButton = addToolBarButton(bar, "ToolButton2", QStringLiteral("删除"));
    toggleButton = addToolBarButton(bar, "ToolButton3", QStringLiteral("停用"));
    closeButton = addToolBarButton(bar, "ToolButton7", QStringLiteral("返回系统"));

    m_model = new tp::RecordsetModel(this);
    operatorGrid = new tp::DataGrid(this);
    operatorGrid->setObjectName(QStringLiteral("DBGridEh1"));
    operatorGrid->setSourceModel(m_model);
    QVector<tp::DataGridColumn> columns;
    const char* fields[][2] = {{"operid", "编号"},
                               {"opername", "名称"},
                               {"isoper", "可用状态"},
                               {"tel", "联系电话"},
                               {"remark", "备注"}};
    const int widths[] = {70, 110, 70, 110, 160};
    // The two arrays are joined by index, so they must keep the same length and order: i = 2 gives
    // isoper a width of 70.
    for (int i = 0; i < 5; ++i) {
        tp::DataGridColumn c;
        c.field = QLatin1String(fields[i][0]);
        c.title = QString::fromUtf8(fields[i][1]);
        c.width = widths[i];
        columns << c;
    }
    // From here columns are addressed by position: operid carries the footer caption, opername the
    // count, and isoper the check box. Reordering the field table above would move these settings
    // to other fields.
    columns[0].footer = tp::FooterKind::Text;
    columns[0].footerText = QStringLiteral("共有：");
    columns[1].footer = tp::FooterKind::Count;
    columns[2].checkBox = true;
    operatorGrid->setColumns(columns);

    auto* group = new QGroupBox(QStringLiteral("操作员权限"), this);
    rightsTreeView = new TCheckTree(group);
    rightsTreeView->setObjectName(QStringLiteral("CheckTree1"));
    rightsTreeView->setHeaderHidden(true);
    lockTree(rightsTreeView, &m_treeLocked);
    auto* g = new QVBoxLayout(group);
    g->addWidget(rightsTreeView);

    auto* body = new QHBoxLayout();
    body->addWidget(operatorGrid, 3);
    body->addWidget(group, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addLayout(body, 1);

    connect(addButton, &QToolButton::clicked, this, &TOperSetFrm::ToolButton1Click);
    connect(editButton, &QToolButton::clicked, this, &TOperSetFrm::ToolButton4Click);
    connect(deleteButton, &QToolButton::clicked, this, &TOperSetFrm::ToolButton2Click);
    connect(toggleButton, &QToolButton::clicked, this, &TOperSetFrm::ToolButton3Click);
    connect(closeButton, &QToolButton::clicked, this, &QDialog::reject);
    connect(operatorGrid->view(), &QTableView::clicked, this, &TOperSetFrm::rowClicked);
}

void TOperSetFrm::showEvent(QShowEvent* event)
{
    TBaseFrm::showEvent(event);
    // A window can receive several show events, for instance when hidden and shown again. The flag
    // limits the loading to the first, so the tree is not rebuilt and its checks are not lost
    // later.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TOperSetFrm::FormShow()
{
    // Unlocked while the tree is built and locked again at the end; from then on rights can be
    // looked at here but changed only in the editor.
    m_treeLocked = false;
    RefreshOperList();
    LoadRightsInfo();
    rightsTreeView->clear();
    FillRightsTree(QStringLiteral("0"), nullptr, rightsTreeView);
    // The array and its count are reset together, and only once FillRightsTree has run.
    CategoryArray.clear();
    CategoryCount = 0;
    rightsTreeView->ExpandAll();
    m_treeLocked = true;
}

void TOperSetFrm::RefreshOperList()
{
    // The row is remembered by position, not by operator. With five rows and index 4 current, a
    // deletion leaves four rows, 4 < 4 fails and nothing is restored; with index 1 current,
    // whatever row now stands at 1 becomes current. A negative index means there was no current
    // row.
    const int row = operatorGrid->currentSourceRow();
    m_model->setRecordset(tp::admin::operatorList(tp::dataModuleConnection()));
    if (row >= 0 && row < m_model->rowCount())
        operatorGrid->setCurrentSourceRow(row);
}

QString TOperSetFrm::currentOperId() const
{
    return operatorGrid->currentValue(QStringLiteral("operid")).toString();
}

void TOperSetFrm::selectOperator(const QString& operId)
{
    // Both sides go through nocaseKey because the id may come from the editor as the user typed
    // it. If no row matches, the current row and the rights shown stay as they are.
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (tp::nocaseKey(m_model->fieldValue(r, QStringLiteral("operid")).toString()) ==
            tp::nocaseKey(operId)) {
            operatorGrid->setCurrentSourceRow(r);
            // Setting the row from code does not emit the view's clicked signal, so the toggle
            // button and the rights are brought up to date by hand.
            rowClicked();
            return;
        }
}

void TOperSetFrm::rowClicked()
{
    if (operatorGrid->rowCount() == 0)
        return;
    const bool active = tp::variantFlag(operatorGrid->currentValue(QStringLiteral("isoper")));
    toggleButton->setText(active ? QStringLiteral("停用") : QStringLiteral("启用"));
    // The tag tells ToolButton3Click which way to switch: an active operator gets tag 0, to
    // disable, and an inactive one tag 1, to enable.
    tp::setTag(toggleButton, active ? 0 : 1);
    // The lock is lifted just for SetRights, which otherwise could not change a single node.
    m_treeLocked = false;
    SetRights(rightsTreeView, currentOperId());
    m_treeLocked = true;
}

void TOperSetFrm::ToolButton3Click()
{
    if (operatorGrid->rowCount() == 0)
        return;
    const QString id = currentOperId();
    // Only the row's id is passed through nocaseKey, so administratorId() has to return its value
    // already in that form for the comparison to hold. The administrator is turned away before any
    // question is asked.
    if (tp::nocaseKey(id) == tp::admin::administratorId()) {
        tp::MsgBox::error(this, QStringLiteral("您无权停用此操作员！"));
        return;
    }
    const bool enable = tp::tagOf(toggleButton) == 1;
    const QString name = operatorGrid->currentValue(QStringLiteral("opername")).toString();
    if (!tp::MsgBox::question(
            this, (enable ? QStringLiteral("确定启用操作员【") : QStringLiteral("确定停用操作员【")) + name +
                      QStringLiteral("】吗？")))
        return;
    if (tp::showOutcome(this, tp::admin::setOperatorActive(tp::dataModuleConnection(), id, enable)))
        RefreshOperList();
}

void TOperSetFrm::ToolButton2Click()
{
    if (operatorGrid->rowCount() == 0)
        return;
    const QString id = currentOperId();
    tp::Connection& db = tp::dataModuleConnection();
    // Checked before the question, so the user is not asked to confirm a deletion that would be
    // refused. deleteOperator reports an outcome of its own, and the list is requeried only if
    // that succeeds.
    if (!tp::showOutcome(this, tp::admin::checkOperatorDelete(db, id)))
        return;
    if (!tp::MsgBox::question(this, QStringLiteral("是否确定删除？"), tp::MsgBox::defaultCaption(),
                              QMessageBox::No))
        return;
    if (tp::showOutcome(this, tp::admin::deleteOperator(db, id)))
        RefreshOperList();
}

void TOperSetFrm::ToolButton4Click()
{
    // Without rows currentOperId() is empty, and the editor would open in edit mode for no
    // operator.
    if (operatorGrid->rowCount() > 0)
        ShowOperEditor(1);
}

void TOperSetFrm::ToolButton1Click()
{
    ShowOperEditor(0);
}

void TOperSetFrm::ShowOperEditor(int mode)
{
    // The editor lives on the stack and exec() blocks until it closes, so saved arrives while it
    // is still open: once per operator in add mode, where several can be entered in a row.
    TAddOperFrm editor(mode, mode == 1 ? currentOperId() : QString(), rightsTreeView, this);
    connect(&editor, &TAddOperFrm::saved, this, [this](const QString& id) {
        // The requery must come first: a newly added operator is not in the model until then, and
        // selectOperator would find no row.
        RefreshOperList();
        selectOperator(id);
    });
    editor.exec();
}

// Builds the form, clones the rights tree, then either loads the operator (mode 1) or clears the
// copied checks (any other mode). The tree starts unlocked, since m_lockTree is set only for the
// administrator, at the very end.
TAddOperFrm::TAddOperFrm(int mode, const QString& operId, const TCheckTree* source, QWidget* parent)
    : TBaseFrm(parent), m_mode(mode), m_operId(operId)
{
    setObjectName(QStringLiteral("AddOperFrm"));
    setWindowTitle(QStringLiteral("添加操作员"));
    tp::setTag(this, mode);
    idEdit = TZemLabeledEdit::create(this, "ZemLabeledEdit1", QStringLiteral("操作员编号："));
    nameEdit = TZemLabeledEdit::create(this, "ZemLabeledEdit2", QStringLiteral("操作员名称："));
    passwordEdit = TZemLabeledEdit::create(this, "ZemLabeledEdit3", QStringLiteral("操作员密码："));
    confirmEdit = TZemLabeledEdit::create(this, "ZemLabeledEdit4", QStringLiteral("密码确认："));
    passwordEdit->setEchoMode(QLineEdit::Password);
    confirmEdit->setEchoMode(QLineEdit::Password);
    telEdit = TZemLabeledEdit::create(this, "ZemLabeledEdit5", QStringLiteral("联系电话："));
    remarkMemo = new QPlainTextEdit(this);
    remarkMemo->setObjectName(QStringLiteral("Memo1"));
    remarkMemo->setFixedHeight(60);
    webCheck = new QCheckBox(QStringLiteral("允许使用WEB查询"), this);
    webCheck->setObjectName(QStringLiteral("CheckBox1"));
    auto* group = new QGroupBox(QStringLiteral("操作员权限"), this);
    rightsTreeView = new TCheckTree(group);
    rightsTreeView->setObjectName(QStringLiteral("CT_Rights"));
    rightsTreeView->setHeaderHidden(true);
    lockTree(rightsTreeView, &m_lockTree);
    auto* g = new QVBoxLayout(group);
    g->addWidget(rightsTreeView);

    auto* fields = new QGridLayout();
    int r = 0;
    // The label uses r and the edit r++, so both land in one row. After the five fields r is 5,
    // the row shared by the remark label and its memo; the check box follows in row 6.
    for (TZemLabeledEdit* e : {idEdit, nameEdit, passwordEdit, confirmEdit, telEdit}) {
        fields->addWidget(e->EditLabel(), r, 0);
        fields->addWidget(e, r++, 1);
    }
    fields->addWidget(new QLabel(QStringLiteral("备注信息："), this), r, 0, Qt::AlignTop);
    fields->addWidget(remarkMemo, r++, 1);
    fields->addWidget(webCheck, r++, 1);
    auto* body = new QHBoxLayout();
    body->addLayout(fields, 1);
    body->addWidget(group, 1);
    QHBoxLayout* buttons = confirmCancelRow(QStringLiteral("确定"), saveButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    resize(640, 420);
    setEnterKeyNext({idEdit, nameEdit, passwordEdit, confirmEdit, telEdit});
    connect(saveButton, &QPushButton::clicked, this, &TAddOperFrm::BitBtn1Click);

    // The list's tree, copied with its ids.
    if (source)
        for (int i = 0; i < source->topLevelItemCount(); ++i)
            rightsTreeView->addTopLevelItem(source->topLevelItem(i)->clone());
    // With a null source the tree stays empty, and GetRights would then collect no ids.
    rightsTreeView->expandAll();

    if (mode == 1) {
        // The id is fixed when editing; BitBtn1Click takes it from m_operId, not from this field.
        idEdit->setDisableFocus(true);
        idEdit->setReadOnly(true);
        idEdit->setText(operId);
        const tp::Recordset rs =
            OpenQuery(QStringLiteral("select * from operinfo where operid=:wid"), {operId});
        // If the recordset tests false, the fields just stay blank. The password fields are never
        // filled from the record.
        if (rs) {
            nameEdit->setText(rs.str(QStringLiteral("opername")));
            telEdit->setText(rs.str(QStringLiteral("tel")));
            remarkMemo->setPlainText(rs.str(QStringLiteral("remark")));
            webCheck->setChecked(tp::variantFlag(rs.value(QStringLiteral("usedweb"))));
        }
        SetRights(rightsTreeView, operId);
        if (tp::nocaseKey(operId) == tp::admin::administratorId()) {
            nameEdit->setDisableFocus(true);
            nameEdit->setReadOnly(true);
            // The administrator is shown with all rights, whatever SetRights found stored. The
            // lock has to come after this call, or the tree would refuse the checks.
            rightsTreeView->SetAllItemStates(TCheckTree::csChecked);
            m_lockTree = true;
        }
    } else {
        // The clones carry the checks of the operator last shown in the list; without this a new
        // operator would start with those rights.
        rightsTreeView->SetAllItemStates(TCheckTree::csUnchecked);
    }
}

void TAddOperFrm::BitBtn1Click()
{
    tp::admin::OperatorInput in;
    in.adding = m_mode == 0;
    // In edit mode the id given at construction is used, so the row addressed cannot differ from
    // the one the editor was opened for.
    in.id = m_mode == 0 ? idEdit->text() : m_operId;
    in.name = nameEdit->text();
    in.password = passwordEdit->text();
    in.confirm = confirmEdit->text();
    in.tel = telEdit->text();
    in.remark = remarkMemo->toPlainText();
    in.rights = GetRights(rightsTreeView);
    in.usedweb = webCheck->isChecked();
    // On a refusal the dialog stays open with the input untouched, so it can be corrected and
    // saved again.
    if (!tp::showOutcome(this, tp::admin::saveOperator(tp::dataModuleConnection(), in)))
        return;
    // Trimmed so that blanks typed around the id do not spoil the search in selectOperator: " 05 "
    // is announced as "05".
    emit saved(in.id.trimmed());
    if (m_mode == 1) {
        accept();
        return;
    }
    // Only adding gets here: the form is emptied and stays open for the next operator, starting at
    // the id.
    ClearControls(this);
    idEdit->setFocus();
}
