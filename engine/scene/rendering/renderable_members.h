#pragma once

#include "engine/render_system/render_pass.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vx::core {

class Component;

// The renderables of a culling structure in insertion order, each entry holding a reference on
// its renderable (and on the component that gave it, when one is given). Removing a renderable
// drops every entry of it in time proportional to its own entries: it leaves holes (null
// renderables) that Compact closes, so that emptying a large list stays linear.
class RenderableMembers {
public:
	struct Entry {
		render::IRenderable *renderable;
		Component *component;
		// The entry before this one with the same renderable, or none.
		uint32_t previous_same;
	};
	static constexpr uint32_t none = ~0u;

	RenderableMembers() = default;
	RenderableMembers(const RenderableMembers &) = delete;
	RenderableMembers &operator=(const RenderableMembers &) = delete;
	~RenderableMembers() { Clear(); }

	void Add(render::IRenderable *renderable, Component *component = nullptr);
	// Releases every entry of the renderable; false when it had none.
	bool Remove(render::IRenderable *renderable);
	void Clear();
	// Closes the holes, keeping the order.
	void Compact();

	// Live entries.
	uint32_t GetCount() const { return count; }
	// With holes until the next Compact.
	const std::vector<Entry> &GetEntries() const { return entries; }
	bool HasHoles() const { return count != entries.size(); }

private:
	std::vector<Entry> entries;
	// The last entry of each renderable.
	std::unordered_map<render::IRenderable *, uint32_t> last;
	uint32_t count = 0;
};

} // namespace vx::core
