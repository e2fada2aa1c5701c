/*
 * Follows a plug-in through the host's steps: LoadPlugin opens the library and checks it, Register
 * runs its "PluginLoad", and UnloadPlugins runs "PluginUnload" and closes it. The plug-ins report
 * each step as an event, so the tests can tell what ran and also what did not. A plug-in that was
 * refused or never registered belongs to the caller, and deleting it closes the library. The last
 * tests cover GetHostService, the function a plug-in receives to ask for the engine's objects by
 * name.
 */
#include "tests/host/plugins/support/plugin_test_support.h"

#include "engine/foundation/log.h"
#include "engine/foundation/timer_thread.h"
#include "engine/imgui/dear_imgui.h"
#include "engine/input/input_system.h"
#include "engine/io/filesystem.h"
#include "engine/reflection/type_registry.h"
#include "engine/scene/nodes/component_factory.h"
#include "engine/task_system/task_system.h"
#include "host/host_services.h"
#include "host/plugin_implementations.h"
#include "host/plugin_manager.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

using namespace plugin_test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

using PluginLoading = PluginTest;
using PluginRegistration = PluginTest;
using HostServices = PluginTest;

// Compares whole entries; a text that is only part of an entry does not count.
bool Contains(const std::vector<std::string> &texts, const std::string &text) {
	return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// One row for each reason to refuse: the plug-in to load, the name it reports events under, and
// the code and text expected.
struct RefusedCase {
	const char *target; // a built test plug-in, or null for a file the test names
	const char *plugin_name;
	vx::ManagerLoadCode code;
	const char *text;
};

TEST_F(PluginLoading, RefusesLibrariesThatAreNotUsablePlugins) {
	const RefusedCase cases[] = {
	    {"plugin_without_description", "NoDescription", vx::ManagerLoadMissingDescription, "Missing description"},
	    {"plugin_without_load", "NoLoad", vx::ManagerLoadMissingLoadEntryPoint, "Missing Load entry point"},
	    {"plugin_without_unload", "NoUnload", vx::ManagerLoadMissingUnloadEntryPoint, "Missing Unload entry point"},
	    {"plugin_api_2", "Api2", vx::ManagerLoadIncompatibleApiVersion, "Incompatible plugin API version"},
	    {"plugin_other_build", "OtherBuild", vx::ManagerLoadIncompatibleBuild, "Incompatible build"},
	};
	for (const RefusedCase &c : cases) {
		SCOPED_TRACE(c.target);
		// Starts as the success code, so a refusal that failed to write the code would show.
		vx::ManagerLoadCode code = vx::ManagerLoadOK;
		EXPECT_EQ(vx::LoadPlugin(PluginPath(c.target).c_str(), &code), nullptr);
		EXPECT_EQ(code, c.code);
		EXPECT_STREQ(vx::GetManagerLoadCodeName(code), c.text);
		// Nothing of it ran but its description, and its library is closed again.
		EXPECT_THAT(TakeEventTexts(), ElementsAre(std::string(c.plugin_name) + " library freed"));
		EXPECT_TRUE(TakeLog().empty());
	}
}

// A missing file and a file that is no library give the same code; only the logged reason from the
// system tells them apart.
TEST_F(PluginLoading, FilesTheSystemCannotLoadAreNotFoundWithTheSystemsReason) {
	const std::string folder = MakeFolder();
	const std::string missing = folder + "/missing.so", not_a_library = folder + "/notes.so";
	WriteFile(not_a_library, "not a library");
	for (const std::string &path : {missing, not_a_library}) {
		SCOPED_TRACE(path);
		vx::ManagerLoadCode code = vx::ManagerLoadOK;
		EXPECT_EQ(vx::LoadPlugin(path.c_str(), &code), nullptr);
		EXPECT_EQ(code, vx::ManagerLoadFileNotFound);
		EXPECT_STREQ(vx::GetManagerLoadCodeName(code), "Plugin file not found");
		const std::vector<std::string> log = TakeLog();
		ASSERT_EQ(log.size(), 1u);
		EXPECT_THAT(log[0], StartsWith("error: LoadSharedLibrary('" + path + "') failed, reason: "));
		EXPECT_THAT(log[0], HasSubstr(path + ":")); // the system's own text names the file
	}
}

TEST_F(PluginLoading, AcceptsAPluginAndKeepsItsDescription) {
	const std::string path = PluginPath("plugin_audio");
	// Starts as a failure, so the check for ManagerLoadOK proves that success writes the code too.
	vx::ManagerLoadCode code = vx::ManagerLoadFileNotFound;
	// The plug-in is never registered, so the test owns it, and resetting the pointer below closes
	// the library.
	std::unique_ptr<vx::Plugin> plugin(vx::LoadPlugin(path.c_str(), &code));
	ASSERT_NE(plugin, nullptr);
	EXPECT_EQ(code, vx::ManagerLoadOK);
	EXPECT_STREQ(vx::GetManagerLoadCodeName(code), "Load OK");
	EXPECT_STREQ(plugin->path.c_str(), path.c_str());
	EXPECT_STREQ(plugin->GetName(), "AudioA");
	EXPECT_STREQ(plugin->GetVersion(), "1.2");
	EXPECT_STREQ(plugin->GetComment(), "test");
	EXPECT_STREQ(plugin->GetInterfaceName(), "IAudioCodec");
	EXPECT_EQ(plugin->description.api_version, 1);
	// Loading is not registering: "PluginLoad" has not run.
	EXPECT_TRUE(TakeEventTexts().empty());
	plugin.reset();
	EXPECT_THAT(TakeEventTexts(), ElementsAre("AudioA library freed"));
}

TEST_F(PluginLoading, UnknownCodesHaveOneText) {
	// None of these numbers belongs to a load code: one is negative, the others lie beyond the
	// codes in use.
	for (int code : {-1, 7, 1000})
		EXPECT_STREQ(vx::GetManagerLoadCodeName(code), "ManagerLoadCode_Unknown");
	EXPECT_EQ(vx::LoadPlugin(PluginPath("plugin_api_2").c_str()), nullptr); // the code is optional
}

TEST_F(PluginRegistration, RunsPluginLoadWithTheHostServices) {
	vx::PluginManager &manager = vx::GetPluginManager();
	vx::Plugin *plugin = vx::LoadPlugin(PluginPath("plugin_audio").c_str());
	ASSERT_NE(plugin, nullptr);
	// From here on the manager keeps the plug-in, so the test does not delete it, unlike in the
	// refused cases below.
	ASSERT_EQ(manager.Register(plugin), vx::PluginManager::Registered);
	EXPECT_EQ(manager.GetCount(), 1u);
	EXPECT_EQ(manager.Find("AudioA"), plugin);
	// The search respects case, and a null name finds nothing.
	EXPECT_EQ(manager.Find("audioa"), nullptr);
	EXPECT_EQ(manager.Find(nullptr), nullptr);

	const std::vector<Event> events = TakeEvents();
	ASSERT_EQ(events.size(), 2u);
	EXPECT_EQ(events[0].text, "AudioA load");
	// The plug-in reports the query function it was given, which must be the host's own
	// GetHostService.
	EXPECT_EQ(events[0].data, reinterpret_cast<const void *>(&vx::GetHostService));
	EXPECT_EQ(events[1].text, "AudioA log service");
	// The plug-in asked for "Log" while "PluginLoad" was running, so the services must be
	// available before any plug-in registers.
	EXPECT_EQ(events[1].data, vx::GetLogSystem());
	EXPECT_THAT(TakeLog(), ElementsAre("debug:  - Plugin AudioA [test] version 1.2"));
}

TEST_F(PluginRegistration, RefusesASecondPluginOfTheSameName) {
	vx::PluginManager &manager = vx::GetPluginManager();
	vx::Plugin *first = vx::LoadPlugin(PluginPath("plugin_audio").c_str());
	ASSERT_EQ(manager.Register(first), vx::PluginManager::Registered);
	TakeEvents();
	TakeLog();

	// A copy elsewhere is a library of its own with the same plug-in name.
	const std::string folder = MakeFolder();
	// Loading the same path again would share the library already open, and no "library freed"
	// would be reported for the second one. A copy in another folder makes the two separate.
	CopyPlugin("plugin_audio", folder);
	vx::Plugin *second = vx::LoadPlugin((folder + "/plugin_audio.so").c_str());
	ASSERT_NE(second, nullptr);
	EXPECT_EQ(manager.Register(second), vx::PluginManager::RefusedAsDuplicate);
	// The manager did not take it, so the caller has to delete it, which closes the copy's
	// library.
	delete second;
	EXPECT_THAT(TakeLog(), ElementsAre("warn: Ignoring AudioA (already registered)"));
	// Neither "PluginLoad" nor "PluginUnload" of the copy ran; the first one stays.
	EXPECT_THAT(TakeEventTexts(), ElementsAre("AudioA library freed"));
	EXPECT_EQ(manager.GetCount(), 1u);
	EXPECT_EQ(manager.Find("AudioA"), first);
}

// A "PluginLoad" result other than zero refuses the plug-in.
TEST_F(PluginRegistration, RefusesAPluginWhoseLoadFails) {
	vx::PluginManager &manager = vx::GetPluginManager();
	vx::Plugin *plugin = vx::LoadPlugin(PluginPath("plugin_load_fails").c_str());
	ASSERT_NE(plugin, nullptr);
	EXPECT_EQ(manager.Register(plugin), vx::PluginManager::RefusedByLoad);
	delete plugin;
	EXPECT_EQ(manager.GetCount(), 0u);
	EXPECT_EQ(manager.Find("LoadFails"), nullptr);
	// "PluginLoad" ran to its end, but there is no "unload" event: a plug-in that refused to load
	// is closed without "PluginUnload".
	EXPECT_THAT(TakeEventTexts(), ElementsAre("LoadFails load", "LoadFails log service", "LoadFails library freed"));
	EXPECT_TRUE(TakeLog().empty());
}

// The first plug-in registered is the first to go, and each library closes before the next
// plug-in's "PluginUnload" runs.
TEST_F(PluginRegistration, UnloadsInRegistrationOrder) {
	vx::PluginManager &manager = vx::GetPluginManager();
	for (const char *target : {"plugin_other", "plugin_audio"})
		ASSERT_EQ(manager.Register(vx::LoadPlugin(PluginPath(target).c_str())), vx::PluginManager::Registered);
	TakeEvents();
	TakeLog();

	vx::UnloadPlugins();
	EXPECT_EQ(manager.GetCount(), 0u);
	EXPECT_THAT(TakeEventTexts(),
	            ElementsAre("Other unload", "Other library freed", "AudioA unload", "AudioA library freed"));
	EXPECT_THAT(TakeLog(),
	            ElementsAre("debug: Unloading plugin Other [test]", "debug: Unloading plugin AudioA [test]"));
	vx::UnloadPlugins(); // nothing left to do
	EXPECT_TRUE(TakeEventTexts().empty());
}

// Without the shut-down step (a script ending the process itself), the plug-ins still unload when
// the program's static objects are destroyed, their objects dropped first.
TEST_F(PluginRegistration, PluginsStillLoadedAtExitAreUnloaded) {
	// In this style the child process starts the test program afresh instead of continuing from a
	// fork, which matters when threads are running.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// The child's event record cannot be read from the parent, so the events are echoed to stderr,
	// which the expected text is matched against. std::exit, unlike an abrupt end, runs the
	// destructors of static objects, and the unloading depends on them.
	EXPECT_EXIT(
	    {
		    vx::Plugin *plugin = vx::LoadPlugin(PluginPath("plugin_audio").c_str());
		    vx::GetPluginManager().Register(plugin);
		    vx::core::RegisterPluginImplementation(*plugin);
		    EchoEventsToStderr();
		    std::exit(0);
	    },
	    ::testing::ExitedWithCode(0), "AudioA object deleted\nAudioA unload\nAudioA library freed\n");
}

// Each name must give the same pointer as the engine's own accessor, and a known name logs
// nothing.
TEST_F(HostServices, AnswerTheObjectsStartUpCreated) {
	const struct {
		const char *name;
		void *object;
	} services[] = {
	    {"TypeRegistry", &vx::GetTypeRegistry()}, {"Log", vx::GetLogSystem()},
	    {"Filesystem", vx::GetFilesystem()},      {"Task", vx::GetTaskSystem()},
	    {"Timer", vx::GetTimerThread()},          {"ComponentFactory", vx::core::GetComponentFactory()},
	    {"Input", vx::input::GetInputSystem()},   {"ImGui", vx::GetDearImGui()},
	};
	for (const auto &service : services) {
		SCOPED_TRACE(service.name);
		EXPECT_NE(service.object, nullptr);
		EXPECT_EQ(vx::GetHostService(service.name), service.object);
	}
	EXPECT_TRUE(TakeLog().empty());
}

// An unknown name gives null and one warning for each request, and a difference in case or a
// trailing space is enough to make a name unknown.
TEST_F(HostServices, OtherNamesAreRefusedWithAWarning) {
	EXPECT_EQ(vx::GetHostService("Renderer"), nullptr);
	EXPECT_EQ(vx::GetHostService("log"), nullptr); // names are compared exactly
	EXPECT_EQ(vx::GetHostService("Log "), nullptr);
	EXPECT_EQ(vx::GetHostService(nullptr), nullptr);
	const std::vector<std::string> log = TakeLog();
	// The warning quotes the name as it was asked for; a null name appears as empty, so the last
	// line ends after the space.
	EXPECT_THAT(log, ElementsAre("warn: Cannot satisfy request for unknown host service Renderer",
	                             "warn: Cannot satisfy request for unknown host service log",
	                             "warn: Cannot satisfy request for unknown host service Log ",
	                             "warn: Cannot satisfy request for unknown host service "));
	EXPECT_FALSE(Contains(log, "Log"));
}

} // namespace
