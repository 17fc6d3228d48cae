/*
 * Lists the points changes of one member by configuring the general query list window. The opener
 * sets a title and a member id; the id is stored in m_memberId, and the statement reads it through
 * a pointer at each run, so it must be set before the list is run.
 */
#include "TMemJFChangeLogFrm.h"

#include "MemberPoints.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

namespace
{

// The member is read at every run from `memberId`, which the window sets after it is made.
tp::QueryListDescription pointsLogList(const QString* memberId)
{
    tp::QueryListDescription d;
    d.objectName = QStringLiteral("MemJFChangeLogFrm");
    d.caption = QStringLiteral("会员积分变动跟踪");
    d.size = QSize(520, 460);
    d.runName.clear();
    d.canExport = false;
    d.canPrint = false;
    d.statement = [memberId](const tp::QueryListValues&) { return tp::members::pointsLogQuery(*memberId); };
    d.keyField = QStringLiteral("id");
    // Oldest change first.
    d.order = {{QStringLiteral("changedate"), Qt::AscendingOrder}};
    d.gridName = QStringLiteral("DBGridEh2");
    d.rowNumbers = true;
    // The footer counts the rows and adds up the points: changes of 100 and -30 give 2 records and
    // a sum of 70.
    d.columns = {
        {QStringLiteral("changedate"), QStringLiteral("日期"), 148, QString(), tp::FooterKind::Count,
         QStringLiteral("合计：0条记录")},
        {QStringLiteral("changetype"), QStringLiteral("单据类型"), 66},
        {QStringLiteral("cintegral"), QStringLiteral("积分"), 60, QString(), tp::FooterKind::Sum},
        {QStringLiteral("transcode"), QStringLiteral("单号"), 124},
    };
    return d;
}

} // namespace

// The base class is constructed before m_memberId, so only the address is passed on; the statement
// must not run until construction is over.
TMemJFChangeLogFrm::TMemJFChangeLogFrm(QWidget* parent) : tp::QueryListFrm(pointsLogList(&m_memberId), parent)
{
    auto* box = new QGroupBox(QStringLiteral("会员信息"), this);
    titlePanel = new QLabel(box);
    titlePanel->setObjectName(QStringLiteral("Panel1"));
    (new QHBoxLayout(box))->addWidget(titlePanel);
    filterRow()->insertWidget(0, box, 1);
}

void TMemJFChangeLogFrm::SetMemberTitle(const QString& text)
{
    titlePanel->setText(text);
}

QString TMemJFChangeLogFrm::memberTitle() const
{
    return titlePanel->text();
}

// Only stores the id; rows already listed stay until the next run.
void TMemJFChangeLogFrm::LoadPointsLog(const QString& memberId)
{
    m_memberId = memberId;
}
