/*
 * Lets the user raise or lower sale prices in bulk, for all goods or for one category. The
 * constructor builds the controls, each showing reloads the category combo, and the confirm button
 * gathers the choices into a PriceChange that changePrices() applies to the current shop. The
 * dialog checks no input itself: when showOutcome() returns false for the result, it stays open
 * with its inputs intact.
 */
#include "TGoodsCPFrm.h"
#include "MsgBox.h"

#include "CategoryTrees.h"
#include "GoodsCatalog.h"
#include "GoodsUi.h"
#include "SharedRoutines.h"
#include "ShowOutcome.h"
#include "TZemNumEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace tp::goods;
using tp::goods::ui::named;

TGoodsCPFrm::TGoodsCPFrm(QWidget* parent) : TBaseFrm(parent)
{
    setObjectName(QStringLiteral("GoodsCPFrm"));
    setWindowTitle(QStringLiteral("商品调价（单品调价请在商品资料管理内修改售价）"));
    scopeGroup = named<QGroupBox>(this, "RadioGroup1", QStringLiteral("调价选项"));
    allButton = new QRadioButton(QStringLiteral("全部商品调价"), scopeGroup);
    byCategoryButton = new QRadioButton(QStringLiteral("按类别调价"), scopeGroup);
    allButton->setChecked(true);
    auto* scope = new QHBoxLayout(scopeGroup);
    scope->addWidget(allButton);
    scope->addWidget(byCategoryButton);
    categoryLabel = named<QLabel>(this, "Label1", QStringLiteral("商品类别："));
    categoryCombo = named<TreeCombo>(this, "fcTreeCombo1");
    categoryCombo->setMaxVisibleItems(8);
    skipSpecialBox = named<QCheckBox>(this, "CheckBox1", QStringLiteral("对特价商品不做调价"));
    skipSpecialBox->setChecked(true);
    skipStoppedBox = named<QCheckBox>(this, "CheckBox2", QStringLiteral("对停用商品不做调价"));
    skipStoppedBox->setChecked(true);
    auto* changeGroup = new QGroupBox(QStringLiteral("调价"), this);
    percentEdit = named<TZemNumEdit>(changeGroup, "ZemNumEdit1");
    auto* change = new QHBoxLayout(changeGroup);
    change->addWidget(new QLabel(QStringLiteral("商品售价=商品售价 X"), changeGroup));
    change->addWidget(percentEdit);
    change->addWidget(new QLabel(QStringLiteral("% + 商品售价"), changeGroup));

    auto* categoryRow = new QHBoxLayout();
    categoryRow->addWidget(categoryLabel);
    categoryRow->addWidget(categoryCombo, 1);
    QHBoxLayout* buttons = confirmCancelRow(QStringLiteral("确定"), okButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scopeGroup);
    layout->addLayout(categoryRow);
    layout->addWidget(skipSpecialBox);
    layout->addWidget(skipStoppedBox);
    layout->addWidget(changeGroup);
    layout->addLayout(buttons);
    // Called by hand because the signal is connected only below; it leaves the category label and
    // combo disabled at the start.
    RadioGroup1Click();

    // One connection covers both buttons: they share a parent and exclude each other, so either
    // choice toggles this one.
    connect(allButton, &QRadioButton::toggled, this, &TGoodsCPFrm::RadioGroup1Click);
    connect(okButton, &QPushButton::clicked, this, &TGoodsCPFrm::BitBtn1Click);
}

void TGoodsCPFrm::showEvent(QShowEvent* event)
{
    TBaseFrm::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring a minimized
    // window; reloading then would drop the category already picked.
    if (event->spontaneous())
        return;
    LoadGoodsCategories();
    categoryCombo->clearTree();
    FillCategoryCombo(QStringLiteral("0"), nullptr, categoryCombo);
    categoryCombo->setCurrentIndex(-1);
}

void TGoodsCPFrm::RadioGroup1Click()
{
    const bool byCategory = byCategoryButton->isChecked();
    categoryLabel->setEnabled(byCategory);
    categoryCombo->setEnabled(byCategory);
}

void TGoodsCPFrm::BitBtn1Click()
{
    PriceChange change;
    change.byCategory = byCategoryButton->isChecked();
    // The category fields are filled in either mode, so byCategory is what tells the two apart.
    change.categoryText = categoryCombo->currentText();
    change.categoryId = categoryCombo->currentId();
    change.skipSpecial = skipSpecialBox->isChecked();
    change.skipStopped = skipStoppedBox->isChecked();
    change.percent = percentEdit->value();
    tp::Shop shop = tp::currentShop();
    if (!tp::showOutcome(this, changePrices(shop, change)))
        return;
    // Yes keeps the dialog open, and a second run starts from the prices already changed: by the
    // formula on the form, 10 percent applied twice takes 10.00 to 11.00 and then to 12.10.
    if (!tp::MsgBox::question(this, QStringLiteral("调价完成,是否继续调价？")))
        accept();
}

void ShowGoodsCP(QWidget* parent)
{
    TGoodsCPFrm dlg(parent);
    dlg.exec();
}
