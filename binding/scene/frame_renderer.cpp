// The Lua class IFrameRenderer: a plug-in's frame renderer, as GetFrameRenderer hands it out with
// one reference held by the box. Scripts initialise it before installing it.
#include "binding/render_system/render_system_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/scene/scene_types.h"

namespace vx::binding {
namespace {

using FrameRendererClass = Class<core::IFrameRenderer, Method<"Initialize", &core::IFrameRenderer::Initialize>>;

} // namespace

ClassRecord &frame_renderer_class = FrameRendererClass::record;

} // namespace vx::binding
