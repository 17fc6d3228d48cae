#pragma once

#include <QString>

namespace tp
{

// How long work (an export, a printed list, a backup, saving a stock-taking) reports how far
// it got and learns whether the operator wants it stopped. Logic takes a Progress* (null:
// nobody watches); a window hands in a dialog (ProgressDialog in platform/).
class Progress
{
public:
    virtual ~Progress() = default;
    // Work of `total` steps begins (0: unknown). `cancellable` is false where stopping
    // half-way would lose something: then advance() never answers false.
    virtual void start(const QString& label, qint64 total, bool cancellable = true) = 0;
    // `done` of the total steps are done. False: the operator cancelled; stop and leave
    // everything as it was.
    virtual bool advance(qint64 done) = 0;
    // The work ended (done, failed or cancelled).
    virtual void finish() = 0;
};

// Raised by work that was cancelled through its Progress, for callers that unwind by
// exception; the work has left everything as it was.
class Cancelled
{
};

} // namespace tp
