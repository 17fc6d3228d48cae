#pragma once

namespace tp
{

// The program's start-up after the single-instance guard and the application object:
// data module, settings, main window and login, message loop. Raises what escapes it;
// runProgram() turns that into the start-up failure message.
int runEntrySequence();

// runEntrySequence() inside the start-up guard: an exception shows
// "系统运行失败，请检查数据库连接！" and answers 1.
int runGuardedEntrySequence();

// Everything from the single-instance guard to the end; answers the exit code.
int runProgram(int& argc, char** argv);

} // namespace tp
