// The Lua classes Vector2 and iVector2: one declaration of the two-component vector template,
// bound once over float and once over int. Results are computed in the wrapper: exact comparison,
// and int arithmetic that wraps around instead of saturating.
#include "binding/math/integer_arithmetic.h"
#include "binding/math/math_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/value_conversion.h"

#include <type_traits>

namespace vx::binding {
namespace {

using namespace arithmetic;

template <class T> struct Vector2Of {
	using V = tVector2<T>;

	static V AddVector(const V &v, const V &w) { return {Plus(v.x, w.x), Plus(v.y, w.y)}; }
	static V AddNumber(const V &v, T s) { return {Plus(v.x, s), Plus(v.y, s)}; }
	static V SubVector(const V &v, const V &w) { return {Minus(v.x, w.x), Minus(v.y, w.y)}; }
	static V SubNumber(const V &v, T s) { return {Minus(v.x, s), Minus(v.y, s)}; }
	static V MulVector(const V &v, const V &w) { return {Times(v.x, w.x), Times(v.y, w.y)}; }
	static V MulNumber(const V &v, T s) { return {Times(s, v.x), Times(s, v.y)}; }
	static V MulMatrix3(const V &v, const Matrix3 &m) { return v * m; }
	static V DivVector(const V &v, const V &w, lua_State *L) {
		if constexpr (std::is_integral_v<T>)
			return {Quotient(L, v.x, w.x), Quotient(L, v.y, w.y)};
		else
			return {v.x / w.x, v.y / w.y};
	}
	// Floats multiply by the reciprocal, without a test for zero.
	static V DivNumber(const V &v, T s, lua_State *L) {
		if constexpr (std::is_integral_v<T>) {
			return {Quotient(L, v.x, s), Quotient(L, v.y, s)};
		} else {
			const float f = 1.f / s;
			return {v.x * f, v.y * f};
		}
	}
	static bool Equal(const V &v, const V &w) { return v.x == w.x && v.y == w.y; }

	static T Dot(const V &v, const V &w) { return Plus(Times(v.x, w.x), Times(v.y, w.y)); }
	static T Len2(const V &v) { return Dot(v, v); }
	// The int length is the engine's exact root, truncated, of the squares summed without overflow.
	static T Len(const V &v) {
		if constexpr (std::is_integral_v<T>)
			return v.Len();
		else
			return math::Sqrt(Len2(v));
	}
	static V Normalized(const V &v) { return v.Normalized(); }
	static V Reversed(const V &v) { return {Negated(v.x), Negated(v.y)}; }
	static V Difference(const V &a, const V &b) { return SubVector(b, a); }
	static T Dist2(const V &a, const V &b) { return Len2(Difference(a, b)); }
	static T Dist(const V &a, const V &b) { return Len(Difference(a, b)); }

	// The interface's spellings: numbers of Set and the operators are "float const" or "int const".
	static constexpr auto number = Join<TypeText<T>(), " const">();
	using NumberOperand = Spell<1, number>;

	using Declaration = Class<V,
	                          Constructors<Args<T, T>, Args<>, Args<const V &>>,
	                          Attribute<"x", &V::x>,
	                          Attribute<"y", &V::y>,
	                          Operator<"__eq", &Equal>,
	                          Operators<"__add", Form<&AddVector>, Form<&AddNumber, NumberOperand>>,
	                          Operators<"__sub", Form<&SubVector>, Form<&SubNumber, NumberOperand>>,
	                          Operators<"__mul",
	                                    Form<&MulVector>,
	                                    Form<&MulNumber, NumberOperand, Otherwise>,
	                                    Form<&MulMatrix3, When<Converts<Matrix3>(2)>>>,
	                          Operators<"__div", Form<&DivVector>, Form<&DivNumber, NumberOperand>>,
	                          Method<"Set", &V::Set, Spell<1, number>, Spell<2, number>>,
	                          Method<"Dot", &Dot>,
	                          Method<"Len2", &Len2>,
	                          Method<"Len", &Len>,
	                          Method<"Normalize", &V::Normalize>,
	                          Method<"Normalized", &Normalized>,
	                          Method<"Reversed", &Reversed>,
	                          Static<"Dist2", &Dist2>,
	                          Static<"Dist", &Dist>>;
};

} // namespace

ClassRecord &vector2_class = Vector2Of<float>::Declaration::record;
ClassRecord &ivector2_class = Vector2Of<int>::Declaration::record;

} // namespace vx::binding
