// The Lua class SurfaceShader: preparing a surface shader from a core shader and reading its draw
// state and variables; indices past the variables give empty names, type 0 and empty hints.
#include "binding/render_system/render_system_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using SS = render::SurfaceShader;
using Index = Spell<1, "uint">;

uint32_t VariableType(const SS &shader, uint32_t index) { return uint32_t(shader.GetVariableType(index)); }

using SurfaceShaderClass = Class<SS,
                                 Method<"Create", &SS::Create>,
                                 Method<"GetSurfaceDrawState", &SS::GetSurfaceDrawState>,
                                 Method<"GetVariableCount", &SS::GetVariableCount>,
                                 Method<"GetVariableName", &SS::GetVariableName, Index>,
                                 Method<"GetVariableType", &VariableType, Index>,
                                 Method<"GetVariableHint", &SS::GetVariableHint, Index>>;

using SurfaceShaderListClass = Class<shared_array_list<SS *>, Constructor<>>;

} // namespace

ClassRecord &surface_shader_class = SurfaceShaderClass::record;
ClassRecord &surface_shader_list_class = SurfaceShaderListClass::record;

} // namespace vx::binding
