/*
 * Lets the user pick a workbook, previews two of its columns and passes its contacts to a
 * callback. The chosen path lives only in the value caption of fileEdit, which fileName() reads
 * back. Choosing a file fills the grid through showSheet(); the import then reads the workbook
 * again and does not use the grid. Workbook errors end up in a message box in both steps.
 */
#include "TImportFrm.h"

#include "BusyButtons.h"
#include "MsgBox.h"
#include "RecipientImport.h"
#include "TACategoryPanel.h"
#include "TAEditPanel.h"
#include "WorkbookReader.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{
// A function-local static is built on first use, so the hook can be set at any time, even during
// static initialisation. It is shared by all instances of the form and stays set until replaced.
TImportFrm::OpenDialogHook& openDialogHook()
{
    static TImportFrm::OpenDialogHook hook;
    return hook;
}
} // namespace

void TImportFrm::setOpenDialogHook(OpenDialogHook hook)
{
    openDialogHook() = std::move(hook);
}

// The callback must not be empty: calling an empty std::function throws std::bad_function_call,
// and Button1Click calls it without a test. Child widgets belong to their Qt parents, so the form
// deletes none itself.
TImportFrm::TImportFrm(QWidget* parent, AddRecipient addRecipient)
    : QDialog(parent), m_addRecipient(std::move(addRecipient))
{
    setObjectName(QStringLiteral("ImportFrm"));
    setWindowTitle(QStringLiteral("导入列表"));
    setWindowFlags(Qt::Tool | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    auto* root = new QVBoxLayout(this);

    filePanel = new TACategoryPanel(this);
    filePanel->setObjectName(QStringLiteral("ACategoryPanel1"));
    filePanel->setHeaderCaption(
        QStringLiteral("请选择要导入的EXCEL文件(说明：Excel文件中应包含列名：联系人、联系电话)"));
    auto* fileBox = new QVBoxLayout(filePanel);
    fileEdit = new TAEditPanel(filePanel);
    fileEdit->setObjectName(QStringLiteral("AEditPanel1"));
    fileEdit->setLabelCaption(QStringLiteral("点击选择文件"));
    fileEdit->setLabelWidth(100);
    fileEdit->setLabelHot(true);
    fileEdit->setLabValueHot(true);
    fileBox->addWidget(fileEdit);
    root->addWidget(filePanel);

    contentPanel = new TACategoryPanel(this);
    contentPanel->setObjectName(QStringLiteral("ACategoryPanel2"));
    contentPanel->setHeaderCaption(QStringLiteral("文件内容"));
    auto* contentBox = new QVBoxLayout(contentPanel);
    sheetGrid = new QTableWidget(0, 2, contentPanel);
    sheetGrid->setObjectName(QStringLiteral("DBGridEh1"));
    sheetGrid->setHorizontalHeaderLabels({QStringLiteral("联系人"), QStringLiteral("联系电话")});
    sheetGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sheetGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    sheetGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    contentBox->addWidget(sheetGrid);
    root->addWidget(contentPanel, 1);

    progressPanel = new TACategoryPanel(this);
    progressPanel->setObjectName(QStringLiteral("ACategoryPanel3"));
    progressPanel->setHeaderCaption(QStringLiteral("导入进度"));
    auto* progressBox = new QVBoxLayout(progressPanel);
    progressGauge = new QProgressBar(progressPanel);
    progressGauge->setObjectName(QStringLiteral("Gauge1"));
    progressGauge->setValue(0);
    progressBox->addWidget(progressGauge);
    root->addWidget(progressPanel);

    auto* row = new QHBoxLayout;
    templateButton = new QPushButton(QStringLiteral("点击查看导入模板"), this);
    templateButton->setVisible(false);
    importButton = new TButton(QStringLiteral("开始导入"), this);
    importButton->setObjectName(QStringLiteral("Button1"));
    importButton->setAutoDefault(false);
    row->addWidget(templateButton);
    row->addStretch();
    row->addWidget(importButton);
    root->addLayout(row);
    resize(560, 420);

    connect(fileEdit, &TAEditPanel::OnLabelOnClick, this, &TImportFrm::AEditPanel1LabelOnClick);
    connect(fileEdit, &TAEditPanel::OnLabValueOnClick, this, &TImportFrm::AEditPanel1LabValueOnClick);
    connect(importButton, &QPushButton::clicked, this, &TImportFrm::Button1Click);
}

QString TImportFrm::fileName() const
{
    return fileEdit->LabValueCaption();
}

void TImportFrm::AEditPanel1LabelOnClick()
{
    // The first pair of parentheses fetches the hook, the second calls it. An empty result, which
    // the real dialog gives on cancel, keeps the earlier file and preview.
    const QString file = openDialogHook() ? openDialogHook()()
                                          : QFileDialog::getOpenFileName(this, QString(), QString(),
                                                                         QStringLiteral("Excel文件(*.xls)"));
    if (file.isEmpty())
        return;
    fileEdit->setLabValueCaption(file);
    showSheet();
}

void TImportFrm::showSheet()
{
    // Emptied before reading, so a workbook that fails to open leaves an empty grid and not the
    // rows of the previous file.
    sheetGrid->setRowCount(0);
    try {
        const tp::WorkbookTable sheet = tp::WorkbookReader(fileName()).readFirstSheet();
        const int nameCol = sheet.column(QStringLiteral("联系人"));
        const int phoneCol = sheet.column(QStringLiteral("联系电话"));
        sheetGrid->setRowCount(sheet.rowCount());
        for (int r = 0; r < sheet.rowCount(); ++r) {
            const auto& row = sheet.rows.at(r);
            // Maps sheet columns to fixed grid columns: with the name in sheet column 2 and the
            // phone in 0, cell 2 goes to grid column 0 and cell 0 to column 1. A negative index or
            // a row too short for the column leaves the grid cell without an item.
            const int cols[2] = {nameCol, phoneCol};
            for (int c = 0; c < 2; ++c)
                if (cols[c] >= 0 && cols[c] < row.size())
                    sheetGrid->setItem(r, c, new QTableWidgetItem(row.at(cols[c]).text()));
        }
    } catch (const tp::WorkbookError& e) {
        tp::MsgBox::error(this, e.message());
    }
}

// Clicking the value clears the path, so Button1Click refuses to import until a file is chosen
// again. The preview rows stay.
void TImportFrm::AEditPanel1LabValueOnClick()
{
    fileEdit->setLabValueCaption(QString());
}

void TImportFrm::Button1Click()
{
    if (fileName().isEmpty()) {
        tp::MsgBox::error(this, QStringLiteral("请选项要导入的Excel文件！"));
        return;
    }
    importButton->setEnabled(false);
    // Enables the button again on every way out, including the early return after a read error and
    // an exception from the callback. It runs at the end of the method, so the button is still
    // disabled while the closing message is open.
    const auto enableAgain = qScopeGuard([this] { importButton->setEnabled(true); });
    QVector<tp::sms::ImportedContact> contacts;
    try {
        contacts = tp::sms::readRecipientWorkbook(fileName());
    } catch (const tp::WorkbookError& e) {
        tp::MsgBox::error(this, e.message());
        return;
    }
    // The maximum comes first because QProgressBar ignores values outside its range. With 4
    // contacts the loop counts from 0 to 4, one step after each callback.
    progressGauge->setMaximum(int(contacts.size()));
    progressGauge->setValue(0);
    for (const tp::sms::ImportedContact& c : contacts) {
        // The phone goes first, then the name, as AddRecipient declares. Both are strings, so a
        // swap would still compile.
        m_addRecipient(c.phone, c.name);
        progressGauge->setValue(progressGauge->value() + 1);
    }
    tp::MsgBox::information(this, QStringLiteral("导入完成！"));
}
