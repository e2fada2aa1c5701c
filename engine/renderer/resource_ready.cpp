#include "engine/renderer/resource_ready.h"

#include "engine/foundation/array_list.h"
#include "engine/renderer/resource.h"

#include <map>
#include <mutex>

namespace vx::gpu {
namespace {

struct ReadyRegistry {
	std::mutex lock;
	std::map<const Resource *, shared_array_list<stored_call *>> parked;
};

// Never destroyed: resources may be set ready while the process exits.
ReadyRegistry &Registry() {
	static auto *registry = new ReadyRegistry;
	return *registry;
}

} // namespace

void RunWhenResourceReady(Resource *resource, stored_call *call) {
	shared_ptr<stored_call> held(call);
	ReadyRegistry &registry = Registry();
	std::unique_lock<std::mutex> locked(registry.lock);
	// The state is read under the lock that SetReady takes after changing it: each call runs once.
	if (!resource || resource->IsReady()) {
		locked.unlock();
		call->Run();
		return;
	}
	registry.parked[resource].push_back(call);
}

void RunParkedCalls(Resource *resource) {
	ReadyRegistry &registry = Registry();
	shared_array_list<stored_call *> calls;
	{
		std::lock_guard<std::mutex> locked(registry.lock);
		auto entry = registry.parked.find(resource);
		if (entry == registry.parked.end())
			return;
		calls = std::move(entry->second);
		registry.parked.erase(entry);
	}
	// Outside the lock: a call may park further calls or load further resources.
	for (uint32_t i = 0; i < calls.size(); ++i)
		calls[i]->Run();
}

} // namespace vx::gpu
