#pragma once

#include "engine/foundation/string.h"
#include "engine/foundation/vector.h"

// The interpreter: chooses the command line, runs its options and script in the master machine and
// answers the program's exit code.
namespace vx::app {

enum ExitCode {
	ExitSuccess = 0,        // the script ran, or nothing was named to run
	ExitBadBootFile = 1,    // a bootstrap archive without a usable command line
	ExitOptionFailed = 2,   // "-e" or "-l" without argument, or its code failed
	ExitNoLuaState = 3,     // the Lua state could not be created
	ExitNoEngineModule = 4, // the engine module could not be registered
	ExitEmptyScript = 5,    // the script is missing, unreadable or empty
	ExitScriptError = 6,    // the script did not compile or raised an error
};

// Bootstrap results.
enum BootstrapResult {
	BootstrapFromArchive = 0, // the archive's command line is in the list
	BootstrapNoArchive = 1,
	BootstrapUnusable = 2, // archive present, command line unusable
};

// Takes the command line from a bootstrap archive of the working directory into the empty list.
int Bootstrap(vector<string> &arguments);

// The process arguments, the program name first.
int RunCommandLine(const vector<string> &process_arguments);
// Element 0 is the program name and is never interpreted.
int Run(const vector<string> &arguments, bool bootstrapped);

} // namespace vx::app
