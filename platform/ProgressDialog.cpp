/*
 * Shows the progress of long work and lets the user cancel it. start() resets the state and
 * creates the dialog, the working loop calls advance() and stops when it returns false, and
 * finish() destroys the dialog. Without a QApplication no dialog exists and advance() keeps
 * returning true.
 */
#include "ProgressDialog.h"

#include <QApplication>
#include <QProgressDialog>

namespace tp
{

ProgressDialog::ProgressDialog(QWidget* owner, const QString& title, int delayMs)
    : m_owner(owner), m_title(title), m_delayMs(delayMs)
{
}

// Defined here because unique_ptr needs the complete QProgressDialog to delete it, and the header
// only declares that class.
ProgressDialog::~ProgressDialog() = default;

void ProgressDialog::start(const QString& label, qint64 total, bool cancellable)
{
    m_total = total;
    m_cancellable = cancellable;
    m_cancelled = false;
    m_started.start();
    m_lastEvents.start();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // The dialog counts in thousandths, so any total fits its int range.
    m_dialog = std::make_unique<QProgressDialog>(label, cancellable ? QStringLiteral("取消") : QString(), 0,
                                                 total > 0 ? 1000 : 0, m_owner);
    m_dialog->setWindowTitle(m_title);
    m_dialog->setWindowModality(Qt::WindowModal);
    // Otherwise the dialog would reset and hide itself on reaching its maximum, before finish().
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setMinimumDuration(m_delayMs);
    if (!cancellable)
        m_dialog->setCancelButton(nullptr);
    m_dialog->setValue(0);
}

bool ProgressDialog::advance(qint64 done)
{
    if (m_cancelled)
        return false;
    // Calls within 50 ms of the last update return at once, so a tight loop isn't slowed by
    // repainting.
    if (m_dialog && m_lastEvents.elapsed() >= 50) {
        m_lastEvents.restart();
        // 300 of 1200 gives 250; a count past the total stops at 1000. With no total the range is
        // 0 to 0, which Qt shows as a busy bar.
        m_dialog->setValue(m_total > 0 ? int(qMin<qint64>(1000, done * 1000 / m_total)) : 0);
        QCoreApplication::processEvents();
        if (m_cancellable && m_dialog->wasCanceled())
            m_cancelled = true;
    }
    return !m_cancelled;
}

void ProgressDialog::finish()
{
    m_dialog.reset();
}

} // namespace tp
