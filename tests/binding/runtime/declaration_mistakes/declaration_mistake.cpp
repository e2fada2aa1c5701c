// Must not compile: one declaration mistake, chosen by MISTAKE, on a method of one parameter after
// its object.
#include "binding/runtime/class_declaration.h"

namespace mistake {
struct Thing {
	void Set(float) {}
};
} // namespace mistake

namespace vb = vx::binding;

template <> struct vb::Bound<mistake::Thing> : vb::BoundAs<mistake::Thing, "mistake::Thing", "Thing"> {};

#if MISTAKE == 1 // a parameter index past the parameters
using Options = std::tuple<vb::Spell<2, "float">>;
#elif MISTAKE == 2 // one index spelled twice
using Options = std::tuple<vb::Spell<1, "float">, vb::Spell<1, "number">>;
#else              // two defaults for one parameter
using Options = std::tuple<vb::Defaults<1.0f, 2.0f>>;
#endif

template <class Tuple> struct SetMethod;
template <class... O> struct SetMethod<std::tuple<O...>> {
	using type = vb::Method<"Set", &mistake::Thing::Set, O...>;
};

using ThingClass = vb::Class<mistake::Thing, SetMethod<Options>::type>;

vb::ClassRecord &thing_class = ThingClass::record;
