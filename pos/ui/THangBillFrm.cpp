/*
 * Lists suspended bills in a modal dialog and recalls the picked one into the caller's session.
 * Showing the dialog fills the list and restores the member check box from setup.ini, and typing
 * in the search box replaces the rows with the matches. Confirming only stores a key in
 * m_pickedKey and closes. The recall runs afterwards from chooseAndRecallHungBill, while the
 * dialog object still exists, because it needs both that key and the check box state.
 */
#include "THangBillFrm.h"

#include "AppGlobals.h"
#include "DataGrid.h"
#include "IniFile.h"
#include "QueryRoutines.h"
#include "RecordsetModel.h"
#include "StoredCheck.h"
#include "TZemLabeledEdit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

THangBillFrm::THangBillFrm(tp::pos::PosSession& session, QWidget* parent)
    : TBaseFrm(parent), m_session(session),
      m_ini(std::make_unique<tp::IniFile>(AppPath + QStringLiteral("setup.ini")))
{
    setObjectName(QStringLiteral("HangBillFrm"));
    setWindowTitle(QStringLiteral("挂单列表"));

    searchEdit = new TZemLabeledEdit(this);
    searchEdit->setObjectName(QStringLiteral("LabeledEdit1"));
    searchEdit->setCaption(QStringLiteral("查找（会员名称、会员编号）："));

    billsModel = new tp::RecordsetModel(this);
    billsModel->setObjectName(QStringLiteral("ADOQuery1"));
    billGrid = new tp::DataGrid(this);
    billGrid->setObjectName(QStringLiteral("DBGridEh1"));
    billGrid->setReadOnly(true);
    billGrid->addColumn(QStringLiteral("transdate"), QStringLiteral("挂单时间"), 160);
    billGrid->setColumnFooter(QStringLiteral("transdate"), tp::FooterKind::Count,
                              QStringLiteral("合计：0条记录"));
    billGrid->addColumn(QStringLiteral("mname"), QStringLiteral("会员名称"), 160);
    billGrid->addColumn(QStringLiteral("transcode"), QStringLiteral("单号"));
    // The bill number stays out of sight. BitBtn1Click reads it from the model, not from a visible
    // cell.
    billGrid->setColumnVisible(QStringLiteral("transcode"), false);
    billGrid->setSourceModel(billsModel);

    allOfMemberBox = new QCheckBox(QStringLiteral("取同一会员的所有挂单信息"), this);
    allOfMemberBox->setObjectName(QStringLiteral("CheckBox1"));
    chooseButton = new QPushButton(QStringLiteral("选择"), this);
    chooseButton->setObjectName(QStringLiteral("BitBtn1"));
    chooseButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("取消"), this);
    cancelButton->setObjectName(QStringLiteral("BitBtn2"));

    connect(searchEdit, &QLineEdit::textChanged, this, &THangBillFrm::SearchHungBills);
    // Connected to clicked, which setChecked does not emit, so restoring the box in showEvent does
    // not write the setting back.
    connect(allOfMemberBox, &QCheckBox::clicked, this, &THangBillFrm::CheckBox1Click);
    connect(chooseButton, &QPushButton::clicked, this, &THangBillFrm::BitBtn1Click);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(billGrid, &tp::DataGrid::rowDoubleClicked, this, &THangBillFrm::BitBtn1Click);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(searchEdit->EditLabel());
    layout->addWidget(searchEdit);
    layout->addWidget(billGrid, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(allOfMemberBox);
    buttons->addStretch(1);
    buttons->addWidget(chooseButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);
    resize(460, 380);
}

THangBillFrm::~THangBillFrm() = default;

bool THangBillFrm::allOfMember() const
{
    return allOfMemberBox->isChecked();
}

void THangBillFrm::showEvent(QShowEvent* event)
{
    TBaseFrm::showEvent(event);
    LoadHungBills();
    // A missing getallhung entry counts as unchecked.
    allOfMemberBox->setChecked(m_ini->readBool(QStringLiteral("setup"), QStringLiteral("getallhung"), false));
    searchEdit->setFocus();
}

void THangBillFrm::LoadHungBills()
{
    billsModel->setRecordset(tp::pos::LoadHungBills(tp::dataModuleConnection()));
}

void THangBillFrm::SearchHungBills(const QString& text)
{
    billsModel->setRecordset(tp::pos::SearchHungBills(tp::dataModuleConnection(), text));
}

void THangBillFrm::CheckBox1Click(bool checked)
{
    // Qt has already flipped the box when clicked arrives, so !checked is the state before the
    // click.
    tp::storeCheckState(allOfMemberBox, !checked, [this](bool on) {
        m_ini->writeBool(QStringLiteral("setup"), QStringLiteral("getallhung"), on);
    });
}

void THangBillFrm::BitBtn1Click()
{
    // With no rows there is nothing to pick, so the dialog stays open.
    if (billsModel->rowCount() == 0)
        return;
    // A negative result means no current row, and the first one is taken: -1 becomes row 0.
    int row = billGrid->currentSourceRow();
    if (row < 0)
        row = 0;
    // The key's meaning depends on the check box: csid when checked, transcode otherwise.
    // recallPicked reads the same box again to tell recallHungBill which kind it gets, so the box
    // must not change between the two calls.
    m_pickedKey =
        billsModel->fieldValue(row, allOfMember() ? QStringLiteral("csid") : QStringLiteral("transcode"))
            .toString();
    accept();
}

tp::pos::RecallResult THangBillFrm::recallPicked()
{
    return tp::pos::recallHungBill(tp::currentShop(), m_session, m_pickedKey, allOfMember());
}

tp::pos::RecallResult chooseAndRecallHungBill(QWidget* parent, tp::pos::PosSession& session, bool* chosen)
{
    THangBillFrm dlg(session, parent);
    const bool ok = dlg.exec() == QDialog::Accepted;
    // chosen is optional. It is set before the early return, so a caller can tell a cancelled list
    // from a recall that gave an empty result.
    if (chosen)
        *chosen = ok;
    if (!ok)
        return {};
    return dlg.recallPicked();
}
