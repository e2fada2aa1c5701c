#include "engine/io/executable_path.h"

#include "engine/io/path.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(ExecutablePath, IsTheProgramsDirectoryCleanedWithOneTrailingSlash) {
	const std::string cwd = vx::io::GetCurrentWorkingDirectory().c_str();
	struct Case {
		const char *argument;
		std::string expected;
	} cases[] = {
	    {"", cwd + "/"},
	    {"morvane", cwd + "/"},
	    {"./bin/morvane", cwd + "/bin/"},
	    {"bin/../tools/./morvane", cwd + "/tools/"},
	    {"/usr/local/bin/morvane", "/usr/local/bin/"},
	    {"/opt//engine/bin/../morvane.bin", "/opt/engine/"},
	    {"C:\\Apps\\Demo\\demo.exe", "c:/Apps/Demo/"},
	};
	for (const Case &c : cases)
		EXPECT_EQ(vx::io::ComputeExecutablePath(c.argument).c_str(), c.expected) << c.argument;
}

} // namespace
