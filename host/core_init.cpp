#include "host/core.h"

#include "binding/frame_renderer_source.h"
#include "binding/plugin_loader.h"
#include "binding/runtime/script_value_conversion.h"
#include "binding/vx_module.h"
#include "engine/foundation/call_queue.h"
#include "engine/foundation/crash_handler.h"
#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/foundation/processor.h"
#include "engine/foundation/timer_thread.h"
#include "engine/foundation/version.h"
#include "engine/geometry/geometry_reflection.h"
#include "engine/imgui/dear_imgui.h"
#include "engine/input/input_system.h"
#include "engine/io/executable_path.h"
#include "engine/io/filesystem.h"
#include "engine/io/path.h"
#include "engine/mixer/audio_io.h"
#include "engine/picture/picture_io.h"
#include "engine/plus/plus.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/math_types.h"
#include "engine/reflection/type_registry.h"
#include "engine/render_system/render_types.h"
#include "engine/renderer/renderer.h"
#include "engine/renderer/gpu_types.h"
#include "engine/scene/nodes/component_factory.h"
#include "engine/scene/nodes/core_components.h"
#include "engine/scene/scene_types.h"
#include "engine/scene/documents/scene_serializer.h"
#include "engine/navigation/navigation_registration.h"
#include "engine/scene_script/lua_system.h"
#include "engine/scene_script/script_types.h"
#include "engine/task_system/task_system.h"
#include "engine/window/window_signals.h"
#include "host/load_plugins.h"
#include "host/plugin_implementations.h"

namespace vx::core {
namespace {

constexpr int kTimerLoopMs = 5;
constexpr unsigned int kHighPriority = 4;

} // namespace

void RegisterEngineTypes(TypeRegistry &registry) {
	// Each area registers its reflected types here, in this order, once its types exist.
	RegisterBasicTypes(registry);
	RegisterBasicArrayTypes(registry);
	RegisterMathTypes(registry);
	core::RegisterGeometryTypes(registry);
	gpu::RegisterGpuTypes(registry);
	render::RegisterRenderTypes(registry);
	core::RegisterSceneTypes(registry);
	core::RegisterSceneScriptTypes(registry);
	core::RegisterNavigationTypes(registry);
	core::RegisterGeometrySerializers(registry);
	gpu::RegisterGpuResourceSerializers(registry);
	render::RegisterRenderResourceSerializers(registry);
	core::RegisterSceneSerializers(registry);
	core::RegisterSceneScriptSerializers(registry);
}

void Init(const char *first_argument) {
	io::InitExecutablePath(first_argument);

	InstallCrashHandler();
	InitMainThreadCallQueue();

	SetLogSystem(new log_system);
	log_system::ConnectDefaultOutput();
	log(format("Morvane core %1 (build %2)").arg(get_version_string()).arg(get_build_sha()).c_str());

	SetFilesystem(new io::Filesystem);
	SetTaskSystem(new task_system);
	input::SetInputSystem(input::NewNativeInputSystem());
	SetAudioIO(new AudioIO);
	SetPictureIO(new PictureIO);
	SetDearImGui(new DearImGui);
	SetPlus(new Plus);

	// The reflected types are made when something first looks one up: a script that reads or writes
	// no reflected value (an asset tool, a test) never pays for them.
	GetTypeRegistry().DeferRegistration(RegisterEngineTypes);

	auto *component_factory = new ComponentFactory;
	SetComponentFactory(component_factory);
	// The areas above the scene register theirs after its own kinds, in the order of the table.
	RegisterCoreComponents(*component_factory);
	RegisterSceneScriptComponents(*component_factory);
	RegisterNavigationComponents(*component_factory);
	RegisterPostProcessComponents(*component_factory);
	RegisterPhysicComponents(*component_factory);

	// The areas below the program reach it through the hooks it plugs in here.
	script::InstallScriptValueConversion();
	// Scene scripts' machines get the engine module the master machine gets.
	script::LuaSystem::SetModuleBinder(script::BindEngineModule);
	binding::SetPluginLoader(LoadPlugins);
	binding::SetFrameRendererSource({core::GetFrameRenderer, core::GetAvailableFrameRenderers});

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

	// What start-up logged (the banner first) is written here, on this thread: there is no timer
	// thread yet to flush it. The timer thread is made with its first timer (the log's flush timer
	// at the next entry, or a mixer's), so a script that logs nothing more never starts it.
	FlushLog();
	auto *timer = new timer_thread("Timer");
	SetTimerThread(timer);
	timer->StartWithFirstTimer(kTimerLoopMs);
}

} // namespace vx::core
