#pragma once

#include "frame/edition.h"

// The program start in its fixed order: data module, splash with the start-up steps, second data
// module, main window with the login, background window, splash closed, message loop.
// Returns the process's exit code; once a step ends the program no later step runs.
int RunProgram(int argc, char **argv, Edition edition);
