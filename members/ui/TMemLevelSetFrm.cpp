/*
 * Maintains the member levels with two dialogs: a list that adds, edits and deletes, and an editor
 * for one level. The list opens the editor with a tag, 0 to add and 1 to edit, and in the second
 * case also sets LevelId; the editor's loading, saving and closing depend on that tag. Each save
 * emits the level's id, which the list uses to reload and return to that row. Deleting is checked
 * first, then confirmed, then carried out.
 */
#include "TMemLevelSetFrm.h"

#include "ApplyRights.h"
#include "DataGrid.h"
#include "ListRows.h"
#include "MemberLevels.h"
#include "MemberUi.h"
#include "MsgBox.h"
#include "RecordsetModel.h"
#include "ShowOutcome.h"
#include "TZemNumEdit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace tp::members;

TMemLevelSetFrm::TMemLevelSetFrm(QWidget* parent) : TBaseFrm(parent)
{
    setObjectName(QStringLiteral("MemLevelSetFrm"));
    setWindowTitle(QStringLiteral("会员级别设置"));
    auto* bar = new QToolBar(this);
    auto* add = addToolBarButton(bar, "ToolButton1", QStringLiteral("添加"));
    auto* edit = addToolBarButton(bar, "ToolButton2", QStringLiteral("修改"));
    auto* del = addToolBarButton(bar, "ToolButton3", QStringLiteral("删除"));
    auto* close = addToolBarButton(bar, "ToolButton7", QStringLiteral("返回系统"));
    levels = new tp::RecordsetModel(this);
    levelGrid = new tp::DataGrid(this);
    levelGrid->setObjectName(QStringLiteral("DBGridEh1"));
    levelGrid->addColumn(QStringLiteral("levelname"), QStringLiteral("级别名称"), 150);
    levelGrid->addColumn(QStringLiteral("mrebate"), QStringLiteral("折扣"), 80);
    levelGrid->addColumn(QStringLiteral("updatepoint"), QStringLiteral("升级积分"), 80);
    // Hidden from the user but needed in the grid: editing and deleting read the current row's id
    // from this column.
    levelGrid->addColumn(QStringLiteral("levelid"), QStringLiteral("ID号"), 60).visible = false;
    levelGrid->setColumnFooter(QStringLiteral("levelname"), tp::FooterKind::Count,
                               QStringLiteral("共有记录：0条"));
    levelGrid->setSourceModel(levels);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(levelGrid, 1);
    resize(460, 360);
    connect(add, &QToolButton::clicked, this, [this] { EditLevel(0); });
    connect(edit, &QToolButton::clicked, this, [this] {
        // With an empty list there is no current row to take an id from.
        if (levelGrid->rowCount() > 0)
            EditLevel(1);
    });
    connect(levelGrid, &tp::DataGrid::rowDoubleClicked, this, [this] { EditLevel(1); });
    connect(del, &QToolButton::clicked, this, &TMemLevelSetFrm::ToolButton3Click);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
}

void TMemLevelSetFrm::ShowMemLevelSet(QWidget* parent)
{
    TMemLevelSetFrm frm(parent);
    frm.exec();
}

void TMemLevelSetFrm::showEvent(QShowEvent* event)
{
    TBaseFrm::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimized window is
    // restored; the list is loaded only when the program shows the dialog.
    if (!event->spontaneous())
        RefreshLevelList();
}

// Reloads the levels and passes keepId as the levelid of the row to return to. The editor's saved
// signal supplies that id; after a delete the call is made without one.
void TMemLevelSetFrm::RefreshLevelList(const QString& keepId)
{
    guarded(this, [&] {
        tp::showRowsKeeping(levelGrid, levels,
                            tp::currentShop().db.query(QStringLiteral("select * from memlevel")),
                            QStringLiteral("levelid"), keepId);
    });
}

void TMemLevelSetFrm::EditLevel(int mode)
{
    TEditLevelFrm editor(this);
    // Tag and LevelId must be set before exec(), because the editor's showEvent uses both to load
    // the level.
    tp::setTag(&editor, mode);
    // The list reloads behind the open editor after each save, so several levels added in a row
    // appear one by one.
    connect(&editor, &TEditLevelFrm::saved, this, &TMemLevelSetFrm::RefreshLevelList);
    if (mode == 1)
        editor.LevelId = tp::variantText(levelGrid->currentValue(QStringLiteral("levelid")));
    editor.exec();
}

void TMemLevelSetFrm::ToolButton3Click()
{
    if (levelGrid->rowCount() == 0)
        return;
    // Read once, so the check and the delete work on the same level.
    const QString id = tp::variantText(levelGrid->currentValue(QStringLiteral("levelid")));
    guarded(this, [&] {
        // Checked before the question, so the user is not asked to confirm a delete that would be
        // refused.
        const tp::Outcome o = checkDeleteLevel(tp::currentShop(), id);
        if (!o.ok) {
            tp::showOutcome(this, o);
            return;
        }
        if (!tp::MsgBox::question(this, QStringLiteral("确定要删除此级别吗？"), tp::MsgBox::defaultCaption(),
                                  QMessageBox::No))
            return;
        deleteLevel(tp::currentShop(), id);
        RefreshLevelList();
    });
}

TEditLevelFrm::TEditLevelFrm(QWidget* parent) : TBaseFrm(parent)
{
    setObjectName(QStringLiteral("EditLevelFrm"));
    setWindowTitle(QStringLiteral("会员级别编辑"));
    nameEdit = new QLineEdit(this);
    nameEdit->setObjectName(QStringLiteral("Edit1"));
    rebateEdit = new TZemNumEdit(this);
    rebateEdit->setObjectName(QStringLiteral("ZemNumEdit1"));
    rebateEdit->setValueType(TZemNumEdit::vtFloat);
    // The discount is a factor with 1 as its highest value, which is also the value a new level
    // starts with.
    rebateEdit->setMaxValue(1);
    rebateEdit->setValue(1);
    pointsEdit = new TZemNumEdit(this);
    pointsEdit->setObjectName(QStringLiteral("ZemNumEdit2"));
    pointsEdit->setMaxValue(1e9);
    auto* form = new QFormLayout();
    form->addRow(QStringLiteral("级别名称："), nameEdit);
    form->addRow(QStringLiteral("折      扣："), rebateEdit);
    form->addRow(QStringLiteral("升级积分："), pointsEdit);
    QPushButton* save = nullptr;
    QHBoxLayout* buttons = confirmCancelRow(QStringLiteral("保存"), save);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setEnterKeyNext({nameEdit, rebateEdit, pointsEdit});
    connect(save, &QPushButton::clicked, this, &TEditLevelFrm::BitBtn1Click);
}

void TEditLevelFrm::showEvent(QShowEvent* event)
{
    TBaseFrm::showEvent(event);
    // Adding starts from the constructor's values. Skipping spontaneous shows also keeps a
    // restored window from loading over what the user has typed.
    if (event->spontaneous() || tp::tagOf(this) != 1)
        return;
    guarded(this, [&] {
        const tp::Recordset rs = tp::currentShop().db.query(
            QStringLiteral("Select * from memlevel where levelid=:lid"), {LevelId});
        // If the level no longer exists, the fields keep their starting values.
        if (rs.rowCount() == 0)
            return;
        nameEdit->setText(rs.str(QStringLiteral("levelname")));
        rebateEdit->setValue(rs.num(QStringLiteral("mrebate")));
        pointsEdit->setValue(rs.num(QStringLiteral("updatepoint")));
    });
}

// Saves the input and then either closes or gets ready for another level, depending on the tag.
void TEditLevelFrm::BitBtn1Click()
{
    LevelInput in;
    // An empty id stands for a new level.
    in.levelid = tp::tagOf(this) == 1 ? LevelId : QString();
    in.name = nameEdit->text();
    in.rebate = rebateEdit->value();
    in.points = pointsEdit->value();
    // Trimming serves this test only: a name of blanks is refused, while any other goes to
    // saveLevel as typed.
    if (in.name.trimmed().isEmpty()) {
        tp::showOutcome(this,
                        tp::Outcome::refuse(QStringLiteral("请填写级别名称！"), QStringLiteral("Edit1")));
        return;
    }
    // Zero is allowed but must be confirmed; a "no" returns to the discount with the input intact.
    if (in.rebate == 0 && !tp::MsgBox::question(this, QStringLiteral("折扣为零，是否继续？"))) {
        rebateEdit->setFocus();
        return;
    }
    QString savedId;
    const tp::Outcome o = saveLevel(tp::currentShop(), in, &savedId);
    if (!o.ok) {
        tp::showOutcome(this, o);
        return;
    }
    // Sent before the message, so the list is already up to date while the message is open.
    emit saved(savedId);
    tp::MsgBox::information(this, QStringLiteral("操作完成！"));
    // An edit is finished after one save, while adding stays open and returns to the starting
    // values: no name, discount 1, points 0.
    if (tp::tagOf(this) == 1) {
        accept();
        return;
    }
    nameEdit->clear();
    rebateEdit->setValue(1);
    pointsEdit->setValue(0);
    nameEdit->setFocus();
}
