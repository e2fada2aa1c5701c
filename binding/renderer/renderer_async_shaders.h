#pragma once

// The GpuRendererAsync members that load, free and make current GPU shaders and set the values of
// their variables by name; each name is looked up on the rendering worker when the call runs.

#include "binding/math/math_types.h"
#include "binding/renderer/renderer_shaders.h"
#include "binding/renderer/renderer_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {

using GpuRendererAsyncShaders =
    Family<Overloads<"LoadShader", Form<&renderer_shaders::LoadFile<gpu::RendererAsync>, Defaults<true>>>,
           RendererShaderUse<gpu::RendererAsync>,
           Method<"GetShader", &gpu::RendererAsync::GetShader>,
           // A number always sets an int (truncated); the float form is listed, never chosen.
           Overloads<"SetShaderValue",
                     Form<Pick<void(const char *, int32_t)>(&gpu::RendererAsync::SetShaderValue), Otherwise>,
                     Listed<"(char const *,float)">,
                     Form<Pick<void(const char *, const Matrix3 &)>(&gpu::RendererAsync::SetShaderValue),
                          When<ConvertsOrNil<Matrix3>(3)>>,
                     Form<Pick<void(const char *, const Matrix4 &)>(&gpu::RendererAsync::SetShaderValue),
                          When<Converts<Matrix4>(3)>>>,
           Method<"SetShaderTexture", &gpu::RendererAsync::SetShaderTexture>>;

} // namespace vx::binding
