// The Lua classes fPoint and iPoint: one declaration of the plain point template, bound over
// float and over int. Points have no operators: == is the runtime's identity comparison.
#include "binding/math/math_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

template <class T> struct PointOf {
	using P = Point<T>;
	using Declaration = Class<P,
	                          Constructors<Args<T, T>, Args<>>,
	                          Attribute<"x", &P::x>,
	                          Attribute<"y", &P::y>,
	                          Method<"Set", &P::Set>>;
};

} // namespace

ClassRecord &fpoint_class = PointOf<float>::Declaration::record;
ClassRecord &ipoint_class = PointOf<int32_t>::Declaration::record;

} // namespace vx::binding
