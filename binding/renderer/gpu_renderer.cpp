// The Lua class GpuRenderer: the renderer's methods, which run at once on the calling thread (the
// one that holds its graphics context), in families declared apart, and its enumerations as
// constants.
#include "binding/renderer/renderer_capture.h"
#include "binding/renderer/renderer_lifecycle.h"
#include "binding/renderer/renderer_render_targets.h"
#include "binding/renderer/renderer_resources.h"
#include "binding/renderer/renderer_shaders.h"
#include "binding/renderer/renderer_states.h"
#include "binding/renderer/renderer_textures.h"
#include "binding/renderer/renderer_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using R = gpu::Renderer;

using GpuRendererConstants = Family<Constant<"BlitTextureBackgroundDefault", R::BlitTextureBackgroundDefault>,
                                    Constant<"BlitTextureBackgroundNoDataCopy", R::BlitTextureBackgroundNoDataCopy>,
                                    Constant<"FillSolid", R::FillSolid>,
                                    Constant<"FillWireframe", R::FillWireframe>,
                                    Constant<"FillLast", R::FillLast>,
                                    Constant<"CullFront", R::CullFront>,
                                    Constant<"CullBack", R::CullBack>,
                                    Constant<"CullLast", R::CullLast>,
                                    Constant<"DepthNever", R::DepthNever>,
                                    Constant<"DepthLess", R::DepthLess>,
                                    Constant<"DepthEqual", R::DepthEqual>,
                                    Constant<"DepthLessEqual", R::DepthLessEqual>,
                                    Constant<"DepthGreater", R::DepthGreater>,
                                    Constant<"DepthNotEqual", R::DepthNotEqual>,
                                    Constant<"DepthGreaterEqual", R::DepthGreaterEqual>,
                                    Constant<"DepthAlways", R::DepthAlways>,
                                    Constant<"DepthFuncLast", R::DepthFuncLast>,
                                    Constant<"BlendZero", R::BlendZero>,
                                    Constant<"BlendOne", R::BlendOne>,
                                    Constant<"BlendSrcAlpha", R::BlendSrcAlpha>,
                                    Constant<"BlendOneMinusSrcAlpha", R::BlendOneMinusSrcAlpha>,
                                    Constant<"BlendDstAlpha", R::BlendDstAlpha>,
                                    Constant<"BlendOneMinusDstAlpha", R::BlendOneMinusDstAlpha>,
                                    Constant<"BlendLast", R::BlendLast>,
                                    Constant<"ClearColor", R::ClearColor>,
                                    Constant<"ClearDepth", R::ClearDepth>,
                                    Constant<"ClearAll", R::ClearAll>>;

using GpuRendererClass = Class<R,
                               GpuRendererLifecycle,
                               GpuRendererStates,
                               GpuRendererShaders,
                               GpuRendererResources,
                               GpuRendererCapture,
                               GpuRendererRenderTargets,
                               GpuRendererTextures,
                               GpuRendererConstants>;

} // namespace

// The record joins eight families: seven declared in the included headers, and the constants
// above. A new renderer method belongs in the family that fits it, while a new enumerator is
// listed here. Each constant takes its value from the engine's enumerator, so renumbering the
// engine carries through on rebuilding, whereas changing the quoted name breaks scripts that use
// it. EglRenderer has this class as its base but declares NoBaseConstants, so scripts read values
// such as ClearAll or DepthLess from GpuRenderer even when their renderer object is an
// EglRenderer.
ClassRecord &gpu_renderer_class = GpuRendererClass::record;

} // namespace vx::binding
