/*
 * Asks for a backup file and confirms the choice, without copying or restoring anything itself.
 * The mode fixed at construction selects the labels, the kind of file dialog and whether a warning
 * comes before accepting. The path is kept in a read-only field, and the caller reads it through
 * fileName() after the dialog was accepted.
 */
#include "TBackDBFrm.h"

#include "AdminSettings.h"
#include "ApplyRights.h"
#include "Clock.h"
#include "DatabaseAdmin.h"
#include "Dialogs.h"
#include "MsgBox.h"

#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
// The backup file to write (mode 0) or to restore from.
QString browse(QWidget* owner, int mode, const QString& start)
{
    // Both modes offer the same file type; only saving or opening differs. An empty answer is
    // treated by the caller as nothing chosen.
    return tp::Dialogs::file(owner, mode == 0 ? tp::DialogKind::SaveFile : tp::DialogKind::OpenFile,
                             QStringLiteral("*.dbbak (*.dbbak)"), QStringLiteral("dbbak"), start);
}
} // namespace

TBackDBFrm::TBackDBFrm(int mode, const QString& backupFolder, QWidget* parent)
    : TBaseFrm(parent), m_mode(mode)
{
    setObjectName(QStringLiteral("BackDBFrm"));
    tp::setTag(this, mode);
    // The customize hint is what lets the title bar go without its system menu and close button.
    // Changing flags hides a visible window, so this is done before the dialog is shown.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowSystemMenuHint &
                   ~Qt::WindowCloseButtonHint);
    fileLabel = new QLabel(
        mode == 0 ? QStringLiteral("请选择要备份数据库的位置：") : QStringLiteral("数据库恢复从："), this);
    fileEdit = new QLineEdit(this);
    fileEdit->setObjectName(QStringLiteral("LabeledEdit1"));
    // The path can be changed only by browsing or through setFileName(), not by typing.
    fileEdit->setReadOnly(true);
    browseButton = new QPushButton(QStringLiteral("浏览"), this);
    browseButton->setObjectName(QStringLiteral("SpeedButton1"));
    QHBoxLayout* buttons = confirmCancelRow(QStringLiteral("开始"), startButton);
    auto* row = new QHBoxLayout();
    row->addWidget(fileEdit, 1);
    row->addWidget(browseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fileLabel);
    layout->addLayout(row);
    layout->addLayout(buttons);
    setMinimumWidth(460);
    if (mode == 0) {
        setWindowTitle(QStringLiteral("数据库备份"));
        // A backup starts with a proposed name built from the folder and the current time, so it
        // can be started at once. A restore starts with an empty field.
        fileEdit->setText(tp::admin::proposedBackupFile(backupFolder, tp::Clock::now()));
    } else {
        setWindowTitle(QStringLiteral("数据库恢复"));
    }
    connect(browseButton, &QPushButton::clicked, this, &TBackDBFrm::SpeedButton1Click);
    connect(startButton, &QPushButton::clicked, this, &TBackDBFrm::BitBtn1Click);
}

QString TBackDBFrm::fileName() const
{
    return fileEdit->text().trimmed();
}

void TBackDBFrm::setFileName(const QString& name)
{
    fileEdit->setText(name);
}

void TBackDBFrm::SpeedButton1Click()
{
    const QString chosen = browse(this, m_mode, fileEdit->text());
    // Cancelling the file dialog keeps the path that was there.
    if (!chosen.isEmpty())
        fileEdit->setText(QDir::toNativeSeparators(chosen));
}

void TBackDBFrm::BitBtn1Click()
{
    // With no file chosen the button does nothing and the dialog stays open.
    if (fileName().isEmpty())
        return;
    // Only a restore overwrites the current data, so only mode 1 asks. Declining returns to the
    // dialog with the path kept.
    if (m_mode == 1 &&
        !tp::MsgBox::question(this, QStringLiteral("恢复数据库将覆盖现有数据，确定恢复备份数据库吗？"),
                              tp::MsgBox::defaultCaption(), QMessageBox::No))
        return;
    accept();
}

void TBackDBFrm::FormKeyDown(QKeyEvent* event)
{
    // Alt+F4 does not close it: only its buttons and Esc do.
    if (event->key() == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier)) {
        // Accepting the event and returning keeps the key from the base class's handling.
        event->accept();
        return;
    }
    TBaseFrm::FormKeyDown(event);
}
