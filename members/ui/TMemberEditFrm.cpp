/*
 * Builds the member editor and carries a member between its fields and the database. On show the
 * combo boxes are filled first; in edit mode the stored record is then laid over them. Saving runs
 * the other way: the input is checked, the date fields are normalised, the fields are gathered
 * into a MemberRecord, and that goes to addMember or updateMember. editMode() decides which fields
 * are open and which of the two calls is made, and m_photo holds the picture between loading and
 * saving.
 */
#include "TMemberEditFrm.h"

#include "AppGlobals.h"
#include "ApplyRights.h"
#include "Clock.h"
#include "MemberCards.h"
#include "MemberEditor.h"
#include "MemberUi.h"
#include "MsgBox.h"
#include "QueryRoutines.h"
#include "ShowOutcome.h"
#include "TATCurrencyEdit.h"
#include "TButtonEdit.h"
#include "TZemLabeledEdit.h"
#include "TZemNumEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace tp::members;

namespace
{

// The items get text but no item data, so comboData() answers an empty string for them. Lists that
// need ids are filled with text and id pairs in fillLists().
QComboBox* combo(QWidget* parent, const char* name, const QStringList& items, bool editable = false)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(editable);
    c->addItems(items);
    return c;
}

// A logical column takes two grid columns, label then field: col 0 uses grid columns 0 and 1, col
// 1 uses 2 and 3. Anything placed beside the pairs has to start at column 4.
void addRow(QGridLayout* grid, int row, int col, QWidget* label, QWidget* field)
{
    if (label)
        grid->addWidget(label, row, col * 2);
    grid->addWidget(field, row, col * 2 + 1);
}

// The id stored behind the selected entry, not its visible text. No selection gives an empty
// string, so callers need no index check of their own.
QString comboData(const QComboBox* c)
{
    return c->currentIndex() < 0 ? QString() : c->currentData().toString();
}

// Both ids go through tp::nocaseKey before they are compared, and the first match wins. An id
// found nowhere selects the first entry, or nothing in an empty list, so the caller can't tell a
// miss from a match on entry 0.
void selectByData(QComboBox* c, const QString& id)
{
    for (int i = 0; i < c->count(); ++i)
        if (tp::nocaseKey(c->itemData(i).toString()) == tp::nocaseKey(id)) {
            c->setCurrentIndex(i);
            return;
        }
    c->setCurrentIndex(c->count() > 0 ? 0 : -1);
}

// An editable box takes any text, including one that is not in its list. A fixed box can only show
// its own entries: findText() answers -1 for an unknown text, which leaves the box without a
// selection.
void selectByText(QComboBox* c, const QString& text)
{
    if (c->isEditable())
        c->setCurrentText(text);
    else
        c->setCurrentIndex(c->findText(text));
}

} // namespace

// Only builds and wires the controls. Everything that comes from the database waits for
// fillLists() when the dialog is shown, so constructing the dialog runs no query.
TMemberEditFrm::TMemberEditFrm(QWidget* parent) : TEditorFrm(parent)
{
    setObjectName(QStringLiteral("MemberEditFrm"));
    setWindowTitle(QStringLiteral("会员资料编辑"));

    auto* basic = new QGroupBox(QStringLiteral("会员基本信息"), this);
    auto* bg = new QGridLayout(basic);
    idEdit = TZemLabeledEdit::create(basic, "edtmemid", QStringLiteral("会员编号："));
    nameEdit = TZemLabeledEdit::create(basic, "edtmname", QStringLiteral("会员姓名："));
    // These two names carry no id and stay in use when memtypeinfo has no rows. In that case a
    // save sends an empty mcid, and the type is told only by cardTypeName.
    cardTypeCombo = combo(basic, "cmbMemtype", {QStringLiteral("折扣卡"), QStringLiteral("储值卡")});
    passwordEdit = TZemLabeledEdit::create(basic, "edtMPsw", QStringLiteral("会员密码："));
    passwordAgainEdit = TZemLabeledEdit::create(basic, "edtMPsw1", QStringLiteral("密码确认："));
    passwordEdit->setEchoMode(QLineEdit::Password);
    passwordAgainEdit->setEchoMode(QLineEdit::Password);
    balanceLabel = new QLabel(QStringLiteral("开户金额："), basic);
    balanceLabel->setObjectName(QStringLiteral("Label2"));
    balanceEdit = new TATCurrencyEdit(basic);
    balanceEdit->setObjectName(QStringLiteral("cuyBlance"));
    schemeLabel = new QLabel(QStringLiteral("优惠方式："), basic);
    schemeLabel->setObjectName(QStringLiteral("Label3"));
    schemeCombo = combo(basic, "cmbYh", {});
    levelCombo = combo(basic, "cmbLevel", {});
    stateCombo = combo(basic, "cmbState", cardStates());
    expiryEdit = TZemLabeledEdit::create(basic, "edtExprisedate", QStringLiteral("失效日期："));
    // Ten characters are exactly the length of YYYY-MM-DD, for example 1979-02-02.
    expiryEdit->setMaxLength(10);
    pointsEdit = new TZemNumEdit(basic);
    pointsEdit->setObjectName(QStringLiteral("edtIntegral"));
    pointsEdit->setMaxValue(1e9);
    rebateEdit = new TZemNumEdit(basic);
    rebateEdit->setObjectName(QStringLiteral("cneMemRebate"));
    rebateEdit->setValueType(TZemNumEdit::vtFloat);
    // The value may have decimals but can't exceed 1, and a new member starts at that upper limit.
    // clearInputs() puts the same 1 back.
    rebateEdit->setMaxValue(1);
    rebateEdit->setValue(1);
    auto* typeLabel = new QLabel(QStringLiteral("会员类型："), basic);
    auto* levelLabel = new QLabel(QStringLiteral("会员级别："), basic);
    auto* stateLabel = new QLabel(QStringLiteral("会员状态："), basic);
    auto* pointsLabel = new QLabel(QStringLiteral("会员积分："), basic);
    auto* rebateLabel = new QLabel(QStringLiteral("指定折扣："), basic);
    addRow(bg, 0, 0, idEdit->EditLabel(), idEdit);
    addRow(bg, 0, 1, nameEdit->EditLabel(), nameEdit);
    addRow(bg, 1, 0, typeLabel, cardTypeCombo);
    addRow(bg, 1, 1, passwordEdit->EditLabel(), passwordEdit);
    addRow(bg, 2, 0, balanceLabel, balanceEdit);
    addRow(bg, 2, 1, passwordAgainEdit->EditLabel(), passwordAgainEdit);
    addRow(bg, 3, 0, schemeLabel, schemeCombo);
    addRow(bg, 3, 1, levelLabel, levelCombo);
    addRow(bg, 4, 0, stateLabel, stateCombo);
    addRow(bg, 4, 1, expiryEdit->EditLabel(), expiryEdit);
    addRow(bg, 5, 0, pointsLabel, pointsEdit);
    addRow(bg, 5, 1, rebateLabel, rebateEdit);

    auto* detail = new QGroupBox(QStringLiteral("会员详细信息"), this);
    auto* dg = new QGridLayout(detail);
    sexCombo = combo(detail, "cmbSex", {QStringLiteral("男"), QStringLiteral("女")});
    // A combo box selects its first entry by itself when items are added to it while empty. Going
    // back to -1 keeps an untouched field blank, so that no sex is saved that nobody chose.
    sexCombo->setCurrentIndex(-1);
    birthdayEdit = TZemLabeledEdit::create(detail, "edtBirthday", QStringLiteral("出生日期："));
    birthdayEdit->setMaxLength(10);
    const QString dateHint = QStringLiteral("输入格式为  YYYY-MM-DD (例如：1979-02-02)");
    birthdayEdit->setToolTip(dateHint);
    birthdayTypeCombo = combo(detail, "cmbBirthdaytype", {QStringLiteral("公历"), QStringLiteral("农历")});
    birthdayTypeCombo->setCurrentIndex(-1);
    documentTypeCombo = combo(detail, "cmbCardtype",
                              {QStringLiteral("驾驶证"), QStringLiteral("军官证"), QStringLiteral("其它证件"),
                               QStringLiteral("身份证"), QStringLiteral("学生证")},
                              true);
    // Sorting reorders the entries given above, so their order in the source is not the order
    // shown. The selection is dropped only afterwards, and the user may also type a document type
    // that is not listed.
    documentTypeCombo->model()->sort(0);
    documentTypeCombo->setCurrentIndex(-1);
    documentIdEdit = TZemLabeledEdit::create(detail, "edtCardid", QStringLiteral("证件号码："));
    telEdit = TZemLabeledEdit::create(detail, "edtTel", QStringLiteral("固定电话："));
    mobileEdit = TZemLabeledEdit::create(detail, "edtMobile", QStringLiteral("移动电话："));
    professionEdit = TZemLabeledEdit::create(detail, "edtProfession", QStringLiteral("职    业："));
    emailEdit = TZemLabeledEdit::create(detail, "edtEmail", QStringLiteral("电子邮箱："));
    addressEdit = TZemLabeledEdit::create(detail, "edtAddr", QStringLiteral("联系地址："));
    postCodeEdit = TZemLabeledEdit::create(detail, "edtPostCode", QStringLiteral("邮    编："));
    joinDateEdit = TZemLabeledEdit::create(detail, "edtIndate", QStringLiteral("加入日期："));
    joinDateEdit->setMaxLength(10);
    joinDateEdit->setToolTip(dateHint);
    nationCombo = combo(detail, "cmbNation", {QStringLiteral("汉族"), QStringLiteral("其它民族")}, true);
    nationCombo->model()->sort(0);
    nationCombo->setCurrentIndex(-1);
    introducerEdit = new TButtonEdit(detail);
    introducerEdit->setObjectName(QStringLiteral("btneIntro"));
    introducerNameEdit = TZemLabeledEdit::create(detail, "edtIntroName", QString());
    // This field only displays the name found by introducerLookup(). It is not part of the saved
    // record; the id in introducerEdit is.
    introducerNameEdit->setDisableFocus(true);
    auto* sexLabel = new QLabel(QStringLiteral("性    别："), detail);
    auto* docLabel = new QLabel(QStringLiteral("证件类型："), detail);
    auto* nationLabel = new QLabel(QStringLiteral("民    族："), detail);
    auto* introLabel = new QLabel(QStringLiteral("介 绍 人："), detail);
    // addRow() places one widget per field, so the date and its calendar type are wrapped in a
    // container that fills a single cell. The introducer's id and name are wrapped the same way
    // below.
    auto* birthdayRow = new QWidget(detail);
    auto* br = new QHBoxLayout(birthdayRow);
    br->setContentsMargins(0, 0, 0, 0);
    br->addWidget(birthdayEdit, 1);
    br->addWidget(birthdayTypeCombo);
    auto* introRow = new QWidget(detail);
    auto* ir = new QHBoxLayout(introRow);
    ir->setContentsMargins(0, 0, 0, 0);
    ir->addWidget(introducerEdit, 1);
    ir->addWidget(introducerNameEdit, 1);
    addRow(dg, 0, 0, sexLabel, sexCombo);
    addRow(dg, 0, 1, birthdayEdit->EditLabel(), birthdayRow);
    addRow(dg, 1, 0, docLabel, documentTypeCombo);
    addRow(dg, 1, 1, documentIdEdit->EditLabel(), documentIdEdit);
    addRow(dg, 2, 0, telEdit->EditLabel(), telEdit);
    addRow(dg, 2, 1, mobileEdit->EditLabel(), mobileEdit);
    addRow(dg, 3, 0, professionEdit->EditLabel(), professionEdit);
    addRow(dg, 3, 1, emailEdit->EditLabel(), emailEdit);
    addRow(dg, 4, 0, addressEdit->EditLabel(), addressEdit);
    addRow(dg, 4, 1, postCodeEdit->EditLabel(), postCodeEdit);
    addRow(dg, 5, 0, joinDateEdit->EditLabel(), joinDateEdit);
    addRow(dg, 5, 1, nationLabel, nationCombo);
    addRow(dg, 6, 0, introLabel, introRow);

    auto* photoBox = new QGroupBox(QStringLiteral("会员照片"), detail);
    auto* pl = new QVBoxLayout(photoBox);
    photoView = new QLabel(photoBox);
    photoView->setObjectName(QStringLiteral("Image1"));
    photoView->setFixedSize(120, 140);
    photoView->setFrameShape(QFrame::Box);
    // The label stretches the picture to its fixed 120 x 140 pixels for display only. The image in
    // m_photo keeps its own size, and that one is saved.
    photoView->setScaledContents(true);
    pl->addWidget(photoView, 0, Qt::AlignHCenter);
    auto* tools = new QHBoxLayout();
    auto tool = [&](const char* name, const QString& text, const QString& hint) {
        auto* b = new QToolButton(photoBox);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(hint);
        // Without a focus policy a click on a photo button leaves the cursor in the current field,
        // so the button does not itself cause the focus-out that starts a date check.
        b->setFocusPolicy(Qt::NoFocus);
        tools->addWidget(b);
        return b;
    };
    connect(tool("btnBrowse", QStringLiteral(" 浏 览 "), QStringLiteral("打开照片文件")),
            &QToolButton::clicked, this, &TMemberEditFrm::browsePhoto);
    connect(tool("btnCamera", QStringLiteral(" 拍 照 "), QStringLiteral("从摄像头捕获照片")),
            &QToolButton::clicked, this, &TMemberEditFrm::takePhoto);
    connect(tool("btnClear", QStringLiteral(" 清 除 "), QStringLiteral("清除当前照片")),
            &QToolButton::clicked, this, &TMemberEditFrm::clearPhoto);
    pl->addLayout(tools);
    // Columns 0 to 3 hold the two label and field pairs, so the photo starts at column 4 and spans
    // the seven rows 0 to 6.
    dg->addWidget(photoBox, 0, 4, 7, 1);

    auto* remarkBox = new QGroupBox(QStringLiteral("备注信息"), this);
    auto* rl = new QVBoxLayout(remarkBox);
    remarkMemo = new QPlainTextEdit(remarkBox);
    remarkMemo->setObjectName(QStringLiteral("mmoRemark"));
    remarkMemo->setFixedHeight(50);
    rl->addWidget(remarkMemo);

    autoLevelCheck = new QCheckBox(QStringLiteral("根据积分自动升级"), this);
    autoLevelCheck->setObjectName(QStringLiteral("CheckBox1"));
    autoLevelCheck->setChecked(true);
    auto* save = new QPushButton(QStringLiteral("保存"), this);
    save->setObjectName(QStringLiteral("BitBtn1"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    connect(save, &QPushButton::clicked, this, &TMemberEditFrm::BitBtn1Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(autoLevelCheck);
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(basic);
    layout->addWidget(detail);
    layout->addWidget(remarkBox);
    layout->addLayout(buttons);

    // Starting state only. fillLists() ends with cmbMemtypeChange(), which sets these four
    // controls again from the selected card type.
    balanceEdit->setEnabled(false);
    balanceLabel->setEnabled(false);
    schemeCombo->setEnabled(false);
    schemeLabel->setEnabled(false);

    // The introducer field is left out on purpose of the order: there Enter starts the look-up in
    // eventFilter() instead of moving on.
    setEnterKeyNext(
        {idEdit,      nameEdit,       cardTypeCombo,     passwordEdit,      passwordAgainEdit, balanceEdit,
         schemeCombo, levelCombo,     stateCombo,        expiryEdit,        pointsEdit,        rebateEdit,
         sexCombo,    birthdayEdit,   birthdayTypeCombo, documentTypeCombo, documentIdEdit,    telEdit,
         mobileEdit,  professionEdit, emailEdit,         addressEdit,       postCodeEdit,      joinDateEdit,
         nationCombo});
    // Both fields take a member number, so they share the same key filter.
    filterCardNumber(idEdit);
    filterCardNumber(introducerEdit);
    // The date fields and the introducer field get their keys through eventFilter: the dialog
    // sees every key of its controls first.
    connect(cardTypeCombo, &QComboBox::currentIndexChanged, this, &TMemberEditFrm::cmbMemtypeChange);
    connect(introducerEdit, &TButtonEdit::buttonClick, this, &TMemberEditFrm::btneIntroButtonClick);

    // Labels a shop may rename in lang.dat; a key it lacks leaves the label empty.
    const QString lang = AppPath + QStringLiteral("lang.dat");
    // Without the file the captions given at construction stay as they are. With it, all four
    // captions are replaced together.
    if (QFile::exists(lang)) {
        const QHash<QString, QString> names = loadNameValues(lang);
        telEdit->setCaption(names.value(QStringLiteral("edtTel")));
        professionEdit->setCaption(names.value(QStringLiteral("edtProfession")));
        postCodeEdit->setCaption(names.value(QStringLiteral("edtPostCode")));
        emailEdit->setCaption(names.value(QStringLiteral("edtEmail")));
    }
}

// The tag must be set before exec(), because the choice between adding and editing is made while
// the dialog is being shown. The editor lives on the stack, so nothing but the result code
// outlives the call.
int TMemberEditFrm::ShowMemberEdit(int mode, QWidget* parent)
{
    TMemberEditFrm frm(parent);
    tp::setTag(&frm, mode);
    return frm.exec();
}

// Fills the level, scheme and card type lists, with the name as visible text and the id as item
// data, which selectByData() and comboData() rely on. The lists are emptied before they are
// filled, so showing the dialog again does not double the entries.
void TMemberEditFrm::fillLists()
{
    tp::Connection& db = tp::currentShop().db;
    levelCombo->clear();
    const tp::Recordset lv = db.query(QStringLiteral("select * from memlevel"));
    for (int i = 0; i < lv.rowCount(); ++i) {
        // setRecNo() moves the recordset to the row that the following str() and num() calls read,
        // so it has to come first in each pass.
        lv.setRecNo(i);
        levelCombo->addItem(lv.str(QStringLiteral("levelname")), lv.str(QStringLiteral("levelid")));
        // The tooltip shows the rebate with two decimals and the points without a fraction:
        // mrebate 0.9 and updatepoint 500 give "折扣：0.90,升级积分：500". The index i fits because the
        // list was cleared and gets one item per row.
        levelCombo->setItemData(i,
                                QStringLiteral("折扣：%1,升级积分：%2")
                                    .arg(lv.num(QStringLiteral("mrebate")), 0, 'f', 2)
                                    .arg(qint64(lv.num(QStringLiteral("updatepoint")))),
                                Qt::ToolTipRole);
    }
    schemeCombo->clear();
    const tp::Recordset yh = db.query(QStringLiteral("select * from memyh"));
    for (int i = 0; i < yh.rowCount(); ++i) {
        yh.setRecNo(i);
        schemeCombo->addItem(yh.str(QStringLiteral("yhname")), yh.str(QStringLiteral("yhid")));
        schemeCombo->setItemData(i, yh.str(QStringLiteral("yhremark")), Qt::ToolTipRole);
    }
    const tp::Recordset types = db.query(QStringLiteral("select * from memtypeinfo"));
    // An empty table leaves the two built-in names in place, so there is still a type to choose.
    if (types.rowCount() > 0) {
        // clear() and the first addItem() both change the current index, and each change would run
        // cmbMemtypeChange() on a half-filled list. The block ends with this scope, so later
        // selections are signalled again.
        const QSignalBlocker block(cardTypeCombo);
        cardTypeCombo->clear();
        for (int i = 0; i < types.rowCount(); ++i) {
            types.setRecNo(i);
            cardTypeCombo->addItem(types.str(QStringLiteral("mtypename")),
                                   types.str(QStringLiteral("mtypeid")));
        }
    }
    levelCombo->setCurrentIndex(levelCombo->count() ? 0 : -1);
    schemeCombo->setCurrentIndex(schemeCombo->count() ? 0 : -1);
    cardTypeCombo->setCurrentIndex(0);
    // Called directly because setCurrentIndex(0) sends no signal when entry 0 is already selected,
    // which is the usual case after filling the list.
    cmbMemtypeChange();
}

// The lists must be filled before the member is loaded, since loading selects entries by their
// ids. Today's date is the default for joining; in edit mode a record that is found replaces it
// with the stored date.
void TMemberEditFrm::FormShow()
{
    guarded(this, [&] { fillLists(); });
    joinDateEdit->setText(tp::Clock::todayText());
    if (editMode())
        guarded(this, [&] { loadMemberForEdit(); });
}

// Locks the fields that may not be changed for an existing member (number, points, balance), then
// copies the record into the form. The locks come before the query, so they also hold when no
// record is found and the fields stay unfilled. The password is not loaded, which is what lets
// BitBtn1Click() read two blank password fields as "no new password".
void TMemberEditFrm::loadMemberForEdit()
{
    pointsEdit->setEnabled(false);
    idEdit->setReadOnly(true);
    balanceLabel->setEnabled(false);
    balanceEdit->setEnabled(false);
    balanceLabel->setText(QStringLiteral("卡内余额："));
    const std::optional<MemberRecord> m = loadMember(tp::currentShop(), EditMemId);
    if (!m)
        return;
    idEdit->setText(EditMemId);
    nameEdit->setText(m->mname);
    // Selecting another card type than the current one triggers cmbMemtypeChange(), which already
    // respects edit mode and keeps the balance closed.
    selectByData(cardTypeCombo, m->mcid);
    selectByData(schemeCombo, m->myhid);
    selectByData(levelCombo, m->mlid);
    selectByText(stateCombo, m->state);
    pointsEdit->setValue(m->integral);
    expiryEdit->setText(m->exprisedate);
    selectByText(sexCombo, m->sex);
    birthdayEdit->setText(m->birthday);
    selectByText(birthdayTypeCombo, m->birthdaytype);
    documentTypeCombo->setCurrentText(m->cardtype);
    documentIdEdit->setText(m->cardid);
    telEdit->setText(m->tel);
    mobileEdit->setText(m->mobile);
    professionEdit->setText(m->profession);
    nationCombo->setCurrentText(m->nation);
    addressEdit->setText(m->address);
    postCodeEdit->setText(m->postcode);
    emailEdit->setText(m->email);
    joinDateEdit->setText(m->indate);
    introducerEdit->setText(m->introducer);
    // A blank introducer is skipped, because a look-up without a match shows a message. The exact
    // form is used since the field holds a stored id: a free search could match several members
    // and open the picker while the record is still loading.
    if (!m->introducer.trimmed().isEmpty())
        introducerLookup(true);
    remarkMemo->setPlainText(m->remark);
    autoLevelCheck->setChecked(m->autoupdate);
    // Same rule as in cmbMemtypeChange(), applied once more because that slot does not run when
    // the stored type was already selected.
    schemeCombo->setEnabled(cardTypeCombo->currentText() != discountCardName());
    balanceEdit->setValue(m->balance);
    balanceEdit->setEnabled(false);
    rebateEdit->setValue(m->memrebate);
    // Goes through setPhoto() so that m_photo holds the stored picture too. A save that never
    // touches the photo then writes back what was loaded.
    setPhoto(photoFromValue(m->photo));
}

// Compares the visible type name, not its id: any type not named discountCardName() counts as a
// stored-value card. For such a card the scheme is open in both modes, but the opening amount only
// when adding, because in edit mode the field shows the present balance.
void TMemberEditFrm::cmbMemtypeChange()
{
    const bool storedValue = cardTypeCombo->currentText() != discountCardName();
    balanceEdit->setEnabled(storedValue && !editMode());
    balanceLabel->setEnabled(storedValue && !editMode());
    schemeCombo->setEnabled(storedValue);
    schemeLabel->setEnabled(storedValue);
}

// Handles three things ahead of the controls: Enter in the introducer field, typing in the date
// fields and leaving a date field. Returning true swallows the event; whatever is not swallowed
// goes on to the base class filter.
bool TMemberEditFrm::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<TZemLabeledEdit*>(watched);
    const bool dateEdit = edit && (edit == expiryEdit || edit == birthdayEdit || edit == joinDateEdit);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter starts a search for the typed text. Swallowing the key also keeps it from reaching
        // the dialog, where Enter can press a button.
        if (watched == introducerEdit && enter) {
            introducerLookup(false);
            return true;
        }
        // Backspace, Enter and keys that produce no text, such as the arrows, skip the filter so
        // that editing and moving still work.
        if (dateEdit && !enter && key->key() != Qt::Key_Backspace && !key->text().isEmpty()) {
            const DateKey k = filterDateKey(edit->text(), key->text().at(0));
            // The dash is written before the key is passed on, so the typed character lands behind
            // it. If filterDateKey() asks for a dash when 0 is typed after "1979", the field
            // becomes "1979-" and then "1979-0".
            if (k.appendDash) {
                edit->setText(edit->text().left(10).trimmed() + QLatin1Char('-'));
                edit->setCursorPosition(int(edit->text().size()));
            }
            if (!k.accept)
                return true;
        }
    } else if (event->type() == QEvent::FocusOut && dateEdit && isVisible()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another window or opening a popup does not count as leaving the field. The
        // check is queued so that the focus change is finished before a message box can open and
        // pull the focus back; with this as context, a pending call is dropped if the dialog is
        // destroyed.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            QMetaObject::invokeMethod(
                this, [this, edit] { checkDateField(edit); }, Qt::QueuedConnection);
    }
    return TBaseFrm::eventFilter(watched, event);
}

// True means the field holds an accepted date, rewritten in the form checkDateText() returns. On
// failure the user is told, the cursor goes back to the field and the answer is false, which makes
// BitBtn1Click() stop.
bool TMemberEditFrm::checkDateField(TZemLabeledEdit* edit)
{
    if (m_checkingDate)
        return false;
    const std::optional<QString> date =
        checkDateText(edit->text(), birthdayTypeCombo->currentText() == QStringLiteral("农历"));
    if (date) {
        edit->setText(*date);
        return true;
    }
    // The message box runs its own event loop, in which the queued check of another date field can
    // arrive. The flag turns that check away, so a second message does not open on top of the
    // first.
    m_checkingDate = true;
    tp::MsgBox::error(this, QStringLiteral("日期格式错误！"));
    edit->setFocus();
    m_checkingDate = false;
    return false;
}

// Takes the text from the introducer field and acts on the number of matches: none gives a
// message, one is checked and filled in, several open the picker. Typing "12" with three matches,
// for instance, opens the picker, and the chosen id comes back here as an exact look-up.
void TMemberEditFrm::introducerLookup(bool exact)
{
    const QString text = introducerEdit->text().trimmed();
    guarded(this, [&] {
        const tp::Recordset rs = findIntroducers(tp::currentShop(), text, exact);
        if (rs.rowCount() == 0) {
            tp::showOutcome(
                this, tp::Outcome::refuse(QStringLiteral("没有此会员信息！"), QStringLiteral("btneIntro")));
        } else if (rs.rowCount() == 1) {
            // Only a member in the normal state may act as introducer. The test comes before the
            // fields are written, so a refused match changes neither the id nor the name.
            if (rs.str(QStringLiteral("state")) != normalState()) {
                tp::showOutcome(
                    this,
                    tp::Outcome::refuse(
                        QStringLiteral("此会员状态为%1，不能继续！").arg(rs.str(QStringLiteral("state"))),
                        QStringLiteral("btneIntro")));
                return;
            }
            introducerEdit->setText(rs.str(QStringLiteral("memid")));
            introducerNameEdit->setText(rs.str(QStringLiteral("mname")));
        } else {
            btneIntroButtonClick();
        }
    });
}

// The picker starts with the text typed so far, and cancelling it leaves the field alone. The
// chosen id must be in the field before the look-up, which reads it from there; that look-up also
// applies the state check and fills in the name.
void TMemberEditFrm::btneIntroButtonClick()
{
    if (const std::optional<QString> id = pickMember(this, introducerEdit->text())) {
        introducerEdit->setText(*id);
        introducerLookup(true);
    }
}

// An empty path means no file was chosen, and the present photo stays.
void TMemberEditFrm::browsePhoto()
{
    const QString path = askPhotoFile(this);
    if (!path.isEmpty())
        loadPhotoFromFile(path);
}

// The photo is replaced only after the file was loaded successfully; a failure shows its outcome
// and keeps the old picture.
void TMemberEditFrm::loadPhotoFromFile(const QString& path)
{
    const PhotoLoad p = loadPhotoFile(path);
    if (!p.outcome.ok) {
        tp::showOutcome(this, p.outcome);
        return;
    }
    setPhoto(p.image);
}

// No result and a null image are both treated as "nothing captured" and leave the photo as it is.
// The picture is converted to 32-bit RGB without alpha before it is kept.
void TMemberEditFrm::takePhoto()
{
    if (const std::optional<QImage> img = photoCamera().capture(this))
        if (!img->isNull())
            setPhoto(img->convertToFormat(QImage::Format_RGB32));
}

void TMemberEditFrm::clearPhoto()
{
    setPhoto(QImage());
}

// Every change of the photo passes through here, which keeps the visible picture and the one to be
// saved the same. A null image empties both.
void TMemberEditFrm::setPhoto(const QImage& img)
{
    m_photo = img;
    photoView->setPixmap(img.isNull() ? QPixmap() : QPixmap::fromImage(img));
}

// Runs the checks in order: the input as a whole, each date field, then the database call. A
// failure at any step returns with the dialog still open and the entries kept, so the user can
// correct them and save again.
void TMemberEditFrm::BitBtn1Click()
{
    MemberInput in;
    in.memid = idEdit->text();
    in.mname = nameEdit->text();
    in.password = passwordEdit->text();
    in.passwordAgain = passwordAgainEdit->text();
    in.birthday = birthdayEdit->text();
    in.birthdaytype = birthdayTypeCombo->currentText();
    in.schemeCount = schemeCombo->count();
    in.levelCount = levelCombo->count();
    in.memrebate = rebateEdit->value();
    in.integral = pointsEdit->value();
    // When editing, the field only displays the card's balance and is not input, so 0 is handed to
    // the check in its place.
    in.balance = editMode() ? 0 : balanceEdit->value();
    const tp::Outcome check = checkMemberInput(in);
    if (!check.ok) {
        tp::showOutcome(this, check);
        return;
    }
    // A date typed without leaving its field is checked here too.
    for (TZemLabeledEdit* d : {expiryEdit, birthdayEdit, joinDateEdit})
        if (!checkDateField(d))
            return;

    // The record is filled after the date checks because checkDateField() may rewrite the text of
    // the three date fields. Gathering it earlier would save the dates as typed.
    MemberRecord r;
    r.memid = idEdit->text().trimmed();
    r.mname = nameEdit->text();
    // Type, level and scheme are saved by id. The type's visible name travels along as well, since
    // the built-in types have no id.
    r.mcid = comboData(cardTypeCombo);
    r.cardTypeName = cardTypeCombo->currentText();
    r.mlid = comboData(levelCombo);
    r.myhid = comboData(schemeCombo);
    r.state = stateCombo->currentText();
    r.exprisedate = expiryEdit->text();
    r.integral = pointsEdit->value();
    r.memrebate = rebateEdit->value();
    r.sex = sexCombo->currentText();
    r.birthday = birthdayEdit->text();
    r.birthdaytype = birthdayTypeCombo->currentText();
    r.cardtype = documentTypeCombo->currentText();
    r.cardid = documentIdEdit->text();
    r.tel = telEdit->text();
    r.mobile = mobileEdit->text();
    r.profession = professionEdit->text();
    r.email = emailEdit->text();
    r.address = addressEdit->text();
    r.postcode = postCodeEdit->text();
    r.indate = joinDateEdit->text();
    r.nation = nationCombo->currentText();
    r.introducer = introducerEdit->text();
    r.remark = remarkMemo->toPlainText();
    r.autoupdate = autoLevelCheck->isChecked();
    r.balance = balanceEdit->value();
    ImageToVariant(m_photo, r.photo);

    if (!editMode()) {
        const tp::Outcome o = addMember(tp::currentShop(), r, passwordEdit->text());
        if (!o.ok) {
            tp::showOutcome(this, o);
            return;
        }
        finishSave(r.memid);
        return;
    }
    // Stays without a value when both password fields are blank, so updateMember() can tell
    // "nothing entered" from a new password. Text in either field is enough to give it a value.
    std::optional<QString> password;
    if (!passwordEdit->text().isEmpty() || !passwordAgainEdit->text().isEmpty())
        password = passwordEdit->text();
    // The id the editor was opened with decides which member is updated, not the text in the
    // number field.
    r.memid = EditMemId;
    const tp::Outcome o = updateMember(tp::currentShop(), r, password);
    if (!o.ok) {
        tp::showOutcome(this, o);
        return;
    }
    finishSave(r.memid, QStringLiteral("数据保存完成！"));
}

// The general clearing comes first, because the defaults set after it would otherwise be lost. The
// values restored match those a freshly opened editor shows when adding: first card type, level
// and scheme, rebate 1, automatic upgrade on and today as joining date.
void TMemberEditFrm::clearInputs()
{
    ClearControls(this);
    autoLevelCheck->setChecked(true);
    cardTypeCombo->setCurrentIndex(0);
    clearPhoto();
    levelCombo->setCurrentIndex(levelCombo->count() ? 0 : -1);
    schemeCombo->setCurrentIndex(schemeCombo->count() ? 0 : -1);
    sexCombo->setCurrentIndex(-1);
    birthdayTypeCombo->setCurrentIndex(-1);
    nationCombo->setCurrentIndex(-1);
    // This box is editable, and typed text need not belong to an entry. Dropping the selection
    // alone could leave such text standing.
    nationCombo->setCurrentText(QString());
    introducerEdit->clear();
    rebateEdit->setValue(1);
    joinDateEdit->setText(tp::Clock::todayText());
    // Needed even though the type was reset above: if entry 0 was already selected, no signal was
    // sent and the fields would keep their former state.
    cmbMemtypeChange();
    idEdit->setFocus();
}
