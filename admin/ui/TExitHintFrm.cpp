#include "TExitHintFrm.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

std::function<QString(QWidget*, const QString&)> TExitHintFrm::selectFolder = [](QWidget* parent,
                                                                                 const QString& start) {
    return QFileDialog::getExistingDirectory(parent, QStringLiteral("选择备份存放目录"), start);
};

TExitHintFrm::TExitHintFrm(QWidget* parent) : TBaseFrm(parent)
{
    setObjectName(QStringLiteral("ExitHintFrm"));
    setWindowTitle(QStringLiteral("退出软件"));
    Label1 = new QLabel(QStringLiteral("  推荐您在退出软件前备份数据，以免由于意外掉电\n"
                                       "等事故损坏当前使用的数据使您的损失降低到最低。"),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    LabeledEdit1 = new QLineEdit(this);
    LabeledEdit1->setObjectName(QStringLiteral("LabeledEdit1"));
    LabeledEdit1->setReadOnly(true);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    BitBtn1 = new QPushButton(QStringLiteral("备份退出"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("直接退出"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn3 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(BackupAndExit); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(ExitWithoutBackup); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { done(Cancel); });
    connect(SpeedButton1, &QToolButton::clicked, this, &TExitHintFrm::SpeedButton1Click);

    auto* path = new QHBoxLayout();
    path->addWidget(new QLabel(QStringLiteral("备份路径："), this));
    path->addWidget(LabeledEdit1, 1);
    path->addWidget(SpeedButton1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(path);
    layout->addLayout(buttons);
    setMinimumWidth(440);
}

void TExitHintFrm::SpeedButton1Click()
{
    const QString chosen = selectFolder(this, LabeledEdit1->text());
    if (!chosen.isEmpty())
        LabeledEdit1->setText(chosen);
}
