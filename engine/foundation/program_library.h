#pragma once

#include <cstdint>
#include <string>

namespace vx {

// Opens a shared object of the engine's own, kept in a folder beside the program (for example
// "morvane_libraries/morvane_xml.so", out of the plug-in scan), privately and with every symbol
// bound at once; it stays for the process. Looked for beside the running program first (an
// installed program, and morvane in its build tree), then in the build tree's program folder, where
// programs built elsewhere in the tree (tests, benchmarks) find it. Null when it cannot be opened;
// `failure` then holds the loader's first reason.
void *OpenProgramLibrary(const char *relative_path, std::string &failure);

// The address of `symbol` in the engine's shared object at `relative_path` (opened as above), or
// null, with `failure_line` logged and the reason, when the object cannot be opened or lacks it.
void *FindProgramLibrarySymbol(const char *relative_path, const char *symbol, const char *failure_line);
// Logs `failure_line` for a shared object whose table function refused this program's table size.
void ReportProgramLibraryOfAnotherBuild(const char *failure_line);

// The table of entry points a shared object of the engine's own hands out through its function
// `symbol`, which is given the size of the table this program was built with and answers null when
// its own differs. Null, with `failure_line` logged, when anything fails.
template <class Table>
const Table *OpenProgramLibraryTable(const char *relative_path, const char *symbol, const char *failure_line) {
	using TableFunction = const Table *(*)(uint64_t expected_size);
	const auto function =
	    reinterpret_cast<TableFunction>(FindProgramLibrarySymbol(relative_path, symbol, failure_line));
	if (!function)
		return nullptr;
	const Table *table = function(sizeof(Table));
	if (!table)
		ReportProgramLibraryOfAnotherBuild(failure_line);
	return table;
}

} // namespace vx
