#include "engine/io/executable_path.h"

#include "engine/io/path.h"

namespace vx::io {
namespace {

// Empty until start-up; kept for the whole process.
string executable_path;

} // namespace

string ComputeExecutablePath(const char *first_argument) {
	const string argument(first_argument);
	const string cwd = GetCurrentWorkingDirectory();
	string directory;
	if (argument.empty())
		directory = cwd + "/";
	else if (IsPathAbsolute(argument))
		directory = GetFilePath(argument);
	else
		directory = GetFilePath(cwd + "/" + argument);
	string clean = CleanPath(directory);
	if (!clean.ends_with("/"))
		clean += "/";
	return clean;
}

void InitExecutablePath(const char *first_argument) {
	const string program = GetExecutableFile();
	executable_path = program.empty() ? ComputeExecutablePath(first_argument) : ComputeExecutablePath(program.c_str());
}

const char *GetExecutablePath() { return executable_path.text(); }

} // namespace vx::io
