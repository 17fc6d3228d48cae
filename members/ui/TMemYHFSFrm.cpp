/*
 * Shows the bonus schemes of the memyh table in a modal list and edits one scheme at a time in a
 * second dialog. The list opens the editor with a tag, 0 to add or 1 to edit, and for an edit also
 * the scheme's id; the editor reads both when it is shown. After a save the editor emits the id,
 * and the list reloads behind it with that scheme current. The chosen kind decides which of the
 * editor's two groups accepts input.
 */
#include "TMemYHFSFrm.h"

#include "ApplyRights.h"
#include "DataGrid.h"
#include "ListRows.h"
#include "MemberLevels.h"
#include "MemberUi.h"
#include "MsgBox.h"
#include "RecordsetModel.h"
#include "ShowOutcome.h"
#include "TATCurrencyEdit.h"
#include "TZemLabeledEdit.h"
#include "TZemNumEdit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace tp::members;

TMemYHFSFrm::TMemYHFSFrm(QWidget* parent) : TBaseFrm(parent)
{
    setObjectName(QStringLiteral("MemYHFSFrm"));
    setWindowTitle(QStringLiteral("储值卡优惠方式"));
    auto* bar = new QToolBar(this);
    auto* add = addToolBarButton(bar, "ToolButton1", QStringLiteral("添加"));
    auto* edit = addToolBarButton(bar, "ToolButton2", QStringLiteral("修改"));
    auto* del = addToolBarButton(bar, "ToolButton3", QStringLiteral("删除"));
    auto* close = addToolBarButton(bar, "ToolButton7", QStringLiteral("返回系统"));
    schemes = new tp::RecordsetModel(this);
    schemeGrid = new tp::DataGrid(this);
    schemeGrid->setObjectName(QStringLiteral("DBGridEh1"));
    schemeGrid->addColumn(QStringLiteral("yhname"), QStringLiteral("优惠方式名称"), 150);
    schemeGrid->addColumn(QStringLiteral("category"), QStringLiteral("优惠方式"), 110);
    schemeGrid->addColumn(QStringLiteral("yhremark"), QStringLiteral("说明"), 220);
    schemeGrid->setColumnFooter(QStringLiteral("yhname"), tp::FooterKind::Count,
                                QStringLiteral("共有记录：0条"));
    schemeGrid->setSourceModel(schemes);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(schemeGrid, 1);
    resize(560, 360);
    connect(add, &QToolButton::clicked, this, [this] { EditScheme(0); });
    // The button can be pressed on an empty list, so it checks for a row first. The double click
    // below starts from a row and needs no such check.
    connect(edit, &QToolButton::clicked, this, [this] {
        if (schemeGrid->rowCount() > 0)
            EditScheme(1);
    });
    connect(schemeGrid, &tp::DataGrid::rowDoubleClicked, this, [this] { EditScheme(1); });
    connect(del, &QToolButton::clicked, this, &TMemYHFSFrm::ToolButton3Click);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
}

void TMemYHFSFrm::ShowMemYHFS(QWidget* parent)
{
    TMemYHFSFrm frm(parent);
    frm.exec();
}

void TMemYHFSFrm::showEvent(QShowEvent* event)
{
    TBaseFrm::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimized window is restored;
    // they do not reload the list.
    if (!event->spontaneous())
        RefreshSchemeList();
}

void TMemYHFSFrm::RefreshSchemeList(const QString& keepId)
{
    try {
        tp::showRowsKeeping(schemeGrid, schemes,
                            tp::currentShop().db.query(QStringLiteral("select * from memyh")),
                            QStringLiteral("yhid"), keepId);
    } catch (const std::exception&) {
        // The list keeps what it showed.
    }
}

// Mode becomes the editor's tag. Tag and SchemeId must be set before exec, because the editor's
// showEvent reads them to load the scheme. The saved signal goes straight to RefreshSchemeList,
// whose keepId is then the id just saved.
void TMemYHFSFrm::EditScheme(int mode)
{
    TYHEditFrm editor(this);
    tp::setTag(&editor, mode);
    connect(&editor, &TYHEditFrm::saved, this, &TMemYHFSFrm::RefreshSchemeList);
    // The grid has no yhid column; the value comes from the current row of the query all the same,
    // which therefore has to select that field.
    if (mode == 1)
        editor.SchemeId = tp::variantText(schemeGrid->currentValue(QStringLiteral("yhid")));
    editor.exec();
}

void TMemYHFSFrm::ToolButton3Click()
{
    if (schemeGrid->rowCount() == 0)
        return;
    const QString id = tp::variantText(schemeGrid->currentValue(QStringLiteral("yhid")));
    guarded(this, [&] {
        // Checked before the question, so a scheme that may not be deleted brings the reason
        // instead of a confirmation.
        const tp::Outcome o = checkDeleteScheme(tp::currentShop(), id);
        if (!o.ok) {
            tp::showOutcome(this, o);
            return;
        }
        if (!tp::MsgBox::question(this, QStringLiteral("确定删除此优惠方式吗？"),
                                  tp::MsgBox::defaultCaption(), QMessageBox::No))
            return;
        deleteScheme(tp::currentShop(), id);
        RefreshSchemeList();
    });
}

// Takes direct children alone, labels included. Widgets deeper down follow their parent's state in
// Qt, so switching them one by one is not needed and would override states a compound edit sets
// for itself.
void EnableGroupControls(QGroupBox* group, bool enabled)
{
    for (QWidget* w : group->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        w->setEnabled(enabled);
}

TYHEditFrm::TYHEditFrm(QWidget* parent) : TBaseFrm(parent)
{
    setObjectName(QStringLiteral("YHEditFrm"));
    setWindowTitle(QStringLiteral("优惠方式编辑"));
    kindCombo = new QComboBox(this);
    kindCombo->setObjectName(QStringLiteral("ComboBox1"));
    // The order of schemeKinds() matters: ComboBox1Change takes index 0 as the recharge bonus and
    // 1 as spending turned into cash, and the index is saved as the kind.
    kindCombo->addItems(schemeKinds());
    nameEdit = new TZemLabeledEdit(this);
    nameEdit->setObjectName(QStringLiteral("ZemLabeledEdit1"));
    nameEdit->setCaption(QStringLiteral("优惠名称："));
    auto* form = new QFormLayout();
    form->addRow(QStringLiteral("优惠方式："), kindCombo);
    form->addRow(nameEdit->EditLabel(), nameEdit);

    rechargeGroup = new QGroupBox(QStringLiteral("充值优惠"), this);
    rechargeGroup->setObjectName(QStringLiteral("GroupBox1"));
    auto* rg = new QHBoxLayout(rechargeGroup);
    rg->addWidget(new QLabel(QStringLiteral("实际充值金额=充值金额 X "), rechargeGroup));
    factorEdit = new TZemNumEdit(rechargeGroup);
    factorEdit->setObjectName(QStringLiteral("ZemNumEdit1"));
    // Allows fractions: by the formula in the label, a factor of 1.2 makes a recharge of 100 count
    // as 120. The starting value 1 adds nothing.
    factorEdit->setValueType(TZemNumEdit::vtFloat);
    factorEdit->setMaxValue(1000);
    factorEdit->setValue(1);
    rg->addWidget(factorEdit, 1);

    spendGroup = new QGroupBox(QStringLiteral("消费金额转现金"), this);
    spendGroup->setObjectName(QStringLiteral("GroupBox2"));
    auto* sg = new QFormLayout(spendGroup);
    spendEdit = new TATCurrencyEdit(spendGroup);
    spendEdit->setObjectName(QStringLiteral("ATCurrencyEdit1"));
    creditEdit = new TATCurrencyEdit(spendGroup);
    creditEdit->setObjectName(QStringLiteral("ATCurrencyEdit2"));
    sg->addRow(new QLabel(QStringLiteral("消费满："), spendGroup), spendEdit);
    sg->addRow(new QLabel(QStringLiteral("转现金："), spendGroup), creditEdit);

    QPushButton* save = nullptr;
    // Sets save through its reference parameter, so it has to run before save is connected below.
    QHBoxLayout* buttons = confirmCancelRow(QStringLiteral("保存"), save);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(rechargeGroup);
    layout->addWidget(spendGroup);
    layout->addLayout(buttons);
    setEnterKeyNext({kindCombo, nameEdit, factorEdit, spendEdit, creditEdit});
    // Connected after the combo was filled, so filling it did not call the slot. The direct call
    // at the end sets the groups for the first time.
    connect(kindCombo, &QComboBox::currentIndexChanged, this, &TYHEditFrm::ComboBox1Change);
    connect(save, &QPushButton::clicked, this, &TYHEditFrm::BitBtn1Click);
    ComboBox1Change();
}

// Opens the group that belongs to the kind and closes the other. With no kind selected the index
// is -1 and both are closed.
void TYHEditFrm::ComboBox1Change()
{
    EnableGroupControls(rechargeGroup, kindCombo->currentIndex() == 0);
    EnableGroupControls(spendGroup, kindCombo->currentIndex() == 1);
}

void TYHEditFrm::showEvent(QShowEvent* event)
{
    TBaseFrm::showEvent(event);
    if (event->spontaneous())
        return;
    // Read here and not in the constructor, since EditScheme sets the tag after the editor has
    // been built.
    const bool edit = tp::tagOf(this) == 1;
    if (edit)
        guarded(this, [&] {
            const tp::Recordset rs = tp::currentShop().db.query(
                QStringLiteral("select * from memyh where yhid=:yhid"), {SchemeId});
            // If the scheme is gone by now, the fields keep the values they had.
            if (rs.rowCount() == 0)
                return;
            // A category that is not in the list gives -1, which clears the selection and closes
            // both groups.
            kindCombo->setCurrentIndex(kindCombo->findText(rs.str(QStringLiteral("category"))));
            nameEdit->setText(rs.str(QStringLiteral("yhname")));
            factorEdit->setValue(rs.num(QStringLiteral("factmoney")));
            spendEdit->setValue(rs.num(QStringLiteral("summoney")));
            creditEdit->setValue(rs.num(QStringLiteral("addmoney")));
        });
    kindCombo->setEnabled(!edit);
    // Called directly because the combo signals just a change of index: a stored scheme of the
    // first kind leaves it at 0 and sends nothing.
    ComboBox1Change();
}

// Passes the fields of both groups whatever the kind, leaving the checks to saveScheme. If that
// refuses, the reason is shown and the dialog stays open with the input.
void TYHEditFrm::BitBtn1Click()
{
    SchemeInput in;
    const bool edit = tp::tagOf(this) == 1;
    // An empty id stands for a new scheme.
    in.yhid = edit ? SchemeId : QString();
    in.kind = kindCombo->currentIndex();
    in.name = nameEdit->text();
    in.factor = factorEdit->value();
    in.spend = spendEdit->value();
    in.credit = creditEdit->value();
    QString savedId;
    const tp::Outcome o = saveScheme(tp::currentShop(), in, &savedId);
    if (!o.ok) {
        tp::showOutcome(this, o);
        return;
    }
    // Sent before the dialog closes, so the list is already reloaded when an edit ends. After
    // adding, the dialog stays open with its fields as they are, ready for another scheme.
    emit saved(savedId);
    if (edit)
        accept();
}
