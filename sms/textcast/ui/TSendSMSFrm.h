#pragma once

#include "SmsGateway.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTimeEdit;
class QToolButton;
class TAEditPanel;
class TToolButton;

// The SMS sending window: recipients from the member queries or a workbook, the phone list, the
// message with its signature, the account's balance, the pay page, and the submission now or at
// a set time.
class TSendSMSFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TSendSMSFrm(QWidget* parent = nullptr);
    ~TSendSMSFrm() override;

    // Appends an unchecked recipient to the list (the workbook import adds its contacts here).
    void appendRecipient(const QString& mobile, const QString& name);

public slots:
    void FormShow();
    void LoadData(int index);
    void ComboBox1Change(int index);
    void CheckBox2Click(bool checked);
    void SpeedButton2Click();
    void SpeedButton3Click();
    void Memo1Change();
    void DateTimePicker2Change();
    void ToolButton1Click();
    void ToolButton2Click();
    void N5001Click();
    void ToolButton4Click();
    void ToolButton5Click();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    // Writes the signature when it changed (once, when the window closes).
    void FormDestroy();

    QComboBox* queryCombo = nullptr;          // ComboBox1
    QToolButton* addToListButton = nullptr;   // SpeedButton2
    QToolButton* importButton = nullptr;      // SpeedButton3
    QCheckBox* selectAllBox = nullptr;        // CheckBox2
    QListWidget* recipientList = nullptr;     // CheckListBox1
    QGroupBox* messageGroup = nullptr;        // GroupBox1
    QPlainTextEdit* messageEdit = nullptr;    // Memo1
    QCheckBox* timedBox = nullptr;            // CheckBox1
    QDateTimeEdit* sendDateEdit = nullptr;    // DateTimePicker1
    QTimeEdit* sendTimeEdit = nullptr;        // DateTimePicker2
    QLineEdit* signatureEdit = nullptr;       // LabeledEdit1
    QComboBox* phrasesCombo = nullptr;        // ComboBox2
    QToolButton* editPhrasesButton = nullptr; // SpeedButton1
    QPlainTextEdit* phoneListEdit = nullptr;  // Memo2
    TToolButton* accountButton = nullptr;     // ToolButton1
    TToolButton* balanceButton = nullptr;     // ToolButton2
    TToolButton* rechargeButton = nullptr;    // ToolButton3
    TToolButton* submitButton = nullptr;      // ToolButton4
    TToolButton* closeButton = nullptr;       // ToolButton5
    TAEditPanel* accountPanel = nullptr;      // AEditPanel2
    TAEditPanel* balancePanel = nullptr;      // AEditPanel1

    std::unique_ptr<tp::SendWebSericeSoap> m_gateway;
    QString m_payPageBase;
    bool m_signatureWritten = true; // nothing to write until the window was shown
};
