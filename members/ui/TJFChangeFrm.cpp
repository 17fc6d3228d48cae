/*
 * Changes one member's points by a signed amount with a reason, in a modal dialog that stays open
 * for the next member. A search fills the matches model: a single match is shown and becomes the
 * member at once, while several open the list and wait for memberChosen. The base class keeps the
 * member's id and Button2Click reads it back through memberId(), so the member fields are for
 * display. After a successful change the form and the kept member are cleared, so the next change
 * starts with a new search.
 */
#include "TJFChangeFrm.h"

#include "MemberPoints.h"
#include "MemberUi.h"
#include "RecordsetModel.h"
#include "ShowOutcome.h"
#include "TZemLabeledEdit.h"
#include "TZemNumEdit.h"
#include "TypedNumber.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace tp::members;

namespace
{
// Put in at the start, when the reason is left blank and after each applied change.
const QString kDefaultReason = QStringLiteral("积分增减");
}

TJFChangeFrm::TJFChangeFrm(QWidget* parent) : CardLookupFrm(parent)
{
    setObjectName(QStringLiteral("JFChangeFrm"));
    setWindowTitle(QStringLiteral("会员积分增减"));

    auto* searchBox = new QGroupBox(QStringLiteral("会员查询(会员编号、名称、手机号)"), this);
    auto* searchRow = new QHBoxLayout(searchBox);
    searchEdit = TZemLabeledEdit::create(searchBox, "LabeledEdit1", QStringLiteral("会员查询："));
    searchButton = new QPushButton(QStringLiteral("查询"), searchBox);
    searchButton->setObjectName(QStringLiteral("Button1"));
    // The members found, chosen by id; the list shows who they are.
    matches = new tp::RecordsetModel(this);
    memberChoice = new QComboBox(searchBox);
    memberChoice->setObjectName(QStringLiteral("DBL_Find"));
    auto* listView = new QTableView(memberChoice);
    listView->setSelectionBehavior(QAbstractItemView::SelectRows);
    listView->verticalHeader()->hide();
    // The list shows several columns, so it gets far more width than the box itself, whose minimum
    // is 120.
    listView->setMinimumWidth(500);
    memberChoice->setModel(matches);
    memberChoice->setView(listView);
    memberChoice->setMaxVisibleItems(10);
    memberChoice->setMinimumWidth(120);
    searchRow->addWidget(searchEdit->EditLabel());
    searchRow->addWidget(searchEdit, 1);
    searchRow->addWidget(searchButton);
    searchRow->addWidget(memberChoice);

    auto* memberBox = new QGroupBox(QStringLiteral("会员信息"), this);
    auto* memberForm = new QFormLayout(memberBox);
    memberIdEdit = TZemLabeledEdit::create(memberBox, "LabeledEdit2", QStringLiteral("会员编号："));
    memberNameEdit = TZemLabeledEdit::create(memberBox, "LabeledEdit3", QStringLiteral("会员名称："));
    documentKindEdit = TZemLabeledEdit::create(memberBox, "LabeledEdit4", QStringLiteral("证件类型："));
    documentNumberEdit = TZemLabeledEdit::create(memberBox, "LabeledEdit5", QStringLiteral("证件编号："));
    for (TZemLabeledEdit* e : {memberIdEdit, memberNameEdit, documentKindEdit, documentNumberEdit}) {
        // Disabled, so these show the member found and take neither typing nor focus.
        e->setEnabled(false);
        memberForm->addRow(e->EditLabel(), e);
    }
    auto* pointsBox = new QGroupBox(QStringLiteral("当前积分"), this);
    pointsPanel = new QLabel(pointsBox);
    pointsPanel->setObjectName(QStringLiteral("Panel1"));
    pointsPanel->setAlignment(Qt::AlignCenter);
    pointsPanel->setStyleSheet(QStringLiteral("QLabel { font-size: 20px; font-weight: bold; }"));
    (new QVBoxLayout(pointsBox))->addWidget(pointsPanel);
    auto* memberRow = new QHBoxLayout();
    memberRow->addWidget(memberBox, 2);
    memberRow->addWidget(pointsBox, 1);

    auto* changeBox = new QGroupBox(QStringLiteral("积分增减（说明：正数为增加积分，负数为减去积分）"), this);
    auto* changeForm = new QFormLayout(changeBox);
    changeEdit = new TZemNumEdit(changeBox);
    changeEdit->setObjectName(QStringLiteral("ZemNumEdit1"));
    changeEdit->setValueType(TZemNumEdit::vtInteger);
    changeForm->addRow(new QLabel(QStringLiteral("积分增减："), changeBox), changeEdit);
    reasonEdit = TZemLabeledEdit::create(changeBox, "LabeledEdit6", QStringLiteral("积分增减说明："));
    reasonEdit->setMaxLength(kPointsReasonLength);
    reasonEdit->setText(kDefaultReason);
    changeForm->addRow(reasonEdit->EditLabel(), reasonEdit);

    QPushButton* ok = nullptr;
    QHBoxLayout* buttons = confirmCancelRow(QStringLiteral("确定"), ok);
    ok->setObjectName(QStringLiteral("Button2"));
    // The cancel button is looked up by the name BitBtn2, which works only once confirmCancelRow
    // has made it; if it is not found, no name changes.
    if (auto* cancel = findChild<QPushButton*>(QStringLiteral("BitBtn2")))
        cancel->setObjectName(QStringLiteral("Button3"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(searchBox);
    layout->addLayout(memberRow);
    layout->addWidget(changeBox);
    layout->addLayout(buttons);

    // The one card field of this window, so its index is 0: lookup(0) and keepMember(0, ...) mean
    // this field. It has no pick button, hence the null.
    addCardField(searchEdit, nullptr, changeEdit, FieldText::SearchText);
    connect(reasonEdit, &QLineEdit::returnPressed, this, &TJFChangeFrm::Button1Click);
    connect(searchButton, &QPushButton::clicked, this, &TJFChangeFrm::Button1Click);
    // activated fires on the user's choice and not on setCurrentIndex, so findCard can move the
    // index without running memberChosen.
    connect(memberChoice, &QComboBox::activated, this, &TJFChangeFrm::memberChosen);
    // A reason of blanks trims to nothing and is replaced when the field is left or Enter is
    // pressed in it.
    connect(reasonEdit, &QLineEdit::editingFinished, this, [this] {
        if (reasonEdit->text().trimmed().isEmpty())
            reasonEdit->setText(kDefaultReason);
    });
    connect(ok, &QPushButton::clicked, this, &TJFChangeFrm::Button2Click);
}

void TJFChangeFrm::ShowJFChange(QWidget* parent)
{
    TJFChangeFrm frm(parent);
    frm.exec();
}

void TJFChangeFrm::Button1Click()
{
    lookup(0);
}

// Searches and reports the member by id. One row is selected, shown and returned; with none or,
// say, three, the id returned is empty and the outcome is still done(), so the empty id alone says
// that no member is settled yet.
TJFChangeFrm::Lookup TJFChangeFrm::findCard(int, const QString& text)
{
    matches->setRecordset(searchPointsMembers(tp::currentShop(), text));
    auto* view = static_cast<QTableView*>(memberChoice->view());
    // Columns are found by name in the recordset just set, so this has to follow setRecordset.
    // Hiding affects the list only: showMatch still reads integral from the model.
    for (const char* hidden : {"state", "integral"})
        view->setColumnHidden(matches->fieldColumn(QLatin1String(hidden)), true);
    const int rows = matches->rowCount();
    if (rows == 1) {
        memberChoice->setCurrentIndex(0);
        showMatch(0);
        return {tp::Outcome::done(), tp::variantText(matches->fieldValue(0, QStringLiteral("memid")))};
    }
    // None, or several for the operator to choose from: no member until one is chosen.
    memberChoice->setCurrentIndex(-1);
    // An empty result has nothing to offer, so the list opens for two rows or more.
    if (rows > 1)
        memberChoice->showPopup();
    return {tp::Outcome::done(), QString()};
}

// Completes a search with several matches: the id given to keepMember is the one Button2Click
// later gets from memberId(). A row outside the model, such as -1, is ignored and leaves the
// member as it was.
void TJFChangeFrm::memberChosen(int row)
{
    if (row < 0 || row >= matches->rowCount())
        return;
    showMatch(row);
    keepMember(0, tp::variantText(matches->fieldValue(row, QStringLiteral("memid"))));
}

void TJFChangeFrm::showMatch(int row)
{
    const auto field = [&](const char* name) {
        return tp::variantText(matches->fieldValue(row, QLatin1String(name)));
    };
    memberIdEdit->setText(field("memid"));
    memberNameEdit->setText(field("mname"));
    documentKindEdit->setText(field("cardtype"));
    documentNumberEdit->setText(field("cardid"));
    // Clamped before rounding because llround has no defined result for a value that does not fit
    // its type. Halves round away from zero: 12.5 shows as 13, -12.5 as -13.
    const double points = tp::variantNumber(matches->fieldValue(row, QStringLiteral("integral")));
    pointsPanel->setText(
        QString::number(std::llround(std::clamp(points, -tp::kNumberLimit, tp::kNumberLimit))));
}

// Empties what showMatch filled in; the search text and the matches stay.
void TJFChangeFrm::clearMember(int)
{
    for (TZemLabeledEdit* e : {memberIdEdit, memberNameEdit, documentKindEdit, documentNumberEdit})
        e->clear();
    pointsPanel->clear();
}

void TJFChangeFrm::Button2Click()
{
    // The figure as typed: the logic refuses one beyond the number limit.
    tp::Outcome o;
    // showOutcome runs only when guarded returned true, as o holds no result otherwise. Either
    // failure returns here, before the clearing, so the typed amount and reason stay for another
    // try.
    if (!guarded(this,
                 [&] {
                     o = changePoints(tp::currentShop(), memberId(), changeEdit->value(), reasonEdit->text());
                 }) ||
        !tp::showOutcome(this, o))
        return;
    ClearControls(this);
    forgetMember();
    // Comes after ClearControls, since text changed by code does not fire editingFinished and the
    // blank check would not put the default back.
    reasonEdit->setText(kDefaultReason);
}
