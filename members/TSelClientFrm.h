#pragma once

#include "MemberSearch.h"
#include "TBaseFrm.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tp {
class DataGrid;
class RecordsetModel;
} // namespace tp

// The member picker: lists the members matching a free search text, searching again at
// every change of the text; "选择" (or Enter / a double click in the grid) closes it accepted
// on the current row. The caller may set Edit1's text before exec() and reads
// selectedMemberId() / selectedMemberName() when it was accepted.
class TSelClientFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TSelClientFrm(QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;
    tp::DataGrid* DBGridEh1 = nullptr;
    tp::RecordsetModel* ADOQuery1 = nullptr;
    QLabel* lblMore = nullptr;      // shown when more members match than the grid lists
    QPushButton* BitBtn1 = nullptr; // 选择
    QPushButton* BitBtn2 = nullptr; // 取消

    // memid / mname of the grid's current row (empty without rows).
    QString selectedMemberId() const;
    QString selectedMemberName() const;
    // Every match of the last search, also those beyond the rows listed.
    int matchCount() const { return m_total; }

    void Search(const QString& text);

public slots:
    void BitBtn1Click();
    void Edit1Change();

protected:
    void showEvent(QShowEvent* event) override;
    void FormKeyDown(QKeyEvent* event) override;

private:
    bool gridHasRows() const;
    bool gridHasFocus() const;
    void focusGrid();

    int m_total = 0;
};
