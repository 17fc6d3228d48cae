#include "THangBillFrm.h"

#include "AppGlobals.h"
#include "DataGrid.h"
#include "IniFile.h"
#include "QueryRoutines.h"
#include "RecordsetModel.h"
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

    LabeledEdit1 = new TZemLabeledEdit(this);
    LabeledEdit1->setObjectName(QStringLiteral("LabeledEdit1"));
    LabeledEdit1->setCaption(QStringLiteral("查找（会员名称、会员编号）："));

    ADOQuery1 = new tp::RecordsetModel(this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    DBGridEh1 = new tp::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setReadOnly(true);
    DBGridEh1->addColumn(QStringLiteral("transdate"), QStringLiteral("挂单时间"), 160);
    DBGridEh1->setColumnFooter(QStringLiteral("transdate"), tp::FooterKind::Count,
                               QStringLiteral("合计：0条记录"));
    DBGridEh1->addColumn(QStringLiteral("mname"), QStringLiteral("会员名称"), 160);
    DBGridEh1->addColumn(QStringLiteral("transcode"), QStringLiteral("单号"));
    DBGridEh1->setColumnVisible(QStringLiteral("transcode"), false);
    DBGridEh1->setSourceModel(ADOQuery1);

    CheckBox1 = new QCheckBox(QStringLiteral("取同一会员的所有挂单信息"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    BitBtn1 = new QPushButton(QStringLiteral("选择"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));

    connect(LabeledEdit1, &QLineEdit::textChanged, this, &THangBillFrm::SearchHungBills);
    connect(CheckBox1, &QCheckBox::clicked, this, &THangBillFrm::CheckBox1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &THangBillFrm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGridEh1, &tp::DataGrid::rowDoubleClicked, this, &THangBillFrm::BitBtn1Click);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabeledEdit1->EditLabel());
    layout->addWidget(LabeledEdit1);
    layout->addWidget(DBGridEh1, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(CheckBox1);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    resize(460, 380);
}

THangBillFrm::~THangBillFrm() = default;

bool THangBillFrm::allOfMember() const
{
    return CheckBox1->isChecked();
}

void THangBillFrm::showEvent(QShowEvent* event)
{
    TBaseFrm::showEvent(event);
    LoadHungBills();
    CheckBox1->setChecked(m_ini->readBool(QStringLiteral("setup"), QStringLiteral("getallhung"), false));
    LabeledEdit1->setFocus();
}

void THangBillFrm::LoadHungBills()
{
    ADOQuery1->setRecordset(tp::pos::LoadHungBills(tp::dataModuleConnection()));
}

void THangBillFrm::SearchHungBills(const QString& text)
{
    ADOQuery1->setRecordset(tp::pos::SearchHungBills(tp::dataModuleConnection(), text));
}

void THangBillFrm::CheckBox1Click(bool checked)
{
    m_ini->writeBool(QStringLiteral("setup"), QStringLiteral("getallhung"), checked);
}

void THangBillFrm::BitBtn1Click()
{
    if (ADOQuery1->rowCount() == 0)
        return;
    int row = DBGridEh1->currentSourceRow();
    if (row < 0)
        row = 0;
    PickedKey =
        ADOQuery1->fieldValue(row, allOfMember() ? QStringLiteral("csid") : QStringLiteral("transcode"))
            .toString();
    accept();
}

tp::pos::RecallResult THangBillFrm::recallPicked()
{
    return tp::pos::recallHungBill(tp::currentShop(), m_session, PickedKey, allOfMember());
}

tp::pos::RecallResult chooseAndRecallHungBill(QWidget* parent, tp::pos::PosSession& session, bool* chosen)
{
    THangBillFrm dlg(session, parent);
    const bool ok = dlg.exec() == QDialog::Accepted;
    if (chosen)
        *chosen = ok;
    if (!ok)
        return {};
    return dlg.recallPicked();
}
