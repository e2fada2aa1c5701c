#include "host/core.h"

#include "engine/foundation/log.h"
#include "engine/foundation/processor.h"
#include "engine/foundation/timer_thread.h"
#include "engine/imgui/dear_imgui.h"
#include "engine/mixer/mixer.h"
#include "engine/plus/plus.h"
#include "engine/render_system/render_system.h"
#include "engine/renderer/renderer.h"
#include "engine/task_system/call_task.h"
#include "engine/video/frame_decoding_worker.h"
#include "host/plugin_manager.h"

namespace vx::core {
namespace {

constexpr unsigned int kNormalPriority = 2;

// Runs the method on the renderer's worker and waits; the main-thread queue keeps running meanwhile.
template <class C> void RunOnRenderingWorker(C *object, void (C::*method)()) {
	const int affinity = GetRenderer() ? GetRenderer()->GetWorkerAffinity() : any_task_worker;
	QueueCall([object, method] { (object->*method)(); }, affinity).wait();
}

// A mixer nobody released (the helper object never releases its own) is closed on its worker once
// the queued tasks have run: its streams hold audio data whose code lives in codec plug-ins, and
// OpenAL completes its output only when the device closes.
void CloseLiveMixer() {
	task_system *tasks = GetTaskSystem();
	// A deletion already queued ends first, so that the mixer read below is alive.
	if (tasks)
		tasks->WaitAllTasks();
	audio::Mixer *mixer = audio::g_mixer.load();
	if (!mixer)
		return;
	QueueCall([mixer] { mixer->Close(); }, mixer->affinity.load()).wait();
}

} // namespace

bool Shutdown() {
	// A script that ended between Lock and Unlock would keep the renderer's close waiting.
	DearImGui::ReleaseHeldLock();
	// The script has ended: the picture being decoded finishes, requests still queued are answered
	// false, and the worker is gone before the services its decoders use.
	StopFrameDecodingWorker();
	// Calls still queued by a render system's front hold it, and the last of them to finish deletes
	// it: they finish first, so that the render system read below is alive; it is held while it frees.
	if (task_system *tasks = GetTaskSystem())
		tasks->WaitAllTasks();
	// Items the script queued and never flushed point at textures, geometries and fonts about to go:
	// they are dropped undrawn, with the references held for them, while the renderer still lives.
	if (Plus *plus = GetPlus())
		plus->DiscardPendingDraws();
	if (shared_ptr<render::RenderSystem> render_system = GetRenderSystem())
		RunOnRenderingWorker(render_system.get(), &render::RenderSystem::Free);
	// Held while it closes: calls still queued by a front hold the renderer too, and the last of
	// them to finish would otherwise delete it under this call.
	if (shared_ptr<gpu::Renderer> renderer = GetRenderer())
		RunOnRenderingWorker(renderer.get(), &gpu::Renderer::Close);
	CloseLiveMixer();

	if (GetLogSystem())
		GetLogSystem()->Shutdown();
	if (timer_thread *timer = GetTimerThread())
		timer->Stop();
	if (task_system *tasks = GetTaskSystem())
		tasks->DeleteWorkers();
	// Nothing of the engine runs plug-in code any more: drop their objects, then their libraries.
	UnloadPlugins();
	EndTimerPeriod();
	return SetProcessPriority(kNormalPriority);
}

} // namespace vx::core
