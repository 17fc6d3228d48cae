/*
 * Lists the goods promotions, either the running or the expired ones, and edits one at a time in a
 * modal dialog. The search button and the first show share one path to the query. In the editor
 * the goods item comes first: a typed text is looked up, a single hit fills the fields, several
 * hits open the picker and no hit gives a message. Dates, price and the discount flag are then
 * saved with it. The dialog's tag tells add (0) from edit (1), and after a save the list reloads
 * and looks for the promotion's id.
 */
#include "TGoodsAxtionMngFrm.h"
#include "MsgBox.h"

#include "ApplyRights.h"
#include "Clock.h"
#include "DataGrid.h"
#include "ExportGrid.h"
#include "GoodsUi.h"
#include "ListRows.h"
#include "Promotions.h"
#include "RecordsetModel.h"
#include "TATCurrencyEdit.h"
#include "TSelGoodsFrm.h"
#include "TZemLabeledEdit.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace tp::goods;
using tp::goods::ui::named;

TGoodsAxtionMngFrm::TGoodsAxtionMngFrm(QWidget* parent) : TBaseFrm(parent)
{
    setObjectName(QStringLiteral("GoodsAxtionMngFrm"));
    setWindowTitle(QStringLiteral("商品促销活动管理"));
    auto* bar = new QToolBar(this);
    // Names and captions run in step by position, and the connects at the end of the constructor
    // rely on the same five positions.
    const char* const names[] = {"ToolButton1", "ToolButton2", "ToolButton3", "ToolButton4", "ToolButton5"};
    const char* const captions[] = {"添加", "修改", "删除", "导出EXCEL", "返回系统"};
    QToolButton* buttons[5];
    for (int i = 0; i < 5; ++i) {
        buttons[i] = named<QToolButton>(this, names[i]);
        buttons[i]->setText(QString::fromUtf8(captions[i]));
        bar->addWidget(buttons[i]);
    }
    findEdit = named<TZemLabeledEdit>(this, "ZemLabeledEdit1");
    findEdit->setCaption(QStringLiteral("商品查找："));
    findEdit->EditLabel()->hide();
    auto* radio = named<QGroupBox>(this, "RadioGroup1");
    currentButton = new QRadioButton(QStringLiteral("未过期"), radio);
    expiredButton = new QRadioButton(QStringLiteral("已过期"), radio);
    // One of the two must be chosen before the window is shown, because the click made in
    // showEvent already reads the choice. The buttons exclude each other because they share the
    // group box as parent.
    currentButton->setChecked(true);
    auto* radioLayout = new QHBoxLayout(radio);
    radioLayout->addWidget(currentButton);
    radioLayout->addWidget(expiredButton);
    findButton = named<QPushButton>(this, "Button1", QStringLiteral("查询"));
    grid = named<tp::DataGrid>(this, "DBGridEh1");
    model = new tp::RecordsetModel(this);
    grid->setSourceModel(model);
    grid->addColumn(QStringLiteral("goodsid"), QStringLiteral("商品编号"), 80);
    grid->setColumnFooter(QStringLiteral("goodsid"), tp::FooterKind::Count, QStringLiteral("共有：0种商品"));
    grid->addColumn(QStringLiteral("goodsname"), QStringLiteral("商品名称"), 120);
    grid->addColumn(QStringLiteral("barcode"), QStringLiteral("商品条码"), 90);
    grid->addColumn(QStringLiteral("spec"), QStringLiteral("规格"), 70);
    // addColumn returns a reference to the new column, so the format, and further down the check
    // box, can be set on the spot.
    grid->addColumn(QStringLiteral("actionprice"), QStringLiteral("促销价"), 70).displayFormat =
        QStringLiteral("￥0.00");
    grid->addColumn(QStringLiteral("actionbegin"), QStringLiteral("开始日期"), 80);
    grid->addColumn(QStringLiteral("actionend"), QStringLiteral("结束日期"), 80);
    grid->addColumn(QStringLiteral("isrebate"), QStringLiteral("允许打折"), 60).checkBox = true;
    grid->setFrozenColumns(2);
    grid->setFooterVisible(true);

    auto* findRow = new QHBoxLayout();
    findRow->addWidget(new QLabel(QStringLiteral("商品查找："), this));
    findRow->addWidget(findEdit, 1);
    findRow->addWidget(new QLabel(QStringLiteral("（查找内容为商品编号、条码、简码）"), this));
    findRow->addWidget(radio);
    findRow->addWidget(findButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addLayout(findRow);
    layout->addWidget(grid, 1);
    resize(760, 440);

    connect(buttons[0], &QToolButton::clicked, this, &TGoodsAxtionMngFrm::ToolButton1Click);
    connect(buttons[1], &QToolButton::clicked, this, &TGoodsAxtionMngFrm::ToolButton2Click);
    connect(buttons[2], &QToolButton::clicked, this, &TGoodsAxtionMngFrm::ToolButton3Click);
    connect(buttons[3], &QToolButton::clicked, this, &TGoodsAxtionMngFrm::ToolButton4Click);
    connect(buttons[4], &QToolButton::clicked, this, &QDialog::reject);
    connect(findButton, &QPushButton::clicked, this, &TGoodsAxtionMngFrm::Button1Click);
}

void TGoodsAxtionMngFrm::showEvent(QShowEvent* event)
{
    TBaseFrm::showEvent(event);
    // Clicks the button instead of calling RefreshList, so the first list goes through
    // Button1Click and respects the search field and the radio choice. Spontaneous show events,
    // such as the return from a minimised state, do not query again.
    if (!event->spontaneous())
        findButton->click();
}

// The radio choice is read here at each run. No signal of the radio buttons is connected, so
// switching between 未过期 and 已过期 takes effect only with the next query. Today's date is passed in
// from tp::Clock, so the program's clock decides what has expired. The rows are recognised by the
// promotion's id and not by goodsid; the query must deliver that column although the grid does not
// show it, since editing and deleting read it too.
void TGoodsAxtionMngFrm::RefreshList(const QString& filter, const QString& keepId)
{
    const tp::Statement q = promotionListQuery(filter, expiredButton->isChecked(), tp::Clock::today());
    tp::showRowsKeeping(grid, model, tp::currentShop().db.query(q.sql, q.params), QStringLiteral("id"),
                        keepId);
}

void TGoodsAxtionMngFrm::Button1Click()
{
    RefreshList(findEdit->text().trimmed());
}

void TGoodsAxtionMngFrm::OpenEditor(int mode)
{
    TEditAxtionFrm dlg(this);
    tp::setTag(&dlg, mode);
    // The id must be set before exec(), because FormShow loads the promotion as the dialog opens.
    // In add mode it is left alone.
    if (mode == 1)
        dlg.EditActionId = grid->currentValue(QStringLiteral("id")).toLongLong();
    // The search text is dropped for this reload, so that it cannot hide the saved promotion; the
    // choice between running and expired still applies.
    connect(&dlg, &TEditAxtionFrm::saved, this, [this](const QString& id) { RefreshList(QString(), id); });
    dlg.exec();
}

void TGoodsAxtionMngFrm::ToolButton1Click()
{
    OpenEditor(0);
}

void TGoodsAxtionMngFrm::ToolButton2Click()
{
    if (grid->rowCount() > 0)
        OpenEditor(1);
}

void TGoodsAxtionMngFrm::ToolButton3Click()
{
    // The row count is tested first, so an empty list ends here without a question.
    if (grid->rowCount() == 0 || !tp::MsgBox::question(this, QStringLiteral("确定删除选择记录吗？"),
                                                       tp::MsgBox::defaultCaption(), QMessageBox::No))
        return;
    tp::Shop shop = tp::currentShop();
    deletePromotion(shop, grid->currentValue(QStringLiteral("id")).toLongLong());
    RefreshList(QString());
}

void TGoodsAxtionMngFrm::ToolButton4Click()
{
    ExportGrid(grid);
}

TEditAxtionFrm::TEditAxtionFrm(QWidget* parent) : TEditorFrm(parent)
{
    setObjectName(QStringLiteral("EditAxtionFrm"));
    setWindowTitle(QStringLiteral("商品促销编辑"));
    auto* goodsGroup = new QGroupBox(QStringLiteral("基本信息"), this);
    goodsIdEdit = named<TZemLabeledEdit>(goodsGroup, "ZemLabeledEdit1");
    // Lets eventFilter see the keys before the field does; the key rules and the lookup on Enter
    // depend on it.
    goodsIdEdit->installEventFilter(this);
    pickButton = named<QToolButton>(goodsGroup, "SpeedButton1");
    pickButton->setText(QStringLiteral("..."));
    nameEdit = named<TZemLabeledEdit>(goodsGroup, "ZemLabeledEdit2");
    barcodeEdit = named<TZemLabeledEdit>(goodsGroup, "ZemLabeledEdit3");
    specEdit = named<TZemLabeledEdit>(goodsGroup, "ZemLabeledEdit4");
    // These three only show the chosen item. They take no focus and are filled by fillFrom alone,
    // so they change together with the id.
    for (TZemLabeledEdit* e : {nameEdit, barcodeEdit, specEdit}) {
        e->setDisableFocus(true);
        e->setStyleSheet(QStringLiteral("background-color: #ffffe1;"));
    }
    auto* goodsGrid = new QGridLayout(goodsGroup);
    const QList<QPair<QString, TZemLabeledEdit*>> fields{{QStringLiteral("商品编号："), goodsIdEdit},
                                                         {QStringLiteral("商品名称："), nameEdit},
                                                         {QStringLiteral("商品条码："), barcodeEdit},
                                                         {QStringLiteral("商品规格："), specEdit}};
    for (int i = 0; i < fields.size(); ++i) {
        fields.at(i).second->setCaption(fields.at(i).first);
        fields.at(i).second->EditLabel()->hide();
        goodsGrid->addWidget(new QLabel(fields.at(i).first, goodsGroup), i, 0);
        goodsGrid->addWidget(fields.at(i).second, i, 1);
    }
    goodsGrid->addWidget(pickButton, 0, 2);

    auto* actionGroup = new QGroupBox(QStringLiteral("促销信息"), this);
    beginEdit = named<QDateEdit>(actionGroup, "DateTimePicker1");
    endEdit = named<QDateEdit>(actionGroup, "DateTimePicker2");
    for (QDateEdit* d : {beginEdit, endEdit}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        // Both dates start at today, so a new promotion whose dates are left alone begins and ends
        // on the same day.
        d->setDate(tp::Clock::today());
    }
    priceEdit = named<TATCurrencyEdit>(actionGroup, "ATCurrencyEdit1");
    rebateBox = named<QCheckBox>(actionGroup, "CheckBox1", QStringLiteral("允许销售折扣"));
    auto* actionGrid = new QGridLayout(actionGroup);
    actionGrid->addWidget(new QLabel(QStringLiteral("开始日期："), actionGroup), 0, 0);
    actionGrid->addWidget(beginEdit, 0, 1);
    actionGrid->addWidget(new QLabel(QStringLiteral("结束日期："), actionGroup), 1, 0);
    actionGrid->addWidget(endEdit, 1, 1);
    actionGrid->addWidget(new QLabel(QStringLiteral("促销价格："), actionGroup), 2, 0);
    actionGrid->addWidget(priceEdit, 2, 1);
    actionGrid->addWidget(rebateBox, 3, 1);

    // confirmCancelRow sets saveButton, so the connect that uses it has to follow.
    QHBoxLayout* buttons = confirmCancelRow(QStringLiteral("保存"), saveButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(goodsGroup);
    layout->addWidget(actionGroup);
    layout->addLayout(buttons);
    connect(pickButton, &QToolButton::clicked, this, &TEditAxtionFrm::SpeedButton1Click);
    connect(saveButton, &QPushButton::clicked, this, &TEditAxtionFrm::BitBtn1Click);
}

void TEditAxtionFrm::FormShow()
{
    if (!editMode())
        return;
    tp::Shop shop = tp::currentShop();
    tp::Recordset rs = promotionById(shop, EditActionId);
    if (rs.rowCount() == 0)
        return;
    fillFrom(rs);
    // The stored promotion price is shown here, whereas findGoods and showGoods offer the item's
    // normal saleprice.
    priceEdit->setValue(rs.num(QStringLiteral("actionprice")));
    // The dates arrive as text and must be in the form yyyy-MM-dd. Any other text gives an invalid
    // QDate, which QDateEdit ignores, so the field would keep the date set in the constructor.
    beginEdit->setDate(
        QDate::fromString(rs.str(QStringLiteral("actionbegin")), QStringLiteral("yyyy-MM-dd")));
    endEdit->setDate(QDate::fromString(rs.str(QStringLiteral("actionend")), QStringLiteral("yyyy-MM-dd")));
    rebateBox->setChecked(rs.flag(QStringLiteral("isrebate")));
}

// Takes rows from three places: a stored promotion, the search by text and goodsinfo. Each of them
// has to deliver these four columns. The price is left to the callers because its column differs:
// actionprice for a promotion, saleprice for a goods item.
void TEditAxtionFrm::fillFrom(const tp::Recordset& rs)
{
    goodsIdEdit->setText(rs.str(QStringLiteral("goodsid")));
    nameEdit->setText(rs.str(QStringLiteral("goodsname")));
    barcodeEdit->setText(rs.str(QStringLiteral("barcode")));
    specEdit->setText(rs.str(QStringLiteral("spec")));
}

bool TEditAxtionFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == goodsIdEdit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString t = key->text();
        // Returning true ends the key event, so these four signs do not reach the field. The test
        // is on the text produced and not on the key code, so the number pad and the main keyboard
        // are treated alike.
        if (t == QLatin1String("*") || t == QLatin1String("+") || t == QLatin1String("-") ||
            t == QLatin1String("/"))
            return true;
        // Key_Return is the main key and Key_Enter the one on the number pad. The event is
        // consumed after the lookup; otherwise the dialog could take the same key press as a click
        // on its default button.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            findGoods();
            return true;
        }
    }
    return TBaseFrm::eventFilter(watched, event);
}

// Looks up the typed text and lets the number of hits decide what happens.
void TEditAxtionFrm::findGoods()
{
    tp::Shop shop = tp::currentShop();
    tp::Recordset rs = promotionGoodsByText(shop, goodsIdEdit->text());
    if (rs.rowCount() == 1) {
        fillFrom(rs);
        // The normal sale price is offered as a starting value: for an item sold at 12.50 the
        // field shows 12.50, and the operator lowers it from there.
        priceEdit->setValue(rs.num(QStringLiteral("saleprice")));
    } else if (rs.rowCount() > 1) {
        // With several hits the operator has to choose. The picker starts with the same text, so
        // the search need not be typed again.
        SpeedButton1Click();
    } else {
        tp::MsgBox::error(this, QStringLiteral("没有此商品信息！"));
        goodsIdEdit->setFocus();
        // The text is selected, so the next key typed replaces it.
        goodsIdEdit->selectAll();
    }
}

// Loads one item by its exact goodsid, as the picker returns it. Unlike findGoods it never opens
// the picker, so a choice made there cannot lead back into it.
void TEditAxtionFrm::showGoods(const QString& goodsId)
{
    tp::Recordset rs = tp::currentShop().db.query(
        QStringLiteral("select * from goodsinfo where (goodsid = :cid)"), {goodsId});
    if (rs.rowCount() == 1) {
        fillFrom(rs);
        priceEdit->setValue(rs.num(QStringLiteral("saleprice")));
    } else {
        tp::MsgBox::error(this, QStringLiteral("没有此商品信息！"));
        goodsIdEdit->setFocus();
        goodsIdEdit->selectAll();
    }
}

void TEditAxtionFrm::SpeedButton1Click()
{
    TSelGoodsFrm picker(this);
    picker.setSearchText(goodsIdEdit->text().trimmed());
    // Cancelling the picker leaves the fields as they were.
    if (picker.exec() != QDialog::Accepted)
        return;
    // The id goes into the field before the lookup, so if showGoods finds nothing, the field holds
    // and selects the id that failed.
    goodsIdEdit->setText(picker.selectedGoodsId());
    showGoods(picker.selectedGoodsId());
}

void TEditAxtionFrm::BitBtn1Click()
{
    // The values are matched to the members of PromotionInput by position. Start and end are both
    // dates, so swapping them would still compile.
    PromotionInput in{goodsIdEdit->text(), beginEdit->date(), endEdit->date(), priceEdit->value(),
                      rebateBox->isChecked()};
    tp::Shop shop = tp::currentShop();
    // Starts as the edited promotion's id and is replaced by the result of addPromotion when
    // adding, so finishSave gets the right id either way. Editing promotion 7 reports "7", while
    // adding reports the id of the new promotion, and the list then looks for that row.
    qint64 id = EditActionId;
    if (editMode())
        updatePromotion(shop, EditActionId, in);
    else
        id = addPromotion(shop, in);
    finishSave(QString::number(id));
}

void ShowGoodsActionMng(QWidget* parent)
{
    TGoodsAxtionMngFrm dlg(parent);
    dlg.exec();
}
