/*
 * Asks the proc link for the running program's path and adds the terminator readlink leaves out.
 */
#include "engine/io/executable_path.h"

#include <climits>
#include <unistd.h>

namespace vx::io {

string GetExecutableFile() {
	char buffer[PATH_MAX];
	const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
	if (length <= 0)
		return string();
	buffer[length] = 0;
	return string(buffer);
}

} // namespace vx::io
