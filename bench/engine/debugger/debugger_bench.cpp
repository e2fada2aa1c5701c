// The debugger's share of a shown GUI frame: the log window holding 1,000, 10,000 and 100,000 lines,
// and the scene graph window over scenes of 100, 1,000 and 10,000 nodes (every tree closed), each
// against the same frame without the debugger, in the same run. A frame is a small window of the
// script's, the debugger's drawing when it is shown, and the GUI's frame switch, drawn on Mesa's
// software rasterizer. Then the log listener appending 10,000 and 100,000 messages against the
// same appends into a string already large enough.
#include "bench/engine/imgui/gui_rig.h"

#include "engine/debugger/debugger.h"
#include "engine/debugger/debugger_state.h"
#include "engine/imgui/debugger_switch.h"
#include "engine/render_system/render_system.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/scene.h"
#include "engine/task_system/task_system.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <mutex>
#include <string>

namespace {

using bench::GetRig;
using vx::DebuggerState;
using vx::GetDebuggerState;

// What every frame holds besides the debugger: a script's window of 20 lines.
void ScriptWindow() {
	vx::DearImGui &gui = GetRig().gui;
	gui.Lock();
	gui.SetNextWindowPos(700, 300);
	gui.SetNextWindowSize(300, 300);
	gui.Begin("Script");
	for (int i = 0; i < 20; ++i)
		gui.Text("A line of the script's window");
	gui.End();
	gui.Unlock();
}

void ShownFrame(bool with_debugger) {
	ScriptWindow();
	if (with_debugger)
		vx::DebuggerOnShowFrame(*GetRig().renderer);
	vx::DearImGui::OnShowFrame(*GetRig().renderer);
	// Without a swap the driver would keep every frame's buffers queued.
	glFinish();
}

// The debugger's state for one benchmark, put back to hidden with every window off afterwards.
struct Shown {
	explicit Shown(bool visible) {
		vx::SetEnableDebugger(visible);
		// A render system, so that the scene windows may be drawn.
		static vx::render::RenderSystem *render_system = new vx::render::RenderSystem;
		vx::SetRenderSystem(render_system);
	}
	~Shown() {
		vx::SetEnableDebugger(false);
		DebuggerState &state = GetDebuggerState();
		state.show_log = false;
		state.scene_debugging = false;
		{
			std::lock_guard<vx::critical_section> held(state.scene_lock);
			state.selected_scene = nullptr;
		}
		{
			std::lock_guard<vx::critical_section> held(state.log_lock);
			std::string().swap(state.log_text);
		}
		// Two frames: the first still shows what the debugger drew last.
		ShownFrame(false);
		ShownFrame(false);
	}
};

void FillLog(uint32_t lines) {
	DebuggerState &state = GetDebuggerState();
	std::lock_guard<vx::critical_section> held(state.log_lock);
	state.log_text.clear();
	for (uint32_t i = 0; i < lines; ++i)
		state.log_text += "Log line " + std::to_string(i) + " of the benchmark, as long as a usual one\n";
	state.scroll_to_bottom = true;
}

template <bool with_debugger> void BM_LogWindowFrame(benchmark::State &state) {
	const Shown shown(with_debugger);
	FillLog(uint32_t(state.range(0)));
	GetDebuggerState().show_log = true;
	for (auto _ : state)
		ShownFrame(with_debugger);
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK_TEMPLATE(BM_LogWindowFrame, true)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_LogWindowFrame, false)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

vx::task_system &Tasks() {
	static vx::task_system *tasks = [] {
		auto *made = new vx::task_system;
		vx::SetTaskSystem(made);
		return made;
	}();
	return *tasks;
}

template <bool with_debugger> void BM_SceneGraphFrame(benchmark::State &state) {
	Tasks();
	vx::shared_ptr<vx::core::Scene> scene(new vx::core::Scene);
	for (int64_t i = 0; i < state.range(0); ++i)
		scene->AddNode(new vx::core::Node(("node " + std::to_string(i)).c_str()));
	scene->UpdateAndCommitWaitAll();
	{
		const Shown shown(with_debugger);
		DebuggerState &debugger = GetDebuggerState();
		debugger.scene_debugging = true;
		{
			std::lock_guard<vx::critical_section> held(debugger.scene_lock);
			debugger.selected_scene = scene.get();
		}
		for (auto _ : state)
			ShownFrame(with_debugger);
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
	scene->Dispose();
}
BENCHMARK_TEMPLATE(BM_SceneGraphFrame, true)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_SceneGraphFrame, false)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

vx::log_queue Messages(uint32_t count) {
	vx::log_queue messages;
	for (uint32_t i = 0; i < count; ++i)
		messages.push_back(vx::log_entry{vx::string(("Message " + std::to_string(i) + " of a flood").c_str()),
		                                 vx::string("warn"), vx::string()});
	return messages;
}

// One batch of that many messages appended to an empty log text: the growth of the text included.
void BM_LogAppend(benchmark::State &state) {
	const vx::log_queue messages = Messages(uint32_t(state.range(0)));
	DebuggerState &debugger = GetDebuggerState();
	for (auto _ : state) {
		vx::DebuggerOnLog(messages);
		state.PauseTiming();
		std::string().swap(debugger.log_text);
		state.ResumeTiming();
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LogAppend)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The yardstick: the same messages and line feeds appended to a string reserved to the final size.
void BM_YardstickReservedAppend(benchmark::State &state) {
	const vx::log_queue messages = Messages(uint32_t(state.range(0)));
	size_t total = 0;
	for (uint32_t i = 0; i < messages.size(); ++i)
		total += messages[i].message.size() + 1;
	for (auto _ : state) {
		state.PauseTiming();
		std::string text;
		text.reserve(total);
		state.ResumeTiming();
		for (uint32_t i = 0; i < messages.size(); ++i) {
			text.append(messages[i].message.text(), messages[i].message.size());
			text += '\n';
		}
		benchmark::DoNotOptimize(text.data());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_YardstickReservedAppend)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
