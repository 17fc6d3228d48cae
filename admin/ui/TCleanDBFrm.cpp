/*
 * Lets the user choose what to clear from the database and runs the cleaning after a confirmation.
 * The ticked boxes are combined into one set of flags, which cleanDatabase() receives in a single
 * call together with the data module's connection. The box for all records controls the one for
 * business records, so the two cannot contradict each other. The dialog closes only when the
 * cleaning succeeded.
 */
#include "TCleanDBFrm.h"

#include "DatabaseAdmin.h"
#include "MsgBox.h"
#include "QueryRoutines.h"
#include "ShowOutcome.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TCleanDBFrm::TCleanDBFrm(QWidget* parent) : TBaseFrm(parent)
{
    setObjectName(QStringLiteral("CleanDBFrm"));
    setWindowTitle(QStringLiteral("数据库清理"));
    auto* help = new QGroupBox(QStringLiteral("数据库清理使用说明"), this);
    auto* note = new QLabel(QStringLiteral("数据库清理用于清除正式使用前录入的测试数据，清理后即可录入真实的"
                                           "营业数据；系统长期使用后，也可用它清理数据，重新开始使用。"),
                            help);
    note->setWordWrap(true);
    (new QVBoxLayout(help))->addWidget(note);
    pointsCheck = new QCheckBox(QStringLiteral("会员积分清零（仅清理会员积分）"), this);
    pointsCheck->setObjectName(QStringLiteral("CheckBox3"));
    businessCheck = new QCheckBox(QStringLiteral("清理所有业务记录（即：除基础资料外的所有数据）"), this);
    businessCheck->setObjectName(QStringLiteral("CheckBox1"));
    allCheck = new QCheckBox(QStringLiteral("清理所有记录 （即：清理除系统默认数据外所有数据）"), this);
    allCheck->setObjectName(QStringLiteral("CheckBox2"));
    runButton = new QPushButton(QStringLiteral("确定"), this);
    runButton->setObjectName(QStringLiteral("BitBtn1"));
    auto* closeButton = new QPushButton(QStringLiteral("关闭"), this);
    closeButton->setObjectName(QStringLiteral("BitBtn2"));
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(runButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(help);
    layout->addWidget(pointsCheck);
    layout->addWidget(businessCheck);
    layout->addWidget(allCheck);
    layout->addLayout(buttons);
    setMinimumWidth(440);
    connect(runButton, &QPushButton::clicked, this, &TCleanDBFrm::BitBtn1Click);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // The toggled signal is used because it also comes when the box is changed from code, which
    // keeps the business box in step in that case too.
    connect(allCheck, &QCheckBox::toggled, this, &TCleanDBFrm::CheckBox2Click);
}

void TCleanDBFrm::CheckBox2Click()
{
    // Clearing all records includes the business records, so that box is ticked and locked.
    // Unticking the box for all records unlocks it and also removes its tick, even if the user had
    // set it beforehand.
    businessCheck->setChecked(allCheck->isChecked());
    businessCheck->setEnabled(!allCheck->isChecked());
}

void TCleanDBFrm::BitBtn1Click()
{
    if (!tp::MsgBox::question(this, QStringLiteral("执行数据库清理后数据无法恢复，确定进行数据清理吗？"),
                              tp::MsgBox::defaultCaption(), QMessageBox::No))
        return;
    // Each scope adds its own flag. With points and all ticked, the business flag is set as well,
    // because its box follows the other. With nothing ticked the value stays 0, and
    // cleanDatabase() still gets the call and decides the outcome.
    int scopes = 0;
    if (pointsCheck->isChecked())
        scopes |= tp::admin::CleanPoints;
    if (allCheck->isChecked())
        scopes |= tp::admin::CleanAll;
    if (businessCheck->isChecked())
        scopes |= tp::admin::CleanBusiness;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const tp::Outcome o = tp::admin::cleanDatabase(tp::dataModuleConnection(), scopes);
    // The normal cursor comes back before the outcome is shown, so the message does not appear
    // under a wait cursor.
    QApplication::restoreOverrideCursor();
    // After a refusal or failure the dialog stays open with its ticks, ready for another try.
    if (tp::showOutcome(this, o))
        accept();
}
