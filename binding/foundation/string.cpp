// The Lua class string: the engine's text as an object. It has no members; scripts meet it as the
// value of engine attributes, and text otherwise crosses as Lua strings.
#include "binding/foundation/foundation_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using StringClass = Class<string, Constructor<>>;

} // namespace

ClassRecord &string_class = StringClass::record;

} // namespace vx::binding
