/*
 * Reads and changes the process-wide working directory through POSIX calls; failure yields an
 * empty string or false.
 */
#include "engine/io/path.h"

#include <unistd.h>

namespace vx::io {

string GetCurrentWorkingDirectory() {
	char buffer[2048];
	if (!getcwd(buffer, sizeof(buffer)))
		return string();
	return string(buffer);
}

bool SetCurrentWorkingDirectory(const string &path) {
	const char *text = path.c_str();
	return text && chdir(text) == 0;
}

} // namespace vx::io
