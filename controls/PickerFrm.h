#pragma once

#include "Recordset.h"
#include "TBaseFrm.h"

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tp
{
class DataGrid;
class RecordsetModel;
} // namespace tp

// What the pickers share: a search text, a grid of the matches, "选择" and "取消", and a note
// when more rows match than the grid lists. Enter in the text moves to the grid, Enter or a
// double click in the grid chooses its current row, Up and Down move to the grid.
class PickerFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit PickerFrm(QWidget* parent = nullptr);

    // Sets the search text (before exec(), to start with a search).
    void setSearchText(const QString& text);

    // Every match of the last search, also those beyond the rows listed.
    int matchCount() const { return m_total; }

public slots:
    // Closes accepted on the current row; without rows the dialog stays open.
    void BitBtn1Click();

protected:
    // Shows a search result: its rows, the count of every match in the footer text pattern
    // of `footerField`, and the note naming the kind of row ("商品", "会员").
    void showMatches(const tp::Recordset& rows, int total, const QString& footerField,
                     const QString& footerPattern, const QString& noun);
    // "万能模糊查询：", the search text and the hint of what it matches, for the top of the form.
    QHBoxLayout* searchRow(const QString& hint);
    // The note and the two buttons, for the bottom of the form.
    QHBoxLayout* buttonRow();
    void FormKeyDown(QKeyEvent* event) override;
    // Enter in the search text, before the focus moves to the grid.
    virtual void editEnter() {}

    bool gridHasRows() const;
    bool gridHasFocus() const;
    void focusGrid();

    QLineEdit* searchEdit = nullptr;
    tp::DataGrid* matchGrid = nullptr;
    tp::RecordsetModel* matchModel = nullptr;
    QLabel* moreLabel = nullptr;         // shown when more rows match than the grid lists
    QPushButton* chooseButton = nullptr; // 选择
    QPushButton* cancelButton = nullptr; // 取消

private:
    int m_total = 0;
};
