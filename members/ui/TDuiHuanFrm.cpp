/*
 * Lets a member exchange points for goods: find the member, pick goods from the left grid into the
 * right one, then save all the lines at once. The member id comes from CardLookupFrm, while
 * m_points holds the balance that each pick is checked against. Picked lines live only in
 * lineTable until saveExchange writes them. After a save the dialog stays open, emptied and with
 * the stock read again, ready for the next member.
 */
#include "TDuiHuanFrm.h"

#include "DataGrid.h"
#include "ExchangeGoods.h"
#include "MemTable.h"
#include "MemberUi.h"
#include "RecordsetModel.h"
#include "ShowOutcome.h"
#include "TZemLabeledEdit.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

using namespace tp::members;

TDuiHuanFrm::TDuiHuanFrm(QWidget* parent) : CardLookupFrm(parent)
{
    setObjectName(QStringLiteral("DuiHuanFrm"));
    setWindowTitle(QStringLiteral("积分兑换商品"));

    memberFindEdit =
        TZemLabeledEdit::create(this, "edtFindMem", QStringLiteral("会员查找（卡号、名称、简码）："));
    memberFindEdit->setToolTip(QStringLiteral("输入查找内容，按回车键确认。"));
    auto* findRow = new QHBoxLayout();
    findRow->addWidget(memberFindEdit->EditLabel());
    findRow->addWidget(memberFindEdit, 1);

    auto* memberBox = new QGroupBox(QStringLiteral("会员信息"), this);
    auto* memberRow = new QHBoxLayout(memberBox);
    memberIdEdit = TZemLabeledEdit::create(memberBox, "edtMemID", QStringLiteral("会员卡号："));
    memberNameEdit = TZemLabeledEdit::create(memberBox, "edtname", QStringLiteral("会员名称："));
    pointsEdit = TZemLabeledEdit::create(memberBox, "edtIntegral", QStringLiteral("当前积分："));
    for (TZemLabeledEdit* e : {memberIdEdit, memberNameEdit, pointsEdit}) {
        e->setReadOnly(true);
        e->setDisableFocus(true);
        memberRow->addWidget(e->EditLabel());
        memberRow->addWidget(e, 1);
    }

    auto* goodsFindBox = new QGroupBox(QStringLiteral("查找兑换商品"), this);
    auto* goodsFindRow = new QHBoxLayout(goodsFindBox);
    goodsFindEdit =
        TZemLabeledEdit::create(goodsFindBox, "edtFindGoods", QStringLiteral("查找（编号、名称、简码）："));
    goodsFindRow->addWidget(goodsFindEdit->EditLabel());
    goodsFindRow->addWidget(goodsFindEdit, 1);

    // The exchange goods are a small catalogue of their own: read whole.
    auto* goodsBox = new QGroupBox(QStringLiteral("兑换商品（双击选择记录添加到兑换记录）"), this);
    goodsGrid = new tp::DataGrid(goodsBox);
    goodsGrid->setObjectName(QStringLiteral("DBGridEh1"));
    goods = new tp::RecordsetModel(this);
    goodsGrid->setSourceModel(goods);
    goodsGrid->addColumn(QStringLiteral("goodsid"), QStringLiteral("商品编号"), 80);
    goodsGrid->setColumnFooter(QStringLiteral("goodsid"), tp::FooterKind::Count,
                               QStringLiteral("共有：0种商品"));
    goodsGrid->addColumn(QStringLiteral("goodsname"), QStringLiteral("商品名称"), 120);
    goodsGrid->addColumn(QStringLiteral("unit"), QStringLiteral("单位"), 40);
    goodsGrid->addColumn(QStringLiteral("curnum"), QStringLiteral("库存数量"), 70);
    goodsGrid->addColumn(QStringLiteral("cintegral"), QStringLiteral("兑换积分"), 70);
    (new QVBoxLayout(goodsBox))->addWidget(goodsGrid);

    // An in-memory table, so picking and deleting lines does not touch the database. `spec` has no
    // column in the grid but is kept because lines() hands it to the save.
    lineTable = new tp::MemTable(this);
    lineTable->setObjectName(QStringLiteral("ATMemTable1"));
    lineTable->addField(QStringLiteral("goodsid"), tp::FieldType::Text, 20);
    lineTable->addField(QStringLiteral("goodsname"), tp::FieldType::Text, 50);
    lineTable->addField(QStringLiteral("unit"), tp::FieldType::Text, 10);
    lineTable->addField(QStringLiteral("spec"), tp::FieldType::Text, 50);
    lineTable->addField(QStringLiteral("curnum"), tp::FieldType::Float);
    lineTable->addField(QStringLiteral("cintegral"), tp::FieldType::Integer);
    auto* linesBox = new QGroupBox(QStringLiteral("兑换记录（双击删除选择记录）"), this);
    lineGrid = new tp::DataGrid(linesBox);
    lineGrid->setObjectName(QStringLiteral("DBGridEh2"));
    lineGrid->setSourceModel(lineTable);
    lineGrid->addColumn(QStringLiteral("goodsid"), QStringLiteral("商品编号"), 80);
    lineGrid->setColumnFooter(QStringLiteral("goodsid"), tp::FooterKind::Text, QStringLiteral("合计："));
    lineGrid->addColumn(QStringLiteral("goodsname"), QStringLiteral("商品名称"), 120);
    lineGrid->addColumn(QStringLiteral("unit"), QStringLiteral("单位"), 40);
    // The same field name means two things: here it is the quantity exchanged, in the goods grid
    // the quantity in stock.
    lineGrid->addColumn(QStringLiteral("curnum"), QStringLiteral("数量"), 50);
    lineGrid->addColumn(QStringLiteral("cintegral"), QStringLiteral("兑换积分"), 70);
    lineGrid->setColumnFooter(QStringLiteral("cintegral"), tp::FooterKind::Sum);
    (new QVBoxLayout(linesBox))->addWidget(lineGrid);

    for (tp::DataGrid* g : {goodsGrid, lineGrid}) {
        g->setReadOnly(true);
        g->setFrozenColumns(2);
        g->setFooterVisible(true);
        g->setFooterColor(Qt::yellow);
    }

    // Filled in by confirmCancelRow through its reference parameter; the connect at the end
    // depends on it.
    QPushButton* save = nullptr;
    QHBoxLayout* buttons = confirmCancelRow(QStringLiteral("保存"), save);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(findRow);
    layout->addWidget(memberBox);
    layout->addWidget(goodsFindBox);
    auto* grids = new QHBoxLayout();
    grids->addWidget(goodsBox, 1);
    grids->addWidget(linesBox, 1);
    layout->addLayout(grids, 1);
    layout->addLayout(buttons);
    resize(900, 560);

    // No picker button here. A successful look-up sends the focus to the goods search, so the next
    // step can be typed at once.
    addCardField(memberFindEdit, nullptr, goodsFindEdit);
    // textChanged also fires when code changes the text, so the goods list follows the field
    // however it is altered; each change runs a new query.
    connect(goodsFindEdit, &QLineEdit::textChanged, this, &TDuiHuanFrm::RefreshGoods);
    // Enter in the search moves into the grid, where Enter again adds the current row (see
    // eventFilter), so goods can be picked without the mouse.
    connect(goodsFindEdit, &QLineEdit::returnPressed, goodsGrid, [this] { goodsGrid->view()->setFocus(); });
    connect(goodsGrid, &tp::DataGrid::rowDoubleClicked, this, &TDuiHuanFrm::addLine);
    connect(lineGrid, &tp::DataGrid::rowDoubleClicked, this, &TDuiHuanFrm::deleteLine);
    connect(save, &QPushButton::clicked, this, &TDuiHuanFrm::BitBtn1Click);
}

void TDuiHuanFrm::ShowDuiHuan(QWidget* parent)
{
    TDuiHuanFrm frm(parent);
    frm.exec();
}

void TDuiHuanFrm::showEvent(QShowEvent* event)
{
    CardLookupFrm::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored; the list is not read again for those.
    if (event->spontaneous())
        return;
    RefreshGoods(goodsFindEdit->text());
}

bool TDuiHuanFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && goodsGrid && watched == goodsGrid->view()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Does the same as a double click on the row. Answering true consumes the key, so
            // neither the grid nor the base form acts on it as well; Enter in the member field
            // still reaches CardLookupFrm below.
            addLine();
            return true;
        }
    }
    return CardLookupFrm::eventFilter(watched, event);
}

void TDuiHuanFrm::RefreshGoods(const QString& filter)
{
    guarded(this, [&] {
        // The query runs before the model is touched, so when it throws, the goods listed before
        // stay in place and guarded shows the error.
        const tp::Statement q = tp::goods::exchangeGoodsQuery(filter);
        goods->setRecordset(tp::currentShop().db.query(q.sql, q.params));
    });
}

TDuiHuanFrm::Lookup TDuiHuanFrm::findCard(int, const QString& text)
{
    // Several members: the text is no answer, and no member is kept.
    const ExchangeMember m = findExchangeMember(tp::currentShop(), text);
    // An answer without an id is not a refusal: the outcome goes back as it is and the base,
    // seeing the empty id, clears the member without a message.
    if (!m.outcome.ok || m.memid.isEmpty()) {
        if (!m.outcome.ok)
            memberFindEdit->selectAll(); // for retyping
        return {m.outcome, QString()};
    }
    memberIdEdit->setText(m.memid);
    memberNameEdit->setText(m.mname);
    pointsEdit->setText(QString::number(m.integral));
    // Kept as a number beside the displayed text, because addLine passes it to checkExchangePick
    // for every pick.
    m_points = m.integral;
    return {tp::Outcome::done(), m.memid};
}

void TDuiHuanFrm::clearMember(int)
{
    for (TZemLabeledEdit* e : {memberIdEdit, memberNameEdit, pointsEdit})
        e->clear();
    // Has to go together with the fields, otherwise a later pick would be checked against the
    // previous member's points.
    m_points = 0;
}

// Copies the table into plain lines, in table order, for checkExchangePick and saveExchange. The
// values are matched to ExchangeLine by position, so their order here must follow the order of its
// members.
QList<ExchangeLine> TDuiHuanFrm::lines() const
{
    QList<ExchangeLine> out;
    for (int r = 0; r < lineTable->recordCount(); ++r)
        out << ExchangeLine{lineTable->value(r, QStringLiteral("goodsid")).toString(),
                            lineTable->value(r, QStringLiteral("goodsname")).toString(),
                            lineTable->value(r, QStringLiteral("unit")).toString(),
                            lineTable->value(r, QStringLiteral("spec")).toString(),
                            lineTable->value(r, QStringLiteral("curnum")).toDouble(),
                            lineTable->value(r, QStringLiteral("cintegral")).toLongLong()};
    return out;
}

void TDuiHuanFrm::addLine()
{
    // Enter and double click both arrive here, and Enter can come while the search matches
    // nothing, so there may be no row to read.
    if (goodsGrid->rowCount() == 0)
        return;
    const ExchangeGoodsItem item{goodsGrid->currentValue(QStringLiteral("goodsid")).toString(),
                                 goodsGrid->currentValue(QStringLiteral("goodsname")).toString(),
                                 goodsGrid->currentValue(QStringLiteral("unit")).toString(),
                                 goodsGrid->currentValue(QStringLiteral("spec")).toString(),
                                 tp::variantNumber(goodsGrid->currentValue(QStringLiteral("curnum"))),
                                 tp::variantNumber(goodsGrid->currentValue(QStringLiteral("cintegral")))};
    ExchangeLine line;
    // The check sees the member, the balance and the lines already picked, and fills `line` with
    // what is to be added. `line` is used only once the outcome has passed; a refusal leaves the
    // table unchanged.
    const tp::Outcome o = checkExchangePick(memberId(), m_points, item, lines(), &line);
    if (!tp::showOutcome(this, o))
        return;
    // append comes first because the setValue calls name no row: they write to the record it has
    // just started.
    lineTable->append();
    lineTable->setValue(QStringLiteral("goodsid"), line.goodsid);
    lineTable->setValue(QStringLiteral("goodsname"), line.goodsname);
    lineTable->setValue(QStringLiteral("unit"), line.unit);
    lineTable->setValue(QStringLiteral("spec"), line.spec);
    lineTable->setValue(QStringLiteral("curnum"), line.curnum);
    lineTable->setValue(QStringLiteral("cintegral"), line.cintegral);
}

void TDuiHuanFrm::deleteLine()
{
    if (lineTable->isEmpty())
        return;
    // The table deletes its own current record, so it is first moved to the row selected in the
    // grid. currentSourceRow gives that row as the source model counts it, not as the view shows
    // it.
    lineTable->setRecNo(lineGrid->currentSourceRow());
    lineTable->deleteCurrent();
}

void TDuiHuanFrm::BitBtn1Click()
{
    // Saving without lines does nothing and shows no message.
    if (lineTable->isEmpty())
        return;
    tp::Outcome o;
    // A database error or a refusal stops here with the lines, the member and the search text
    // untouched, so the user can correct something and save again.
    if (!guarded(this, [&] { o = saveExchange(tp::currentShop(), memberId(), lines()); }) ||
        !tp::showOutcome(this, o))
        return;
    lineTable->clear();
    ClearControls(this);
    // Drops the member id and, through clearMember, the points, so the next exchange needs a
    // look-up of its own.
    forgetMember();
    // Called explicitly because clearing a search field that is already empty emits no
    // textChanged, and the grid would go on showing the stock from before the save.
    RefreshGoods(QString()); // the stock as it is now
    memberFindEdit->setFocus();
}
