// The Lua classes FutureBool, FutureFloat, FutureInt, FutureUInt, FutureSize, FutureTime and
// FutureVoid: one family, declared by its value type.
#include "binding/foundation/future_members.h"
#include "binding/foundation/future_types.h"

namespace vx::binding {

ClassRecord *const value_future_classes[7] = {
    &FutureClass<bool>::record,
    &FutureClass<float>::record,
    &FutureClass<int>::record,
    &FutureClass<unsigned int>::record,
    &FutureClass<size_t>::record,
    &FutureClass<vx::time>::record,
    &FutureClass<void>::record,
};

} // namespace vx::binding

namespace vx::binding {
namespace {

const ConstantRecord status_constants[] = {
    IntegerConstant("future_ready", future_ready),
    IntegerConstant("future_timeout", future_timeout),
    IntegerConstant("future_deferred", future_deferred),
};

} // namespace

const NamespaceRecord future_constants{.name = "vx", .constants = status_constants};

} // namespace vx::binding
