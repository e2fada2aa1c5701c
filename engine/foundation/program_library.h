#pragma once

#include <string>

namespace vx {

// Opens a shared object of the engine's own, kept in a folder beside the program (for example
// "morvane_libraries/morvane_xml.so", out of the plug-in scan), privately and with every symbol
// bound at once; it stays for the process. Looked for beside the running program first (an
// installed program, and morvane in its build tree), then in the build tree's program folder, where
// programs built elsewhere in the tree (tests, benchmarks) find it. Null when it cannot be opened;
// `failure` then holds the loader's first reason.
void *OpenProgramLibrary(const char *relative_path, std::string &failure);

} // namespace vx
