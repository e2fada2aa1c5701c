// The Lua class RenderableSystem: the scene system that draws the scene's renderables through the
// render system, by a task on the renderer's worker (the default) or at once. Immediate draws show
// in the frame after the next commit; the frame renderer is the default one unless a plug-in's is
// installed.
#include "binding/render_system/render_system_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/scene/scene_component_types.h"

namespace vx::binding {
namespace {

using core::RenderableSystem;
using render::RenderSystem;

using RenderableSystemClass = Class<RenderableSystem,
                                    Constructors<Args<RenderSystem *, bool>, Args<RenderSystem *>>,
                                    Method<"Render", &RenderableSystem::Render>,
                                    Method<"SetDebugRenderPassShader",
                                           &RenderableSystem::SetDebugRenderPassShader,
                                           Defaults<render::RenderPass::ShaderCount>>,
                                    Method<"DrawBuffers",
                                           &RenderableSystem::DrawBuffers,
                                           Spell<1, "uint">,
                                           Defaults<gpu::ValueUShort, gpu::PrimitiveTriangle>>,
                                    Method<"DrawGeometry", &RenderableSystem::DrawGeometry>,
                                    Method<"SetFrameRenderer", &RenderableSystem::SetFrameRenderer>>;

} // namespace

ClassRecord &renderable_system_class = RenderableSystemClass::record;

} // namespace vx::binding
