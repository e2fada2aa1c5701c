// The Lua classes fRect and iRect: one declaration of the rectangle template, bound over float
// and over int. The members compute in the wrapper so that int coordinates wrap around instead of
// overflowing, and an int division by zero raises a Lua error.
#include "binding/math/integer_arithmetic.h"
#include "binding/math/math_types.h"
#include "binding/runtime/class_declaration.h"

#include <type_traits>

namespace vx::binding {
namespace {

using namespace arithmetic;

template <class T> struct RectOf {
	using R = Rect<T>;

	static T Width(const R &r) { return Minus(r.ex, r.sx); }
	static T Height(const R &r) { return Minus(r.ey, r.sy); }
	static void SetWidth(R &r, T w) { r.ex = Plus(r.sx, w); }
	static void SetHeight(R &r, T h) { r.ey = Plus(r.sy, h); }
	static R Offset(const R &r, T dx, T dy) { return {Plus(r.sx, dx), Plus(r.sy, dy), Plus(r.ex, dx), Plus(r.ey, dy)}; }
	static R Grow(const R &r, T k) { return {Minus(r.sx, k), Minus(r.sy, k), Plus(r.ex, k), Plus(r.ey, k)}; }
	static R Cropped(const R &r, T a, T b, T c, T d) {
		return {Plus(r.sx, a), Plus(r.sy, b), Minus(r.ex, c), Minus(r.ey, d)};
	}
	static bool FitsInside(const R &r, const R &o) { return Width(r) <= Width(o) && Height(r) <= Height(o); }
	static R FromWidthHeight(T x, T y, T w, T h) { return {x, y, Plus(x, w), Plus(y, h)}; }
	static R Scaled(const R &r, T k) { return {Times(r.sx, k), Times(r.sy, k), Times(r.ex, k), Times(r.ey, k)}; }
	// Floats multiply by the reciprocal (a zero divisor gives infinities); ints divide each value.
	static R Divided(const R &r, T k, lua_State *L) {
		if constexpr (std::is_integral_v<T>) {
			return {Quotient(L, r.sx, k), Quotient(L, r.sy, k), Quotient(L, r.ex, k), Quotient(L, r.ey, k)};
		} else {
			const T f = T(1) / k;
			return {r.sx * f, r.sy * f, r.ex * f, r.ey * f};
		}
	}

	using Declaration = Class<
	    R,
	    Constructors<Args<const R &>, Args<T, T, T, T>, Args<T, T>, Args<>>,
	    Attribute<"sx", &R::sx>,
	    Attribute<"sy", &R::sy>,
	    Attribute<"ex", &R::ex>,
	    Attribute<"ey", &R::ey>,
	    Operator<"__mul", &Scaled>,
	    Operator<"__div", &Divided>,
	    Method<"GetWidth", &Width>,
	    Method<"GetHeight", &Height>,
	    Method<"SetWidth", &SetWidth>,
	    Method<"SetHeight", &SetHeight>,
	    Overloads<"Set", Form<Pick<void(T, T, T, T)>(&R::Set)>, Form<Pick<void(T, T)>(&R::Set), Defaults<T(0), T(0)>>>,
	    Method<"Inside", &R::Inside>,
	    Method<"FitsInside", &FitsInside>,
	    Method<"Intersects", &R::Intersects>,
	    Method<"Intersection", &R::Intersection>,
	    Method<"Grow", &Grow>,
	    Method<"Offset", &Offset>,
	    Method<"Cropped", &Cropped>,
	    Static<"FromWidthHeight", &FromWidthHeight>>;
};

} // namespace

ClassRecord &frect_class = RectOf<float>::Declaration::record;
ClassRecord &irect_class = RectOf<int32_t>::Declaration::record;

} // namespace vx::binding
