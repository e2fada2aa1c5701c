#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/renderer/resource.h"

#include <vector>

namespace vx {

// The textures and geometries that a simple graphic engine's queued items point to without a
// reference of their own. A script may let go of them before the frame is drawn; held here, they
// live until the draw of the engine's next flush has run on the rendering worker.
class HeldDrawResources {
public:
	// A run of items with one texture takes one reference.
	void Hold(gpu::Resource *resource) {
		if (!resource || resource == last)
			return;
		held.emplace_back(resource);
		last = resource;
	}
	// Hands what is held to a call queued on the rendering worker behind everything queued there so
	// far: the references go once the draw queued just before has run.
	void ReleaseAfterQueuedDraw();
	// Lets everything go now, as when the items that point to it were discarded.
	void Drop();

	uint32_t GetCount() const { return uint32_t(held.size()); }

private:
	std::vector<shared_ptr<gpu::Resource>> held;
	const gpu::Resource *last = nullptr;
};

} // namespace vx
