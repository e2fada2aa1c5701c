// The Lua class Color. The operators, grey levels and Dist2 compute in the wrapper, in single
// precision and in the order scripts rely on; packing, clamping and Dist call the engine.
#include "binding/math/math_types.h"
#include "binding/runtime/class_declaration.h"

#include <cstdint>

namespace vx::binding {
namespace {

using C = Color;

C AddColor(const C &c, const C &d) { return {c.r + d.r, c.g + d.g, c.b + d.b, c.a + d.a}; }
C AddNumber(const C &c, float k) { return {c.r + k, c.g + k, c.b + k, c.a + k}; }
C SubColor(const C &c, const C &d) { return {c.r - d.r, c.g - d.g, c.b - d.b, c.a - d.a}; }
C SubNumber(const C &c, float k) { return {c.r - k, c.g - k, c.b - k, c.a - k}; }
C MulColor(const C &c, const C &d) { return {c.r * d.r, c.g * d.g, c.b * d.b, c.a * d.a}; }
C MulNumber(const C &c, float k) { return {c.r * k, c.g * k, c.b * k, c.a * k}; }
C DivColor(const C &c, const C &d) { return {c.r / d.r, c.g / d.g, c.b / d.b, c.a / d.a}; }
// The reciprocal once, no test for zero: dividing by 0 gives infinities.
C DivNumber(const C &c, float k) {
	const float f = 1.f / k;
	return {c.r * f, c.g * f, c.b * f, c.a * f};
}
// Exact: a NaN channel equals nothing.
bool Equal(const C &c, const C &d) { return c.r == d.r && c.g == d.g && c.b == d.b && c.a == d.a; }

float Grayscale(const C &c) { return 0.59f * c.g + 0.3f * c.r + 0.11f * c.b; }
float Fastgray(const C &c) { return (c.g + c.r + c.b) * 0.33333334f; }
C ScaleChroma(const C &c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Script numbers for packed colours are read whole and their low 32 bits used, so a value past
// 32 bits wraps as the packed form would rather than saturating.
void FromInteger(C &c, uint64_t n) { c = C::FromInteger(uint32_t(n)); }
uint32_t ARGBtoRGBA(uint64_t v) { return C::ARGBtoRGBA(uint32_t(v)); }

float Dist2(const C &c, const C &d) {
	const float r = d.r - c.r, g = d.g - c.g, b = d.b - c.b, a = d.a - c.a;
	return r * r + g * g + b * b + a * a;
}
float Dist(const C &c, const C &d) { return c.Dist(d); }

// The interface's spellings where they differ from the C++ declaration.
using NumberOperand = Spell<1, "float const">;
using BothColors = When<Converts<C>(2), Converts<C>(3)>;

using ColorClass = Class<C,
                         Constructors<Args<float, float, float, float>, Args<float, float, float>, Args<>>,
                         Attribute<"r", &C::r>,
                         Attribute<"g", &C::g>,
                         Attribute<"b", &C::b>,
                         Attribute<"a", &C::a>,
                         Operator<"__eq", &Equal>,
                         Operators<"__add", Form<&AddColor>, Form<&AddNumber, NumberOperand, Otherwise>>,
                         Operators<"__sub", Form<&SubColor>, Form<&SubNumber, NumberOperand, Otherwise>>,
                         Operators<"__mul", Form<&MulColor>, Form<&MulNumber, NumberOperand, Otherwise>>,
                         Operators<"__div", Form<&DivColor>, Form<&DivNumber, NumberOperand, Otherwise>>,
                         Method<"Set", &C::Set, Defaults<0.f, 0.f, 0.f, 1.f>>,
                         Method<"Grayscale", &Grayscale>,
                         Method<"Fastgray", &Fastgray>,
                         Method<"AsInteger", &C::AsInteger>,
                         Method<"FromInteger", &FromInteger, Spell<1, "uint">>,
                         Method<"ScaleChroma", &ScaleChroma>,
                         Overloads<"Clamped",
                                   Form<Pick<C(float, float) const>(&C::Clamped), Otherwise>,
                                   Form<Pick<C(const C &, const C &) const>(&C::Clamped), BothColors>>,
                         Method<"ClampedMagnitude", &C::ClampedMagnitude>,
                         Static<"ARGBtoRGBA", &ARGBtoRGBA, Spell<0, "uint">>,
                         Static<"Dist2", &Dist2>,
                         Static<"Dist", &Dist>,
                         StaticValue<"Zero", &C::Zero>,
                         StaticValue<"One", &C::One>,
                         StaticValue<"White", &C::White>,
                         StaticValue<"Grey", &C::Grey>,
                         StaticValue<"Black", &C::Black>,
                         StaticValue<"Red", &C::Red>,
                         StaticValue<"Green", &C::Green>,
                         StaticValue<"Blue", &C::Blue>,
                         StaticValue<"Yellow", &C::Yellow>,
                         StaticValue<"Orange", &C::Orange>,
                         StaticValue<"Purple", &C::Purple>,
                         StaticValue<"Transparent", &C::Transparent>>;

} // namespace

ClassRecord &color_class = ColorClass::record;

} // namespace vx::binding
