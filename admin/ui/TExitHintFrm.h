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

    QLabel* Label1 = nullptr;
    QLineEdit* LabeledEdit1 = nullptr; // the backup folder
    QToolButton* SpeedButton1 = nullptr;
    QPushButton* BitBtn1 = nullptr; // 备份退出
    QPushButton* BitBtn2 = nullptr; // 直接退出
    QPushButton* BitBtn3 = nullptr; // 取消

    // Picks a folder; answers nothing when the browser is cancelled. Tests replace it.
    static std::function<QString(QWidget*, const QString&)> selectFolder;

    // Esc and the close box answer "stay".
    void reject() override { done(Cancel); }

public slots:
    void SpeedButton1Click();
};
