#pragma once

namespace tp
{

// At the start, before the data module opens the database: puts the old database back when a
// restore was stopped half-way, removes what stopped restores and backups left beside the
// database and in the backup folder, and tells the shop when a restore did not complete.
void tidyInterruptedCopies();

} // namespace tp
