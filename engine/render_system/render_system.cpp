#include "engine/render_system/render_system.h"

#include <atomic>

namespace vx {
namespace {
std::atomic<render::RenderSystem *> process_render_system{nullptr};
}

render::RenderSystem *GetRenderSystem() { return process_render_system.load(); }
void SetRenderSystem(render::RenderSystem *render_system) { process_render_system.store(render_system); }

} // namespace vx
