#pragma once

#include "engine/foundation/string.h"

// Where the running program lives: plug-ins are looked for there by default.
namespace vx::io {

// The absolute path of the running program as the system knows it; empty when it cannot tell.
string GetExecutableFile();
// The directory of the program started by that path, relative to the working directory, cleaned,
// ending with '/'.
string ComputeExecutablePath(const char *first_argument);

// Set once at start-up, before other threads run: the system's answer, the starting path (against
// the working directory of that moment) as the fallback. The answer is asked for on first use.
void InitExecutablePath(const char *first_argument);
// The executable directory, ending with '/'; empty before InitExecutablePath. Any thread may ask.
const char *GetExecutablePath();

} // namespace vx::io
