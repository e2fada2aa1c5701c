/*
 * Runs the bootstrap archive's command line, or the process arguments when no archive exists.
 */
#include "host/app.h"

namespace vx::app {

int RunCommandLine(const vector<string> &process_arguments) {
	vector<string> arguments;
	const int found = Bootstrap(arguments);
	if (found == BootstrapUnusable)
		return ExitBadBootFile;
	const bool bootstrapped = found == BootstrapFromArchive;
	// Without an archive the list is still empty, so the program name lands at element 0.
	if (!bootstrapped)
		for (uint32_t i = 0; i < process_arguments.size(); ++i)
			arguments.push_back(process_arguments[i]);
	return Run(arguments, bootstrapped);
}

} // namespace vx::app
