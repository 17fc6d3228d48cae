#pragma once

#include "TBaseFrm.h"

class QLabel;
class QLineEdit;

// Asks for the backup file to write (mode 0) or to restore from (mode 1).
class TBackDBFrm : public TBaseFrm
{
    Q_OBJECT
public:
    // mode 0: backup, the file proposed in `backupFolder`; 1: restore.
    TBackDBFrm(int mode, const QString& backupFolder, QWidget* parent = nullptr);

    // The chosen file, trimmed.
    QString fileName() const;
    void setFileName(const QString& name);

public slots:
    void SpeedButton1Click();
    void BitBtn1Click();

protected:
    void FormKeyDown(QKeyEvent* event) override;

private:
    int m_mode;
    QLabel* fileLabel = nullptr;
    QLineEdit* fileEdit = nullptr;       // LabeledEdit1
    QPushButton* browseButton = nullptr; // SpeedButton1
    QPushButton* startButton = nullptr;  // BitBtn1
};
