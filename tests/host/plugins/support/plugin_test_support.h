#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// The engine core runs for the whole test program; each test starts and ends without plug-ins.
namespace plugin_test {

// "<plug-in name> <event>" as the test plug-ins reported them, in order.
struct Event {
	std::string text;
	const void *data;
};

std::vector<Event> TakeEvents();
std::vector<std::string> TakeEventTexts();
// From now on every event is also written to stderr as one line (for tests of a child process).
void EchoEventsToStderr();
// "<level>: <message>" (just the message when it has no level), flushed first.
std::vector<std::string> TakeLog();

// The built test plug-in of that target name.
std::string PluginPath(const char *target);
// A new empty folder, removed by the fixture after the test.
std::string MakeFolder();
void CopyPlugin(const char *target, const std::string &folder, const char *file_name = nullptr);
void WriteFile(const std::string &path, const char *text);

class PluginTest : public ::testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;
};

} // namespace plugin_test
