/*
 * Runs the shared part of a search dialog: a text, a grid of matches and the two buttons. The
 * constructor creates the widgets but lays nothing out; searchRow and buttonRow hand them over in
 * layouts for the form to place. A search result comes in through showMatches, and a choice by
 * button, Enter or double click ends in BitBtn1Click.
 */
#include "PickerFrm.h"

#include "DataGrid.h"
#include "DisplayFormat.h"
#include "RecordsetModel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

PickerFrm::PickerFrm(QWidget* parent) : TBaseFrm(parent)
{
    searchEdit = new QLineEdit(this);
    searchEdit->setObjectName(QStringLiteral("Edit1"));
    matchModel = new tp::RecordsetModel(this);
    matchModel->setObjectName(QStringLiteral("ADOQuery1"));
    matchGrid = new tp::DataGrid(this);
    matchGrid->setObjectName(QStringLiteral("DBGridEh1"));
    matchGrid->setReadOnly(true);
    moreLabel = new QLabel(this);
    moreLabel->setObjectName(QStringLiteral("lblMore"));
    moreLabel->setVisible(false);
    chooseButton = new QPushButton(QStringLiteral("选择"), this);
    chooseButton->setObjectName(QStringLiteral("BitBtn1"));
    cancelButton = new QPushButton(QStringLiteral("取消"), this);
    cancelButton->setObjectName(QStringLiteral("BitBtn2"));

    connect(matchGrid, &tp::DataGrid::rowDoubleClicked, this, [this] {
        if (gridHasRows())
            BitBtn1Click();
    });
    connect(chooseButton, &QPushButton::clicked, this, &PickerFrm::BitBtn1Click);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void PickerFrm::setSearchText(const QString& text)
{
    searchEdit->setText(text);
}

QHBoxLayout* PickerFrm::searchRow(const QString& hint)
{
    auto* label1 = new QLabel(QStringLiteral("万能模糊查询："), this);
    label1->setObjectName(QStringLiteral("Label1"));
    auto* label2 = new QLabel(hint, this);
    label2->setObjectName(QStringLiteral("Label2"));
    auto* row = new QHBoxLayout();
    row->addWidget(label1);
    row->addWidget(searchEdit, 1);
    row->addWidget(label2);
    return row;
}

QHBoxLayout* PickerFrm::buttonRow()
{
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(moreLabel, 1);
    buttons->addWidget(chooseButton);
    buttons->addWidget(cancelButton);
    return buttons;
}

// `total` counts the matches and may exceed the rows passed in. With 1200 matches and 200 rows the
// footer shows 1200 and the note says 200 are listed; with equal numbers the note is emptied and
// hidden.
void PickerFrm::showMatches(const tp::Recordset& rows, int total, const QString& footerField,
                            const QString& footerPattern, const QString& noun)
{
    m_total = total;
    matchModel->setRecordset(rows);
    matchGrid->setColumnFooter(footerField, tp::FooterKind::Text, tp::formatNumber(footerPattern, total));
    const bool truncated = total > rows.rowCount();
    moreLabel->setText(
        truncated
            ? QStringLiteral("只列出前%1个%2，请输入更多内容缩小查找范围").arg(rows.rowCount()).arg(noun)
            : QString());
    moreLabel->setVisible(truncated);
}

bool PickerFrm::gridHasRows() const
{
    return matchGrid->rowCount() > 0;
}

bool PickerFrm::gridHasFocus() const
{
    QWidget* focus = QApplication::focusWidget();
    // The focus can sit on a widget inside the grid, such as its view, so ancestry is tested.
    return focus && matchGrid->isAncestorOf(focus);
}

void PickerFrm::focusGrid()
{
    matchGrid->view()->setFocus();
}

void PickerFrm::BitBtn1Click()
{
    if (!gridHasRows())
        return;
    accept();
}

void PickerFrm::FormKeyDown(QKeyEvent* event)
{
    // The base class goes first, and a key it has accepted is not handled again here.
    TBaseFrm::FormKeyDown(event);
    if (event->isAccepted())
        return;
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (enter && QApplication::focusWidget() == searchEdit) {
        // The hook runs before the focus moves, so a form can finish its search while the text
        // still has the focus.
        editEnter();
        focusGrid();
        event->accept();
    } else if (enter && gridHasFocus()) {
        // Enter on an empty grid is accepted too, but chooses nothing.
        if (gridHasRows())
            BitBtn1Click();
        event->accept();
    } else if ((key == Qt::Key_Up || key == Qt::Key_Down) && gridHasRows()) {
        // This only moves the focus to the grid and does not accept the event, unlike the Enter
        // branches.
        focusGrid();
    }
}
