/*
 * Lists the pay modes in a grid and adds, renames or deletes them through the tp::admin calls,
 * which judge whether a change is allowed. The grid's current row supplies the id to work on, so
 * editing and deleting do nothing on an empty grid. A small modal editor takes the name, and after
 * each save its signal makes the list requery and then select the saved row.
 */
#include "TPayModeFrm.h"

#include "ApplyRights.h"
#include "DataGrid.h"
#include "PayModes.h"
#include "QueryRoutines.h"
#include "RecordsetModel.h"
#include "ShowOutcome.h"
#include "TZemLabeledEdit.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TPayModeFrm::TPayModeFrm(QWidget* parent) : TBaseFrm(parent)
{
    setObjectName(QStringLiteral("PayModeFrm"));
    setWindowTitle(QStringLiteral("付款方式"));
    resize(420, 420);
    auto* bar = new QToolBar(this);
    addButton = addToolBarButton(bar, "ToolButton1", QStringLiteral("添加"), 310);
    editButton = addToolBarButton(bar, "ToolButton2", QStringLiteral("修改"), 311);
    deleteButton = addToolBarButton(bar, "ToolButton3", QStringLiteral("删除"), 312);
    closeButton = addToolBarButton(bar, "ToolButton4", QStringLiteral("返回系统"));
    m_model = new tp::RecordsetModel(this);
    payModeGrid = new tp::DataGrid(this);
    payModeGrid->setObjectName(QStringLiteral("DBGridEh1"));
    payModeGrid->setSourceModel(m_model);
    QVector<tp::DataGridColumn> columns(2);
    columns[0].field = QStringLiteral("pmid");
    columns[0].title = QStringLiteral("编号");
    // The id column is hidden from the user, but its field is what currentPayModeId and
    // selectPayMode work with.
    columns[0].visible = false;
    columns[1].field = QStringLiteral("paymode");
    columns[1].title = QStringLiteral("付款方式");
    columns[1].width = 300;
    columns[1].footer = tp::FooterKind::Count;
    columns[1].footerText = QStringLiteral("共有记录：0条");
    payModeGrid->setColumns(columns);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(payModeGrid, 1);
    connect(addButton, &QToolButton::clicked, this, &TPayModeFrm::ToolButton1Click);
    connect(editButton, &QToolButton::clicked, this, &TPayModeFrm::ToolButton2Click);
    connect(deleteButton, &QToolButton::clicked, this, &TPayModeFrm::ToolButton3Click);
    connect(closeButton, &QToolButton::clicked, this, &QDialog::reject);
    // Loaded last, when the model is attached to the grid and the columns are set.
    RefreshPayModes();
}

void TPayModeFrm::RefreshPayModes()
{
    m_model->setRecordset(tp::admin::payModeList(tp::dataModuleConnection()));
}

QString TPayModeFrm::currentPayModeId() const
{
    return payModeGrid->currentValue(QStringLiteral("pmid")).toString();
}

void TPayModeFrm::selectPayMode(const QString& pmid)
{
    // Ids are compared exactly, as both come from the database calls. If none matches, the current
    // row is left alone.
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_model->fieldValue(r, QStringLiteral("pmid")).toString() == pmid) {
            payModeGrid->setCurrentSourceRow(r);
            return;
        }
}

void TPayModeFrm::ToolButton1Click()
{
    ShowPayModeEditor(0);
}

void TPayModeFrm::ToolButton2Click()
{
    if (payModeGrid->rowCount() == 0)
        return;
    // Asked before the editor opens, so a pay mode that may not be changed is refused before the
    // user types a new name.
    if (tp::showOutcome(this, tp::admin::checkPayModeEdit(tp::dataModuleConnection(), currentPayModeId())))
        ShowPayModeEditor(1);
}

void TPayModeFrm::ToolButton3Click()
{
    if (payModeGrid->rowCount() == 0)
        return;
    // A refused deletion is reported by showOutcome and leaves the list as it is; only a
    // successful one requeries.
    if (tp::showOutcome(this, tp::admin::deletePayMode(tp::dataModuleConnection(), currentPayModeId())))
        RefreshPayModes();
}

void TPayModeFrm::ShowPayModeEditor(int mode)
{
    // Adding passes an empty id and an empty name; editing passes both from the current row, so
    // the old name is there to be changed.
    TEdtPayMdFrm editor(
        mode, mode == 1 ? currentPayModeId() : QString(),
        mode == 1 ? payModeGrid->currentValue(QStringLiteral("paymode")).toString() : QString(), this);
    connect(&editor, &TEdtPayMdFrm::saved, this, [this](const QString& pmid) {
        // Requery before selecting: a new pay mode has no row in the model until the list is read
        // again.
        RefreshPayModes();
        selectPayMode(pmid);
    });
    editor.exec();
}

TEdtPayMdFrm::TEdtPayMdFrm(int mode, const QString& pmid, const QString& name, QWidget* parent)
    : TBaseFrm(parent), m_mode(mode), m_pmid(pmid)
{
    setObjectName(QStringLiteral("EdtPayMdFrm"));
    setWindowTitle(QStringLiteral("付款方式编辑"));
    tp::setTag(this, mode);
    nameEdit = TZemLabeledEdit::create(this, "LabeledEdit1", QStringLiteral("付款方式："));
    nameEdit->setText(name);
    auto* row = new QHBoxLayout();
    row->addWidget(nameEdit->EditLabel());
    row->addWidget(nameEdit, 1);
    QHBoxLayout* buttons = confirmCancelRow(QStringLiteral("保存"), saveButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    setMinimumWidth(320);
    connect(saveButton, &QPushButton::clicked, this, &TEdtPayMdFrm::BitBtn1Click);
}

void TEdtPayMdFrm::BitBtn1Click()
{
    // Handed to savePayMode as an output: when adding, the id is not known beforehand, and the
    // list needs it to find the new row.
    QString id;
    const tp::Outcome o = tp::admin::savePayMode(tp::dataModuleConnection(), m_mode == 1 ? m_pmid : QString(),
                                                 nameEdit->text(), &id);
    if (!tp::showOutcome(this, o))
        return;
    // Cleared only after a success, so a refused name stays in the field for correction. In add
    // mode the dialog remains open with the empty field ready for the next name; a rename closes
    // it.
    nameEdit->clear();
    emit saved(id);
    if (m_mode == 1)
        accept();
}
