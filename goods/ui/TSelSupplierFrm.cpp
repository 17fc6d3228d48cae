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

    auto* label1 = new QLabel(QStringLiteral("万能模糊查询："), this);
    label1->setObjectName(QStringLiteral("Label1"));
    auto* label2 = new QLabel(QStringLiteral("（可以是名称、编号、联系人、电话、地区等内容）"), this);
    label2->setObjectName(QStringLiteral("Label2"));

    DBGridEh1->addColumn(QStringLiteral("Supplierid"), QStringLiteral("编号"), 84);
    DBGridEh1->addColumn(QStringLiteral("Supplier"), QStringLiteral("名称"), 209);
    DBGridEh1->addColumn(QStringLiteral("linker"), QStringLiteral("联系人"), 125);
    DBGridEh1->addColumn(QStringLiteral("tel"), QStringLiteral("联系电话"), 122);
    DBGridEh1->setFooterVisible(false);
    DBGridEh1->view()->horizontalHeader()->setStretchLastSection(true);
    DBGridEh1->setSourceModel(ADOQuery1);

    // "选择" answers OK also when nothing is listed: the caller reads empty texts then.
    disconnect(BitBtn1, &QPushButton::clicked, this, &PickerFrm::BitBtn1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    auto* searchRow = new QHBoxLayout();
    searchRow->addWidget(label1);
    searchRow->addWidget(Edit1, 1);
    searchRow->addWidget(label2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(buttonRow());
    resize(600, 400);

    connect(Edit1, &QLineEdit::textChanged, this, &TSelSupplierFrm::Edit1Change);
}

QString TSelSupplierFrm::selectedSupplierId() const
{
    return tp::variantText(DBGridEh1->currentValue(QStringLiteral("Supplierid")));
}

QString TSelSupplierFrm::selectedSupplierName() const
{
    return tp::variantText(DBGridEh1->currentValue(QStringLiteral("Supplier")));
}

void TSelSupplierFrm::showEvent(QShowEvent* event)
{
    PickerFrm::showEvent(event);
    if (!event->spontaneous())
        Search(Edit1->text().trimmed());
}

void TSelSupplierFrm::Search(const QString& text)
{
    tp::Shop shop = tp::currentShop();
    const tp::Recordset rows = tp::goods::searchSuppliers(shop.db, text);
    ADOQuery1->setRecordset(rows);
}

void TSelSupplierFrm::Edit1Change()
{
    if (isVisible())
        Search(Edit1->text().trimmed());
}
