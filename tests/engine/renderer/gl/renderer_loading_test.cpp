/*
 * Checks how a renderer loads textures and shaders by path: what a caller gets back, what the
 * caches keep, and what is logged. The single-threaded fixture runs without a task system, so a
 * load has finished, ready or failed, by the time it returns. The other fixture adds three workers
 * and keeps the renderer on worker 1, so its tests must wait for queued work before they look at
 * results. In both, an in-memory filesystem is installed globally before the renderer opens and
 * removed after it has gone. Results are read from the handle's state, the cache counts and the
 * recorded log.
 */
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/picture/picture.h"
#include "engine/renderer/gl/gl_renderer.h"
#include "engine/task_system/task_system.h"

#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/renderer/gl/open_renderer.h"
#include "tests/engine/renderer/run_on_task_worker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using vx::gpu::Texture;

// The errors of a log, without the debug lines of releases.
std::vector<std::string> Errors(vx::test::RecordedLog &log) {
	std::vector<std::string> errors;
	// Take empties the log, so each call returns only the errors logged since the previous one,
	// and the tests count on that. The rfind from position 0 is a prefix test: a line with
	// "error|" further in is not kept.
	for (const std::string &line : log.Take())
		if (line.rfind("error|", 0) == 0)
			errors.push_back(line);
	return errors;
}

// Draws its colour variable's default where the vertex positions fall, in clip space.
constexpr const char *green_shader = R"(in { vec4 u_color = vec4(0, 1, 0, 1); }
variant {
	vertex { source %{ %out.position% = vec4(vPosition, 1.0); %} }
	pixel { source %{ %out.color% = u_color; %} }
})";
// Parses, but its GLSL names a function that does not exist.
constexpr const char *uncompiled_shader = R"(variant {
	vertex { source %{ %out.position% = no_such_function(vPosition); %} }
	pixel { source %{ %out.color% = vec4(1.0); %} }
})";

// A renderer over a filesystem of a few files: pictures no codec reads, shader texts.
class Loading : public vx::test::OpenRenderer {
protected:
	// The files must be mounted and the filesystem installed before the base class opens the
	// renderer, and TearDown undoes this in reverse. The global holds a plain pointer to a member,
	// so it has to be cleared before the fixture is destroyed.
	void SetUp() override {
		vx::shared_ptr<vx::io::Memory> files(new vx::io::Memory);
		for (const auto &[name, content] : {std::pair<const char *, const char *>{"a.png", "not a picture"},
		                                    {"b.jpg", "nor this"},
		                                    {"empty.isl", ""},
		                                    {"folder/c.tga", "x"},
		                                    {"green.isl", green_shader},
		                                    {"unparsed.isl", "variant { vertex { source %{"},
		                                    {"uncompiled.isl", uncompiled_shader}}) {
			std::unique_ptr<vx::io::Handle> handle(files->Open(name, vx::io::ModeWrite));
			// strlen leaves out the terminator, so "empty.isl" is written with 0 bytes: it exists
			// but has no content, unlike a path that was never written.
			handle->Write(content, std::strlen(content));
		}
		filesystem.Mount(files);
		vx::SetFilesystem(&filesystem);
		OpenRenderer::SetUp();
	}
	void TearDown() override {
		OpenRenderer::TearDown();
		vx::SetFilesystem(nullptr);
	}

	vx::io::Filesystem filesystem;
};

TEST_F(Loading, MissingFilesGiveNullAndLogNothing) {
	vx::test::RecordedLog log;
	EXPECT_EQ(renderer->LoadTexture(nullptr), nullptr);
	EXPECT_EQ(renderer->LoadTexture("missing.png"), nullptr);
	EXPECT_EQ(renderer->LoadTexture("missing.png", false), nullptr);
	EXPECT_EQ(renderer->LoadShader(nullptr), nullptr);
	EXPECT_EQ(renderer->LoadShader("missing.isl"), nullptr);
	// The whole log is checked here, not just its errors, so even a debug line would fail the
	// test.
	EXPECT_TRUE(log.Take().empty());
	EXPECT_EQ(renderer->GetTextureCache().GetCount(), 0u);
}

TEST_F(Loading, FilesNoCodecReadsEndFailedWithTheirMessage) {
	vx::test::RecordedLog log;
	vx::shared_ptr<Texture> texture = renderer->LoadTexture("a.png");
	// A file that exists but cannot be decoded still gives a texture object, in the failed state.
	// Null is kept for a path that is not found.
	ASSERT_NE(texture, nullptr);
	EXPECT_TRUE(texture->IsFailed());
	EXPECT_EQ(Errors(log), std::vector<std::string>{"error|Cannot load texture 'a.png'"});
	EXPECT_EQ(texture->GetName(), "a.png");
}

TEST_F(Loading, TheCacheMakesOneTextureAndOneChainPerPath) {
	vx::test::RecordedLog log;
	vx::shared_ptr<Texture> first = renderer->LoadTexture("a.png");
	vx::shared_ptr<Texture> again = renderer->LoadTexture("a.png");
	EXPECT_EQ(first.get(), again.get());
	EXPECT_EQ(Errors(log).size(), 1u) << "the cached path queues no second chain";

	vx::shared_ptr<Texture> own = renderer->LoadTexture("a.png", false);
	vx::shared_ptr<Texture> other = renderer->LoadTexture("a.png", false);
	EXPECT_NE(own.get(), first.get());
	EXPECT_NE(own.get(), other.get());
	// The log was emptied by the check above, so these two errors belong to the two uncached
	// loads, one chain each.
	EXPECT_EQ(Errors(log).size(), 2u);
	// Three textures are alive by now, but the two loaded with false never entered the cache.
	EXPECT_EQ(renderer->GetTextureCache().GetCount(), 1u);

	// Refreshing runs the chain again on the same texture.
	renderer->RefreshCacheEntry("a.png");
	EXPECT_EQ(Errors(log), std::vector<std::string>{"error|Cannot load texture 'a.png'"});
	EXPECT_TRUE(first->IsFailed());
	// Refreshing a path that is not cached, or a null one, does nothing and logs no error.
	renderer->RefreshCacheEntry("not cached");
	renderer->RefreshCacheEntry(nullptr);
	EXPECT_TRUE(Errors(log).empty());
}

TEST_F(Loading, PurgingDropsWhatOnlyTheCacheHolds) {
	vx::shared_ptr<Texture> a = renderer->LoadTexture("a.png");
	vx::shared_ptr<Texture> b = renderer->LoadTexture("b.jpg");
	vx::shared_ptr<Texture> c = renderer->LoadTexture("folder/c.tga");
	// All three textures are still held by the locals, so nothing can be purged yet. After a and b
	// are reset the purge drops 2 and leaves c as the single entry.
	EXPECT_EQ(renderer->PurgeCache(), 0u);
	a.reset();
	b.reset();
	EXPECT_EQ(renderer->PurgeCache(), 2u);
	EXPECT_EQ(renderer->GetTextureCache().GetCount(), 1u);
	EXPECT_EQ(renderer->PurgeCache(), 0u);
}

// A cached path is answered from the cache without its file: drawing by path every frame opens
// nothing. Once purged, the path is looked for again.
TEST_F(Loading, ACachedTextureIsAnsweredWithoutItsFile) {
	vx::shared_ptr<Texture> first = renderer->LoadTexture("a.png");
	ASSERT_NE(first, nullptr);
	// The file goes out of reach.
	filesystem.UnmountAll();
	EXPECT_EQ(renderer->LoadTexture("a.png").get(), first.get());
	EXPECT_EQ(renderer->LoadTexture("a.png", false), nullptr) << "without the cache the file is needed";
	// The test's own reference has to go first, or the purge would keep the entry and return 0.
	first.reset();
	EXPECT_EQ(renderer->PurgeCache(), 1u);
	EXPECT_EQ(renderer->LoadTexture("a.png"), nullptr);
}

TEST_F(Loading, EmptyShaderFilesAreNotFound) {
	vx::test::RecordedLog log;
	EXPECT_EQ(renderer->LoadShader("empty.isl"), nullptr);
	// An empty file gives null just as a missing one does, but it logs an error where a missing
	// path stays silent.
	EXPECT_EQ(Errors(log), std::vector<std::string>{"error|Shader file not found 'empty.isl'"});
}

TEST_F(Loading, AShaderFromOurSourceDrawsItsPixels) {
	vx::shared_ptr<vx::gpu::Shader> shader = renderer->LoadShader("green.isl");
	ASSERT_NE(shader, nullptr);
	ASSERT_TRUE(shader->IsReady()) << "without a task system the whole chain runs at once";
	EXPECT_EQ(renderer->LoadShader("green.isl").get(), shader.get());
	ASSERT_TRUE(renderer->SetShader(shader));
	// The one value is u_color, and the loaded shader already carries its default, so passing the
	// values back unchanged draws green.
	ASSERT_EQ(shader->values.size(), 1u);
	renderer->SetShaderVariables(shader->values.data(), uint32_t(shader->values.size()));
	// With culling and depth testing off, neither the winding of the quad nor its depth can hide
	// it.
	renderer->EnableCulling(false);
	renderer->EnableDepthTest(false);
	renderer->Clear(vx::Color(0, 0, 0, 1), 1, vx::gpu::Renderer::ClearAll);
	// The left half of the window.
	renderer->Quad({-1, -1, 0}, {0, -1, 0}, {0, 1, 0}, {-1, 1, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1});
	vx::Picture picture;
	ASSERT_TRUE(renderer->CaptureFramebuffer(picture));
	ASSERT_EQ(picture.GetWidth(), 64u);
	auto pixel = [&](int x, int y) {
		const uint8_t *p = picture.GetPixelAddress(x, y);
		// Packs the bytes with red highest and alpha lowest, so opaque green reads 0x00FF00FF and
		// the black clear colour 0x000000FF.
		return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
	};
	// Clip x from -1 to 0 covers columns 0 to 31 of the 64. Column 5 has its centre at 5.5 / 32 -
	// 1, about -0.83, inside the quad; column 58 is at about 0.83, outside it.
	for (int y : {0, 24, 47}) {
		EXPECT_EQ(pixel(5, y), 0x00FF00FFu) << y;
		EXPECT_EQ(pixel(58, y), 0x000000FFu) << y;
	}
	renderer->SetShader(nullptr);
}

TEST_F(Loading, ShadersThatDoNotParseOrCompileEndFailed) {
	vx::test::RecordedLog log;
	for (const char *path : {"unparsed.isl", "uncompiled.isl"}) {
		vx::shared_ptr<vx::gpu::Shader> shader = renderer->LoadShader(path, false);
		ASSERT_NE(shader, nullptr) << path;
		EXPECT_TRUE(shader->IsFailed()) << path;
	}
	// Taken once and kept, because a second call would find the log empty. The compile error is
	// searched for among the lines, so the test does not depend on what the parser logs for the
	// other file.
	const std::vector<std::string> errors = Errors(log);
	EXPECT_NE(std::find(errors.begin(), errors.end(), "error|GLSL shader 'uncompiled.isl' compilation error"),
	          errors.end());
	EXPECT_EQ(renderer->GetShaderCache().GetCount(), 0u) << "loaded without the cache";
	// The overload that takes source text needs both a name and a text; if either is null it gives
	// null.
	EXPECT_EQ(renderer->LoadShader(nullptr, "in {}", true), nullptr);
	EXPECT_EQ(renderer->LoadShader("name", nullptr, true), nullptr);
}

TEST_F(Loading, RefreshingACachedShaderCompilesItsFileAgain) {
	vx::shared_ptr<vx::gpu::Shader> shader = renderer->LoadShader("green.isl");
	ASSERT_TRUE(shader->IsReady());
	renderer->RefreshCacheEntry("green.isl");
	EXPECT_TRUE(shader->IsReady());
	// GL uses 0 for no program, so the shader must still own one after the refresh. Holders of the
	// old handle go on using it without loading again.
	EXPECT_NE(static_cast<vx::egl::Shader *>(shader.get())->program, 0u);
	EXPECT_EQ(renderer->LoadShader("green.isl").get(), shader.get()) << "the same object, compiled again";
}

TEST_F(Loading, NativeTextureFilesByExtension) {
	struct Case {
		const char *path;
		bool native;
	};
	// Only the last extension counts, whole and in any letter case: "f.png.dds" is native,
	// "e.dds.png" and "g.ddsx" are not. None of these files is in the filesystem, so the answer
	// comes from the path alone.
	for (const Case &c : {Case{"a.dds", true}, Case{"b/A.DDS", true}, Case{"x.Dds", true}, Case{"c.pvr", true},
	                      Case{"c.PVR", true}, Case{"d.png", false}, Case{"e.dds.png", false}, Case{"f.png.dds", true},
	                      Case{"g.ddsx", false}, Case{"", false}, Case{nullptr, false}})
		EXPECT_EQ(renderer->IsNativeTextureFile(c.path), c.native) << (c.path ? c.path : "null");
}

// A renderer opened on task worker 1 of three, over a filesystem of a picture no codec reads and
// a shader text; the test lets go of the renderer's one reference.
class LoadingOnWorkers : public testing::Test {
protected:
	void SetUp() override {
		vx::test::RegisterTypesOnce();
		vx::shared_ptr<vx::io::Memory> files(new vx::io::Memory);
		for (const auto &[name, content] :
		     {std::pair<const char *, const char *>{"a.png", "??"}, {"green.isl", green_shader}}) {
			std::unique_ptr<vx::io::Handle> handle(files->Open(name, vx::io::ModeWrite));
			handle->Write(content, std::strlen(content));
		}
		filesystem.Mount(files);
		vx::SetFilesystem(&filesystem);
		vx::SetTaskSystem(&tasks);
		tasks.CreateWorkers(3);
		// The renderer is created and opened on worker 1, the same worker its affinity names,
		// because that thread owns the context. The pointer is raw, so add_ref takes the reference
		// by hand and each test must give it back with remove_ref.
		vx::test::RunOnTaskWorker(tasks, 1, [&] {
			renderer = new vx::egl::Renderer;
			renderer->add_ref();
			renderer->SetWorkerAffinity(1);
			ASSERT_TRUE(renderer->Open(16, 16, 32, vx::Window::Hidden));
		});
	}
	void TearDown() override {
		// Queued tasks may still hold the renderer, so they have to finish before the check that
		// it is gone, and before the workers that run them are deleted.
		tasks.WaitAllTasks();
		EXPECT_EQ(vx::GetRenderer(), nullptr);
		tasks.DeleteWorkers();
		vx::SetTaskSystem(nullptr);
		vx::SetFilesystem(nullptr);
	}

	vx::io::Filesystem filesystem;
	vx::test::RecordedLog log;
	vx::task_system tasks;
	vx::egl::Renderer *renderer = nullptr;
};

TEST_F(LoadingOnWorkers, OnePathLoadedFromManyThreadsGivesOneTextureOrShader) {
	// Sized up front so that each thread writes only its own element, which needs no lock.
	std::vector<vx::shared_ptr<Texture>> loaded(8);
	std::vector<vx::shared_ptr<vx::gpu::Shader>> shaders(8);
	{
		std::vector<std::thread> threads;
		for (size_t i = 0; i < loaded.size(); ++i)
			threads.emplace_back([&, i] {
				loaded[i] = renderer->LoadTexture("a.png");
				shaders[i] = renderer->LoadShader("green.isl");
			});
		for (std::thread &thread : threads)
			thread.join();
	}
	// Joining the threads only means the loads were requested; their chains may still be running
	// on the workers until this returns.
	tasks.WaitAllTasks();
	for (const vx::shared_ptr<Texture> &texture : loaded) {
		EXPECT_EQ(texture.get(), loaded[0].get());
		EXPECT_TRUE(texture->IsFailed());
	}
	// Eight loads of the path leave one error, so a single chain ran for all of them.
	EXPECT_EQ(Errors(log), std::vector<std::string>{"error|Cannot load texture 'a.png'"});
	// Parsed on any worker, compiled on the one that owns the context.
	for (const vx::shared_ptr<vx::gpu::Shader> &shader : shaders) {
		EXPECT_EQ(shader.get(), shaders[0].get());
		EXPECT_TRUE(shader->IsReady() && !shader->IsFailed());
	}
	EXPECT_NE(static_cast<vx::egl::Shader *>(shaders[0].get())->program, 0u);
	// The handles are let go first and the reference taken in SetUp last, so that TearDown finds
	// no renderer left.
	shaders.clear();
	loaded.clear();
	renderer->remove_ref();
}

TEST_F(LoadingOnWorkers, AClosedRendererHeldOnlyByItsQueuedLoadsMakesRoomForANewOne) {
	vx::test::RunOnTaskWorker(tasks, 1, [&] { renderer->Close(); });
	// Held by its user: no room.
	EXPECT_FALSE(vx::gpu::WaitForClosedRendererToGo());
	// The rendering worker is held at a gate, so that the load stays queued behind it.
	std::promise<void> gate;
	// A shared_future can be copied into the queued task, which a plain future cannot.
	std::shared_future<void> open = gate.get_future().share();
	vx::test::QueueOnTaskWorker(tasks, 1, [open] { open.wait(); });
	// The returned handle is dropped at once, so from here the load lives on only in the queue.
	EXPECT_NE(renderer->LoadTexture("a.png"), nullptr);
	renderer->remove_ref();
	EXPECT_EQ(vx::GetRenderer(), renderer) << "its queued load still holds it";
	// The wait may begin before or after the load runs: either way the renderer is gone at its end.
	std::future<bool> room = std::async(std::launch::async, [] { return vx::gpu::WaitForClosedRendererToGo(); });
	gate.set_value();
	EXPECT_TRUE(room.get());
	EXPECT_EQ(vx::GetRenderer(), nullptr);
}

} // namespace
