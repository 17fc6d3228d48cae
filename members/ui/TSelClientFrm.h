#pragma once

#include "MemberSearch.h"
#include "PickerFrm.h"

// The member picker: lists the members matching a free search text, searching again at
// every change of the text; "选择" (or Enter / a double click in the grid) closes it accepted
// on the current row. The caller may set the search text with setSearchText() before exec() and reads
// selectedMemberId() / selectedMemberName() when it was accepted.
class TSelClientFrm : public PickerFrm
{
    Q_OBJECT
public:
    explicit TSelClientFrm(QWidget* parent = nullptr);

    // memid / mname of the grid's current row (empty without rows).
    QString selectedMemberId() const;
    QString selectedMemberName() const;
    void Search(const QString& text);

public slots:
    void Edit1Change();

protected:
    void showEvent(QShowEvent* event) override;
};
