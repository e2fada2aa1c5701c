#include "engine/plus/held_draw_resources.h"

#include "engine/foundation/stored_call.h"
#include "engine/renderer/rendering_worker.h"

#include <utility>

namespace vx {

namespace {

// Lets its references go when it runs, or when it is deleted without running.
class release_call final : public stored_call_rval<void> {
public:
	explicit release_call(std::vector<shared_ptr<gpu::Resource>> &&resources) : resources(std::move(resources)) {}
	void Run() override {
		detail::complete_with(future, [this] { resources.clear(); });
	}

private:
	std::vector<shared_ptr<gpu::Resource>> resources;
};

} // namespace

void HeldDrawResources::ReleaseAfterQueuedDraw() {
	last = nullptr;
	if (held.empty())
		return;
	gpu::QueueOnRenderingWorker(new release_call(std::move(held)));
	held.clear();
}

void HeldDrawResources::Drop() {
	last = nullptr;
	held.clear();
}

} // namespace vx
