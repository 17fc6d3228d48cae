#pragma once

#include "TBaseFrm.h"

class QToolButton;
class TZemLabeledEdit;

namespace tp
{
class DataGrid;
class RecordsetModel;
} // namespace tp

// The pay modes: add, change and delete those the shop added.
class TPayModeFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TPayModeFrm(QWidget* parent = nullptr);

    void RefreshPayModes();
    QString currentPayModeId() const;
    // Makes the pay mode's row current.
    void selectPayMode(const QString& pmid);

public slots:
    void ToolButton1Click(); // add
    void ToolButton2Click(); // edit
    void ToolButton3Click(); // delete

private:
    void ShowPayModeEditor(int mode);

    QToolButton* addButton = nullptr;    // ToolButton1
    QToolButton* editButton = nullptr;   // ToolButton2
    QToolButton* deleteButton = nullptr; // ToolButton3
    QToolButton* closeButton = nullptr;  // ToolButton4
    tp::DataGrid* payModeGrid = nullptr; // DBGridEh1
    tp::RecordsetModel* m_model = nullptr;
};

// Adds pay modes (staying open for the next) or renames one.
class TEdtPayMdFrm : public TBaseFrm
{
    Q_OBJECT
public:
    // mode 0 adds; 1 renames `pmid`, showing `name`.
    TEdtPayMdFrm(int mode, const QString& pmid, const QString& name, QWidget* parent = nullptr);

signals:
    // A pay mode was saved: the list refreshes and keeps its row.
    void saved(const QString& pmid);

public slots:
    void BitBtn1Click();

private:
    int m_mode;
    QString m_pmid;
    TZemLabeledEdit* nameEdit = nullptr; // LabeledEdit1
    QPushButton* saveButton = nullptr;   // BitBtn1
};
