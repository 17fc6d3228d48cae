#pragma once

#include <QDialog>
#include <functional>

class QProgressBar;
class QPushButton;
class QTableWidget;
class TACategoryPanel;
class TAEditPanel;
class TButton;

// Imports contacts from the first sheet of a workbook (columns "联系人" and "联系电话") into
// the recipient list of the window that opened it, one `addRecipient` call per contact.
class TImportFrm : public QDialog
{
    Q_OBJECT
public:
    using AddRecipient = std::function<void(const QString& mobile, const QString& name)>;
    TImportFrm(QWidget* parent, AddRecipient addRecipient);

    // Answers the open dialog in place of the user (tests); empty: the real dialog.
    using OpenDialogHook = std::function<QString()>;
    static void setOpenDialogHook(OpenDialogHook hook);

    QString fileName() const;

public slots:
    void AEditPanel1LabelOnClick();
    void AEditPanel1LabValueOnClick();
    void Button1Click();

private:
    void showSheet();

    AddRecipient m_addRecipient;
    TACategoryPanel* filePanel = nullptr;     // ACategoryPanel1
    TAEditPanel* fileEdit = nullptr;          // AEditPanel1
    TACategoryPanel* contentPanel = nullptr;  // ACategoryPanel2
    QTableWidget* sheetGrid = nullptr;        // DBGridEh1
    TACategoryPanel* progressPanel = nullptr; // ACategoryPanel3
    QProgressBar* progressGauge = nullptr;    // Gauge1
    TButton* importButton = nullptr;          // Button1
    QPushButton* templateButton = nullptr;    // hidden
};
