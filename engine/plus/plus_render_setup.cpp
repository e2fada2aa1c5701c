#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/io/cfile.h"
#include "engine/io/filesystem.h"
#include "engine/plus/plus.h"
#include "engine/renderer/gl/gl_renderer.h"
#include "engine/renderer/rendering_worker.h"
#include "engine/task_system/call_task.h"
#include "engine/task_system/task_system.h"

#include <vector>

namespace vx {

namespace {

// The renderer's GLSL profile: "#version 330 core".
constexpr int kGlslProfile = 1;
// Task worker 0 owns the graphics context.
constexpr uint8_t kRenderingWorker = 0;
constexpr int8_t kColorBits = 32;

// Waits for a task queued behind what the worker was given so far: once it has run, every task
// that worker ran before has ended, its captures released.
void WaitBehindWorker(task_system &tasks, int affinity) {
	QueueCall(
	    &tasks, [] {}, affinity)
	    .wait();
}

// Waits until every task queued so far has run and let go of what it captured. A task stops
// counting as running just before it is deleted, so the waits of the task system alone can end
// while a task on another worker still holds a reference: a task behind it on each worker ends
// only after that deletion.
void WaitForTasksToLetGo(task_system &tasks) {
	tasks.WaitAllTasks();
	const int workers = int(tasks.GetWorkerCount());
	std::vector<future<void>> behind;
	behind.reserve(size_t(workers));
	for (int worker = 0; worker < workers; ++worker)
		behind.push_back(QueueCall(
		    &tasks, [] {}, worker));
	for (future<void> &marker : behind)
		marker.wait();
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
	if (!render_system_async->Initialize(renderer.get(), true).get())
		return false;
	// The core shaders load on the task workers after the initialisation has returned: a frame
	// drawn before they are ready would draw nothing.
	gpu::WaitForQueuedLoads();
	return true;
}

void Plus::RenderUninit() {
	// Where the deletions will run, read while the renderer is still held.
	const int rendering_worker = renderer ? int(renderer->GetWorkerAffinity()) : int(kRenderingWorker);
	const bool held = renderer || renderer_async || render_system || render_system_async;
	// Queued items point at fonts and textures that go with the render system and the renderer.
	DiscardPendingDraws();
	if (render_system_async)
		render_system_async->Free().wait();
	if (renderer_async) {
		renderer_async->Close().wait();
		// A script may still hold the renderer (a kept front): closed and out of the process, it
		// no longer stands in the way of the next RenderInit.
		renderer_async->Retire().wait();
	}
	// Likewise the freed render system, which a script may hold too.
	if (render_system && ::vx::GetRenderSystem() == render_system.get())
		SetRenderSystem(nullptr);
	renderer = nullptr;
	renderer_async = nullptr;
	render_system = nullptr;
	render_system_async = nullptr;
	font_cache.clear(true);
	if (!held)
		return;
	// The last references may be held by tasks still in flight (the fronts' calls, loading steps
	// on any worker); a release there deletes the render system at once and takes the renderer out
	// of the process, queuing its deletion on the rendering worker, which the last wait sees
	// through. Once every task has run and let go, a reference still alive is kept outside the
	// tasks (a script's): its object stays, and nothing more is waited for.
	task_system *tasks = GetTaskSystem();
	if (!tasks)
		return;
	WaitForTasksToLetGo(*tasks);
	WaitBehindWorker(*tasks, rendering_worker);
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
