// The Lua class Matrix44, the 4x4 matrix of projections: elements copied in and out by rows and
// columns (indices above 3 refused), the general inverse, and the engine's identity.
#include "binding/math/math_types.h"
#include "binding/math/matrix_index.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/value_conversion.h"

namespace vx::binding {
namespace {

using M = Matrix44;
using Index = Spell<1, "uint">;

using Matrix44Class = Class<M,
                            Constructor<>,
                            Method<"Set", &M::Set>,
                            Method<"GetRow", &GetChecked<3, &M::GetRow>, Index>,
                            Method<"SetRow", &SetChecked<3, &M::SetRow, Vector4Arg>, Index>,
                            Method<"GetColumn", &GetChecked<3, &M::GetColumn>, Index>,
                            Method<"SetColumn", &SetChecked<3, &M::SetColumn, Vector4Arg>, Index>,
                            Method<"Inverse", &M::Inverse>,
                            StaticValue<"Identity", &M::Identity>>;

} // namespace

ClassRecord &matrix44_class = Matrix44Class::record;

} // namespace vx::binding
