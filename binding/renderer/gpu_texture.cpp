// The Lua class GpuTexture: a texture's size, and its formats, anti-aliasing modes and usages as
// constants.
#include "binding/renderer/renderer_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using T = gpu::Texture;

using GpuTextureClass = Class<T,
                              Method<"GetWidth", &T::GetWidth>,
                              Method<"GetHeight", &T::GetHeight>,
                              Method<"GetRect", &T::GetRect>,
                              Constant<"RGBA8", T::RGBA8>,
                              Constant<"BGRA8", T::BGRA8>,
                              Constant<"RGBA16", T::RGBA16>,
                              Constant<"RGBAF", T::RGBAF>,
                              Constant<"Depth", T::Depth>,
                              Constant<"DepthF", T::DepthF>,
                              Constant<"R8", T::R8>,
                              Constant<"R16", T::R16>,
                              Constant<"InvalidFormat", T::InvalidFormat>,
                              Constant<"NoAA", T::NoAA>,
                              Constant<"MSAA2x", T::MSAA2x>,
                              Constant<"MSAA4x", T::MSAA4x>,
                              Constant<"MSAA8x", T::MSAA8x>,
                              Constant<"MSAA16x", T::MSAA16x>,
                              Constant<"AALast", T::AALast>,
                              Constant<"IsRenderTarget", T::IsRenderTarget>,
                              Constant<"IsShaderResource", T::IsShaderResource>,
                              Constant<"UsageDefault", T::UsageDefault>>;

} // namespace

// The list has three size getters and no constructor, in contrast to GpuShaderList, which declares
// one. Formats, anti-aliasing modes and usages all land in one class table, so a name may occur
// only once across the three groups. The values come from the engine's enumerators and follow them
// on rebuilding; the quoted names are what scripts depend on. The getters are bound directly as
// member pointers, so their results are whatever the texture itself reports.
ClassRecord &gpu_texture_class = GpuTextureClass::record;

} // namespace vx::binding
