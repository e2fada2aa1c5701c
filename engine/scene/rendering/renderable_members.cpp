#include "engine/scene/rendering/renderable_members.h"

#include "engine/scene/nodes/component.h"

namespace vx::core {

void RenderableMembers::Add(render::IRenderable *renderable, Component *component) {
	if (!renderable)
		return;
	renderable->add_ref();
	if (component)
		component->add_ref();
	auto [found, inserted] = last.try_emplace(renderable, uint32_t(entries.size()));
	const uint32_t previous = inserted ? none : found->second;
	found->second = uint32_t(entries.size());
	entries.push_back({renderable, component, previous});
	++count;
}

bool RenderableMembers::Remove(render::IRenderable *renderable) {
	auto found = last.find(renderable);
	if (found == last.end())
		return false;
	for (uint32_t i = found->second; i != none;) {
		Entry &entry = entries[i];
		i = entry.previous_same;
		entry.previous_same = none;
		if (entry.component)
			entry.component->remove_ref();
		entry.component = nullptr;
		entry.renderable = nullptr;
		--count;
		renderable->remove_ref();
	}
	last.erase(found);
	// Holes past half the list are closed at once, so that a list emptied bit by bit shrinks.
	if (size_t(count) * 2 < entries.size())
		Compact();
	return true;
}

void RenderableMembers::Clear() {
	for (Entry &entry : entries) {
		if (entry.component)
			entry.component->remove_ref();
		if (entry.renderable)
			entry.renderable->remove_ref();
	}
	entries.clear();
	last.clear();
	count = 0;
}

void RenderableMembers::Compact() {
	if (!HasHoles())
		return;
	uint32_t kept = 0;
	for (uint32_t i = 0; i < entries.size(); ++i) {
		Entry entry = entries[i];
		if (!entry.renderable)
			continue;
		// The previous entry of the same renderable has moved already, and the map names it.
		auto found = last.find(entry.renderable);
		entry.previous_same = found->second < i && found->second != none ? found->second : none;
		found->second = kept;
		entries[kept++] = entry;
	}
	entries.resize(kept);
}

} // namespace vx::core
