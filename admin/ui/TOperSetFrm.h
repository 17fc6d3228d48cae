#pragma once

#include "TBaseFrm.h"

#include <QString>
#include <QStringList>

class QCheckBox;
class QPlainTextEdit;
class QToolButton;
class TCheckTree;
class TZemLabeledEdit;

namespace tp
{
class DataGrid;
class RecordsetModel;
} // namespace tp

// The rights text of a tree: the ids of its checked nodes, in the tree's order (partly
// checked parents are left out).
QString GetRights(const TCheckTree* tree);
// Shows an operator's stored rights: every node unchecked, then each stored id checked (its
// parents follow as the tree cascades).
void SetRights(TCheckTree* tree, const QString& operId);

// The operators with the rights of the one clicked; adds, changes, disables and deletes them.
class TOperSetFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TOperSetFrm(QWidget* parent = nullptr);

    void RefreshOperList();
    // The operator of the current row (empty without rows).
    QString currentOperId() const;
    // Makes the operator's row current (and shows its rights).
    void selectOperator(const QString& operId);
    TCheckTree* rightsTree() const { return rightsTreeView; }

public slots:
    void FormShow();
    void ToolButton1Click(); // add
    void ToolButton2Click(); // delete
    void ToolButton3Click(); // disable or enable
    void ToolButton4Click(); // edit
    void rowClicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowOperEditor(int mode);

    QToolButton* addButton = nullptr;     // ToolButton1
    QToolButton* editButton = nullptr;    // ToolButton4
    QToolButton* deleteButton = nullptr;  // ToolButton2
    QToolButton* toggleButton = nullptr;  // ToolButton3
    QToolButton* closeButton = nullptr;   // ToolButton7
    tp::DataGrid* operatorGrid = nullptr; // DBGridEh1
    tp::RecordsetModel* m_model = nullptr;
    TCheckTree* rightsTreeView = nullptr; // CheckTree1
    bool m_treeLocked = false;
    bool m_shown = false;
};

// Adds an operator (and stays open for the next) or changes one.
class TAddOperFrm : public TBaseFrm
{
    Q_OBJECT
public:
    // mode 0 adds, 1 edits `operId`; the rights tree is a copy of `source`.
    TAddOperFrm(int mode, const QString& operId, const TCheckTree* source, QWidget* parent = nullptr);

    TCheckTree* rightsTree() const { return rightsTreeView; }

signals:
    // An operator was saved: the list refreshes and keeps its row.
    void saved(const QString& operId);

public slots:
    void BitBtn1Click();

private:
    int m_mode;
    QString m_operId;
    bool m_lockTree = false;
    TZemLabeledEdit* idEdit = nullptr;       // ZemLabeledEdit1
    TZemLabeledEdit* nameEdit = nullptr;     // ZemLabeledEdit2
    TZemLabeledEdit* passwordEdit = nullptr; // ZemLabeledEdit3
    TZemLabeledEdit* confirmEdit = nullptr;  // ZemLabeledEdit4
    TZemLabeledEdit* telEdit = nullptr;      // ZemLabeledEdit5
    QPlainTextEdit* remarkMemo = nullptr;    // Memo1
    QCheckBox* webCheck = nullptr;           // CheckBox1
    TCheckTree* rightsTreeView = nullptr;    // CT_Rights
    QPushButton* saveButton = nullptr;       // BitBtn1
};
