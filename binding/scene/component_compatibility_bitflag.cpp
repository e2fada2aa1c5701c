// The Lua class ComponentCompatibilityBitflag: where a kind of component may be attached, as a set
// of bits; the compatibility values are its masks.
#include "binding/foundation/bitflag_members.h"
#include "binding/scene/scene_types.h"

namespace vx::binding {

ClassRecord &component_compatibility_bitflag_class =
    Class<bitflag<core::ComponentCompatibility>, BitflagMembers<core::ComponentCompatibility>::Members>::record;

} // namespace vx::binding
