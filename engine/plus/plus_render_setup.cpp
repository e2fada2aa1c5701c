#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/foundation/stored_call.h"
#include "engine/io/cfile.h"
#include "engine/io/filesystem.h"
#include "engine/plus/plus.h"
#include "engine/renderer/gl/gl_renderer.h"
#include "engine/renderer/rendering_worker.h"
#include "engine/task_system/task_system.h"

namespace vx {

namespace {

// The renderer's GLSL profile: "#version 330 core".
constexpr int kGlslProfile = 1;
// Task worker 0 owns the graphics context.
constexpr uint8_t kRenderingWorker = 0;
constexpr int8_t kColorBits = 32;
// Round trips to the rendering worker that RenderUninit waits at most for the deletions.
constexpr int kDeletionRounds = 16;

// Does nothing: waiting for it waits for what its worker was given before it.
class marker_call final : public stored_call_rval<void> {
public:
	void Run() override {
		detail::complete_with(future, [] {});
	}
};

// The deletions of the renderer and the render system run on the rendering worker, queued there
// by the last releases (or run by them when those happened on that worker, in a task that is still
// running): a task queued behind them ends after them.
void WaitForRenderingWorker(int affinity) {
	task_system *tasks = GetTaskSystem();
	if (!tasks)
		return;
	tasks->queue_call(new marker_call, affinity, 0).wait();
}

// The core resource folder takes the place of the carried archive when it is one.
void MountCoreFolder(const char *core_path) {
	shared_ptr<io::Driver> folder(new io::CFile(core_path, false));
	if (!folder->FileExists("version.txt")) {
		warn(format("Invalid core resource path '%1' provided ('version.txt' not found), switching to internal copy")
		         .arg(core_path)
		         .c_str());
		return;
	}
	if (io::Filesystem *filesystem = GetFilesystem())
		filesystem->Mount(folder.get(), "@core");
}

} // namespace

bool Plus::RenderInit(int width, int height, int aa, Window::Visibility visibility, bool debug) {
	return RenderInit(width, height, nullptr, aa, visibility, debug);
}

bool Plus::RenderInit(int width, int height, const char *core_path, int aa, Window::Visibility visibility, bool debug) {
	if (!renderer) {
		// One renderer at a time: one made elsewhere keeps its context and its hooks.
		if (!gpu::WaitForClosedRendererToGo()) {
			error("RenderInit: another renderer exists");
			return false;
		}
		renderer = new egl::Renderer(kGlslProfile);
		renderer_async = new gpu::RendererAsync(renderer.get(), kRenderingWorker);
	}
	if (!renderer->IsOpen()) {
		if (!renderer_async) {
			error("RenderInit: the renderer has no front to open it through");
			return false;
		}
		if (!renderer_async
		         ->Open(uint32_t(width), uint32_t(height), kColorBits, visibility, Window::Handle(nullptr), debug)
		         .get())
			return false;
	}
	if (!render_system) {
		if (::vx::GetRenderSystem() != nullptr) {
			error("RenderInit: another render system exists");
			return false;
		}
		render_system = new render::RenderSystem;
		render_system->SetAA(uint32_t(aa));
		render_system_async = new render::RenderSystemAsync(render_system.get());
	}
	if (render_system->IsInitialized())
		return true;
	if (core_path)
		MountCoreFolder(core_path);
	if (!render_system_async) {
		error("RenderInit: the render system has no front to initialise it through");
		return false;
	}
	return render_system_async->Initialize(renderer.get(), true).get();
}

void Plus::RenderUninit() {
	// Where the deletions will run, read while the renderer is still held.
	const int rendering_worker = renderer ? int(renderer->GetWorkerAffinity()) : int(kRenderingWorker);
	const bool held = renderer || renderer_async || render_system || render_system_async;
	const gpu::Renderer *held_renderer = renderer_async ? renderer_async->GetRenderer() : renderer.get();
	const render::RenderSystem *held_system =
	    render_system_async ? render_system_async->GetRenderSystem() : render_system.get();
	// Queued items point at fonts and textures that go with the render system and the renderer.
	engine_2d.Discard();
	engine_3d.Discard();
	if (render_system_async)
		render_system_async->Free().wait();
	if (renderer_async)
		renderer_async->Close().wait();
	renderer = nullptr;
	renderer_async = nullptr;
	render_system = nullptr;
	render_system_async = nullptr;
	font_cache.clear(true);
	if (!held)
		return;
	// A worker task may drop the last reference just after it has answered its caller, so behind
	// the marker; a few more round trips see it through. A reference kept elsewhere (a script's)
	// keeps its object, and then this gives up.
	for (int round = 0; round < kDeletionRounds; ++round) {
		WaitForRenderingWorker(rendering_worker);
		const bool renderer_gone = !held_renderer || ::vx::GetRenderer() != held_renderer;
		const bool system_gone = !held_system || ::vx::GetRenderSystem() != held_system;
		if (renderer_gone && system_gone)
			return;
	}
}

void Plus::InitExtern(gpu::Renderer *new_renderer, gpu::RendererAsync *new_renderer_async,
                      render::RenderSystem *new_render_system, render::RenderSystemAsync *new_render_system_async) {
	renderer = new_renderer;
	renderer_async = new_renderer_async;
	render_system = new_render_system;
	render_system_async = new_render_system_async;
}

void Plus::UninitExtern() {
	renderer = nullptr;
	renderer_async = nullptr;
	render_system = nullptr;
	render_system_async = nullptr;
}

void Plus::CreateWorkers() {
	if (task_system *tasks = GetTaskSystem())
		gpu::CreateTaskWorkers(*tasks);
}

void Plus::DeleteWorkers() {
	if (task_system *tasks = GetTaskSystem())
		tasks->DeleteWorkers();
}

void Plus::MountFilePath(const char *path) {
	shared_ptr<io::Driver> folder(new io::CFile(path, false));
	if (io::Filesystem *filesystem = GetFilesystem())
		filesystem->Mount(folder.get());
}

bool Plus::HasOutputWindow() const { return renderer && renderer->GetDefaultOutputWindow() != nullptr; }

} // namespace vx
