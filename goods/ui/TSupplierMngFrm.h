#pragma once

#include "QueryListFrm.h"
#include "TEditorFrm.h"

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

// "供应商资料管理": every supplier in a grid, with add, edit, delete (refused for a supplier
// that a document or a hung bill names), export and print.
class TSupplierMngFrm : public tp::QueryListFrm
{
    Q_OBJECT
public:
    explicit TSupplierMngFrm(QWidget* parent = nullptr);

    // Reads every supplier again; `keepId` (else the supplier shown) stays current.
    void RefreshSupplierList(const QString& keepId = QString());
    // Opens the editor modally: mode 0 adds, 1 edits the current row.
    void OpenSupplierEditor(int mode);

public slots:
    void ToolButton1Click(); // 添加
    void ToolButton2Click(); // 修改
    void ToolButton3Click(); // 删除
    void ToolButton4Click(); // 导出
    void ToolButton5Click(); // 打印
};

// Creates the supplier list, shows it modally and frees it.
void ShowSupplierMng(QWidget* parent = nullptr);

// "供应商资料编辑": adds suppliers (tag 0; stays open, cleared, for the next one) or edits the
// one of EditSupplierId (tag 1; closes after the save). Each save is reported by saved(id).
class TSupplierEditFrm : public TEditorFrm
{
    Q_OBJECT
public:
    explicit TSupplierEditFrm(QWidget* parent = nullptr);

    QString EditSupplierId;

public slots:
    void BitBtn1Click(); // 保存

protected:
    void FormShow() override;
    void clearInputs() override;

private:
    void nameChanged();

    QTabWidget* pages;
    QLineEdit* idEdit;
    QLineEdit* nameEdit;
    QLineEdit* shortCodeEdit;
    QDateEdit* joinDate;
    QLineEdit* areaEdit;
    QLineEdit* bankEdit;
    QLineEdit* accountEdit;
    QLineEdit* taxCodeEdit;
    QPlainTextEdit* remarkMemo;
    QLineEdit* linkerEdit;
    QLineEdit* telEdit;
    QLineEdit* mobileEdit;
    QLineEdit* faxEdit;
    QLineEdit* addressEdit;
    QLineEdit* postcodeEdit;
    QLineEdit* homepageEdit;
    QLineEdit* emailEdit;
    QPushButton* saveButton;
    QPushButton* cancelButton;
};
