/*
 * Lists the suppliers and edits one of them in a two-page dialog. The list window describes its
 * query and columns to the general query list, adds its own buttons and reruns the query after a
 * save or a delete. The editor is told by its tag whether it adds or changes, and in the second
 * case gets the id in EditSupplierId; both must be set before it is shown. Its saved signal brings
 * the id back, so the list can go to that row.
 */
#include "TSupplierMngFrm.h"

#include "ApplyRights.h"
#include "Clock.h"
#include "DataGrid.h"
#include "ExportGrid.h"
#include "GoodsUi.h"
#include "MsgBox.h"
#include "Pinyin.h"
#include "QueryListFrm.h"
#include "Shop.h"
#include "Suppliers.h"
#include "TextCodec.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace tp::goods;
using tp::goods::ui::named;

namespace
{

// Enter in the memo moves on as in every other input, instead of breaking the line.
class EnterMovesOn : public QObject
{
public:
    // The form is also the QObject parent, so the filter is deleted along with it and m_form stays
    // valid as long as the filter exists.
    explicit EnterMovesOn(TBaseFrm* form) : QObject(form), m_form(form) {}

protected:
    // Returning true swallows the key, so the memo never gets to insert a line break. Both Enter
    // keys are passed on as a carriage return, with the memo as the starting point. All other
    // events go through unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_form->EnterKeyNext(watched, QLatin1Char('\r'));
                return true;
            }
        }
        return false;
    }

private:
    TBaseFrm* m_form;
};

} // namespace

namespace
{

// Describes the list for the QueryListFrm base. The statement ignores the query values, as this
// list has no filter.
tp::QueryListDescription supplierList()
{
    tp::QueryListDescription d;
    d.objectName = QStringLiteral("SupplierMngFrm");
    d.caption = QStringLiteral("供应商资料管理");
    d.size = QSize(760, 460);
    d.runName.clear();
    d.statement = [](const tp::QueryListValues&) { return supplierListStatement(); };
    // The same column name is read by currentValue in the handlers below, so the statement must
    // deliver it under this name.
    d.keyField = QStringLiteral("Supplierid");
    d.closeName = QStringLiteral("ToolButton6");
    // Export and print are the list's own buttons: they also act on an empty list.
    d.canExport = false;
    d.canPrint = false;
    d.printTitle = d.caption;
    struct Col {
        const char* field;
        const char* title;
        int width;
    };
    // The titles are narrow literals with Chinese text and go through fromUtf8; the field names
    // are plain ASCII, for which QLatin1String is enough.
    const Col cols[] = {{"Supplierid", "编号", 57},  {"Supplier", "名称", 97},   {"linker", "联系人", 107},
                        {"tel", "联系电话", 97},     {"mobile", "移动电话", 90}, {"fax", "传真", 84},
                        {"address", "联系地址", 98}, {"postcode", "邮编", 90},   {"email", "电子信箱", 94},
                        {"area", "客户地区", 60},    {"indate", "加入日期", 89}, {"homepage", "个人主页", 80},
                        {"bankname", "开户行", 101}, {"bankcode", "帐号", 81},   {"taxcode", "税号", 93},
                        {"remark", "备注信息", 78}};
    for (const Col& c : cols)
        d.columns << tp::QueryListColumn(QLatin1String(c.field), QString::fromUtf8(c.title), c.width);
    return d;
}

} // namespace

TSupplierMngFrm::TSupplierMngFrm(QWidget* parent) : tp::QueryListFrm(supplierList(), parent)
{
    addToolButton("ToolButton1", QStringLiteral("添加"), 0, [this] { ToolButton1Click(); });
    addToolButton("ToolButton2", QStringLiteral("修改"), 0, [this] { ToolButton2Click(); });
    addToolButton("ToolButton3", QStringLiteral("删除"), 0, [this] { ToolButton3Click(); });
    addToolButton("ToolButton4", QStringLiteral("导出"), 0, [this] { ToolButton4Click(); });
    addToolButton("ToolButton5", QStringLiteral("打印"), 0, [this] { ToolButton5Click(); });
    // A double click does the same as the edit button, including its check for an empty list.
    connect(grid(), &tp::DataGrid::rowDoubleClicked, this, &TSupplierMngFrm::ToolButton2Click);
}

// Reruns the query and returns to keepId or, when that is empty, to the row that was current. The
// key has to be read before runQuery, which loads the rows anew.
void TSupplierMngFrm::RefreshSupplierList(const QString& keepId)
{
    const QVariant current = keepId.isEmpty() ? currentValue(QStringLiteral("Supplierid")) : QVariant(keepId);
    runQuery();
    showKey(current);
}

// Mode 0 adds, mode 1 changes the current supplier. Tag and id are set before exec because
// FormShow reads them. The list is refreshed by the saved signal and not by the dialog's result,
// so cancelling causes no new query.
void TSupplierMngFrm::OpenSupplierEditor(int mode)
{
    TSupplierEditFrm dlg(this);
    connect(&dlg, &TSupplierEditFrm::saved, this, [this](const QString& id) { RefreshSupplierList(id); });
    tp::setTag(&dlg, mode);
    if (mode == 1)
        dlg.EditSupplierId = currentValue(QStringLiteral("Supplierid")).toString();
    dlg.exec();
}

void TSupplierMngFrm::ToolButton1Click()
{
    OpenSupplierEditor(0);
}

void TSupplierMngFrm::ToolButton2Click()
{
    if (rowCount() > 0)
        OpenSupplierEditor(1);
}

void TSupplierMngFrm::ToolButton3Click()
{
    if (rowCount() == 0)
        return;
    // Id and name are both taken from the current row before the question, so the supplier named
    // in it is the one deleted.
    const QString id = currentValue(QStringLiteral("Supplierid")).toString();
    const QString name = currentValue(QStringLiteral("Supplier")).toString();
    // The default answer is No, so pressing Enter by reflex does not delete.
    if (!tp::MsgBox::question(this, QStringLiteral("确定要删除供应商【") + name + QStringLiteral("】吗？"),
                              tp::MsgBox::defaultCaption(), QMessageBox::No))
        return;
    tp::Shop shop = tp::currentShop();
    // A refused or failed delete is reported and leaves the list as it is, without a new query.
    if (!tp::showOutcome(this, deleteSupplier(shop, id, name)))
        return;
    RefreshSupplierList();
}

void TSupplierMngFrm::ToolButton4Click()
{
    ExportGrid(grid());
}

void TSupplierMngFrm::ToolButton5Click()
{
    grid()->print(windowTitle());
}

void ShowSupplierMng(QWidget* parent)
{
    TSupplierMngFrm dlg(parent);
    dlg.exec();
}

TSupplierEditFrm::TSupplierEditFrm(QWidget* parent) : TEditorFrm(parent)
{
    setObjectName(QStringLiteral("SupplierEditFrm"));
    setWindowTitle(QStringLiteral("供应商资料编辑"));
    pages = named<QTabWidget>(this, "PageControl1");
    auto* basic = new QWidget(pages);
    auto* contact = new QWidget(pages);
    pages->addTab(basic, QStringLiteral("基本资料"));
    pages->addTab(contact, QStringLiteral("联系资料"));

    auto* basicForm = new QFormLayout(basic);
    // Creates a line edit on the given page and adds it as a captioned row. The fields appear in
    // the order of these calls.
    auto edit = [this](QFormLayout* form, QWidget* page, const char* name, const char* caption) {
        auto* e = named<QLineEdit>(page, name);
        form->addRow(QString::fromUtf8(caption), e);
        return e;
    };
    idEdit = edit(basicForm, basic, "Edit1", "编    号：");
    nameEdit = edit(basicForm, basic, "Edit2", "名    称：");
    shortCodeEdit = edit(basicForm, basic, "Edit3", "拼音简码：");
    joinDate = named<QDateEdit>(basic, "DateTimePicker1");
    joinDate->setCalendarPopup(true);
    joinDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    basicForm->addRow(QStringLiteral("加入日期："), joinDate);
    areaEdit = edit(basicForm, basic, "Edit4", "地    区：");
    bankEdit = edit(basicForm, basic, "Edit13", "开 户 行：");
    accountEdit = edit(basicForm, basic, "Edit14", "帐    号：");
    taxCodeEdit = edit(basicForm, basic, "Edit15", "税    号：");
    remarkMemo = named<QPlainTextEdit>(basic, "Memo1");
    basicForm->addRow(QStringLiteral("备注信息："), remarkMemo);

    auto* contactForm = new QFormLayout(contact);
    linkerEdit = edit(contactForm, contact, "Edit5", "联 系 人：");
    telEdit = edit(contactForm, contact, "Edit6", "联系电话：");
    mobileEdit = edit(contactForm, contact, "Edit7", "移动电话：");
    faxEdit = edit(contactForm, contact, "Edit8", "传真号码：");
    addressEdit = edit(contactForm, contact, "Edit9", "联系地址：");
    postcodeEdit = edit(contactForm, contact, "Edit10", "邮政编码：");
    homepageEdit = edit(contactForm, contact, "Edit11", "个人主页：");
    emailEdit = edit(contactForm, contact, "Edit12", "电子信箱：");

    saveButton = named<QPushButton>(this, "BitBtn1");
    saveButton->setText(QStringLiteral("保存"));
    cancelButton = named<QPushButton>(this, "BitBtn2");
    cancelButton->setText(QStringLiteral("取消"));
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages, 1);
    layout->addLayout(buttons);
    resize(420, 420);

    // The order runs through the first page and on to the second, from the tax code to the contact
    // person. The memo is not listed; its event filter passes Enter on instead.
    setEnterKeyNext({idEdit, nameEdit, shortCodeEdit, joinDate, areaEdit, bankEdit, accountEdit, taxCodeEdit,
                     linkerEdit, telEdit, mobileEdit, faxEdit, addressEdit, postcodeEdit, homepageEdit,
                     emailEdit});
    remarkMemo->installEventFilter(new EnterMovesOn(this));
    // textChanged also fires on setText, not only on typing. FormShow therefore has to set the
    // stored short code after the name.
    connect(nameEdit, &QLineEdit::textChanged, this, &TSupplierEditFrm::nameChanged);
    connect(saveButton, &QPushButton::clicked, this, &TSupplierEditFrm::BitBtn1Click);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// The date is set after ClearControls so that today's date remains. The first page is brought
// forward before the focus call, because the id field lies on it.
void TSupplierEditFrm::clearInputs()
{
    ClearControls(this);
    joinDate->setDate(tp::Clock::today());
    pages->setCurrentIndex(0);
    idEdit->setFocus();
}

// Derives the short code anew at each change of the name, replacing one typed by hand. The length
// is counted in GBK bytes, not characters: a name of two Latin letters and two Chinese characters
// gives 2 + 4 = 6.
void TSupplierEditFrm::nameChanged()
{
    const QString name = nameEdit->text().trimmed();
    shortCodeEdit->setText(tp::GetPinyinCode(name, 0, int(tp::toGbk(name).size())));
}

// Starts from cleared inputs in both modes; a new supplier stops there, with the cursor in the id
// field. When changing one, the stored record is loaded over them.
void TSupplierEditFrm::FormShow()
{
    clearInputs();
    if (!editMode())
        return;
    // The id is the key under which the record is saved, so it cannot be altered while editing.
    idEdit->setEnabled(false);
    const SupplierRecord r = loadSupplier(tp::currentShop().db, EditSupplierId);
    idEdit->setText(EditSupplierId);
    nameEdit->setText(r.name);
    shortCodeEdit->setText(r.jianma); // as stored, after the name filled it
    const QDate joined = QDate::fromString(r.indate, QStringLiteral("yyyy-MM-dd"));
    // An empty or unreadable stored date leaves the field at today's date, set by clearInputs, and
    // a save then stores that date.
    if (joined.isValid())
        joinDate->setDate(joined);
    areaEdit->setText(r.area);
    bankEdit->setText(r.bankname);
    accountEdit->setText(r.bankcode);
    taxCodeEdit->setText(r.taxcode);
    remarkMemo->setPlainText(r.remark);
    linkerEdit->setText(r.linker);
    telEdit->setText(r.tel);
    mobileEdit->setText(r.mobile);
    faxEdit->setText(r.fax);
    addressEdit->setText(r.address);
    postcodeEdit->setText(r.postcode);
    homepageEdit->setText(r.homepage);
    emailEdit->setText(r.email);
    // The id field is disabled here, so the cursor starts at the name.
    nameEdit->setFocus();
}

void TSupplierEditFrm::BitBtn1Click()
{
    SupplierRecord r;
    r.supplierId = idEdit->text();
    r.name = nameEdit->text();
    r.jianma = shortCodeEdit->text();
    r.indate = joinDate->date().toString(QStringLiteral("yyyy-MM-dd"));
    r.area = areaEdit->text();
    r.bankname = bankEdit->text();
    r.bankcode = accountEdit->text();
    r.taxcode = taxCodeEdit->text();
    r.remark = remarkMemo->toPlainText();
    r.linker = linkerEdit->text();
    r.tel = telEdit->text();
    r.mobile = mobileEdit->text();
    r.fax = faxEdit->text();
    r.address = addressEdit->text();
    r.postcode = postcodeEdit->text();
    r.homepage = homepageEdit->text();
    r.email = emailEdit->text();
    tp::Shop shop = tp::currentShop();
    // The last argument tells the cases apart: an empty string for a new supplier, the id the
    // editor was opened with for a change.
    const tp::Outcome result = saveSupplier(shop, r, editMode() ? EditSupplierId : QString());
    if (!result) {
        pages->setCurrentIndex(0); // the id and the name are on the first page
        tp::showOutcome(this, result);
        return;
    }
    // Passes the id on without surrounding blanks: " 0012 " becomes "0012". Reached only after a
    // successful save, so a refusal leaves the dialog open with its inputs.
    finishSave(r.supplierId.trimmed());
}
