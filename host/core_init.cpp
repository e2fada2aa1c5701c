#include "host/core.h"

#include "engine/foundation/call_queue.h"
#include "engine/foundation/crash_handler.h"
#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/foundation/processor.h"
#include "engine/foundation/timer_thread.h"
#include "engine/foundation/version.h"
#include "engine/imgui/dear_imgui.h"
#include "engine/input/input_system.h"
#include "engine/io/filesystem.h"
#include "engine/io/path.h"
#include "engine/mixer/audio_io.h"
#include "engine/picture/picture_io.h"
#include "engine/picture/picture_type.h"
#include "engine/plus/plus.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/math_types.h"
#include "engine/reflection/type_registry.h"
#include "engine/renderer/renderer.h"
#include "engine/renderer/shader_language/shader_type.h"
#include "engine/scene/component_factory.h"
#include "engine/task_system/task_system.h"
#include "engine/window/window_signals.h"
#include "host/executable_file.h"

namespace vx::core {
namespace {

constexpr int kTimerLoopMs = 5;
constexpr unsigned int kHighPriority = 4;

// Empty until Init; kept for the whole process.
string executable_path;

} // namespace

const char *GetExecutablePath() { return executable_path.c_str() ? executable_path.c_str() : ""; }

void Init(const char *first_argument) {
	// The system knows where the program really is; the starting path is the fallback.
	const string program = GetExecutableFile();
	executable_path = program.empty() ? ComputeExecutablePath(first_argument) : ComputeExecutablePath(program.c_str());

	InstallCrashHandler();
	InitMainThreadCallQueue();

	auto *timer = new timer_thread("Timer");
	SetTimerThread(timer);
	timer->Start(kTimerLoopMs);

	g_log_system = new log_system;
	log_system::ConnectDefaultOutput();
	log(format("Morvane core %1 (build %2)").arg(get_version_string()).arg(get_build_sha()).c_str());

	g_filesystem = new io::Filesystem;
	SetTaskSystem(new task_system);
	new input::System;
	new AudioIO;
	new PictureIO;
	new DearImGui;
	new Plus;

	// Each area registers its reflected types here, in this order, once its types exist.
	TypeRegistry &registry = GetTypeRegistry();
	RegisterBasicTypes(registry);
	RegisterBasicArrayTypes(registry);
	RegisterMathTypes(registry);
	RegisterPictureType(registry);
	core::RegisterShaderTypes(registry);

	// The component registrations fill it once the scene's components exist.
	new ComponentFactory;

	new_window_signal.Connect(OnNewWindow);
	window_focus_signal.Connect(OnWindowFocus);
	close_window_signal.Connect(OnWindowClose);

	if (!SetProcessPriority(kHighPriority))
		debug("Failed to raise process priority");
	if (!BeginTimerPeriod())
		debug("Failed to raise OS timer resolution");

	auto *renderer_signals = new gpu::RendererSignals;
	gpu::SetRendererSignals(renderer_signals);
	renderer_signals->created_signal.Connect(OnRendererCreated);
	renderer_signals->deleted_signal.Connect(OnRendererDeleted);
}

} // namespace vx::core
