#pragma once

#include "TBaseFrm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The prompt on closing: back up and exit, exit without a backup, or stay.
class TExitHintFrm : public TBaseFrm
{
    Q_OBJECT
public:
    // Modal results: backup and exit, exit without backup, stay.
    enum Result { BackupAndExit = 1, Cancel = 2, ExitWithoutBackup = 5 };

    explicit TExitHintFrm(QWidget* parent = nullptr);

    // The backup folder shown and chosen.
    void setBackupFolder(const QString& folder);
    QString backupFolder() const;

    // Esc and the close box answer "stay".
    void reject() override { done(Cancel); }

public slots:
    void SpeedButton1Click();

private:
    QLabel* hintLabel = nullptr;
    QLineEdit* folderEdit = nullptr; // the backup folder
    QToolButton* browseButton = nullptr;
    QPushButton* backupExitButton = nullptr; // 备份退出
    QPushButton* exitButton = nullptr;       // 直接退出
    QPushButton* cancelButton = nullptr;     // 取消
};
