#pragma once

namespace tp::bench
{

// The program's start on the shop in AppPath against a bare open and key check: the data
// module's start as far as the login (the damage check beside it), the check's answer, the
// repairs after it, and the resident memory once started and with the goods index built.
// Run in a process of its own, before anything else opens the shop, so the memory is the
// program's. Prints its own table.
void benchStartup(bool small);

} // namespace tp::bench
