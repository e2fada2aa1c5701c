#pragma once

#include <cstdint>

namespace vx::core {

// Changes whenever where a renderable's bounds come from may have changed: a scene's commit that
// ran queued changes (components, transforms and geometries come and go only there), a skeleton
// allocated or freed, a geometry set outside a scene, a scene's end. The culling keeps shortcuts
// to those sources while it reads the same.
uint32_t GetRenderLayoutStamp();
void ChangeRenderLayoutStamp();

} // namespace vx::core
