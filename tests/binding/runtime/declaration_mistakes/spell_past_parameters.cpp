// Must not compile: Spell<2, ...> on a method of one parameter after its object.
#include "binding/runtime/class_declaration.h"

namespace mistake {
struct Thing {
	void Set(float) {}
};
} // namespace mistake

namespace vb = vx::binding;

template <> struct vb::Bound<mistake::Thing> : vb::BoundAs<mistake::Thing, "mistake::Thing", "Thing"> {};

using ThingClass = vb::Class<mistake::Thing, vb::Method<"Set", &mistake::Thing::Set, vb::Spell<2, "float">>>;

vb::ClassRecord &thing_class = ThingClass::record;
