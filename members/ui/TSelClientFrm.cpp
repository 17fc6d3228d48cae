/*
 * Shows the members that match a search text in a grid and hands out the id and name of the
 * current row. The search box, grid, model and buttons come from the base class; this code sets
 * the columns and runs the search, once when the dialog is shown and again at each change of the
 * text. Both ways lead through Search(), which passes the rows and the total to showMatches().
 */
#include "TSelClientFrm.h"

#include "DataGrid.h"
#include "DisplayFormat.h"
#include "QueryRoutines.h"
#include "RecordsetModel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TSelClientFrm::TSelClientFrm(QWidget* parent) : PickerFrm(parent)
{
    setObjectName(QStringLiteral("SelClientFrm"));
    setWindowTitle(QStringLiteral("选择客户"));

    matchGrid->addColumn(QStringLiteral("memid"), QStringLiteral("会员编号"), 100);
    matchGrid->addColumn(QStringLiteral("mname"), QStringLiteral("会员姓名"), 80);
    matchGrid->addColumn(QStringLiteral("sex"), QStringLiteral("性别"), 40);
    matchGrid->addColumn(QStringLiteral("mtypename"), QStringLiteral("会员类型"), 65);
    matchGrid->addColumn(QStringLiteral("levelname"), QStringLiteral("会员级别"), 65);
    matchGrid->addColumn(QStringLiteral("state"), QStringLiteral("状态"), 40);
    matchGrid->addColumn(QStringLiteral("balance"), QStringLiteral("卡内余额"), 70);
    matchGrid->setColumnFooter(QStringLiteral("memid"), tp::FooterKind::Text,
                               tp::formatNumber(QStringLiteral("共：0个记录"), 0));
    // The first three columns, number, name and sex, stay in view when the grid is scrolled
    // sideways.
    matchGrid->setFrozenColumns(3);
    matchGrid->setFooterColor(Qt::yellow);
    matchGrid->view()->horizontalHeader()->setStretchLastSection(true);
    matchGrid->setSourceModel(matchModel);

    // The local variable has the same name as the base class method and hides it, so the call
    // needs this->.
    QHBoxLayout* searchRow = this->searchRow(QStringLiteral("（会员编号、名称、简码）"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(matchGrid, 1);
    layout->addLayout(buttonRow());
    resize(600, 420);

    connect(searchEdit, &QLineEdit::textChanged, this, &TSelClientFrm::Edit1Change);
}

// Follows the grid's current row at the time of the call, so it must be read before another search
// replaces the rows.
QString TSelClientFrm::selectedMemberId() const
{
    return tp::variantText(matchGrid->currentValue(QStringLiteral("memid")));
}

QString TSelClientFrm::selectedMemberName() const
{
    return tp::variantText(matchGrid->currentValue(QStringLiteral("mname")));
}

void TSelClientFrm::showEvent(QShowEvent* event)
{
    PickerFrm::showEvent(event);
    // The first search runs here, with whatever text the caller has set, or with an empty one.
    // Restoring a minimised window is a spontaneous show and does not search again, so the current
    // row is kept.
    if (!event->spontaneous())
        Search(searchEdit->text().trimmed());
}

void TSelClientFrm::Search(const QString& text)
{
    const tp::members::MemberSearchResult result =
        tp::members::searchMembers(tp::dataModuleConnection(), text);
    showMatches(result.rows, result.total, QStringLiteral("memid"), QStringLiteral("共：0个记录"),
                QStringLiteral("会员"));
}

// The text is trimmed as in showEvent(), so " ab " and "ab" search for the same thing.
void TSelClientFrm::Edit1Change()
{
    // Before the dialog is shown the show handler runs the search.
    if (isVisible())
        Search(searchEdit->text().trimmed());
}
