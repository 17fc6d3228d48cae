#pragma once

namespace tp::test
{

// A file layer under the database (an SQLite VFS over the default one) whose writes and syncs
// (from one on), or one read, fail once armed, after a countdown. install() makes it the default for every
// connection opened after it; a disarmed layer passes everything through.
//
//     FailingVfs::install();
//     TestProgramDir dir;             // opened through it
//     FailingVfs::failReadsAfter(3);  // the fourth read from now fails
//     ...
//     FailingVfs::disarm();
struct FailingVfs {
    static void install();

    // Writes and syncs: the call at 0 fails, and every one after it; -1 never.
    static inline int countdown = -1;
    static inline int failures = 0; // writes and syncs failed
    static inline int calls = 0;    // writes and syncs seen

    // Reads, counted apart: the read at 0 fails, once; -1 never.
    static inline int readCountdown = -1;
    static inline int readFailures = 0;
    static inline int reads = 0;

    static void failWritesAfter(int n)
    {
        countdown = n;
        failures = 0;
    }
    static void failReadsAfter(int n)
    {
        readCountdown = n;
        readFailures = 0;
    }
    static void disarm()
    {
        countdown = -1;
        readCountdown = -1;
    }
};

} // namespace tp::test
