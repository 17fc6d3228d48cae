/*
 * Shows a dialog in which the user types part of a member's id, name or short code and picks one
 * from the matches. Showing the dialog and each later edit of the text run Search, which refills
 * the grid's model, the footer count and the hint about a cut list. Choosing by button, double
 * click or Enter ends in BitBtn1Click, which accepts the dialog. The caller then reads the choice
 * from the grid's current row through selectedMemberId and selectedMemberName.
 */
#include "TSelClientFrm.h"

#include "DataGrid.h"
#include "DisplayFormat.h"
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

TSelClientFrm::TSelClientFrm(QWidget* parent) : TBaseFrm(parent)
{
    setObjectName(QStringLiteral("SelClientFrm"));
    setWindowTitle(QStringLiteral("选择客户"));

    auto* label1 = new QLabel(QStringLiteral("万能模糊查询："), this);
    label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    auto* label2 = new QLabel(QStringLiteral("（会员编号、名称、简码）"), this);
    label2->setObjectName(QStringLiteral("Label2"));

    // The model, like the widgets, has the dialog as its Qt parent and is deleted with it.
    ADOQuery1 = new tp::RecordsetModel(this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    DBGridEh1 = new tp::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setReadOnly(true);
    DBGridEh1->addColumn(QStringLiteral("memid"), QStringLiteral("会员编号"), 100);
    DBGridEh1->addColumn(QStringLiteral("mname"), QStringLiteral("会员姓名"), 80);
    DBGridEh1->addColumn(QStringLiteral("sex"), QStringLiteral("性别"), 40);
    DBGridEh1->addColumn(QStringLiteral("mtypename"), QStringLiteral("会员类型"), 65);
    DBGridEh1->addColumn(QStringLiteral("levelname"), QStringLiteral("会员级别"), 65);
    DBGridEh1->addColumn(QStringLiteral("state"), QStringLiteral("状态"), 40);
    DBGridEh1->addColumn(QStringLiteral("balance"), QStringLiteral("卡内余额"), 70);
    // A count of zero stands in the footer until the first search sets the real one.
    DBGridEh1->setColumnFooter(QStringLiteral("memid"), tp::FooterKind::Text,
                               tp::formatNumber(QStringLiteral("共：0个记录"), 0));
    DBGridEh1->setFrozenColumns(3);
    DBGridEh1->setFooterColor(Qt::yellow);
    DBGridEh1->view()->horizontalHeader()->setStretchLastSection(true);
    DBGridEh1->setSourceModel(ADOQuery1);

    lblMore = new QLabel(this);
    lblMore->setObjectName(QStringLiteral("lblMore"));
    // Hidden until a search finds more members than it lists.
    lblMore->setVisible(false);
    BitBtn1 = new QPushButton(QStringLiteral("选择"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));

    auto* searchRow = new QHBoxLayout();
    searchRow->addWidget(label1);
    searchRow->addWidget(Edit1, 1);
    searchRow->addWidget(label2);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(lblMore, 1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(buttons);
    resize(600, 420);

    // textChanged also fires when code sets the text, not only on typing; Edit1Change therefore
    // checks whether the dialog is visible.
    connect(Edit1, &QLineEdit::textChanged, this, &TSelClientFrm::Edit1Change);
    connect(DBGridEh1, &tp::DataGrid::rowDoubleClicked, this, [this] {
        if (gridHasRows())
            BitBtn1Click();
    });
    connect(BitBtn1, &QPushButton::clicked, this, &TSelClientFrm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

QString TSelClientFrm::selectedMemberId() const
{
    // Read from the grid at the time of the call; nothing is stored on accept. A caller must ask
    // before a new search replaces the rows.
    return tp::variantText(DBGridEh1->currentValue(QStringLiteral("memid")));
}

QString TSelClientFrm::selectedMemberName() const
{
    return tp::variantText(DBGridEh1->currentValue(QStringLiteral("mname")));
}

void TSelClientFrm::showEvent(QShowEvent* event)
{
    TBaseFrm::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. They are skipped so that the list and the current row are not reset. A show by the
    // program searches again with whatever text is in Edit1.
    if (!event->spontaneous())
        Search(Edit1->text().trimmed());
}

void TSelClientFrm::Search(const QString& text)
{
    const tp::members::MemberSearchResult result = tp::members::searchMembers(text);
    // The total counts every match, while the rows stop at the picker's limit. With 350 matches
    // and a limit of 200, the footer says 350 and the hint says that the first 200 are listed.
    m_total = result.total;
    ADOQuery1->setRecordset(result.rows);
    DBGridEh1->setColumnFooter(QStringLiteral("memid"), tp::FooterKind::Text,
                               tp::formatNumber(QStringLiteral("共：0个记录"), result.total));
    lblMore->setText(result.truncated()
                         ? QStringLiteral("只列出前%1个会员，请输入更多内容缩小查找范围").arg(result.rows.rowCount())
                         : QString());
    // Set on every search, so the hint disappears once a longer text brings the matches down to a
    // full list.
    lblMore->setVisible(result.truncated());
}

bool TSelClientFrm::gridHasRows() const { return DBGridEh1->rowCount() > 0; }

bool TSelClientFrm::gridHasFocus() const
{
    QWidget* focus = QApplication::focusWidget();
    // The focus lies on the view inside the grid, not on the grid itself, so ancestry is tested.
    // focusWidget is null when no widget of the application has the focus.
    return focus && DBGridEh1->isAncestorOf(focus);
}

void TSelClientFrm::focusGrid() { DBGridEh1->view()->setFocus(); }

void TSelClientFrm::BitBtn1Click()
{
    // Nothing to choose: the dialog stays open.
    if (!gridHasRows())
        return;
    // Closes the dialog with the Accepted result; the rows stay in the grid, so the choice can
    // still be read.
    accept();
}

void TSelClientFrm::Edit1Change()
{
    // Before the dialog is shown the show handler runs the search.
    if (isVisible())
        Search(Edit1->text().trimmed());
}

void TSelClientFrm::FormKeyDown(QKeyEvent* event)
{
    // The base form handles the key first, and a key it has accepted must not act a second time
    // here.
    TBaseFrm::FormKeyDown(event);
    if (event->isAccepted())
        return;
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Choosing by keyboard takes two steps: the first Enter moves from the text to the list, the
    // second one, with the focus in the list, chooses.
    if (enter && QApplication::focusWidget() == Edit1) {
        focusGrid();
        event->accept();
    } else if (enter && gridHasFocus()) {
        if (gridHasRows())
            BitBtn1Click();
        // Accepted even when the list is empty, so Enter counts as handled and does nothing
        // further.
        event->accept();
    } else if ((key == Qt::Key_Up || key == Qt::Key_Down) && gridHasRows()) {
        // Only moves the focus and leaves the event unaccepted, unlike the Enter branches. With an
        // empty list the focus stays where it is.
        focusGrid();
    }
}
