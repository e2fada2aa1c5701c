// Must not compile: Spell<1, ...> given twice.
#include "binding/runtime/class_declaration.h"

namespace mistake {
struct Thing {
	void Set(float) {}
};
} // namespace mistake

namespace vb = vx::binding;

template <> struct vb::Bound<mistake::Thing> : vb::BoundAs<mistake::Thing, "mistake::Thing", "Thing"> {};

using ThingClass =
    vb::Class<mistake::Thing, vb::Method<"Set", &mistake::Thing::Set, vb::Spell<1, "float">, vb::Spell<1, "number">>>;

// Naming record makes the compiler instantiate ThingClass, and with it the doubled Spell<1>; the
// alias above, on its own, need not instantiate anything.
vb::ClassRecord &thing_class = ThingClass::record;
