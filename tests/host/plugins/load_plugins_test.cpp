/*
 * Scans real folders with LoadPlugins and checks what each scan leaves behind. A test fills a
 * temporary folder with copies of built plug-ins, runs the scan, and then compares the log, the
 * events the plug-ins reported and the registries. Log and events are recorded by the fixture, and
 * taking them empties the record, so a test takes them once before the step it wants to look at
 * alone. The file names given to the copies matter, because the expected log and events follow the
 * order of the names.
 */
#include "tests/host/plugins/support/plugin_test_support.h"

#include "engine/io/executable_path.h"
#include "engine/mixer/audio_io.h"
#include "host/core.h"
#include "host/load_plugins.h"
#include "host/plugin_implementations.h"
#include "host/plugin_manager.h"

#include <filesystem>

namespace {

using namespace plugin_test;
using ::testing::ElementsAre;
using ::testing::StartsWith;

using LoadPlugins = PluginTest;

// The prefixes a_ to e_ differ from the plug-ins' own names and fix the order of the scan. One bad
// file does not stop it: the renderer in "d_renderer.so" still loads after a library without
// description, a text file and a plug-in that refuses, and the result is true.
TEST_F(LoadPlugins, LoadsThePluginsOfAFolderAndSkipsOtherFiles) {
	const std::string folder = MakeFolder();
	CopyPlugin("plugin_audio", folder, "b_audio.so");
	CopyPlugin("plugin_renderer_a", folder, "d_renderer.so");
	CopyPlugin("plugin_without_description", folder, "a_library.so");
	CopyPlugin("plugin_load_fails", folder, "c_refused.so");
	CopyPlugin("plugin_physics_a", folder, "physics.so.disabled"); // not "*.so"
	WriteFile(folder + "/c_notes.so", "not a library");
	std::filesystem::create_directory(folder + "/e_folder.so"); // files only
	CopyPlugin("plugin_other", folder + "/e_folder.so");

	ASSERT_TRUE(vx::core::LoadPlugins(folder.c_str()));

	const std::string dir = folder + "/";
	const std::vector<std::string> log = TakeLog();
	// One line for the scan, one each for a_library, b_audio and d_renderer, and two for c_notes,
	// which the system's loader and the scan both report. The refused plug-in, the ".disabled"
	// file and the folder leave no line.
	ASSERT_EQ(log.size(), 6u);
	EXPECT_EQ(log[0], "debug: Scanning for plugin in '" + dir + "'...");
	EXPECT_EQ(log[1], "debug: Not a plugin: '" + dir + "a_library.so' (reason: Missing description)");
	EXPECT_EQ(log[2], "debug:  - Plugin AudioA [test] version 1.2");
	EXPECT_THAT(log[3], StartsWith("error: LoadSharedLibrary('" + dir + "c_notes.so') failed, reason: "));
	EXPECT_EQ(log[4], "debug: Not a plugin: '" + dir + "c_notes.so' (reason: Plugin file not found)");
	EXPECT_EQ(log[5], "debug:  - Plugin RendererA [test] version 1.2");

	// The refused plug-in ran its "PluginLoad" only and its library is closed again.
	EXPECT_THAT(TakeEventTexts(),
	            ElementsAre("NoDescription library freed", "AudioA load", "AudioA log service", "AudioA instance",
	                        "LoadFails load", "LoadFails log service", "LoadFails library freed", "RendererA load",
	                        "RendererA log service", "RendererA instance"));
	vx::PluginManager &manager = vx::GetPluginManager();
	ASSERT_EQ(manager.GetCount(), 2u);
	EXPECT_STREQ(manager.GetPlugin(0)->GetName(), "AudioA");
	EXPECT_STREQ(manager.GetPlugin(0)->path.c_str(), (dir + "b_audio.so").c_str());
	EXPECT_STREQ(manager.GetPlugin(1)->GetName(), "RendererA");
	// Being registered and having its object in the engine's registry are separate steps, so both
	// are checked.
	EXPECT_EQ(vx::GetAudioIO()->codecs.size(), 1u);
	EXPECT_NE(vx::core::GetFrameRenderer("RendererA"), nullptr);
}

// Names are compared before "PluginLoad" runs, so the second pass produces warnings but no events,
// and still answers true.
TEST_F(LoadPlugins, ASecondPassRefusesEveryPluginAsAlreadyRegistered) {
	const std::string folder = MakeFolder();
	CopyPlugin("plugin_audio", folder);
	CopyPlugin("plugin_renderer_a", folder);
	ASSERT_TRUE(vx::core::LoadPlugins(folder.c_str()));
	// The pointers are kept to prove later that the same objects are still in place, not equal new
	// ones.
	vx::IAudioCodec *codec = vx::GetAudioIO()->codecs[0];
	vx::core::IFrameRenderer *renderer = vx::core::GetFrameRenderer("RendererA");
	TakeEvents();
	TakeLog();

	ASSERT_TRUE(vx::core::LoadPlugins(folder.c_str()));
	EXPECT_THAT(TakeLog(), ElementsAre("debug: Scanning for plugin in '" + folder + "/'...",
	                                   "warn: Ignoring AudioA (already registered)",
	                                   "warn: Ignoring RendererA (already registered)"));
	// The same files: the first registrations keep their libraries open and their objects.
	EXPECT_TRUE(TakeEventTexts().empty());
	EXPECT_EQ(vx::GetPluginManager().GetCount(), 2u);
	ASSERT_EQ(vx::GetAudioIO()->codecs.size(), 1u);
	EXPECT_EQ(vx::GetAudioIO()->codecs[0], codec);
	EXPECT_EQ(vx::core::GetFrameRenderer("RendererA"), renderer);
	EXPECT_EQ(vx::core::GetAvailableFrameRenderers().size(), 1u);
}

// The scan line is logged before the folder is listed, so it appears even though the result is
// false.
TEST_F(LoadPlugins, AFolderThatCannotBeListedLoadsNothing) {
	const std::string folder = MakeFolder() + "/missing";
	EXPECT_FALSE(vx::core::LoadPlugins(folder.c_str(), "IAudioCodec:AudioA"));
	EXPECT_THAT(TakeLog(), ElementsAre("debug: Scanning for plugin in '" + folder + "/'..."));
	EXPECT_EQ(vx::GetPluginManager().GetCount(), 0u);
}

TEST_F(LoadPlugins, TheFolderIsCleanedAndDefaultsToTheExecutableDirectory) {
	const std::string folder = MakeFolder();
	CopyPlugin("plugin_audio", folder);
	// "//./" after the folder shrinks to a single slash, both in the log and in the path stored
	// with the plug-in.
	ASSERT_TRUE(vx::core::LoadPlugins((folder + "//./").c_str()));
	EXPECT_EQ(TakeLog().at(0), "debug: Scanning for plugin in '" + folder + "/'...");
	EXPECT_STREQ(vx::GetPluginManager().GetPlugin(0)->path.c_str(), (folder + "/plugin_audio.so").c_str());

	// The test program's folder holds no plug-in.
	for (const char *none : {static_cast<const char *>(nullptr), ""}) {
		// Null and the empty string both stand for the executable's directory, and a folder
		// without plug-ins still counts as success.
		EXPECT_TRUE(vx::core::LoadPlugins(none));
		// No slash is added after GetExecutablePath() here, unlike after the folders above.
		EXPECT_THAT(TakeLog(),
		            ElementsAre(std::string("debug: Scanning for plugin in '") + vx::io::GetExecutablePath() + "'..."));
	}
	// The one plug-in is still the one from the first scan.
	EXPECT_EQ(vx::GetPluginManager().GetCount(), 1u);
}

// Neither "RendererB" nor "Other" is in the folder, yet AudioA and RendererA both load: the second
// argument leaves the outcome unchanged.
TEST_F(LoadPlugins, TheFilterRestrictsNothing) {
	const std::string folder = MakeFolder();
	CopyPlugin("plugin_audio", folder);
	CopyPlugin("plugin_renderer_a", folder);
	ASSERT_TRUE(vx::core::LoadPlugins(folder.c_str(), "IFrameRenderer:RendererB, IAudioCodec:Other"));
	EXPECT_EQ(vx::GetPluginManager().GetCount(), 2u);
	EXPECT_EQ(vx::GetAudioIO()->codecs.size(), 1u);
	EXPECT_NE(vx::core::GetFrameRenderer("RendererA"), nullptr);
}

} // namespace
