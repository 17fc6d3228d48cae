#pragma once

#include "TEditorFrm.h"

class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidget;
class TZemLabeledEdit;
class TreeCombo;

// "商品类别设置": the category tree with its id column; adds and edits through the editor,
// deletes a category without sub-categories or goods.
class TGoodsTypeMngFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TGoodsTypeMngFrm(QWidget* parent = nullptr);

    // Reloads the tree; `keepId` (else the focused category) stays current.
    void RefreshCategoryTree(const QString& keepId = QString());
    void OpenCategoryEditor(int mode);
    // The focused category (empty id when none): id, name and parent id.
    QString focusedId() const;
    QString focusedName() const;
    QString focusedParentId() const;

public slots:
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTreeWidget* tree;
};

// "商品类别编辑": a category's parent, id and name. In add mode it stays open for the next
// sibling; in edit mode (tag 1, the category given by editCategory) a new parent moves the
// category with its subtree. Each save is reported by saved(id).
class TEdtGoodsTypeFrm : public TEditorFrm
{
    Q_OBJECT
public:
    explicit TEdtGoodsTypeFrm(QWidget* parent = nullptr);

    // The category edit mode shows (before show()).
    void editCategory(const QString& id, const QString& name, const QString& parentId);

    QString OldCategoryId;

public slots:
    void BitBtn1Click();
    void Label1Click();

protected:
    void FormShow() override;
    void clearInputs() override;
    void FormKeyDown(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void parentChosen();
    QString nextIdFor(const QString& parentId);

    TreeCombo* parentCombo;
    QLabel* parentLabel;
    TZemLabeledEdit* idEdit;
    TZemLabeledEdit* nameEdit;
    QPushButton* saveButton;
    QString m_parentId;     // the chosen parent, empty for the top level
    QString m_editName;     // edit mode: the category's name
    QString m_editParentId; // and its parent
    bool m_filling = false;
};

void ShowGoodsTypeMng(QWidget* parent);
