// The Lua class FastNoise, the noise generator. Each sampler is one Lua member choosing its form
// by the number of coordinates.
#include "binding/math/math_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using N = FastNoise;

// The samplers as members that change their object, as the interface declares them.
template <float (N::*M)(float, float) const> float At2(N &n, float x, float y) { return (n.*M)(x, y); }
// The full member type in the template parameter does the overload choice: GetNoise exists for two
// and three coordinates, and only the variant with three floats fits M here.
template <float (N::*M)(float, float, float) const> float At3(N &n, float x, float y, float z) {
	// The brackets around n.*M are needed, since a call binds tighter than the member access. M is
	// fixed at compile time, so each instance is an ordinary function whose address a Form can
	// take.
	return (n.*M)(x, y, z);
}
// Used only through Sampler4, that is for GetSimplex and GetWhiteNoise, the two samplers bound
// with a fourth coordinate.
template <float (N::*M)(float, float, float, float) const> float At4(N &n, float x, float y, float z, float w) {
	// The sampler is a const member, so although n is taken as changeable, the wrapper itself
	// alters no setting of the generator.
	return (n.*M)(x, y, z, w);
}
// The integer samplers need their own wrappers, because a pointer to a member taking ints does not
// match the float type that At2 expects. The coordinates stay ints all the way and are never
// rounded through a float.
template <float (N::*M)(int, int) const> float AtInt2(N &n, int x, int y) { return (n.*M)(x, y); }
// The three-coordinate variant of GetWhiteNoiseInt, picked from its overloads by the type of M as
// in At3.
template <float (N::*M)(int, int, int) const> float AtInt3(N &n, int x, int y, int z) { return (n.*M)(x, y, z); }
// The four-coordinate variant. GetWhiteNoiseInt is the only name bound through the AtInt wrappers,
// so its Overloads list is written out in the class and has no alias like Sampler.
template <float (N::*M)(int, int, int, int) const> float AtInt4(N &n, int x, int y, int z, int w) {
	// Coordinates are passed on in the order the script gave them, w last.
	return (n.*M)(x, y, z, w);
}

// Callers write the same member twice, as in Sampler<"GetNoise", &N::GetNoise, &N::GetNoise>: the
// first resolves to the two-float overload and the second to the three-float one, by the types of
// M2 and M3. GetNoise(1, 2) then ends in At2 and GetNoise(1, 2, 3) in At3. A member lacking either
// overload does not compile here.
template <FixedString Name, float (N::*M2)(float, float) const, float (N::*M3)(float, float, float) const>
using Sampler = Overloads<Name, Form<&At3<M3>>, Form<&At2<M2>>>;
// As Sampler, with the same member written three times and resolved to two, three and four floats.
// GetSimplex(1, 2, 3, 4) ends in At4. Use it only for members that have all three overloads; the
// fractal and cellular samplers are bound with Sampler.
template <FixedString Name,
          float (N::*M2)(float, float) const,
          float (N::*M3)(float, float, float) const,
          float (N::*M4)(float, float, float, float) const>
using Sampler4 = Overloads<Name, Form<&At3<M3>>, Form<&At2<M2>>, Form<&At4<M4>>>;

using FastNoiseClass = Class<N,
                             Constructors<Args<int>, Args<>>,
                             Method<"SetSeed", &N::SetSeed>,
                             Method<"GetSeed", &N::GetSeed>,
                             Method<"SetFrequency", &N::SetFrequency>,
                             Method<"SetInterp", &N::SetInterp>,
                             Method<"SetNoiseType", &N::SetNoiseType>,
                             Method<"SetFractalOctaves", &N::SetFractalOctaves>,
                             Method<"SetFractalLacunarity", &N::SetFractalLacunarity>,
                             Method<"SetFractalGain", &N::SetFractalGain>,
                             Method<"SetFractalType", &N::SetFractalType>,
                             Method<"SetCellularDistanceFunction", &N::SetCellularDistanceFunction>,
                             Method<"SetCellularReturnType", &N::SetCellularReturnType>,
                             Sampler<"GetNoise", &N::GetNoise, &N::GetNoise>,
                             Sampler<"GetValue", &N::GetValue, &N::GetValue>,
                             Sampler<"GetValueFractal", &N::GetValueFractal, &N::GetValueFractal>,
                             Sampler<"GetGradient", &N::GetGradient, &N::GetGradient>,
                             Sampler<"GetGradientFractal", &N::GetGradientFractal, &N::GetGradientFractal>,
                             Sampler4<"GetSimplex", &N::GetSimplex, &N::GetSimplex, &N::GetSimplex>,
                             Sampler<"GetSimplexFractal", &N::GetSimplexFractal, &N::GetSimplexFractal>,
                             Sampler<"GetCellular", &N::GetCellular, &N::GetCellular>,
                             Sampler4<"GetWhiteNoise", &N::GetWhiteNoise, &N::GetWhiteNoise, &N::GetWhiteNoise>,
                             Overloads<"GetWhiteNoiseInt",
                                       Form<&AtInt3<&N::GetWhiteNoiseInt>>,
                                       Form<&AtInt2<&N::GetWhiteNoiseInt>>,
                                       Form<&AtInt4<&N::GetWhiteNoiseInt>>>,
                             Constant<"Value", N::Value>,
                             Constant<"ValueFractal", N::ValueFractal>,
                             Constant<"Gradient", N::Gradient>,
                             Constant<"GradientFractal", N::GradientFractal>,
                             Constant<"Simplex", N::Simplex>,
                             Constant<"SimplexFractal", N::SimplexFractal>,
                             Constant<"Cellular", N::Cellular>,
                             Constant<"WhiteNoise", N::WhiteNoise>,
                             Constant<"InterpLinear", N::InterpLinear>,
                             Constant<"InterpHermite", N::InterpHermite>,
                             Constant<"InterpQuintic", N::InterpQuintic>,
                             Constant<"FBM", N::FBM>,
                             Constant<"Billow", N::Billow>,
                             Constant<"RigidMulti", N::RigidMulti>,
                             Constant<"Euclidean", N::Euclidean>,
                             Constant<"Manhattan", N::Manhattan>,
                             Constant<"Natural", N::Natural>,
                             Constant<"CellValue", N::CellValue>,
                             Constant<"NoiseLookup", N::NoiseLookup>,
                             Constant<"Distance", N::Distance>,
                             Constant<"Distance2", N::Distance2>,
                             Constant<"Distance2Add", N::Distance2Add>,
                             Constant<"Distance2Sub", N::Distance2Sub>,
                             Constant<"Distance2Mul", N::Distance2Mul>,
                             Constant<"Distance2Div", N::Distance2Div>>;

} // namespace

// Naming the record here instantiates the whole class description, so a member above that does not
// fit its wrapper fails to compile in this file. Other files can refer to the record through this
// reference without knowing the long Class type.
ClassRecord &fast_noise_class = FastNoiseClass::record;

} // namespace vx::binding
