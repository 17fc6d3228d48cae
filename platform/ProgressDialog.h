#pragma once

#include "Progress.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <memory>

class QProgressDialog;
class QWidget;

namespace tp
{

// Progress of long work in a window: a QProgressDialog that appears only when the work takes
// longer than a short delay, with a "取消" button where the work can be cancelled. Events
// are handled while the work runs (a few times a second), so the window paints and the
// button answers.
class ProgressDialog : public Progress
{
public:
    explicit ProgressDialog(QWidget* owner, const QString& title, int delayMs = 500);
    ~ProgressDialog() override;

    void start(const QString& label, qint64 total, bool cancellable = true) override;
    bool advance(qint64 done) override;
    void finish() override;

    bool wasCancelled() const { return m_cancelled; }

private:
    QPointer<QWidget> m_owner;
    QString m_title;
    int m_delayMs;
    std::unique_ptr<QProgressDialog> m_dialog;
    QElapsedTimer m_started;
    QElapsedTimer m_lastEvents;
    qint64 m_total = 0;
    bool m_cancellable = true;
    bool m_cancelled = false;
};

} // namespace tp
