/*
 * Asks on leaving the program whether to back up first, and into which folder. The dialog makes no
 * backup itself: the button pressed ends it with its own result code, and the caller acts on that
 * code. The caller puts the folder in with setBackupFolder() before running the dialog and reads
 * it back with backupFolder() afterwards.
 */
#include "TExitHintFrm.h"
#include "TSysSetupFrm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TExitHintFrm::TExitHintFrm(QWidget* parent) : TBaseFrm(parent)
{
    setObjectName(QStringLiteral("ExitHintFrm"));
    setWindowTitle(QStringLiteral("退出软件"));
    hintLabel = new QLabel(QStringLiteral("  推荐您在退出软件前备份数据，以免由于意外掉电\n"
                                          "等事故损坏当前使用的数据使您的损失降低到最低。"),
                           this);
    hintLabel->setObjectName(QStringLiteral("Label1"));
    folderEdit = new QLineEdit(this);
    folderEdit->setObjectName(QStringLiteral("LabeledEdit1"));
    // Read-only, so a folder comes only from the caller or from the folder selection.
    folderEdit->setReadOnly(true);
    browseButton = new QToolButton(this);
    browseButton->setObjectName(QStringLiteral("SpeedButton1"));
    browseButton->setText(QStringLiteral("..."));
    backupExitButton = new QPushButton(QStringLiteral("备份退出"), this);
    backupExitButton->setObjectName(QStringLiteral("BitBtn1"));
    exitButton = new QPushButton(QStringLiteral("直接退出"), this);
    exitButton->setObjectName(QStringLiteral("BitBtn2"));
    cancelButton = new QPushButton(QStringLiteral("取消"), this);
    cancelButton->setObjectName(QStringLiteral("BitBtn3"));
    // Each button closes the dialog through done(), which makes its code the return value of
    // exec(). Plain accept and reject could not tell three choices apart.
    connect(backupExitButton, &QPushButton::clicked, this, [this] { done(BackupAndExit); });
    connect(exitButton, &QPushButton::clicked, this, [this] { done(ExitWithoutBackup); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { done(Cancel); });
    connect(browseButton, &QToolButton::clicked, this, &TExitHintFrm::SpeedButton1Click);

    auto* path = new QHBoxLayout();
    path->addWidget(new QLabel(QStringLiteral("备份路径："), this));
    path->addWidget(folderEdit, 1);
    path->addWidget(browseButton);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(backupExitButton);
    buttons->addWidget(exitButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hintLabel);
    layout->addLayout(path);
    layout->addLayout(buttons);
    setMinimumWidth(440);
}

void TExitHintFrm::SpeedButton1Click()
{
    // The backup folder is chosen as in the settings dialog.
    const QString chosen = tp::admin::selectBackupFolder(this, folderEdit->text());
    // An empty answer means no folder was selected, and the former one is kept.
    if (!chosen.isEmpty())
        folderEdit->setText(chosen);
}

void TExitHintFrm::setBackupFolder(const QString& folder)
{
    // Replaces the shown folder as given, without checking that it exists.
    folderEdit->setText(folder);
}

QString TExitHintFrm::backupFolder() const
{
    // The field keeps its text after the dialog has closed, so this still works once exec() has
    // returned, as long as the dialog object exists. It gives the folder alone, without a file
    // name.
    return folderEdit->text();
}
