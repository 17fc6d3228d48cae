#pragma once

#include "QueryListFrm.h"

class QLabel;

// "会员积分变动跟踪": one member's points log with its count and the sum of the changes,
// read-only. The opener sets the title and the member, then shows it.
class TMemJFChangeLogFrm : public tp::QueryListFrm
{
    Q_OBJECT
public:
    explicit TMemJFChangeLogFrm(QWidget* parent = nullptr);

    void SetMemberTitle(const QString& text);
    // The member whose log is listed; read when the window shows (and at every run).
    void LoadPointsLog(const QString& memberId);
    QString memberTitle() const;

private:
    QLabel* titlePanel;
    QString m_memberId;
};
