/*
 * Sets up and tears down rendering on a Plus object and checks who owns the renderer, the render
 * system and their asynchronous fronts at each stage. The cases cover the choice between a core
 * folder and the carried archive, repeated and failed set-ups, objects adopted from a host, and
 * objects that exist outside the Plus object. Results are read from the Plus getters, the
 * process-wide getters, the log and captured pictures. Because the renderer and render system are
 * also registered process-wide, a case must let go of its own before another set-up can succeed.
 */
#include "tests/engine/plus/plus_fixture.h"

#include "engine/render_system/render_system.h"
#include "engine/render_system/render_system_async.h"
#include "engine/renderer/gl/gl_renderer.h"
#include "engine/renderer/renderer_async.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

using vx::Color;
using vx::shared_ptr;
using vx::test::Filled;
using vx::test::PlusFixture;

// A folder of its own under the system's temporary folder, removed after the test.
class TemporaryFolder {
public:
	// mkdtemp writes the chosen name over the X characters, so it needs a string it can change. If
	// it fails, the path stays empty.
	TemporaryFolder() {
		std::string pattern = (fs::temp_directory_path() / "plus_setup_XXXXXX").string();
		path = mkdtemp(pattern.data()) ? pattern : std::string();
	}
	~TemporaryFolder() {
		// The overload with an error code reports a failed removal there instead of throwing out
		// of the destructor.
		std::error_code ignored;
		fs::remove_all(path, ignored);
	}
	// Makes the parent folders first, so a name may hold folders of its own, as "core/version.txt"
	// does, and returns the full path.
	std::string Write(const std::string &name, const std::string &text) const {
		const fs::path file = fs::path(path) / name;
		fs::create_directories(file.parent_path());
		// The unnamed stream is closed at the end of this statement, so the text is on disk before
		// the path is returned.
		std::ofstream(file) << text;
		return file.string();
	}
	std::string path;
};

// A copy of the source's core resource folder whose version file says where it comes from.
std::string CopyCoreFolder(const TemporaryFolder &folder) {
	const char *source = std::getenv("MORVANE_CORE_DIR");
	EXPECT_NE(source, nullptr);
	const fs::path copy = fs::path(folder.path) / "core";
	fs::copy(source ? source : ".", copy, fs::copy_options::recursive);
	// Written after the copy, so this text replaces a version file that came along from the
	// source.
	folder.Write("core/version.txt", "copied core folder");
	return copy.string();
}

// The fixture does no set-up of rendering here; each case calls Init or RenderInit itself, because
// several check the state before, between or after those calls.
class PlusRenderSetup : public PlusFixture {};

// Tear-down is called twice with UninitExtern in between, so each of them has to cope with null
// members and with having run already.
TEST_F(PlusRenderSetup, BeforeAnySetUpNothingIsHeldAndTearingDownDoesNothing) {
	EXPECT_EQ(plus.GetRenderer(), nullptr);
	EXPECT_EQ(plus.GetRendererAsync(), nullptr);
	EXPECT_EQ(plus.GetRenderSystem(), nullptr);
	EXPECT_EQ(plus.GetRenderSystemAsync(), nullptr);
	EXPECT_FALSE(plus.HasOutputWindow());
	plus.RenderUninit();
	plus.UninitExtern();
	plus.RenderUninit();
	EXPECT_EQ(plus.GetRenderer(), nullptr);
	EXPECT_EQ(plus.font_cache.size(), 0u);
	EXPECT_EQ(vx::GetRenderer(), nullptr);
	EXPECT_TRUE(Lines("").empty());
}

TEST_F(PlusRenderSetup, InitialValuesOfTheFields) {
	EXPECT_FALSE(plus.origin_top_left);
	EXPECT_EQ(plus.screen_width, 0);
	EXPECT_EQ(plus.screen_height, 0);
	EXPECT_STREQ(plus.default_font_path.c_str(), "@core/fonts/default.ttf");
	EXPECT_STREQ(plus.default_material_path.c_str(), "@core/materials/default.mat");
	EXPECT_EQ(plus.font_cache.size(), 0u);
	// Room for eight fonts is there before the first one is added.
	EXPECT_GE(plus.font_cache.capacity(), 8u);
	EXPECT_TRUE(plus.camera_matrix == vx::Matrix4::Identity);
	// Compares the raw bytes, so the projection must match the identity bit for bit.
	EXPECT_EQ(std::memcmp(&plus.camera_projection, &vx::Matrix44::Identity, sizeof(vx::Matrix44)), 0);
	EXPECT_EQ(plus.mixer, nullptr);
	EXPECT_EQ(plus.mixer_async, nullptr);
	EXPECT_EQ(plus.GetClockDt(), vx::time::Zero);
	EXPECT_EQ(plus.GetClock(), vx::time::Zero);
}

TEST_F(PlusRenderSetup, CoreFolderWithAVersionFileAnswersForCore) {
	TemporaryFolder folder;
	const std::string core = CopyCoreFolder(folder);
	ASSERT_TRUE(Init(core.c_str()));
	EXPECT_TRUE(plus.HasOutputWindow());
	ASSERT_NE(plus.GetRenderSystem(), nullptr);
	EXPECT_TRUE(plus.GetRenderSystem()->IsInitialized());
	EXPECT_EQ(plus.GetRenderSystem(), vx::GetRenderSystem());
	EXPECT_EQ(plus.GetRenderer(), vx::GetRenderer());
	// Each front has to wrap the very object that the Plus object holds, not a second one.
	EXPECT_EQ(plus.GetRendererAsync()->GetRenderer(), plus.GetRenderer());
	EXPECT_EQ(plus.GetRenderSystemAsync()->GetRenderSystem(), plus.GetRenderSystem());
	// This text was written only into the copy, so reading it back shows that @core/ is answered
	// by the given folder.
	EXPECT_STREQ(filesystem.FileToString("@core/version.txt").c_str(), "copied core folder");
	EXPECT_TRUE(Lines("warn|").empty());
	EXPECT_TRUE(Lines("debug|Filesystem '@core/' is not mounted").empty()) << "the carried archive stays out";
}

TEST_F(PlusRenderSetup, CorePathsWithoutAVersionFileFallBackToTheCarriedArchive) {
	TemporaryFolder folder;
	const std::string empty_folder = folder.path + "/empty";
	fs::create_directories(empty_folder);
	const std::string version_folder = folder.path + "/version_is_a_folder";
	fs::create_directories(version_folder + "/version.txt");
	const std::string fifo_folder = folder.path + "/fifo_version";
	fs::create_directories(fifo_folder);
	// Opening a FIFO for reading normally blocks until a writer comes, so a check that simply
	// opened this one would hang the test.
	ASSERT_EQ(mkfifo((fifo_folder + "/version.txt").c_str(), 0600), 0);
	const std::string fifo = folder.path + "/fifo";
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	const std::string file = folder.Write("file", "not a folder");
	// The bad paths are, in order: nothing there, a folder without the file, a version file that
	// is a folder, one that is a FIFO, a path that is itself a FIFO, one that is a plain file, and
	// an empty path. Each must still give a working set-up.
	for (const std::string &path :
	     {folder.path + "/missing", empty_folder, version_folder, fifo_folder, fifo, file, std::string()}) {
		SCOPED_TRACE(path);
		ASSERT_TRUE(Init(path.c_str()));
		const auto warnings = Lines("warn|");
		// Each path has to give one warning of its own, which names the path exactly as it was
		// passed.
		ASSERT_EQ(warnings.size(), 1u);
		EXPECT_EQ(warnings[0], "warn|Invalid core resource path '" + path +
		                           "' provided ('version.txt' not found), switching to internal copy");
		EXPECT_TRUE(plus.GetRenderSystem()->IsInitialized());
		EXPECT_FALSE(filesystem.FileToString("@core/shaders/simple.isl").empty()) << "from the carried archive";
		EXPECT_EQ(filesystem.IsPrefixMounted("@core/x")->prefix, "@core/");
		plus.RenderUninit();
		// Clears the mounts, so that the next path's @core/ files are answered by its own set-up
		// and not by this round's.
		filesystem.UnmountAll();
	}
}

TEST_F(PlusRenderSetup, WithoutACorePathNoWarningAndTheCarriedArchive) {
	// This overload takes no core path. As no folder was asked for, using the archive is the
	// normal case and not a fallback to warn about.
	ASSERT_TRUE(plus.RenderInit(64, 48, 1, vx::Window::Hidden));
	EXPECT_TRUE(Lines("warn|").empty());
	EXPECT_TRUE(plus.GetRenderSystem()->IsInitialized());
	EXPECT_FALSE(filesystem.FileToString("@core/shaders/simple.isl").empty());
}

TEST_F(PlusRenderSetup, AClearThroughTheFrontReadsBackExactly) {
	struct Case {
		Color color;
		uint8_t r, g, b;
	};
	// The mixed color is chosen to land on whole bytes: 0.2, 0.4 and 0.6 times 255 are 51, 102 and
	// 153, so the exact comparison does not depend on rounding.
	const Case cases[] = {{{1, 0, 0, 1}, 255, 0, 0},
	                      {{0, 1, 0, 1}, 0, 255, 0},
	                      {{0, 0, 1, 1}, 0, 0, 255},
	                      {{0.2f, 0.4f, 0.6f, 1}, 51, 102, 153},
	                      {{0, 0, 0, 1}, 0, 0, 0}};
	ASSERT_TRUE(Init());
	for (const Case &c : cases) {
		const vx::Picture picture = ClearAndCapture(c.color);
		EXPECT_EQ(picture.GetWidth(), 64u);
		EXPECT_EQ(picture.GetHeight(), 48u);
		EXPECT_TRUE(Filled(picture, c.r, c.g, c.b, 255)) << int(c.r) << " " << int(c.g) << " " << int(c.b);
	}
}

// Deletions seen by the renderer-deleted signal, which the renderer's destructor emits.
int deleted_renderers = 0;
// A plain function carries no state, so the count lives outside it and the test sets it to zero
// before use.
void CountDeletion(vx::gpu::Renderer &) { ++deleted_renderers; }

TEST_F(PlusRenderSetup, UninitReturnsOnceBothAreDeletedAndANewSetUpWorks) {
	signals.deleted_signal.Connect(CountDeletion);
	deleted_renderers = 0;
	const Color colors[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
	int round = 0;
	for (const Color &color : colors) {
		SCOPED_TRACE(round);
		ASSERT_TRUE(Init());
		// The conversion is exact because each channel in the table is 0 or 1, giving 0 or 255.
		EXPECT_TRUE(Filled(ClearAndCapture(color), uint8_t(255 * color.r), uint8_t(255 * color.g),
		                   uint8_t(255 * color.b), 255));
		plus.RenderUninit();
		// Read straight after RenderUninit without any wait, so the deletion has to be finished
		// when the call returns. The count goes 1, 2, 3 over the rounds, one renderer for each.
		EXPECT_EQ(deleted_renderers, ++round);
		EXPECT_EQ(vx::GetRenderer(), nullptr);
		EXPECT_EQ(vx::GetRenderSystem(), nullptr);
		EXPECT_EQ(plus.GetRenderer(), nullptr);
		EXPECT_EQ(plus.GetRendererAsync(), nullptr);
		EXPECT_EQ(plus.GetRenderSystem(), nullptr);
		EXPECT_EQ(plus.GetRenderSystemAsync(), nullptr);
		EXPECT_FALSE(plus.HasOutputWindow());
	}
	// The lighting shaders that the core archive does not carry yet are the only errors.
	for (const std::string &line : Lines("error|"))
		EXPECT_TRUE(line.starts_with("error|Cannot load the core shader")) << line;
	// Undone at the end so that renderers deleted later no longer reach the counter.
	signals.deleted_signal.Disconnect(CountDeletion, 0);
}

TEST_F(PlusRenderSetup, UninitEmptiesTheFontCache) {
	ASSERT_TRUE(Init());
	plus.font_cache[vx::string("@core/fonts/default.ttf_16")] =
	    new vx::render::RasterFont("@core/fonts/default.ttf", 16);
	// Watches the font without keeping it alive, so lock() gives null once the last real reference
	// is gone.
	vx::weak_ptr<vx::render::RasterFont> font(plus.font_cache.at(0).value.get());
	plus.RenderUninit();
	EXPECT_EQ(plus.font_cache.size(), 0u);
	EXPECT_EQ(font.lock(), nullptr) << "the cache held the only reference";
}

TEST_F(PlusRenderSetup, ASecondInitChangesNothingWhateverItsArguments) {
	ASSERT_TRUE(Init());
	vx::gpu::Renderer *renderer = plus.GetRenderer();
	vx::render::RenderSystem *render_system = plus.GetRenderSystem();
	TemporaryFolder folder;
	const std::string core = CopyCoreFolder(folder);
	// Size, core folder, window mode and the other arguments differ from the first call, yet it
	// still returns true. Had it acted on them, the window would measure 128 x 96 instead of 64 x
	// 48.
	EXPECT_TRUE(plus.RenderInit(128, 96, core.c_str(), 4, vx::Window::Windowed, true));
	EXPECT_EQ(plus.GetRenderer(), renderer);
	EXPECT_EQ(plus.GetRenderSystem(), render_system);
	const vx::iVector2 size = plus.GetRenderer()->GetDefaultOutputWindow()->GetSize();
	EXPECT_EQ(size.x, 64);
	EXPECT_EQ(size.y, 48);
	EXPECT_EQ(filesystem.IsPrefixMounted("@core/x")->prefix, "@core/") << "the folder was not mounted";
	EXPECT_TRUE(Lines("warn|").empty());
}

TEST_F(PlusRenderSetup, AWindowThatCannotOpenLeavesTheRendererForALaterCall) {
	// No window is that large.
	EXPECT_FALSE(plus.RenderInit(-1, -1, 1, vx::Window::Hidden));
	// The failed call gets as far as making the renderer and its front, and stops before the
	// render system. A caller can therefore find a renderer that is not open.
	ASSERT_NE(plus.GetRenderer(), nullptr);
	EXPECT_NE(plus.GetRendererAsync(), nullptr);
	EXPECT_FALSE(plus.GetRenderer()->IsOpen());
	EXPECT_EQ(plus.GetRenderSystem(), nullptr);
	EXPECT_EQ(plus.GetRenderSystemAsync(), nullptr);
	EXPECT_FALSE(plus.HasOutputWindow());
	// Kept to show that the next Init opens this same renderer rather than making another.
	vx::gpu::Renderer *renderer = plus.GetRenderer();
	ASSERT_TRUE(Init());
	EXPECT_EQ(plus.GetRenderer(), renderer);
	EXPECT_TRUE(Filled(ClearAndCapture({0, 1, 0, 1}), 0, 255, 0, 255));
}

// Plays the host: it builds and opens all four objects itself, lends them to the Plus object,
// takes them back, then hands them over for good.
TEST_F(PlusRenderSetup, InitAfterInitExternAdoptsWhatItWasGiven) {
	shared_ptr<vx::gpu::Renderer> renderer(new vx::egl::Renderer(1));
	shared_ptr<vx::gpu::RendererAsync> renderer_async(new vx::gpu::RendererAsync(renderer.get()));
	// Waiting on the future matters here, as the render system below is initialized on a renderer
	// that must already be open.
	ASSERT_TRUE(renderer_async->Open(64, 48, 32, vx::Window::Hidden).get());
	shared_ptr<vx::render::RenderSystem> render_system(new vx::render::RenderSystem);
	shared_ptr<vx::render::RenderSystemAsync> render_system_async(
	    new vx::render::RenderSystemAsync(render_system.get()));
	ASSERT_TRUE(render_system_async->Initialize(renderer.get()).get());
	// Drops what the host's own set-up logged, so the check for warnings below sees only what the
	// Plus object does.
	log.Take();

	plus.InitExtern(renderer.get(), renderer_async.get(), render_system.get(), render_system_async.get());
	// The renderer is open and the render system is initialized, so the size and the missing core
	// folder are ignored and the call returns true.
	EXPECT_TRUE(plus.RenderInit(32, 32, "/nonexistent core folder", 1, vx::Window::Hidden));
	EXPECT_EQ(plus.GetRenderer(), renderer.get());
	EXPECT_EQ(plus.GetRendererAsync(), renderer_async.get());
	EXPECT_EQ(plus.GetRenderSystem(), render_system.get());
	EXPECT_EQ(plus.GetRenderSystemAsync(), render_system_async.get());
	EXPECT_TRUE(plus.HasOutputWindow());
	EXPECT_TRUE(Lines("warn|").empty()) << "nothing was mounted or looked for";

	// Released without being freed or closed: the host's own references keep them working.
	plus.UninitExtern();
	EXPECT_EQ(plus.GetRenderer(), nullptr);
	EXPECT_EQ(plus.GetRenderSystemAsync(), nullptr);
	EXPECT_TRUE(renderer->IsOpen());
	EXPECT_TRUE(render_system->IsInitialized());

	// Adopted again and torn down by the Plus object: freed, closed and deleted.
	plus.InitExtern(renderer.get(), renderer_async.get(), render_system.get(), render_system_async.get());
	// The host lets go of its references before the tear-down, fronts before the objects they
	// wrap. That leaves the Plus object with the last ones; a reference still held here would keep
	// its object alive past RenderUninit.
	render_system_async = nullptr;
	render_system = nullptr;
	renderer_async = nullptr;
	renderer = nullptr;
	plus.RenderUninit();
	EXPECT_EQ(vx::GetRenderer(), nullptr);
	EXPECT_EQ(vx::GetRenderSystem(), nullptr);
}

TEST_F(PlusRenderSetup, InitExternWithoutTheFrontsNeeded) {
	shared_ptr<vx::gpu::Renderer> renderer(new vx::egl::Renderer(1));
	// Only the renderer is handed over, and it has not been opened. Opening goes through the
	// front, so Init fails with a single error.
	plus.InitExtern(renderer.get(), nullptr, nullptr, nullptr);
	EXPECT_FALSE(Init()) << "a closed renderer without a front cannot be opened";
	EXPECT_EQ(Lines("error|").size(), 1u);
	// Both references have to go, the Plus object's here and the test's on the next line, because
	// Init refuses to make a renderer while a foreign one exists.
	plus.UninitExtern();
	renderer = nullptr;
	ASSERT_TRUE(Init());
	EXPECT_TRUE(Filled(ClearAndCapture({1, 0, 0, 1}), 255, 0, 0, 255));
}

// The two blocks stop the set-up at different stages, and the end of each block deletes the
// foreign object that stood in the way.
TEST_F(PlusRenderSetup, ARendererOrRenderSystemMadeElsewhereIsNotReplaced) {
	{
		// Making a renderer registers it process-wide, which is how Init notices it. The Plus
		// object must neither adopt nor replace it.
		shared_ptr<vx::gpu::Renderer> other(new vx::egl::Renderer(1));
		ASSERT_TRUE(other->Open(64, 48, 32, vx::Window::Hidden));
		EXPECT_FALSE(Init());
		EXPECT_EQ(plus.GetRenderer(), nullptr);
		EXPECT_EQ(vx::GetRenderer(), other.get());
		EXPECT_EQ(Lines("error|"), std::vector<std::string>{"error|RenderInit: another renderer exists"});
	}
	{
		// No foreign renderer is left, so this call gets one step further and fails only at the
		// render system.
		shared_ptr<vx::render::RenderSystem> other(new vx::render::RenderSystem);
		EXPECT_FALSE(Init());
		EXPECT_NE(plus.GetRenderer(), nullptr) << "the renderer is made and opened";
		EXPECT_EQ(plus.GetRenderSystem(), nullptr);
		EXPECT_EQ(vx::GetRenderSystem(), other.get());
		EXPECT_EQ(Lines("error|"), std::vector<std::string>{"error|RenderInit: another render system exists"});
	}
	// With both foreign objects gone, the same call goes through on the Plus object that failed
	// twice.
	ASSERT_TRUE(Init());
	EXPECT_TRUE(plus.GetRenderSystem()->IsInitialized());
}

// A name is looked up in the latest mounted folder first and then in older ones: both.txt changes
// from "first" to "second" after the second mount, while first_only.txt is still found in the
// older folder.
TEST_F(PlusRenderSetup, MountFilePathPutsTheNewestFolderFirst) {
	TemporaryFolder first, second;
	first.Write("both.txt", "first");
	first.Write("first_only.txt", "only in the first");
	second.Write("both.txt", "second");
	plus.MountFilePath(first.path.c_str());
	EXPECT_STREQ(filesystem.FileToString("both.txt").c_str(), "first");
	plus.MountFilePath(second.path.c_str());
	EXPECT_STREQ(filesystem.FileToString("both.txt").c_str(), "second");
	EXPECT_STREQ(filesystem.FileToString("first_only.txt").c_str(), "only in the first");
	// A folder that does not exist is mounted all the same; its opens fail.
	plus.MountFilePath((first.path + "/missing").c_str());
	// The missing folder is now the newest mount, so its failed open has to pass the search on to
	// the folders below it.
	EXPECT_STREQ(filesystem.FileToString("both.txt").c_str(), "second");
	// A name found in no folder reads as empty text.
	EXPECT_TRUE(filesystem.FileToString("nowhere.txt").empty());
	EXPECT_TRUE(Lines("").empty()) << "nothing is logged";
}

} // namespace
