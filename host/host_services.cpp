/*
 * Answers a service name with the matching engine object, by a linear search of a fixed table
 * whose matching getter runs at the time of the request.
 */
#include "host/host_services.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/foundation/timer_thread.h"
#include "engine/imgui/dear_imgui.h"
#include "engine/input/input_system.h"
#include "engine/io/filesystem.h"
#include "engine/reflection/type_registry.h"
#include "engine/scene/nodes/component_factory.h"
#include "engine/task_system/task_system.h"

#include <cstring>

namespace vx {
namespace {

struct HostService {
	const char *name;
	void *(*get)();
};

// The pointer type is lost in the conversion to void*, so the caller has to cast back to the very
// type the getter returns.
const HostService host_services[] = {
    {"TypeRegistry", [] { return static_cast<void *>(&GetTypeRegistry()); }},
    {"Log", [] { return static_cast<void *>(GetLogSystem()); }},
    {"Filesystem", [] { return static_cast<void *>(GetFilesystem()); }},
    {"Task", [] { return static_cast<void *>(GetTaskSystem()); }},
    {"Timer", [] { return static_cast<void *>(GetTimerThread()); }},
    {"ComponentFactory", [] { return static_cast<void *>(core::GetComponentFactory()); }},
    {"Input", [] { return static_cast<void *>(input::GetInputSystem()); }},
    {"ImGui", [] { return static_cast<void *>(GetDearImGui()); }},
};

} // namespace

void *GetHostService(const char *name) {
	// The null check keeps a null name away from strcmp, so it matches no entry.
	for (const HostService &service : host_services)
		if (name && std::strcmp(service.name, name) == 0)
			return service.get();
	warn(format("Cannot satisfy request for unknown host service %1").arg(name).c_str());
	return nullptr;
}

} // namespace vx
