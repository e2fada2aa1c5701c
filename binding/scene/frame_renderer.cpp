// The Lua class IFrameRenderer: a plug-in's frame renderer, as GetFrameRenderer hands it out with
// one reference held by the box. Scripts only pass it on; its members are the shared object's.
#include "binding/runtime/class_declaration.h"
#include "binding/scene/scene_types.h"

namespace vx::binding {

ClassRecord& frame_renderer_class = Class<core::IFrameRenderer>::record;

} // namespace vx::binding
