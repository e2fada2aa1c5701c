/*
 * Turns the program's first argument into the directory that holds it.
 */
#include "host/core.h"

#include "engine/io/path.h"

namespace vx::core {

string ComputeExecutablePath(const char *first_argument) {
	const string argument(first_argument);
	const string cwd = io::GetCurrentWorkingDirectory();
	string directory;
	// With working directory /srv, the argument bin/tool is resolved as /srv/bin/tool.
	if (argument.empty())
		directory = cwd + "/";
	else if (io::IsPathAbsolute(argument))
		directory = io::GetFilePath(argument);
	else
		directory = io::GetFilePath(cwd + "/" + argument);
	string clean = io::CleanPath(directory);
	if (!clean.ends_with("/"))
		clean += "/";
	return clean;
}

} // namespace vx::core
