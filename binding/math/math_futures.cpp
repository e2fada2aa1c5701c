// The Lua classes FutureVector2, FutureiVector2, FutureVector3, FutureMatrix4 and FuturefRect:
// get gives a new copy of the value, owned by its box.
#include "binding/foundation/future_members.h"
#include "binding/math/math_future_types.h"

namespace vx::binding {

ClassRecord *const math_future_classes[5] = {
    &FutureClass<Vector2>::record,
    &FutureClass<iVector2>::record,
    &FutureClass<Vector3>::record,
    &FutureClass<Matrix4>::record,
    &FutureClass<fRect>::record,
};

namespace {

ClassRecord *const classes[] = {math_future_classes[0],
                                math_future_classes[1],
                                math_future_classes[2],
                                math_future_classes[3],
                                math_future_classes[4],
                                math_signal_classes[0],
                                math_signal_classes[1]};

} // namespace

const NamespaceRecord math_futures_part{.name = "vx", .classes = classes};

} // namespace vx::binding
