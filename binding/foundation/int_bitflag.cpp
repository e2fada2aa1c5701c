// The Lua class IntBitflag: a 32-bit set of flag bits.
#include "binding/foundation/bitflag_members.h"
#include "binding/foundation/foundation_types.h"

namespace vx::binding {

ClassRecord &int_bitflag_class = Class<bitflag<int>, BitflagMembers<int>::Members>::record;

} // namespace vx::binding
