/*
 * Lists the exchange goods and lets the operator add, change, delete and export them. The list
 * window queries the database and fills the grid; adding and editing open a modal editor whose tag
 * carries the mode, 0 for add and 1 for edit. When the editor reports a save through its saved
 * signal, the list reloads without a filter and goes to the saved goodsid. Refusals and failed
 * outcomes are shown to the operator, and a failed save leaves the editor's fields as they were.
 */
#include "TChgGoodsMngFrm.h"
#include "MsgBox.h"

#include "ApplyRights.h"
#include "DataGrid.h"
#include "ExchangeGoods.h"
#include "ExportGrid.h"
#include "GoodsUi.h"
#include "ListRows.h"
#include "RecordsetModel.h"
#include "ShowOutcome.h"
#include "TZemLabeledEdit.h"
#include "TZemNumEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace tp::goods;
using tp::goods::ui::named;

TChgGoodsMngFrm::TChgGoodsMngFrm(QWidget* parent) : TBaseFrm(parent)
{
    setObjectName(QStringLiteral("ChgGoodsMngFrm"));
    setWindowTitle(QStringLiteral("兑换商品设置"));
    auto* bar = new QToolBar(this);
    // The three arrays run in step: position i gives a button's object name, caption and right,
    // and the connects at the end of the constructor use the same positions. A right of 0 means
    // the button gets no tag, as for 导出EXCEL and 返回系统. The tags must be set before showEvent calls
    // ApplyRights.
    const char* const names[] = {"ToolButton1", "ToolButton2", "ToolButton3", "ToolButton4", "ToolButton5"};
    const char* const captions[] = {"添加", "修改", "删除", "导出EXCEL", "返回系统"};
    const int rights[] = {310, 311, 312, 0, 0};
    QToolButton* buttons[5];
    for (int i = 0; i < 5; ++i) {
        buttons[i] = named<QToolButton>(this, names[i]);
        buttons[i]->setText(QString::fromUtf8(captions[i]));
        if (rights[i])
            tp::setTag(buttons[i], rights[i]);
        bar->addWidget(buttons[i]);
    }
    findEdit = named<TZemLabeledEdit>(this, "ZemLabeledEdit1");
    findEdit->setCaption(QStringLiteral("商品查找："));
    // The field keeps its caption but hides its own label, because the visible text is the
    // separate QLabel in findRow.
    findEdit->EditLabel()->hide();
    grid = named<tp::DataGrid>(this, "DBGridEh1");
    model = new tp::RecordsetModel(this);
    grid->setSourceModel(model);
    grid->addColumn(QStringLiteral("goodsid"), QStringLiteral("商品编号"), 80);
    grid->setColumnFooter(QStringLiteral("goodsid"), tp::FooterKind::Count, QStringLiteral("共有：0种商品"));
    grid->addColumn(QStringLiteral("goodsname"), QStringLiteral("商品名称"), 120);
    grid->addColumn(QStringLiteral("barcode"), QStringLiteral("商品条码"), 90);
    grid->addColumn(QStringLiteral("unit"), QStringLiteral("单位"), 40);
    grid->addColumn(QStringLiteral("spec"), QStringLiteral("规格"), 70).visible = false;
    grid->addColumn(QStringLiteral("curnum"), QStringLiteral("库存数量"), 70);
    grid->addColumn(QStringLiteral("cintegral"), QStringLiteral("兑换积分"), 70);
    grid->setColumnVisible(QStringLiteral("spec"), false);
    grid->setFrozenColumns(2);
    grid->setFooterVisible(true);

    auto* findRow = new QHBoxLayout();
    findRow->addWidget(new QLabel(QStringLiteral("商品查找："), this));
    findRow->addWidget(findEdit, 1);
    findRow->addWidget(new QLabel(QStringLiteral("（查找内容为商品编号、条码、简码）"), this));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addLayout(findRow);
    layout->addWidget(grid, 1);
    resize(640, 420);

    connect(buttons[0], &QToolButton::clicked, this, &TChgGoodsMngFrm::ToolButton1Click);
    connect(buttons[1], &QToolButton::clicked, this, &TChgGoodsMngFrm::ToolButton2Click);
    connect(buttons[2], &QToolButton::clicked, this, &TChgGoodsMngFrm::ToolButton3Click);
    connect(buttons[3], &QToolButton::clicked, this, &TChgGoodsMngFrm::ToolButton4Click);
    connect(buttons[4], &QToolButton::clicked, this, &QDialog::reject);
    // Each change of the text queries the database again at once. Blanks around the text are
    // dropped, and clearing the field gives the empty filter that showEvent also uses, so the full
    // list returns.
    connect(findEdit, &QLineEdit::textChanged, this, [this] { RefreshList(findEdit->text().trimmed()); });
}

void TChgGoodsMngFrm::showEvent(QShowEvent* event)
{
    TBaseFrm::showEvent(event);
    // Restoring a minimised window also sends a show event, a spontaneous one. Without this test
    // it would reload the list unfiltered while the search field still held its text.
    if (event->spontaneous())
        return;
    RefreshList(QString());
    ApplyRights(this);
}

void TChgGoodsMngFrm::RefreshList(const QString& filter, const QString& keepId)
{
    const tp::Statement q = exchangeGoodsQuery(filter);
    // Rows are recognised by goodsid and not by position, so the current row can be found again
    // when rows were added or removed before it.
    tp::showRowsKeeping(grid, model, tp::currentShop().db.query(q.sql, q.params), QStringLiteral("goodsid"),
                        keepId);
}

// Runs the editor in the given mode. The tag, EditGoodsId and the connection must all be in place
// before exec(), because FormShow reads the mode and the id when the dialog opens.
void TChgGoodsMngFrm::OpenEditor(int mode)
{
    TedtChgGoodsFrm dlg(this);
    tp::setTag(&dlg, mode);
    // Reloads with an empty filter even when the search field holds a text; otherwise a saved item
    // that does not match the text would be missing from the list. In add mode the editor stays
    // open, so this can run several times before exec() returns.
    connect(&dlg, &TedtChgGoodsFrm::saved, this, [this](const QString& id) { RefreshList(QString(), id); });
    if (mode == 1)
        dlg.EditGoodsId = grid->currentValue(QStringLiteral("goodsid")).toString();
    dlg.exec();
}

void TChgGoodsMngFrm::ToolButton1Click()
{
    OpenEditor(0);
}

void TChgGoodsMngFrm::ToolButton2Click()
{
    // An empty list has no current row, and the editor would open without an id to load.
    if (grid->rowCount() > 0)
        OpenEditor(1);
}

void TChgGoodsMngFrm::ToolButton3Click()
{
    if (grid->rowCount() == 0)
        return;
    const QString id = grid->currentValue(QStringLiteral("goodsid")).toString();
    tp::Shop shop = tp::currentShop();
    // The refusal is asked for before the question, so the operator never confirms a deletion that
    // is then turned down. The list is reloaded only if the deletion itself succeeds.
    const QString refusal = exchangeGoodsDeleteRefusal(shop, id);
    if (!refusal.isEmpty()) {
        tp::MsgBox::error(this, refusal);
        return;
    }
    if (!tp::MsgBox::question(this, QStringLiteral("确定删除此兑换商品吗?"), tp::MsgBox::defaultCaption(),
                              QMessageBox::No))
        return;
    if (tp::showOutcome(this, deleteExchangeGoods(shop, id)))
        RefreshList(QString());
}

void TChgGoodsMngFrm::ToolButton4Click()
{
    ExportGrid(grid);
}

TedtChgGoodsFrm::TedtChgGoodsFrm(QWidget* parent) : TEditorFrm(parent)
{
    setObjectName(QStringLiteral("edtChgGoodsFrm"));
    setWindowTitle(QStringLiteral("兑换商品编辑"));
    idEdit = named<TZemLabeledEdit>(this, "edtGoodsid");
    nameEdit = named<TZemLabeledEdit>(this, "edtName");
    barcodeEdit = named<TZemLabeledEdit>(this, "edtBarcode");
    unitEdit = named<TZemLabeledEdit>(this, "edtUnit");
    pointsEdit = named<TZemNumEdit>(this, "cneIntegral");
    pointsEdit->setToolTip(QStringLiteral("此处值如果大于0那么此商品为特殊积分商品"));
    stockEdit = named<TZemNumEdit>(this, "cneCurnum");
    auto* grid = new QGridLayout();
    // The list order is the order on screen: entry i fills row i, with the label in column 0 and
    // the field in column 1.
    const QList<QPair<QString, QWidget*>> fields{
        {QStringLiteral("商品编号："), idEdit},      {QStringLiteral("商品名称："), nameEdit},
        {QStringLiteral("商品条码："), barcodeEdit}, {QStringLiteral("商品单位："), unitEdit},
        {QStringLiteral("兑换积分："), pointsEdit},  {QStringLiteral("库存数量："), stockEdit}};
    for (int i = 0; i < fields.size(); ++i) {
        grid->addWidget(new QLabel(fields.at(i).first, this), i, 0);
        grid->addWidget(fields.at(i).second, i, 1);
        // The list mixes two widget classes; the cast picks out the fields that have a caption and
        // a label of their own, which is hidden in favour of the QLabel beside it.
        if (auto* labeled = qobject_cast<TZemLabeledEdit*>(fields.at(i).second)) {
            labeled->setCaption(fields.at(i).first);
            labeled->EditLabel()->hide();
        }
    }
    // saveButton has no value until confirmCancelRow sets it, so the connect below must come after
    // this call.
    QHBoxLayout* buttons = confirmCancelRow(QStringLiteral("保存"), saveButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setEnterKeyNext({idEdit, nameEdit, barcodeEdit, unitEdit, pointsEdit, stockEdit});
    connect(saveButton, &QPushButton::clicked, this, &TedtChgGoodsFrm::BitBtn1Click);
}

void TedtChgGoodsFrm::FormShow()
{
    if (!editMode())
        return;
    // goodsid is the only key that updateExchangeGoods receives, so it must not change during an
    // edit: a different one would no longer name the row that was opened.
    idEdit->setEnabled(false);
    tp::Recordset rs = tp::currentShop().db.query(
        QStringLiteral("select * from changegoodsinfo where goodsid=:gid"), {EditGoodsId});
    // If the row has gone since the list was read, the fields stay as the constructor left them.
    if (rs.rowCount() == 0)
        return;
    idEdit->setText(rs.str(QStringLiteral("goodsid")));
    nameEdit->setText(rs.str(QStringLiteral("goodsname")));
    barcodeEdit->setText(rs.str(QStringLiteral("barcode")));
    unitEdit->setText(rs.str(QStringLiteral("unit")));
    pointsEdit->setValue(rs.num(QStringLiteral("cintegral")));
    stockEdit->setValue(rs.num(QStringLiteral("curnum")));
}

void TedtChgGoodsFrm::BitBtn1Click()
{
    ExchangeGoodsInput in;
    in.goodsid = idEdit->text();
    in.goodsname = nameEdit->text();
    in.barcode = barcodeEdit->text();
    in.unit = unitEdit->text();
    in.cintegral = pointsEdit->value();
    in.curnum = stockEdit->value();
    tp::Shop shop = tp::currentShop();
    // Both calls return an outcome, so one test serves adding and editing. On failure the dialog
    // stays open with its input and nothing is reported to the list.
    if (!tp::showOutcome(this, editMode() ? updateExchangeGoods(shop, in) : addExchangeGoods(shop, in)))
        return;
    // The list looks for this id after the save, so blanks around the typed text are dropped: " A1
    // " is handed on as "A1".
    finishSave(in.goodsid.trimmed(), QStringLiteral("数据保存完成！"));
}

void ShowChgGoodsMng(QWidget* parent)
{
    TChgGoodsMngFrm dlg(parent);
    dlg.exec();
}
