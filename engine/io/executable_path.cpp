#include "engine/io/executable_path.h"

#include "engine/io/path.h"

#include <atomic>
#include <mutex>

namespace vx::io {
namespace {

// What start-up leaves for the directory, which is worked out on first use: most runs never ask.
struct StartingPoint {
	string first_argument;
	string cwd;
	std::atomic<bool> known{false};
	std::once_flag computed;
	string directory;
};

StartingPoint &Start() {
	static StartingPoint start;
	return start;
}

string DirectoryOf(const string &argument, const string &cwd) {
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

} // namespace

string ComputeExecutablePath(const char *first_argument) {
	return DirectoryOf(string(first_argument), GetCurrentWorkingDirectory());
}

void InitExecutablePath(const char *first_argument) {
	StartingPoint &start = Start();
	start.first_argument = string(text_or_empty(first_argument));
	// The fallback reads the starting path against the directory the program started in, whatever
	// the script changes later.
	start.cwd = GetCurrentWorkingDirectory();
	start.known.store(true, std::memory_order_release);
}

const char *GetExecutablePath() {
	StartingPoint &start = Start();
	if (!start.known.load(std::memory_order_acquire))
		return "";
	std::call_once(start.computed, [&start] {
		const string program = GetExecutableFile();
		start.directory = DirectoryOf(program.empty() ? start.first_argument : program, start.cwd);
	});
	return start.directory.text();
}

} // namespace vx::io
