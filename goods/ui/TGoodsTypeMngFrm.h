#pragma once

#include "TBaseFrm.h"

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

    void RefreshCategoryTree();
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
// sibling; in edit mode a new parent moves the category with its subtree.
class TEdtGoodsTypeFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TEdtGoodsTypeFrm(QWidget* parent = nullptr);

    QString OldCategoryId;

public slots:
    void BitBtn1Click();
    void Label1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void FormKeyDown(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool editMode() const;
    void FormShow();
    void parentChosen();
    QString nextIdFor(const QString& parentId);

    TreeCombo* parentCombo;
    QLabel* parentLabel;
    TZemLabeledEdit* idEdit;
    TZemLabeledEdit* nameEdit;
    QPushButton* saveButton;
    QString m_parentId; // the chosen parent, empty for the top level
    bool m_filling = false;
};

void ShowGoodsTypeMng(QWidget* parent);
