/*
 * Lets the user pick a supplier from a list that follows the search text. The first show runs a
 * search with whatever text the caller left in the field, and each later change of the text runs
 * another. The caller reads the id and name of the grid's current row after the dialog was
 * accepted.
 */
#include "TSelSupplierFrm.h"

#include "DataGrid.h"
#include "RecordsetModel.h"
#include "Shop.h"
#include "Suppliers.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

TSelSupplierFrm::TSelSupplierFrm(QWidget* parent) : PickerFrm(parent)
{
    setObjectName(QStringLiteral("SelSupplierFrm"));
    setWindowTitle(QStringLiteral("选择供应商"));

    matchGrid->addColumn(QStringLiteral("Supplierid"), QStringLiteral("编号"), 84);
    matchGrid->addColumn(QStringLiteral("Supplier"), QStringLiteral("名称"), 209);
    matchGrid->addColumn(QStringLiteral("linker"), QStringLiteral("联系人"), 125);
    matchGrid->addColumn(QStringLiteral("tel"), QStringLiteral("联系电话"), 122);
    matchGrid->setFooterVisible(false);
    matchGrid->view()->horizontalHeader()->setStretchLastSection(true);
    matchGrid->setSourceModel(matchModel);

    // "选择" answers OK also when nothing is listed: the caller reads empty texts then.
    disconnect(chooseButton, &QPushButton::clicked, this, &PickerFrm::BitBtn1Click);
    // The base class's handler is disconnected first, because otherwise one click would run both.
    connect(chooseButton, &QPushButton::clicked, this, &QDialog::accept);

    QHBoxLayout* searchRow =
        this->searchRow(QStringLiteral("（可以是名称、编号、联系人、电话、地区等内容）"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(matchGrid, 1);
    layout->addLayout(buttonRow());
    resize(600, 400);

    connect(searchEdit, &QLineEdit::textChanged, this, &TSelSupplierFrm::Edit1Change);
}

QString TSelSupplierFrm::selectedSupplierId() const
{
    return tp::variantText(matchGrid->currentValue(QStringLiteral("Supplierid")));
}

QString TSelSupplierFrm::selectedSupplierName() const
{
    return tp::variantText(matchGrid->currentValue(QStringLiteral("Supplier")));
}

void TSelSupplierFrm::showEvent(QShowEvent* event)
{
    PickerFrm::showEvent(event);
    // Restoring a minimized window sends a spontaneous show, which keeps the list and its current
    // row.
    if (!event->spontaneous())
        Search(searchEdit->text().trimmed());
}

void TSelSupplierFrm::Search(const QString& text)
{
    tp::Shop shop = tp::currentShop();
    const tp::Recordset rows = tp::goods::searchSuppliers(shop.db, text);
    // The new rows replace the previous result as a whole.
    matchModel->setRecordset(rows);
}

void TSelSupplierFrm::Edit1Change()
{
    // A text set before the dialog is visible is left to showEvent, so opening it costs one search
    // and not two.
    if (isVisible())
        Search(searchEdit->text().trimmed());
}
