// Must not compile: Two default values for a method of one parameter after its object.
#include "binding/runtime/class_declaration.h"

namespace mistake {
struct Thing {
	void Set(float) {}
};
} // namespace mistake

namespace vb = vx::binding;

template <> struct vb::Bound<mistake::Thing> : vb::BoundAs<mistake::Thing, "mistake::Thing", "Thing"> {};

using ThingClass = vb::Class<mistake::Thing, vb::Method<"Set", &mistake::Thing::Set, vb::Defaults<1.0f, 2.0f>>>;

vb::ClassRecord &thing_class = ThingClass::record;
