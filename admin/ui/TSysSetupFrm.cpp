/*
 * Builds the shop settings dialog and moves values between its controls and tp::Settings. The
 * constructor creates the controls in their "off" state and connects the click rules. Each show
 * then runs FormShow, which reads the current settings into the controls and fires the rules that
 * enable dependent controls. Saving goes the other way: controlValues overlays the controls on the
 * current settings, and tp::admin::saveSettings gets the result. The receipt preview and designer
 * share prepareReport, which joins the template on disk with two in-memory sample tables and the
 * stored settings. Combo box positions are themselves the stored values, so item order is part of
 * the settings format.
 */
#include "TSysSetupFrm.h"

#include "AdminSettings.h"
#include "AppGlobals.h"
#include "ApplyRights.h"
#include "Dialogs.h"
#include "MemTable.h"
#include "Report.h"
#include "ReportDesigner.h"
#include "ReportPreview.h"
#include "Shop.h"
#include "ShowOutcome.h"
#include "TATCurrencyEdit.h"
#include "TSysSetCls.h"
#include "TZemLabeledEdit.h"
#include "TZemNumEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tp::admin
{
QString selectBackupFolder(QWidget* owner, const QString& start)
{
    return tp::Dialogs::folder(owner, QStringLiteral("请选择数据备份路径："), start);
}
} // namespace tp::admin

namespace
{
// Any executable file may open the drawer.
QString selectProgramFile(QWidget* owner, const QString& start)
{
    // The request is described as data (kind, caption, start) next to a lambda that shows the real
    // dialog, so both have to agree on what is being asked.
    tp::DialogCall call;
    call.kind = tp::DialogKind::OpenFile;
    call.caption = QStringLiteral("请选择打开钱箱程序文件：");
    call.start = start;
    const tp::Dialogs::Answer answer = tp::Dialogs::ask(call, [&]() -> tp::Dialogs::Answer {
        QFileDialog dialog(owner, call.caption, start);
        // The common preparation comes first, so the file mode and filter set below are not
        // overwritten by it.
        tp::Dialogs::prepare(dialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        // Executable combined with Files limits the list to files the user may run. AllDirs keeps
        // folders listed, without which the user could not browse away from the starting folder.
        dialog.setFilter(QDir::Files | QDir::Executable | QDir::AllDirs | QDir::NoDotAndDotDot);
        // The emptiness test guards first() below, which needs at least one entry. Cancelling and
        // an empty selection both end as "no answer".
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return tp::DialogAnswer{dialog.selectedFiles().first()};
    });
    // No answer turns into an empty string, which SpeedButton4Click reads as "keep the current
    // path".
    return answer ? answer->value : QString();
}
} // namespace

// The default forwards to the report preview, whose arguments come in the opposite order. A
// replacement must be callable, since calling an empty std::function throws, and it must not keep
// the report reference after returning, because SpeedButton3Click passes a local.
std::function<void(QWidget*, const tp::Report&)> TSysSetupFrm::showPreview =
    [](QWidget* owner, const tp::Report& report) { tp::ReportPreview::showReport(report, owner); };

namespace
{
// A memory table as a report dataset.
class MemTableDataset : public tp::ReportDataset
{
public:
    // Only a reference is kept, so the table must outlive every report that holds this dataset.
    // The dialog's tables are its child objects and live as long as it does.
    explicit MemTableDataset(const tp::MemTable& table) : m_table(table) {}
    int rowCount() const override { return m_table.recordCount(); }
    QStringList fieldNames() const override
    {
        // Names come out in the order of the table's field definitions, which is the order given
        // to setFields.
        QStringList out;
        for (const tp::FieldDef& f : m_table.fields())
            out << f.name;
        return out;
    }
    QVariant value(int row, const QString& field) const override
    {
        // A row outside 0..recordCount-1 or an unknown field gives an invalid QVariant instead of
        // reaching the table. With 3 records, row 3 is already out of range.
        if (row < 0 || row >= m_table.recordCount() || m_table.fieldIndex(field) < 0)
            return QVariant();
        return m_table.value(row, field);
    }

private:
    const tp::MemTable& m_table;
};

QLabel* label(QWidget* parent, const QString& text)
{
    return new QLabel(text, parent);
}

// Returns the same pointer with its own type, so a widget can be created, named and assigned in
// one expression. The names are what findChild looks up.
template <typename T> T* named(T* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}
} // namespace

// The box starts as a child of the dialog. Adding it to a group box's layout later reparents it to
// that group box, so ownership stays with Qt throughout.
QCheckBox* TSysSetupFrm::check(const char* name, const QString& caption)
{
    return named(new QCheckBox(caption, this), name);
}

TSysSetupFrm::TSysSetupFrm(QWidget* parent) : TBaseFrm(parent)
{
    setObjectName(QStringLiteral("SysSetupFrm"));
    setWindowTitle(QStringLiteral("系统设置"));

    // Currency edits sit inside a line of text, so a fixed width keeps them from stretching the
    // sentence around them.
    auto currency = [this](const char* name) {
        auto* e = named(new TATCurrencyEdit(this), name);
        e->setFixedWidth(80);
        return e;
    };

    // 基础设置
    auto* basic = named(new QGroupBox(QStringLiteral("基础设置"), this), "GroupBox1");
    zeroStockSaleCheck = check("CheckBox1", QStringLiteral("商品库存为零时允许销售"));
    storedValueRebateCheck = check("CheckBox2", QStringLiteral("允许储值卡会员消费打折"));
    checkoutDiscountCheck = check("CheckBox3", QStringLiteral("允许结帐优惠"));
    creditSaleCheck = check("CheckBox4", QStringLiteral("允许欠款销售"));
    printAfterCheckoutCheck = check("CheckBox12", QStringLiteral("结帐后打印小票"));
    cheapNoDiscountCheck = check("CheckBox13", QStringLiteral("售价小于"));
    cheapPriceEdit = currency("ATCurrencyEdit5");
    giftsCheck = check("CheckBox15", QStringLiteral("启用商品赠送功能"));
    confirmGiftCheck = check("CheckBox14", QStringLiteral("赠送商品时显示确认提示框"));
    // Matches giftsCheck, which starts unchecked. FormShow runs a box's rule only when its state
    // changes, so with gifts off in the settings nothing else would disable this box.
    confirmGiftCheck->setEnabled(false);
    operatorNameCheck = check("CheckBox16", QStringLiteral("小票显示操作员名称(此处不选取是显示编号)"));
    decimalsSpin = named(new QSpinBox(this), "SpinEdit1");
    // The spin box clamps whatever it is given to 0..2, so a stored value of 5 would show as 2 and
    // be saved as 2.
    decimalsSpin->setRange(0, 2);
    decimalsSpin->setValue(2);
    autoGoodsIdCheck = check("CheckBox17", QStringLiteral("添加商品时自动编号"));
    changeRebateCheck = check("CheckBox18", QStringLiteral("允许修改销售折扣"));
    changePriceCheck = check("CheckBox19", QStringLiteral("允许修改销售价格"));
    memberFocusCheck = check("CheckBox21", QStringLiteral("前台营业默认焦点为查找会员"));
    changeToCardCheck =
        check("CheckBox22", QStringLiteral("启用找零转充值（即：将找零金额存到会员帐号，对储值卡有效）"));
    discountCursorCheck = check("CheckBox23", QStringLiteral("前台结帐默认光标位置为“优惠金额”"));
    goodsNameCheck = check("CheckBox24", QStringLiteral("添加商品时检查商品名称重复"));
    mergeLinesCheck = check("CheckBox25", QStringLiteral("前台营业相同商品记录合并"));
    pickerNoStockCheck = check("CheckBox26", QStringLiteral("前台销售商品选择对话框不显示库存信息"));
    {
        auto* g = new QGridLayout(basic);
        // The left cell uses r and the right cell uses r++, so the row advances only after its
        // second cell. Adding an option means keeping that pairing; otherwise two widgets land in
        // one cell. The change-to-card box spans both columns and therefore advances the row by
        // itself.
        int r = 0;
        g->addWidget(zeroStockSaleCheck, r, 0);
        g->addWidget(storedValueRebateCheck, r++, 1);
        g->addWidget(checkoutDiscountCheck, r, 0);
        g->addWidget(creditSaleCheck, r++, 1);
        g->addWidget(printAfterCheckoutCheck, r, 0);
        auto* cheap = new QHBoxLayout();
        cheap->addWidget(cheapNoDiscountCheck);
        cheap->addWidget(cheapPriceEdit);
        cheap->addWidget(label(basic, QStringLiteral("商品不打折扣")));
        cheap->addStretch(1);
        g->addLayout(cheap, r++, 1);
        g->addWidget(giftsCheck, r, 0);
        g->addWidget(confirmGiftCheck, r++, 1);
        g->addWidget(operatorNameCheck, r, 0);
        auto* decimals = new QHBoxLayout();
        decimals->addWidget(label(basic, QStringLiteral("前台销售小数位")));
        decimals->addWidget(decimalsSpin);
        decimals->addStretch(1);
        g->addLayout(decimals, r++, 1);
        g->addWidget(autoGoodsIdCheck, r, 0);
        g->addWidget(changeRebateCheck, r++, 1);
        g->addWidget(changePriceCheck, r, 0);
        g->addWidget(memberFocusCheck, r++, 1);
        g->addWidget(changeToCardCheck, r++, 0, 1, 2);
        g->addWidget(discountCursorCheck, r, 0);
        g->addWidget(goodsNameCheck, r++, 1);
        g->addWidget(mergeLinesCheck, r, 0);
        g->addWidget(pickerNoStockCheck, r++, 1);
    }

    // 提醒设置
    auto* remind = named(new QGroupBox(QStringLiteral("提醒设置"), this), "GroupBox2");
    dailyRemindCheck = check("CheckBox5", QStringLiteral("系统运行时显示每日提醒"));
    birthdayRemindCheck = check("CheckBox6", QStringLiteral("启用生日提醒 "));
    lowBalanceCheck = check("CheckBox7", QStringLiteral("储值卡余额不足提示，余额小于"));
    lowBalanceEdit = currency("ATCurrencyEdit1");
    {
        auto* v = new QVBoxLayout(remind);
        v->addWidget(dailyRemindCheck);
        v->addWidget(birthdayRemindCheck);
        auto* h = new QHBoxLayout();
        h->addWidget(lowBalanceCheck);
        h->addWidget(lowBalanceEdit);
        h->addWidget(label(remind, QStringLiteral("提醒")));
        h->addStretch(1);
        v->addLayout(h);
    }

    // 积分设置
    auto* points = named(new QGroupBox(QStringLiteral("积分设置"), this), "GroupBox3");
    salePointsCheck = check("CheckBox8", QStringLiteral("启用折扣卡消费积分"));
    spendPerPointEdit = currency("ATCurrencyEdit2");
    pointsFromEdit = currency("ATCurrencyEdit3");
    introPointsCheck = check("CheckBox9", QStringLiteral("每介绍一名会员一次奖励积分"));
    introPointsEdit = named(new TZemNumEdit(this), "ZemNumEdit3");
    introPointsEdit->setFixedWidth(80);
    rechargePointsCheck = check("CheckBox10", QStringLiteral("启用储值卡充值积分，每充值"));
    rechargePerPointEdit = currency("ATCurrencyEdit4");
    {
        auto* v = new QVBoxLayout(points);
        v->addWidget(salePointsCheck);
        auto* spend = new QHBoxLayout();
        spend->addWidget(label(points, QStringLiteral("每消费")));
        spend->addWidget(spendPerPointEdit);
        spend->addWidget(label(points, QStringLiteral("积一分，累计消费")));
        spend->addWidget(pointsFromEdit);
        spend->addWidget(label(points, QStringLiteral("开始积分 ")));
        spend->addStretch(1);
        v->addLayout(spend);
        auto* intro = new QHBoxLayout();
        intro->addWidget(introPointsCheck);
        intro->addWidget(introPointsEdit);
        intro->addStretch(1);
        v->addLayout(intro);
        auto* recharge = new QHBoxLayout();
        recharge->addWidget(rechargePointsCheck);
        recharge->addWidget(rechargePerPointEdit);
        recharge->addWidget(label(points, QStringLiteral("积一分")));
        recharge->addStretch(1);
        v->addLayout(recharge);
    }

    // 打印机设置
    auto* printers = named(new QGroupBox(QStringLiteral("打印机设置"), this), "GroupBox4");
    // Both printer lists stay empty here and are filled by FormShow, so each opening shows the
    // printers installed at that time.
    normalPrinterBox = named(new QComboBox(this), "ComboBox1");
    receiptPrinterBox = named(new QComboBox(this), "ComboBox2");
    {
        auto* g = new QGridLayout(printers);
        g->addWidget(label(printers, QStringLiteral("选择普通打印机：")), 0, 0);
        g->addWidget(normalPrinterBox, 0, 1);
        g->addWidget(label(printers, QStringLiteral("选择小票打印机：")), 1, 0);
        g->addWidget(receiptPrinterBox, 1, 1);
        // Shown when the system has no printer, so the empty lists are explained.
        noPrinterNote = named(new QLabel(QStringLiteral("本机没有安装打印机，所以两个列表是空的。请先在系统中"
                                                        "添加打印机（Linux 上用 CUPS 添加：系统设置中的“打印"
                                                        "机”，或在浏览器中打开 http://localhost:631），"
                                                        "再重新打开本窗口选择。"),
                                         printers),
                              "lblNoPrinter");
        noPrinterNote->setWordWrap(true);
        // Hidden until FormShow knows whether any printer exists.
        noPrinterNote->setVisible(false);
        g->addWidget(noPrinterNote, 2, 0, 1, 2);
        g->setColumnStretch(1, 1);
    }

    // 小票设置
    auto* receipt = named(new QGroupBox(QStringLiteral("小票设置(换行符号“/”)"), this), "GroupBox5");
    // The edit supplies its own label through EditLabel(), and the two are separate widgets, so
    // each must be placed in the grid. The group caption tells the user that "/" marks a line
    // break; this dialog loads and saves the text with the sign left in it.
    titleEdit = TZemLabeledEdit::create(this, "edtTitle", QStringLiteral("小票标题："));
    footerEdit = TZemLabeledEdit::create(this, "edtFooter", QStringLiteral("小票脚注："));
    designButton = named(new QPushButton(QStringLiteral("设置样式"), this), "SpeedButton2");
    designButton->setToolTip(QStringLiteral("点击打开设计小票设计器"));
    previewButton = named(new QPushButton(QStringLiteral("预览样式"), this), "SpeedButton3");
    previewButton->setToolTip(QStringLiteral("点击打开小票预览窗口，并打印测试"));
    {
        auto* g = new QGridLayout(receipt);
        g->addWidget(titleEdit->EditLabel(), 0, 0);
        g->addWidget(titleEdit, 0, 1);
        g->addWidget(footerEdit->EditLabel(), 1, 0);
        g->addWidget(footerEdit, 1, 1);
        auto* b = new QHBoxLayout();
        b->addStretch(1);
        b->addWidget(designButton);
        b->addWidget(previewButton);
        g->addLayout(b, 2, 0, 1, 2);
        g->setColumnStretch(1, 1);
    }

    // 钱箱设置
    auto* drawer =
        named(new QGroupBox(QStringLiteral("钱箱设置（仅支持ESC/POS标准指令集）"), this), "GroupBox6");
    drawerCheck = check("CheckBox11", QStringLiteral("启用钱箱"));
    portKindLabel = label(drawer, QStringLiteral("钱箱接口类型："));
    portKindBox = named(new QComboBox(this), "ComboBox3");
    // The position is stored as iPortTypeIdx and is also the argument of drawerPortItems and
    // drawerProgramEnabled. ComboBox3Change tests for 0 and 1 directly, so inserting or reordering
    // entries changes the meaning of saved settings.
    portKindBox->addItems({QStringLiteral("并口(LPT)"), QStringLiteral("串口(COM)"),
                           QStringLiteral("指定文件"), QStringLiteral("其它端口")});
    portLabel = label(drawer, QStringLiteral("端口："));
    portBox = named(new QComboBox(this), "ComboBox4");
    // The dereference relies on drawerPortItems returning a list for kind 0. That is the kind
    // selected at this point, because a combo box selects its first entry when it is first filled.
    portBox->addItems(*tp::admin::drawerPortItems(0));
    openOnCheckoutCheck = check("CheckBox20", QStringLiteral("结帐时打开钱箱"));
    tp::setTag(openOnCheckoutCheck, 1);
    programEdit = TZemLabeledEdit::create(this, "LabeledEdit2", QStringLiteral("请选择打开钱箱程序文件："));
    programLabel = programEdit->EditLabel();
    programBrowseButton = named(new QPushButton(QStringLiteral("浏览文件"), this), "SpeedButton4");
    // Everything that depends on the drawer starts disabled, in step with the unchecked
    // drawerCheck. CheckBox11Click lifts this when the box is ticked, by the user or by FormShow.
    for (QWidget* w :
         std::initializer_list<QWidget*>{portKindLabel, portKindBox, portLabel, portBox, openOnCheckoutCheck,
                                         programEdit, programLabel, programBrowseButton})
        w->setEnabled(false);
    {
        auto* g = new QGridLayout(drawer);
        g->addWidget(drawerCheck, 0, 0);
        g->addWidget(openOnCheckoutCheck, 0, 1);
        g->addWidget(portKindLabel, 1, 0);
        g->addWidget(portKindBox, 1, 1);
        g->addWidget(portLabel, 1, 2);
        g->addWidget(portBox, 1, 3);
        g->addWidget(programLabel, 2, 0);
        g->addWidget(programEdit, 2, 1, 1, 2);
        g->addWidget(programBrowseButton, 2, 3);
    }

    // 数据库备份设置
    auto* backup = named(new QGroupBox(QStringLiteral("数据库备份设置"), this), "GroupBox7");
    exitBox = named(new QComboBox(this), "ComboBox5");
    // The position is stored as iExitHint, so the order of these three entries must stay fixed.
    exitBox->addItems({QStringLiteral("自动备份，不弹出提示"), QStringLiteral("直接退出，不弹出提示"),
                       QStringLiteral("弹出提示，确认后退出")});
    // Only a starting choice; FormShow replaces it with the stored one on each show.
    exitBox->setCurrentIndex(1);
    backupFolderEdit = TZemLabeledEdit::create(this, "LabeledEdit1", QStringLiteral("备份存放目录："));
    folderBrowseButton = named(new QPushButton(QStringLiteral("浏览"), this), "SpeedButton1");
    backupNote =
        named(label(backup, QStringLiteral("注：默认备份到程序目录下的 backup 文件夹，备份文件以备份时间"
                                           "命名（如 202405141230.dbbak）。")),
              "Label12");
    // A disabled label is drawn greyed, which sets the note apart from the settings; it has no
    // input to block.
    backupNote->setEnabled(false);
    backupNote->setWordWrap(true);
    {
        auto* g = new QGridLayout(backup);
        g->addWidget(label(backup, QStringLiteral("退出自动备份：")), 0, 0);
        g->addWidget(exitBox, 0, 1, 1, 2);
        g->addWidget(backupFolderEdit->EditLabel(), 1, 0);
        g->addWidget(backupFolderEdit, 1, 1);
        g->addWidget(folderBrowseButton, 1, 2);
        g->addWidget(backupNote, 2, 0, 1, 3);
        g->setColumnStretch(1, 1);
    }

    // confirmCancelRow also fills saveButton, which is null until then, so this must come before
    // the connect calls below.
    QHBoxLayout* buttons = confirmCancelRow(QStringLiteral("保存"), saveButton);
    // The row hands back only the save button, so the cancel button is looked up by object name.
    // The row must exist by now, and the name must match the one it was given.
    cancelButton = findChild<QPushButton*>(QStringLiteral("BitBtn2"));

    auto* left = new QVBoxLayout();
    left->addWidget(basic);
    left->addWidget(remind);
    left->addWidget(points);
    left->addStretch(1);
    auto* right = new QVBoxLayout();
    right->addWidget(printers);
    right->addWidget(receipt);
    right->addWidget(drawer);
    right->addWidget(backup);
    right->addStretch(1);
    auto* columns = new QHBoxLayout();
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);

    // The sample receipt's tables.
    m_lines = new tp::MemTable(this);
    m_lines->setObjectName(QStringLiteral("ATMemTable1"));
    // These field names are what the report can ask for through MemTableDataset, and FormShow
    // writes to them by name. Renaming one means changing the template and FormShow as well.
    m_lines->setFields({{"goodsid", tp::FieldType::Text, 20},
                        {"goodsname", tp::FieldType::Text, 50},
                        {"unit", tp::FieldType::Text, 4},
                        {"spec", tp::FieldType::Text, 20},
                        {"saleprice", tp::FieldType::Currency, 0},
                        {"rebate", tp::FieldType::Float, 0},
                        {"amount", tp::FieldType::Float, 0},
                        {"totalmoney", tp::FieldType::Currency, 0},
                        {"inprice", tp::FieldType::Currency, 0},
                        {"isIngoods", tp::FieldType::Boolean, 0},
                        {"isFree", tp::FieldType::Boolean, 0},
                        {"reprice", tp::FieldType::Currency, 0},
                        {"integral", tp::FieldType::Integer, 0}});
    m_payments = new tp::MemTable(this);
    m_payments->setObjectName(QStringLiteral("MemTableEh1"));
    m_payments->setFields({{"paymode", tp::FieldType::Text, 50}, {"paymoney", tp::FieldType::Currency, 0}});
    // The payments are fixed samples and are filled once here, while the cart lines are added in
    // FormShow. setValue names no row, so append must come first to give it one.
    for (const auto& [mode, money] : tp::admin::previewPayments()) {
        m_payments->append();
        m_payments->setValue(QStringLiteral("paymode"), mode);
        m_payments->setValue(QStringLiteral("paymoney"), money);
    }

    // The signals chosen matter: clicked and activated come from user action, not from setChecked
    // or setCurrentIndex. Code that changes these controls has to trigger the rules itself, as
    // FormShow does.
    connect(saveButton, &QPushButton::clicked, this, &TSysSetupFrm::BitBtn1Click);
    connect(giftsCheck, &QCheckBox::clicked, this, &TSysSetupFrm::CheckBox15Click);
    connect(drawerCheck, &QCheckBox::clicked, this, &TSysSetupFrm::CheckBox11Click);
    connect(portKindBox, &QComboBox::activated, this, &TSysSetupFrm::ComboBox3Change);
    connect(folderBrowseButton, &QPushButton::clicked, this, &TSysSetupFrm::SpeedButton1Click);
    connect(designButton, &QPushButton::clicked, this, &TSysSetupFrm::SpeedButton2Click);
    connect(previewButton, &QPushButton::clicked, this, &TSysSetupFrm::SpeedButton3Click);
    connect(programBrowseButton, &QPushButton::clicked, this, &TSysSetupFrm::SpeedButton4Click);
}

TSysSetupFrm::~TSysSetupFrm() = default;

void TSysSetupFrm::showEvent(QShowEvent* event)
{
    TBaseFrm::showEvent(event);
    FormShow();
}

// Loads the settings into the controls. The order is part of the logic: a parent box goes before
// its dependants, because CheckBox15Click clears confirmGiftCheck and CheckBox11Click clears
// openOnCheckoutCheck when their parent goes off. The port kind likewise goes before the port.
void TSysSetupFrm::FormShow()
{
    // The printers in the order the receipt printing counts them.
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    // Clearing also drops the selection, which is restored from the stored positions further down.
    // Without it, a second show would list each printer twice.
    normalPrinterBox->clear();
    normalPrinterBox->addItems(printers);
    receiptPrinterBox->clear();
    receiptPrinterBox->addItems(printers);
    // The placeholder appears only while nothing is selected. With printers present it is emptied,
    // so an unselected box stays blank rather than claiming there are none.
    for (QComboBox* box : {normalPrinterBox, receiptPrinterBox})
        box->setPlaceholderText(printers.isEmpty() ? QStringLiteral("（没有打印机）") : QString());
    noPrinterNote->setVisible(printers.isEmpty());

    const tp::Settings s = tp::currentSettings();
    // A box whose state changes runs its rule.
    auto set = [](QCheckBox* box, bool on) {
        // setChecked emits toggled but not clicked, and the rules hang on clicked, so it is
        // emitted by hand. An unchanged box runs no rule and relies on its dependants already
        // matching its state.
        if (box->isChecked() != on) {
            box->setChecked(on);
            emit box->clicked(on);
        }
    };
    set(zeroStockSaleCheck, s.bzerosale);
    set(storedValueRebateCheck, s.bCZMemRebate);
    set(checkoutDiscountCheck, s.bReckonYH);
    set(creditSaleCheck, s.bQKSale);
    set(printAfterCheckoutCheck, s.bReckonPrintsm);
    set(cheapNoDiscountCheck, s.bMoneyDZ);
    cheapPriceEdit->setValue(s.dMoneyDZ);
    set(giftsCheck, s.bUseZSGoods);
    set(confirmGiftCheck, s.bUseZSOper);
    set(operatorNameCheck, s.bDisOperName);
    decimalsSpin->setValue(s.iXSW);
    set(autoGoodsIdCheck, s.bAutoGno);
    set(changeRebateCheck, s.bModRebate);
    set(changePriceCheck, s.bModSalePrice);
    set(changeToCardCheck, s.bChangeToFill);
    set(discountCursorCheck, s.bDefCursor);
    set(dailyRemindCheck, s.bRunRemind);
    set(birthdayRemindCheck, s.bBirthdayRem);
    set(lowBalanceCheck, s.bFillCProm);
    lowBalanceEdit->setValue(s.dBalanceRem);
    set(salePointsCheck, s.bZKIntegral);
    spendPerPointEdit->setValue(s.dZKMoneyJF);
    pointsFromEdit->setValue(s.dZKSMoney);
    set(introPointsCheck, s.bIntroMem);
    introPointsEdit->setValue(s.iIntro);
    set(rechargePointsCheck, s.bCZIntegral);
    rechargePerPointEdit->setValue(s.dCZJFMoney);
    titleEdit->setText(s.sSmallTitle);
    footerEdit->setText(s.sSmallFooter);
    // The settings hold a position in the printer list, not a name. A position past the end
    // selects nothing: with two printers, a stored 3 becomes -1. A stored -1, saved when nothing
    // was selected, passes the test and stays -1.
    normalPrinterBox->setCurrentIndex(s.iNomalIdx < printers.size() ? s.iNomalIdx : -1);
    receiptPrinterBox->setCurrentIndex(s.iSmallIdx < printers.size() ? s.iSmallIdx : -1);
    // Both ends are checked, so a stored value outside the three entries leaves the box without a
    // selection.
    exitBox->setCurrentIndex(s.iExitHint >= 0 && s.iExitHint < exitBox->count() ? s.iExitHint : -1);
    backupFolderEdit->setText(s.sBackPath);

    set(drawerCheck, s.bUsedMoneyBox);
    portKindBox->setCurrentIndex(s.iPortTypeIdx >= 0 && s.iPortTypeIdx < portKindBox->count() ? s.iPortTypeIdx
                                                                                              : -1);
    // setCurrentIndex does not emit activated, so the rule is called directly. It fills portBox
    // for the loaded kind and sets the enabled states for the kind and the drawer together.
    ComboBox3Change();
    // Must follow ComboBox3Change, which selects the first port whenever it refills the list and
    // would overwrite the stored choice. A position beyond the new list selects nothing.
    portBox->setCurrentIndex(s.FiPortIdx < portBox->count() ? s.FiPortIdx : -1);

    set(openOnCheckoutCheck, s.bOpenBoxReckon);
    programEdit->setText(s.sProgramPath);
    set(memberFocusCheck, s.bDefMemFocus);
    set(goodsNameCheck, s.bCheckGoodsName);
    set(mergeLinesCheck, s.bgoodsmerger);
    set(pickerNoStockCheck, s.SelGoodsLoad);

    // Fills nine of the table's thirteen fields; inprice, isIngoods, isFree and integral are not
    // set for the sample.
    for (const tp::admin::PreviewLine& l : tp::admin::previewLines()) {
        m_lines->append();
        m_lines->setValue(QStringLiteral("goodsid"), l.goodsid);
        m_lines->setValue(QStringLiteral("goodsname"), l.goodsname);
        m_lines->setValue(QStringLiteral("unit"), l.unit);
        m_lines->setValue(QStringLiteral("spec"), l.spec);
        m_lines->setValue(QStringLiteral("saleprice"), l.saleprice);
        m_lines->setValue(QStringLiteral("rebate"), l.rebate);
        m_lines->setValue(QStringLiteral("amount"), l.amount);
        m_lines->setValue(QStringLiteral("reprice"), l.reprice);
        m_lines->setValue(QStringLiteral("totalmoney"), l.totalmoney);
    }
}

// Confirming a gift makes sense only with gifts on, so switching gifts off also clears the
// confirmation and it is saved as false. Switching gifts back on enables the box but leaves it
// unticked.
void TSysSetupFrm::CheckBox15Click()
{
    confirmGiftCheck->setEnabled(giftsCheck->isChecked());
    if (!giftsCheck->isChecked())
        confirmGiftCheck->setChecked(false);
}

// Switching the drawer off clears only the open-on-checkout tick. The port kind, port and program
// path are disabled but keep their values, so they are still saved and return when the drawer is
// switched on again.
void TSysSetupFrm::CheckBox11Click()
{
    const bool on = drawerCheck->isChecked();
    openOnCheckoutCheck->setEnabled(on);
    if (!on)
        openOnCheckoutCheck->setChecked(false);
    for (QWidget* w :
         std::initializer_list<QWidget*>{portKindLabel, portKindBox, portLabel, portBox, programLabel})
        w->setEnabled(on);
    // The program controls need both the drawer on and a fitting port kind, so they are decided by
    // the shared rule rather than in the loop above. ComboBox3Change uses the same rule.
    const bool program = tp::admin::drawerProgramEnabled(on, portKindBox->currentIndex());
    programEdit->setEnabled(program);
    programBrowseButton->setEnabled(program);
}

void TSysSetupFrm::ComboBox3Change()
{
    // The port list follows the kind; the controls stay off while the drawer is.
    const int kind = portKindBox->currentIndex();
    const bool on = drawerCheck->isChecked();
    const auto items = tp::admin::drawerPortItems(kind);
    // Only the first two kinds, LPT and COM, let the user pick a port. For the specified file,
    // other ports or no selection (-1), the list is disabled even with the drawer on.
    portBox->setEnabled(on && (kind == 0 || kind == 1));
    // A kind without a list of its own leaves the previous entries and selection in place. An
    // empty list is different: it clears the box and leaves nothing selected.
    if (items) {
        portBox->clear();
        portBox->addItems(*items);
        portBox->setCurrentIndex(items->isEmpty() ? -1 : 0);
    }
    programEdit->setEnabled(tp::admin::drawerProgramEnabled(on, kind));
    programBrowseButton->setEnabled(tp::admin::drawerProgramEnabled(on, kind));
}

tp::Settings TSysSetupFrm::controlValues() const
{
    // Starts from the current settings, so any field without a control here keeps its value when
    // the result is saved. A new control needs a line both here and in FormShow, or its value is
    // lost in one direction.
    tp::Settings s = tp::currentSettings();
    s.bzerosale = zeroStockSaleCheck->isChecked();
    s.bCZMemRebate = storedValueRebateCheck->isChecked();
    s.bReckonYH = checkoutDiscountCheck->isChecked();
    s.bQKSale = creditSaleCheck->isChecked();
    s.bReckonPrintsm = printAfterCheckoutCheck->isChecked();
    s.bMoneyDZ = cheapNoDiscountCheck->isChecked();
    s.dMoneyDZ = cheapPriceEdit->value();
    s.bUseZSGoods = giftsCheck->isChecked();
    s.bUseZSOper = confirmGiftCheck->isChecked();
    s.bDisOperName = operatorNameCheck->isChecked();
    s.iXSW = decimalsSpin->value();
    s.bAutoGno = autoGoodsIdCheck->isChecked();
    s.bModRebate = changeRebateCheck->isChecked();
    s.bModSalePrice = changePriceCheck->isChecked();
    s.bChangeToFill = changeToCardCheck->isChecked();
    s.bDefCursor = discountCursorCheck->isChecked();
    s.bRunRemind = dailyRemindCheck->isChecked();
    s.bBirthdayRem = birthdayRemindCheck->isChecked();
    s.bFillCProm = lowBalanceCheck->isChecked();
    s.dBalanceRem = lowBalanceEdit->value();
    s.bZKIntegral = salePointsCheck->isChecked();
    s.dZKMoneyJF = spendPerPointEdit->value();
    s.dZKSMoney = pointsFromEdit->value();
    s.bIntroMem = introPointsCheck->isChecked();
    // The setting is a whole number, so the edit's truncated value is narrowed to int.
    s.iIntro = int(introPointsEdit->TruncValue());
    s.bCZIntegral = rechargePointsCheck->isChecked();
    s.dCZJFMoney = rechargePerPointEdit->value();
    s.sSmallTitle = titleEdit->text();
    s.sSmallFooter = footerEdit->text();
    // Combo positions are stored as they stand, including -1 for no selection. A stored printer
    // position of 3 on a machine with two printers loads as -1, and saving then writes -1.
    s.iNomalIdx = normalPrinterBox->currentIndex();
    s.iSmallIdx = receiptPrinterBox->currentIndex();
    s.iExitHint = exitBox->currentIndex();
    s.sBackPath = backupFolderEdit->text();
    s.bUsedMoneyBox = drawerCheck->isChecked();
    s.iPortTypeIdx = portKindBox->currentIndex();
    s.FiPortIdx = portBox->currentIndex();
    s.bOpenBoxReckon = openOnCheckoutCheck->isChecked();
    // Surrounding spaces are removed from the program path; the backup folder and receipt texts
    // are taken exactly as typed.
    s.sProgramPath = programEdit->text().trimmed();
    s.bDefMemFocus = memberFocusCheck->isChecked();
    s.bCheckGoodsName = goodsNameCheck->isChecked();
    s.bgoodsmerger = mergeLinesCheck->isChecked();
    s.SelGoodsLoad = pickerNoStockCheck->isChecked();
    return s;
}

// Without a settings store nothing is saved and the dialog stays open. Otherwise the outcome is
// passed on for display whether or not it succeeded, and the dialog closes only on success, so a
// refused save leaves the entries there to correct.
void TSysSetupFrm::BitBtn1Click()
{
    TSysSetCls* store = tp::settingsStore();
    if (!store)
        return;
    const tp::Outcome o = tp::admin::saveSettings(*store, controlValues());
    tp::showOutcome(this, o);
    if (o.ok)
        accept();
}

void TSysSetupFrm::SpeedButton1Click()
{
    const QString chosen = tp::admin::selectBackupFolder(this, backupFolderEdit->text());
    // An empty result means the user cancelled, so the existing folder stays. Otherwise the path
    // is shown with the platform's separators: on Windows D:/backup becomes D:\backup.
    if (!chosen.isEmpty())
        backupFolderEdit->setText(QDir::toNativeSeparators(chosen));
}

void TSysSetupFrm::SpeedButton4Click()
{
    const QString chosen = selectProgramFile(this, programEdit->text());
    if (!chosen.isEmpty())
        programEdit->setText(QDir::toNativeSeparators(chosen));
}

// Shared by the preview and the designer so both work on the same data. The template is read from
// disk on each call, and the report keeps references to this dialog's tables, so it must not
// outlive the dialog.
void TSysSetupFrm::prepareReport(tp::Report& report) const
{
    // The path is joined without a separator, so AppPath has to end with one.
    report.loadFromFile(AppPath + QStringLiteral("report/pos.fr3"));
    // The dataset names are the ones the template refers to: the first holds the cart lines, the
    // second the payments.
    report.setDataset(QStringLiteral("frxDB_POS"), std::make_shared<MemTableDataset>(*m_lines));
    report.setDataset(QStringLiteral("frxDBDataset1"), std::make_shared<MemTableDataset>(*m_payments));
    // The stored texts, not the unsaved edits.
    const tp::Settings stored = tp::currentSettings();
    // The settings are captured by value because the handler runs after this function has
    // returned. Returning false for an invalid value tells the report that the name was not
    // supplied here.
    report.setValueHandler([stored](const QString& name, QVariant& value) {
        value = tp::admin::previewValue(stored, name);
        return value.isValid();
    });
}

void TSysSetupFrm::SpeedButton3Click()
{
    tp::Report report;
    prepareReport(report);
    // Goes through the replaceable function rather than calling the preview directly, so a
    // substitute receives the fully prepared report.
    showPreview(this, report);
}

void TSysSetupFrm::SpeedButton2Click()
{
    tp::Report sample;
    prepareReport(sample);
    // The designer gets the same path that prepareReport loads from, so a template saved there is
    // picked up by the next preview without reopening this dialog.
    tp::ReportDesigner::showDesigner(sample, AppPath + QStringLiteral("report/pos.fr3"), this);
}
