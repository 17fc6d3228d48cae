#pragma once

#include "TBaseFrm.h"

class QLabel;
class QPlainTextEdit;

// The program's version and where to get help.
class TAboutFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TAboutFrm(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* versionPanel = nullptr; // Panel1
};

// Runs one SQL statement the administrator types.
class TSqlFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TSqlFrm(QWidget* parent = nullptr);

public slots:
    void Button1Click();

private:
    QPlainTextEdit* sqlMemo = nullptr; // SynMemo1
    QPushButton* runButton = nullptr;  // Button1
};
