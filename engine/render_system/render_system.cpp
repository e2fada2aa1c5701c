#include "engine/render_system/render_system.h"

namespace vx {
render::RenderSystem *g_render_system = nullptr;
}
