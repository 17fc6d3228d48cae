#pragma once

namespace tp {

// The program's start-up after the single-instance guard and the application object:
// data module, settings, main window and login, message loop. Raises what escapes it;
// runProgram() turns that into the start-up failure message.
int runEntrySequence();

// Everything from the guard to the end; answers the exit code.
int runProgram(int& argc, char** argv);

} // namespace tp
