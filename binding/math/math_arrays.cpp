// The math array classes a script can make empty: no function takes them (functions exchange
// tables of values instead), so each class is its constructor alone.
#include "binding/math/math_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

template <class C> using Empty = Class<C, Constructor<>>;

} // namespace

ClassRecord *const math_array_classes[6] = {
    &Empty<array<Color>>::record,
    &Empty<array<Vector2>>::record,
    &Empty<array<Vector3>>::record,
    &Empty<array<Vector4>>::record,
    &Empty<array<Matrix4>>::record,
    &Empty<array<MinMax>>::record,
};

} // namespace vx::binding
