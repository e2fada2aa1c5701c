/*
 * Holds the program's two hook functions in atomics and forwards calls to them, answering null or
 * an empty list while they are unset.
 */
#include "binding/frame_renderer_source.h"

#include <atomic>

namespace vx::binding {
namespace {

std::atomic<core::IFrameRenderer *(*)(const char *)> find_renderer{nullptr};
std::atomic<vector<string> (*)()> renderer_names{nullptr};

} // namespace

void SetFrameRendererSource(FrameRendererSource source) {
	find_renderer.store(source.find);
	renderer_names.store(source.names);
}

core::IFrameRenderer *FindFrameRenderer(const char *plugin_name) {
	// Loaded once, so that the pointer tested is the pointer called.
	const auto find = find_renderer.load();
	return find && plugin_name ? find(plugin_name) : nullptr;
}

vector<string> FrameRendererNames() {
	const auto names = renderer_names.load();
	return names ? names() : vector<string>();
}

} // namespace vx::binding
