/*
 * Keeps the engine core running around the tests and gathers what the test plug-ins report and
 * what the engine logs. Both lists fill behind one mutex, and taking a list leaves it empty, so a
 * test sees only what came since the last take. The fixture unloads plug-ins and empties both
 * lists, so nothing passes from one test to the next.
 */
#include "tests/host/plugins/support/plugin_test_support.h"

#include "engine/foundation/log.h"
#include "host/core.h"
#include "host/plugin_manager.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <utility>

namespace {

// Held for every access to events and log_lines.
std::mutex lock;
std::vector<plugin_test::Event> events;
std::vector<std::string> log_lines;
std::vector<std::string> folders;
bool echo_events = false;

void RecordLog(const vx::log_queue &entries) {
	std::lock_guard<std::mutex> hold(lock);
	for (const vx::log_entry &entry : entries) {
		const std::string level = entry.level.text();
		const std::string message = entry.message.text();
		log_lines.push_back(level.empty() ? message : level + ": " + message);
	}
}

class CoreEnvironment : public ::testing::Environment {
public:
	void SetUp() override {
		vx::core::Init("test");
		// Lines reach the tests only through FlushLog on this thread, so none is late or out of
		// order: the periodic flush and the console output stop here.
		vx::GetLogSystem()->Shutdown();
		vx::GetLogSystem()->signal.Connect(RecordLog);
	}
	void TearDown() override {
		vx::UnloadPlugins();
		vx::core::Shutdown();
	}
};

// Registers the environment before main runs; GoogleTest owns the object and deletes it.
const auto *const environment = ::testing::AddGlobalTestEnvironment(new CoreEnvironment);

} // namespace

// The texts are copied, since they may lie in a plug-in that is unloaded before the test reads
// them; data stays a bare pointer.
extern "C" void morvane_test_plugin_event(const char *plugin, const char *event, const void *data) {
	std::lock_guard<std::mutex> hold(lock);
	events.push_back({std::string(plugin) + " " + event, data});
	if (echo_events)
		std::fprintf(stderr, "%s %s\n", plugin, event);
}

namespace plugin_test {

std::vector<Event> TakeEvents() {
	std::lock_guard<std::mutex> hold(lock);
	return std::exchange(events, {});
}

std::vector<std::string> TakeEventTexts() {
	std::vector<std::string> texts;
	for (const Event &event : TakeEvents())
		texts.push_back(event.text);
	return texts;
}

std::vector<std::string> TakeLog() {
	// Flushed before the lock is taken: RecordLog takes the same mutex, which is not recursive.
	vx::FlushLog();
	std::lock_guard<std::mutex> hold(lock);
	return std::exchange(log_lines, {});
}

void EchoEventsToStderr() { echo_events = true; }

std::string PluginPath(const char *target) { return std::string(TEST_PLUGIN_DIR) + "/" + target + ".so"; }

std::string MakeFolder() {
	std::string pattern = ::testing::TempDir() + "morvane_plugins_XXXXXX";
	// mkdtemp writes the real name over the Xs in place, so pattern is the folder's path
	// afterwards.
	if (!mkdtemp(pattern.data()))
		ADD_FAILURE() << "cannot make a folder from " << pattern;
	folders.push_back(pattern);
	return pattern;
}

void CopyPlugin(const char *target, const std::string &folder, const char *file_name) {
	const std::string name = file_name ? file_name : std::string(target) + ".so";
	// Throws if the folder already has a file of that name.
	std::filesystem::copy_file(PluginPath(target), folder + "/" + name);
}

void WriteFile(const std::string &path, const char *text) {
	FILE *file = std::fopen(path.c_str(), "wb");
	ASSERT_NE(file, nullptr) << path;
	std::fputs(text, file);
	std::fclose(file);
}

void PluginTest::SetUp() {
	TakeEvents();
	TakeLog();
}

void PluginTest::TearDown() {
	// Unloading comes first: it may still add events and log lines, and the plug-ins' files may
	// lie in the folders removed below.
	vx::UnloadPlugins();
	TakeEvents();
	TakeLog();
	std::error_code ignored;
	for (const std::string &folder : folders)
		std::filesystem::remove_all(folder, ignored);
	folders.clear();
}

} // namespace plugin_test
