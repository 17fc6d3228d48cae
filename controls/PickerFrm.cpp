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
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    ADOQuery1 = new tp::RecordsetModel(this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    DBGridEh1 = new tp::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setReadOnly(true);
    lblMore = new QLabel(this);
    lblMore->setObjectName(QStringLiteral("lblMore"));
    lblMore->setVisible(false);
    BitBtn1 = new QPushButton(QStringLiteral("选择"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));

    connect(DBGridEh1, &tp::DataGrid::rowDoubleClicked, this, [this] {
        if (gridHasRows())
            BitBtn1Click();
    });
    connect(BitBtn1, &QPushButton::clicked, this, &PickerFrm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

QHBoxLayout* PickerFrm::buttonRow()
{
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(lblMore, 1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    return buttons;
}

void PickerFrm::showMatches(const tp::Recordset& rows, int total, const QString& footerField,
                            const QString& footerPattern, const QString& noun)
{
    m_total = total;
    ADOQuery1->setRecordset(rows);
    DBGridEh1->setColumnFooter(footerField, tp::FooterKind::Text, tp::formatNumber(footerPattern, total));
    const bool truncated = total > rows.rowCount();
    lblMore->setText(
        truncated
            ? QStringLiteral("只列出前%1个%2，请输入更多内容缩小查找范围").arg(rows.rowCount()).arg(noun)
            : QString());
    lblMore->setVisible(truncated);
}

bool PickerFrm::gridHasRows() const
{
    return DBGridEh1->rowCount() > 0;
}

bool PickerFrm::gridHasFocus() const
{
    QWidget* focus = QApplication::focusWidget();
    return focus && DBGridEh1->isAncestorOf(focus);
}

void PickerFrm::focusGrid()
{
    DBGridEh1->view()->setFocus();
}

void PickerFrm::BitBtn1Click()
{
    if (!gridHasRows())
        return;
    accept();
}

void PickerFrm::FormKeyDown(QKeyEvent* event)
{
    TBaseFrm::FormKeyDown(event);
    if (event->isAccepted())
        return;
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (enter && QApplication::focusWidget() == Edit1) {
        editEnter();
        focusGrid();
        event->accept();
    } else if (enter && gridHasFocus()) {
        if (gridHasRows())
            BitBtn1Click();
        event->accept();
    } else if ((key == Qt::Key_Up || key == Qt::Key_Down) && gridHasRows()) {
        focusGrid();
    }
}
