/*
 * Edits the basic data of one goods item or adds items one after another, depending on editMode().
 * On opening, the category combo is filled first, and then either the item EditGoodsId is loaded
 * or an id is proposed. Saving copies the inputs into a GoodsInput, checks it and hands it to
 * updateGoods() or addGoods(); both paths end in finishSave(). Some inputs set others through
 * signals, so the order in which they are filled matters. The tag of the cost field carries state
 * of its own, apart from whether the field is enabled.
 */
#include "TGoodsEditFrm.h"
#include "MsgBox.h"

#include "ApplyRights.h"
#include "CategoryTrees.h"
#include "GoodsCatalog.h"
#include "GoodsUi.h"
#include "SharedRoutines.h"
#include "ShowOutcome.h"
#include "TATCurrencyEdit.h"
#include "TZemLabeledEdit.h"
#include "TZemNumEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <chrono>

using namespace tp::goods;
using tp::goods::ui::named;

TGoodsEditFrm::TGoodsEditFrm(QWidget* parent) : TEditorFrm(parent)
{
    setObjectName(QStringLiteral("GoodsEditFrm"));
    setWindowTitle(QStringLiteral("商品基础资料编辑"));

    categoryCombo = named<TreeCombo>(this, "fcTreeCombo1");
    categoryCombo->setMaxVisibleItems(10);
    idEdit = named<TZemLabeledEdit>(this, "edtGoodsid");
    nameEdit = named<TZemLabeledEdit>(this, "edtName");
    shortCodeEdit = named<TZemLabeledEdit>(this, "edtJM");
    barcodeEdit = named<TZemLabeledEdit>(this, "edtBarcode");
    unitEdit = named<TZemLabeledEdit>(this, "edtUnit");
    tp::setTag(unitEdit, -1);
    specEdit = named<TZemLabeledEdit>(this, "edtSpec");
    inPriceEdit = named<TATCurrencyEdit>(this, "atceInprice");
    salePriceEdit = named<TATCurrencyEdit>(this, "atceSaleprice");
    costEdit = named<TATCurrencyEdit>(this, "ATCurrencyEdit1");
    costEdit->setEnabled(false);
    // Set although the field is disabled: on an edit the tag, not the enabled state, is what
    // BitBtn1Click() passes on.
    tp::setTag(costEdit, 1); // the write flag
    lowestPriceEdit = named<TATCurrencyEdit>(this, "LowestPrice");
    pointsEdit = named<TZemNumEdit>(this, "cneIntegral");
    pointsEdit->setToolTip(QStringLiteral("此处值如果大于0那么此商品为特殊积分商品"));
    maxStockEdit = named<TZemNumEdit>(this, "cneMax");
    minStockEdit = named<TZemNumEdit>(this, "cneMin");
    specialBox = named<QCheckBox>(this, "CheckBox1", QStringLiteral("特价商品不打折扣"));
    stockGoodsBox = named<QCheckBox>(
        this, "CheckBox2", QStringLiteral("此商品参与库存进货(如果添加商品是非进货商品请不要选择此项)"));
    stockGoodsBox->setChecked(true);
    stockGoodsBox->setToolTip(QStringLiteral("如果不选择那么此商品不参与库存\r\n计算（如：服务类等）。"));
    tp::setTag(stockGoodsBox, -1);
    stoppedBox = named<QCheckBox>(this, "CheckBox3", QStringLiteral("此商品停用"));
    remarkEdit = named<TZemLabeledEdit>(this, "edtRemark");
    changeIdBox = named<QCheckBox>(this, "CheckBox4", QStringLiteral("修改商品编号"));
    changeIdBox->setEnabled(false);
    newIdEdit = named<TZemLabeledEdit>(this, "ZemLabeledEdit1");
    newIdEdit->setEnabled(false);
    newIdEdit->setDisableFocus(true);
    saveButton = named<QPushButton>(this, "BitBtn1", QStringLiteral("保存"));
    cancelButton = named<QPushButton>(this, "BitBtn2", QStringLiteral("取消"));

    auto* grid = new QGridLayout();
    const QList<QPair<QString, QWidget*>> fields{
        {QStringLiteral("商品类别："), categoryCombo},   {QStringLiteral("商品编号："), idEdit},
        {QStringLiteral("商品名称："), nameEdit},        {QStringLiteral("商品简码："), shortCodeEdit},
        {QStringLiteral("商品条码："), barcodeEdit},     {QStringLiteral("商品单位："), unitEdit},
        {QStringLiteral("规格型号："), specEdit},        {QStringLiteral("商品进价："), inPriceEdit},
        {QStringLiteral("商品售价："), salePriceEdit},   {QStringLiteral("成本价格："), costEdit},
        {QStringLiteral("最低售价："), lowestPriceEdit}, {QStringLiteral("指定积分："), pointsEdit},
        {QStringLiteral("最高库存："), maxStockEdit},    {QStringLiteral("最低库存："), minStockEdit},
        {QStringLiteral("备注信息："), remarkEdit}};
    // Two fields share a row, each with a label column and an input column. Index 5, the unit,
    // lands in row 2 with its label in column 2 and its input in column 3.
    for (int i = 0; i < fields.size(); ++i) {
        auto* label = new QLabel(fields.at(i).first, this);
        if (auto* labeled = qobject_cast<TZemLabeledEdit*>(fields.at(i).second)) {
            // The edit keeps its caption but hides its own label, because the grid has a separate
            // one.
            labeled->setCaption(fields.at(i).first);
            labeled->EditLabel()->hide();
        }
        grid->addWidget(label, i / 2, (i % 2) * 2);
        grid->addWidget(fields.at(i).second, i / 2, (i % 2) * 2 + 1);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    for (QCheckBox* box : {specialBox, stockGoodsBox, stoppedBox})
        layout->addWidget(box);
    auto* idRow = new QHBoxLayout();
    newIdEdit->setCaption(QStringLiteral("新商品编号："));
    newIdEdit->EditLabel()->hide();
    idRow->addWidget(changeIdBox);
    idRow->addWidget(new QLabel(QStringLiteral("新商品编号："), this));
    idRow->addWidget(newIdEdit);
    layout->addLayout(idRow);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);

    setEnterKeyNext({categoryCombo, idEdit, nameEdit, shortCodeEdit, barcodeEdit, unitEdit, specEdit,
                     inPriceEdit, salePriceEdit, costEdit, lowestPriceEdit, pointsEdit, maxStockEdit,
                     minStockEdit, remarkEdit, newIdEdit});

    // Any change of the name, typed or set by code, overwrites the short code, even one corrected
    // by hand. A short code of the user's own therefore has to be entered after the name.
    connect(nameEdit, &QLineEdit::textChanged, this,
            [this] { shortCodeEdit->setText(shortCodeOf(nameEdit->text())); });
    // When adding, a changed purchase price is also taken as the cost price. When editing, the
    // cost has its own stored value and must not follow.
    connect(inPriceEdit, &TATCurrencyEdit::changed, this, [this] {
        if (!editMode())
            costEdit->setValue(inPriceEdit->value());
    });
    // This also runs when loadGoods() changes the box, so the stock limits follow the loaded item.
    // Disabled limits keep their values, and these are still saved.
    connect(stockGoodsBox, &QCheckBox::toggled, this, [this](bool on) {
        maxStockEdit->setEnabled(on);
        minStockEdit->setEnabled(on);
    });
    // The clicked signal does not fire on setChecked(), so the warning answers only a click on the
    // box.
    connect(changeIdBox, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            tp::MsgBox::warning(this,
                                QStringLiteral("如果修改商品编号那么此商品以前所使用编号的业务也将改变！"));
        // FormShow() enables the new id field for editing; this switch then decides whether it can
        // take the focus.
        newIdEdit->setDisableFocus(!on);
    });
    connect(saveButton, &QPushButton::clicked, this, &TGoodsEditFrm::BitBtn1Click);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TGoodsEditFrm::FormShow()
{
    // The combo has to be filled before loadGoods(), which selects the item's category in it by
    // id.
    LoadGoodsCategories();
    categoryCombo->clearTree();
    FillCategoryCombo(QStringLiteral("0"), nullptr, categoryCombo);
    categoryCombo->setCurrentIndex(-1);
    if (editMode()) {
        changeIdBox->setEnabled(true);
        newIdEdit->setEnabled(true);
        // The id identifies the record being edited, so it changes only through the new id field.
        // The stock box is locked too, until F5 unlocks it in FormKeyDown().
        idEdit->setEnabled(false);
        stockGoodsBox->setEnabled(false);
        loadGoods();
    } else {
        newAutoId();
    }
}

void TGoodsEditFrm::loadGoods()
{
    tp::Shop shop = tp::currentShop();
    tp::Recordset rs = goodsForEdit(shop, EditGoodsId);
    // Without a row the user gets a message, and the dialog stays open with its inputs as they
    // were built.
    if (rs.rowCount() == 0) {
        tp::MsgBox::error(this, QStringLiteral("没有此商品信息！"));
        return;
    }
    // A category that the combo does not hold shows as no selection.
    if (!categoryCombo->selectId(rs.str(QStringLiteral("gcid"))))
        categoryCombo->setCurrentIndex(-1);
    idEdit->setText(rs.str(QStringLiteral("goodsid")));
    nameEdit->setText(rs.str(QStringLiteral("goodsname"))); // the short code follows the name
    barcodeEdit->setText(rs.str(QStringLiteral("barcode")));
    unitEdit->setText(rs.str(QStringLiteral("unit")));
    specEdit->setText(rs.str(QStringLiteral("spec")));
    pointsEdit->setValue(rs.num(QStringLiteral("integral")));
    inPriceEdit->setValue(rs.num(QStringLiteral("inprice")));
    salePriceEdit->setValue(rs.num(QStringLiteral("saleprice")));
    maxStockEdit->setValue(rs.num(QStringLiteral("maxnum")));
    minStockEdit->setValue(rs.num(QStringLiteral("minnum")));
    remarkEdit->setText(rs.str(QStringLiteral("gremark")));
    specialBox->setChecked(rs.flag(QStringLiteral("istjgoods")));
    stockGoodsBox->setChecked(rs.flag(QStringLiteral("isingoods")));
    stoppedBox->setChecked(rs.flag(QStringLiteral("isstop")));
    lowestPriceEdit->setValue(rs.num(QStringLiteral("saleprice3")));
    costEdit->setValue(rs.num(QStringLiteral("costprice")));
}

// Proposes an id from the steady clock's milliseconds if the shop's setting asks for it; otherwise
// the field is left alone. The cast keeps the low 32 bits, so the number has at most ten digits
// and starts again from 0 after 4294967296 ms, about 49.7 days. In add mode the field stays
// editable, so the user can replace the proposal.
void TGoodsEditFrm::newAutoId()
{
    if (tp::currentShop().settings.bAutoGno)
        idEdit->setText(QString::number(quint32(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                    std::chrono::steady_clock::now().time_since_epoch())
                                                    .count())));
}

void TGoodsEditFrm::BitBtn1Click()
{
    GoodsInput in;
    in.categoryText = categoryCombo->currentText();
    in.gcid = categoryCombo->currentId();
    in.goodsid = idEdit->text();
    in.goodsname = nameEdit->text();
    in.gjianma = shortCodeEdit->text();
    in.barcode = barcodeEdit->text();
    in.unit = unitEdit->text();
    in.spec = specEdit->text();
    in.inprice = inPriceEdit->value();
    in.saleprice = salePriceEdit->value();
    in.costprice = costEdit->value();
    in.saleprice3 = lowestPriceEdit->value();
    in.integral = pointsEdit->value();
    in.maxnum = maxStockEdit->value();
    in.minnum = minStockEdit->value();
    in.istjgoods = specialBox->isChecked();
    in.isingoods = stockGoodsBox->isChecked();
    in.isstop = stoppedBox->isChecked();
    in.gremark = remarkEdit->text();

    // Both modes pass this check before anything is written; on failure the dialog stays open for
    // a correction.
    if (!tp::showOutcome(this, checkGoodsInput(in)))
        return;
    tp::Shop shop = tp::currentShop();
    if (editMode()) {
        // The new id is handed over even when the box is off, so edit.changeId has to be consulted
        // before it is used. The last member is true while the cost field's tag is 1.
        GoodsEdit edit{EditGoodsId, changeIdBox->isChecked(), newIdEdit->text(), tp::tagOf(costEdit) == 1};
        if (!tp::showOutcome(this, updateGoods(shop, in, edit)))
            return;
        // Reports the id under which the item is now stored. After a change that is the trimmed
        // new id, as a list looking for the old one would no longer find its row.
        finishSave(edit.changeId ? edit.newId.trimmed() : EditGoodsId, QStringLiteral("数据保存完成！"));
        return;
    }
    // Asked only when adding. The conditions short-circuit: the name is looked up only if the
    // setting is on, and the question appears only if the name exists. Answering no returns to the
    // name field with nothing saved.
    if (shop.settings.bCheckGoodsName && goodsNameExists(shop, in.goodsname) &&
        !tp::MsgBox::question(this, QStringLiteral("此商品名称已存在，是否继续？"))) {
        nameEdit->setFocus();
        return;
    }
    if (!tp::showOutcome(this, addGoods(shop, in)))
        return;
    finishSave(in.goodsid.trimmed());
}

void TGoodsEditFrm::clearInputs()
{
    ClearControls(this);
    // The new id has to come after the clearing, or it would be wiped with the other inputs.
    newAutoId();
}

void TGoodsEditFrm::FormKeyDown(QKeyEvent* event)
{
    // F5 acts here only while the stock box is locked, as it is in edit mode; otherwise the key
    // goes on to the base class.
    if (event->key() == Qt::Key_F5 && !stockGoodsBox->isEnabled()) {
        stockGoodsBox->setEnabled(true);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_F12) {
        // F12 switches the cost field and its tag together. From the initial state, disabled with
        // tag 1, the first press gives enabled with tag 1 and the second gives disabled with tag
        // 0, so two presses do not restore the start.
        const bool on = !costEdit->isEnabled();
        costEdit->setEnabled(on);
        tp::setTag(costEdit, on ? 1 : 0);
        event->accept();
        return;
    }
    TBaseFrm::FormKeyDown(event);
}

void ShowGoodsEdit(QWidget* parent)
{
    TGoodsEditFrm dlg(parent);
    // The mode has to be set before exec(), because FormShow() reads it when the dialog appears.
    tp::setTag(&dlg, 0);
    dlg.exec();
}
