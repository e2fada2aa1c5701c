/*
 * Checks the noise generator by properties that hold for whatever numbers it produces: range,
 * repeatability, continuity, agreement between samplers and finite results for extreme input; a
 * last test pins recorded values. Lists of named lambdas give the samplers one signature per
 * dimension, so a property is written once as a loop over them. Each test builds its own
 * generators, and since the settings live in the generator, a setter has to run before the samples
 * it should affect.
 */
#include "engine/math/fast_noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

using vx::FastNoise;
using Sampler2 = std::function<float(const FastNoise &, float, float)>;
using Sampler3 = std::function<float(const FastNoise &, float, float, float)>;

// The name is printed when a check fails, since a loop over samplers would otherwise not tell
// which one broke.
struct Named2 {
	std::string name;
	Sampler2 sample;
};
struct Named3 {
	std::string name;
	Sampler3 sample;
};

// The coherent samplers, whose neighbouring points give neighbouring values.
std::vector<Named2> Coherent2() {
	return {
	    {"value", [](const FastNoise &n, float x, float y) { return n.GetValue(x, y); }},
	    {"value fractal", [](const FastNoise &n, float x, float y) { return n.GetValueFractal(x, y); }},
	    {"gradient", [](const FastNoise &n, float x, float y) { return n.GetGradient(x, y); }},
	    {"gradient fractal", [](const FastNoise &n, float x, float y) { return n.GetGradientFractal(x, y); }},
	    {"simplex", [](const FastNoise &n, float x, float y) { return n.GetSimplex(x, y); }},
	    {"simplex fractal", [](const FastNoise &n, float x, float y) { return n.GetSimplexFractal(x, y); }},
	};
}
std::vector<Named3> Coherent3() {
	// The 4D sampler is fitted to three coordinates by deriving the fourth as x - y. A step in z
	// therefore leaves the fourth coordinate alone.
	return {
	    {"value", [](const FastNoise &n, float x, float y, float z) { return n.GetValue(x, y, z); }},
	    {"value fractal", [](const FastNoise &n, float x, float y, float z) { return n.GetValueFractal(x, y, z); }},
	    {"gradient", [](const FastNoise &n, float x, float y, float z) { return n.GetGradient(x, y, z); }},
	    {"gradient fractal",
	     [](const FastNoise &n, float x, float y, float z) { return n.GetGradientFractal(x, y, z); }},
	    {"simplex", [](const FastNoise &n, float x, float y, float z) { return n.GetSimplex(x, y, z); }},
	    {"simplex fractal", [](const FastNoise &n, float x, float y, float z) { return n.GetSimplexFractal(x, y, z); }},
	    {"simplex 4D", [](const FastNoise &n, float x, float y, float z) { return n.GetSimplex(x, y, z, x - y); }},
	};
}
// Every sampler bounded to [-1, 1], the incoherent ones included.
std::vector<Named2> Bounded2() {
	// These additions are kept out of the coherent list because they jump: a cell value changes at
	// once at a cell border, and white noise has no relation between neighbours.
	auto list = Coherent2();
	list.push_back({"cell value", [](const FastNoise &n, float x, float y) { return n.GetCellular(x, y); }});
	list.push_back({"white", [](const FastNoise &n, float x, float y) { return n.GetWhiteNoise(x, y); }});
	// Scaling by 100 before the cast keeps nearby samples on different integers; a plain int(x)
	// would send 0.37 and 0.74 both to 0.
	list.push_back({"white int", [](const FastNoise &n, float x, float y) {
		                return n.GetWhiteNoiseInt(int(x * 100), int(y * 100));
	                }});
	return list;
}
std::vector<Named3> Bounded3() {
	auto list = Coherent3();
	list.push_back(
	    {"cell value", [](const FastNoise &n, float x, float y, float z) { return n.GetCellular(x, y, z); }});
	list.push_back({"white", [](const FastNoise &n, float x, float y, float z) { return n.GetWhiteNoise(x, y, z); }});
	list.push_back(
	    {"white 4D", [](const FastNoise &n, float x, float y, float z) { return n.GetWhiteNoise(x, y, z, x + z); }});
	list.push_back({"white int 4D", [](const FastNoise &n, float x, float y, float z) {
		                return n.GetWhiteNoiseInt(int(x * 10), int(y * 10), int(z * 10), 7);
	                }});
	return list;
}

// A generator sampling at frequency 1, so that lattice cells are one unit wide.
FastNoise UnitNoise(int seed = 1337) {
	FastNoise n(seed);
	n.SetFrequency(1);
	return n;
}

TEST(FastNoise, DefaultsAndSeed) {
	FastNoise n;
	EXPECT_EQ(n.GetSeed(), 1337);
	EXPECT_EQ(FastNoise(42).GetSeed(), 42);
	n.SetSeed(-7);
	EXPECT_EQ(n.GetSeed(), -7);
	// The default type is simplex at frequency 0.01.
	EXPECT_EQ(n.GetNoise(10, 20), n.GetSimplex(10, 20));
	// Pins the default frequency of 0.01: 100 and 200 are scaled to 1 and 2, which is where the
	// unit generator with the same seed samples.
	EXPECT_EQ(n.GetSimplex(100, 200), UnitNoise(-7).GetSimplex(1, 2));
}

TEST(FastNoise, EveryBoundedSamplerStaysInRangeAndUsesIt) {
	for (auto interp : {FastNoise::InterpLinear, FastNoise::InterpHermite, FastNoise::InterpQuintic}) {
		for (auto fractal : {FastNoise::FBM, FastNoise::Billow, FastNoise::RigidMulti}) {
			// The seed comes from the two settings, so a failing combination repeats with the same
			// numbers.
			FastNoise n = UnitNoise(interp * 10 + fractal);
			n.SetInterp(interp);
			n.SetFractalType(fractal);
			for (const auto &s : Bounded2()) {
				// Both start outside the permitted range on the wrong side, so the first sample
				// replaces both.
				float low = 2, high = -2;
				for (int i = 0; i < 4000; ++i) {
					// Walks a grid 67 points wide: x runs from -11 to 13.42 and y from 3 to 20.11.
					// The steps are not whole cells, so samples fall at varied places inside them.
					const float v = s.sample(n, float(i % 67) * 0.37f - 11.f, float(i / 67) * 0.29f + 3.f);
					// Written as a condition that must be true, so NaN fails as well. ASSERT ends
					// the test at the first bad sample instead of reporting thousands.
					ASSERT_TRUE(v >= -1.f && v <= 1.f) << s.name << " " << v;
					low = std::min(low, v), high = std::max(high, v);
				}
				// A fault in a scale or a hash shows as a squeezed range.
				EXPECT_GT(high - low, 0.5f) << s.name << " interp " << interp << " fractal " << fractal;
			}
			for (const auto &s : Bounded3()) {
				float low = 2, high = -2;
				for (int i = 0; i < 4000; ++i) {
					// The index is split into three digits, 17 values of x, 16 of y and the rest
					// for z, as 17 * 16 = 272. For i = 300 that gives 11, 1 and 1.
					const float v =
					    s.sample(n, float(i % 17) * 0.41f - 2.f, float(i / 17 % 16) * 0.33f, float(i / 272) * 0.47f);
					ASSERT_TRUE(v >= -1.f && v <= 1.f) << s.name << " " << v;
					low = std::min(low, v), high = std::max(high, v);
				}
				EXPECT_GT(high - low, 0.5f) << s.name << " interp " << interp << " fractal " << fractal;
			}
		}
	}
}

TEST(FastNoise, SameSeedAndSettingsGiveTheSameNumbers) {
	// The second generator starts from another seed on purpose: anything SetSeed left over from
	// seed 5 would make the exact comparisons fail.
	FastNoise a = UnitNoise(99), b = UnitNoise(5);
	b.SetSeed(99);
	for (const auto &s : Bounded3())
		for (int i = 0; i < 200; ++i) {
			const float x = float(i) * 0.731f - 40.f, y = float(i) * 0.117f, z = -float(i) * 0.05f;
			EXPECT_EQ(s.sample(a, x, y, z), s.sample(b, x, y, z)) << s.name;
		}
}

// Sampling reads nothing but the settings and the table: threads share one generator.
TEST(FastNoise, ThreadsSampleOneGeneratorAlike) {
	const FastNoise shared = UnitNoise(21);
	// Takes the output by reference so that each thread fills its own vector; the generator is the
	// only object the threads share. It is const, so only const samplers can be called on it.
	auto fill = [&](std::vector<float> &out) {
		for (int i = 0; i < 2000; ++i)
			out.push_back(shared.GetSimplexFractal(float(i) * 0.1f, float(i) * 0.07f, 1.f) +
			              shared.GetCellular(float(i) * 0.3f, 2.f));
	};
	std::vector<float> a, b, alone;
	// std::thread copies its arguments, so std::ref is needed to reach the vectors themselves.
	std::thread first(fill, std::ref(a)), second(fill, std::ref(b));
	// Both joins have to come before the vectors are read, or the comparison would race with the
	// writers.
	first.join();
	second.join();
	fill(alone);
	EXPECT_EQ(a, alone);
	EXPECT_EQ(b, alone);
}

TEST(FastNoise, AnotherSeedGivesOtherNumbers) {
	FastNoise a = UnitNoise(1), b = UnitNoise(2);
	for (const auto &s : Bounded2()) {
		int differ = 0;
		for (int i = 0; i < 200; ++i) {
			// The offsets keep the first point off the lattice. At (0, 0) gradient noise is 0 for
			// both seeds and would count as equal.
			const float x = float(i) * 0.731f + 0.13f, y = float(i) * 0.317f + 0.21f;
			differ += s.sample(a, x, y) != s.sample(b, x, y);
		}
		// Out of 200 points up to 19 may coincide, as different seeds can still produce the same
		// value by chance.
		EXPECT_GT(differ, 180) << s.name;
	}
}

TEST(FastNoise, CoherentNoiseIsContinuous) {
	for (auto interp : {FastNoise::InterpLinear, FastNoise::InterpHermite, FastNoise::InterpQuintic}) {
		FastNoise n = UnitNoise();
		n.SetInterp(interp);
		// Over a step of 0.001 the limit of 0.1 below corresponds to a slope of 100, which leaves
		// room for the steeper higher octaves while still catching a jump between cells.
		const float step = 1e-3f;
		// A bound on the slope: about 10 for a single octave, doubled per octave (lacunarity 2).
		const float most = 0.1f;
		for (const auto &s : Coherent2())
			for (int i = 0; i < 500; ++i) {
				const float x = float(i) * 0.0731f - 9.f, y = float(i) * 0.0419f + 0.5f;
				EXPECT_LT(std::fabs(s.sample(n, x + step, y) - s.sample(n, x, y)), most) << s.name << " at " << x;
				EXPECT_LT(std::fabs(s.sample(n, x, y + step) - s.sample(n, x, y)), most) << s.name << " at " << y;
			}
		for (const auto &s : Coherent3())
			for (int i = 0; i < 500; ++i) {
				// z falls from 3 to about -3.5, so the walk also crosses zero, where rounding
				// toward zero instead of down would break the cell lookup.
				const float x = float(i) * 0.0731f - 9.f, y = float(i) * 0.0419f, z = 3.f - float(i) * 0.013f;
				EXPECT_LT(std::fabs(s.sample(n, x, y, z + step) - s.sample(n, x, y, z)), most) << s.name;
			}
	}
	FastNoise cells = UnitNoise();
	// Unlike the cell value, the distance to the nearest point has no jump at a cell border,
	// because both points are equally far there. The limit of 0.01 allows a slope of 10.
	cells.SetCellularReturnType(FastNoise::Distance);
	for (int i = 0; i < 500; ++i) {
		const float x = float(i) * 0.0731f, y = float(i) * 0.0419f;
		EXPECT_LT(std::fabs(cells.GetCellular(x + 1e-3f, y) - cells.GetCellular(x, y)), 0.01f);
	}
}

TEST(FastNoise, GradientNoiseVanishesOnTheLatticeAndValueNoiseIgnoresInterpolationThere) {
	FastNoise linear = UnitNoise(), quintic = UnitNoise();
	// Only this generator is given an interpolation; the other keeps its default. The inequality
	// after the loop proves that the two really differ, without which the equal values on the
	// lattice would show nothing.
	linear.SetInterp(FastNoise::InterpLinear);
	for (int x = -5; x <= 5; ++x)
		for (int y = -5; y <= 5; ++y) {
			// On a lattice point the offset to that corner is zero, so its gradient contributes 0,
			// and the other corners have no weight.
			EXPECT_EQ(quintic.GetGradient(float(x), float(y)), 0.f);
			EXPECT_EQ(quintic.GetGradient(float(x), float(y), 2.f), 0.f);
			// Here the interpolation weight is 0 under either curve, so just the corner's own
			// value remains.
			EXPECT_EQ(linear.GetValue(float(x), float(y)), quintic.GetValue(float(x), float(y)));
		}
	EXPECT_NE(linear.GetValue(0.3f, 0.6f), quintic.GetValue(0.3f, 0.6f));
}

TEST(FastNoise, OneOctaveIsTheSingleNoiseShapedByTheFractalType) {
	FastNoise n = UnitNoise();
	n.SetFractalOctaves(1);
	// Fractional coordinates, because on the lattice gradient noise is 0 and the shapes would be
	// tested on that single value.
	const float x = 3.3f, y = -1.7f, z = 0.4f;
	struct Case {
		FastNoise::FractalType type;
		std::function<float(float)> shape;
	};
	// For a single noise value of -0.25 the three shapes give -0.25, then 0.25 * 2 - 1 = -0.5,
	// then 1 - 0.25 = 0.75.
	for (const Case &c : {Case{FastNoise::FBM, [](float v) { return v; }},
	                      Case{FastNoise::Billow, [](float v) { return std::fabs(v) * 2.f - 1.f; }},
	                      Case{FastNoise::RigidMulti, [](float v) { return 1.f - std::fabs(v); }}}) {
		n.SetFractalType(c.type);
		EXPECT_FLOAT_EQ(n.GetValueFractal(x, y), c.shape(n.GetValue(x, y)));
		EXPECT_FLOAT_EQ(n.GetGradientFractal(x, y, z), c.shape(n.GetGradient(x, y, z)));
		EXPECT_FLOAT_EQ(n.GetSimplexFractal(x, y, z), c.shape(n.GetSimplex(x, y, z)));
	}
	// More octaves add detail; none gives 0; a huge count is summed only as far as it matters.
	n.SetFractalType(FastNoise::FBM);
	n.SetFractalOctaves(4);
	const float four = n.GetSimplexFractal(x, y);
	EXPECT_NE(four, n.GetSimplex(x, y));
	n.SetFractalOctaves(0);
	EXPECT_EQ(n.GetSimplexFractal(x, y), 0.f);
	// Running through four billion octaves would effectively hang the test, so finishing at all is
	// part of the check.
	n.SetFractalOctaves(std::numeric_limits<uint32_t>::max());
	// With a gain of 1 the octaves do not fade, so the sum stays within [-1, 1] only if it is
	// scaled by the total weight.
	n.SetFractalGain(1);
	const float many = n.GetValueFractal(x, y, z);
	EXPECT_TRUE(many >= -1.f && many <= 1.f) << many;
}

TEST(FastNoise, GetNoiseFollowsTheNoiseType) {
	FastNoise n(12);
	// A frequency other than 1 is needed to show who applies it: GetNoise scales the coordinates,
	// while GetWhiteNoise does not, so its expected calls multiply by 0.37 themselves.
	n.SetFrequency(0.37f);
	const float x = 5.5f, y = -2.25f, z = 9.f;
	const std::vector<std::pair<FastNoise::NoiseType, std::function<float()>>> cases = {
	    {FastNoise::Value, [&] { return n.GetValue(x, y); }},
	    {FastNoise::ValueFractal, [&] { return n.GetValueFractal(x, y); }},
	    {FastNoise::Gradient, [&] { return n.GetGradient(x, y); }},
	    {FastNoise::GradientFractal, [&] { return n.GetGradientFractal(x, y); }},
	    {FastNoise::Simplex, [&] { return n.GetSimplex(x, y); }},
	    {FastNoise::SimplexFractal, [&] { return n.GetSimplexFractal(x, y); }},
	    {FastNoise::Cellular, [&] { return n.GetCellular(x, y); }},
	    {FastNoise::WhiteNoise, [&] { return n.GetWhiteNoise(x * 0.37f, y * 0.37f); }},
	};
	// The lambdas hold the generator by reference and are called after the type is set, so both
	// sides of the comparison see the same settings.
	for (const auto &[type, expected] : cases) {
		n.SetNoiseType(type);
		EXPECT_EQ(n.GetNoise(x, y), expected()) << type;
	}
	n.SetNoiseType(FastNoise::Gradient);
	EXPECT_EQ(n.GetNoise(x, y, z), n.GetGradient(x, y, z));
	n.SetNoiseType(FastNoise::WhiteNoise);
	EXPECT_EQ(n.GetNoise(x, y, z), n.GetWhiteNoise(x * 0.37f, y * 0.37f, z * 0.37f));
	// A value outside the enumeration yields 0 rather than falling through to one of the samplers.
	n.SetNoiseType(FastNoise::NoiseType(99));
	EXPECT_EQ(n.GetNoise(x, y), 0.f);
	EXPECT_EQ(n.GetNoise(x, y, z), 0.f);
}

TEST(FastNoise, CellularReturnTypesAgree) {
	FastNoise n = UnitNoise();
	for (auto function : {FastNoise::Euclidean, FastNoise::Manhattan, FastNoise::Natural}) {
		n.SetCellularDistanceFunction(function);
		for (int i = 0; i < 100; ++i) {
			const float x = float(i) * 0.37f, y = float(i) * -0.23f;
			// Sets the return type before each sample, so the order in which a macro evaluates its
			// arguments does not matter. The last type stays set in the generator.
			auto at = [&](FastNoise::CellularReturnType type) {
				n.SetCellularReturnType(type);
				return n.GetCellular(x, y);
			};
			// Distances are returned less 1, and adding it back gives the nearest and second
			// nearest distance. With 0.5 and 0.8, the checks below expect 0.3 for the sum, -0.7
			// for the difference, -0.6 for the product and -0.375 for the quotient.
			const float d1 = at(FastNoise::Distance) + 1, d2 = at(FastNoise::Distance2) + 1;
			EXPECT_GE(d1, 0.f);
			EXPECT_LE(d1, d2);
			EXPECT_NEAR(at(FastNoise::Distance2Add), d2 + d1 - 1, 1e-5f);
			EXPECT_NEAR(at(FastNoise::Distance2Sub), d2 - d1 - 1, 1e-5f);
			EXPECT_NEAR(at(FastNoise::Distance2Mul), d2 * d1 - 1, 1e-5f);
			EXPECT_NEAR(at(FastNoise::Distance2Div), d1 / d2 - 1, 1e-5f);
			// No lookup generator is set in this test, and the lookup type then gives the same
			// result as the cell value.
			EXPECT_EQ(at(FastNoise::NoiseLookup), at(FastNoise::CellValue));
		}
	}
	// The cell value is constant inside a cell region and changes between cells.
	n.SetCellularReturnType(FastNoise::CellValue);
	int changes = 0;
	for (int i = 0; i < 400; ++i)
		changes += n.GetCellular(float(i) * 0.05f, 0.5f) != n.GetCellular(float(i + 1) * 0.05f, 0.5f);
	// The walk covers 20 units in 400 steps. A constant value would give no changes and an
	// incoherent one nearly 400, so the two limits rule out both.
	EXPECT_GT(changes, 5);
	EXPECT_LT(changes, 80);
}

TEST(FastNoise, WhiteNoiseHashesTheValuesNotTheFrequency) {
	FastNoise n(3);
	const float a = n.GetWhiteNoise(1.5f, 2.5f);
	n.SetFrequency(123);
	EXPECT_EQ(n.GetWhiteNoise(1.5f, 2.5f), a);
	// Zero and negative zero compare equal but differ in their sign bit, so hashing the raw bits
	// alone would tell them apart.
	EXPECT_EQ(n.GetWhiteNoise(0.f, 1.f), n.GetWhiteNoise(-0.f, 1.f));
	EXPECT_NE(n.GetWhiteNoise(1.f, 2.f), n.GetWhiteNoise(2.f, 1.f));
	EXPECT_NE(n.GetWhiteNoiseInt(1, 2), n.GetWhiteNoiseInt(2, 1));
	// A fourth coordinate of 0 is not the same as having none.
	EXPECT_NE(n.GetWhiteNoiseInt(1, 2, 3), n.GetWhiteNoiseInt(1, 2, 3, 0));
	// No coherence: neighbours spread over the whole range with a mean near 0.
	double sum = 0;
	int positive = 0;
	for (int i = 0; i < 10000; ++i) {
		const float v = n.GetWhiteNoiseInt(i, 0);
		sum += v;
		positive += v > 0;
	}
	// For values spread evenly over [-1, 1] the mean of 10000 has a standard deviation near 0.006,
	// and the count of positives one of 50, so both limits are wide.
	EXPECT_NEAR(sum / 10000, 0.0, 0.05);
	EXPECT_NEAR(positive, 5000, 300);
}

TEST(FastNoise, HostileCoordinatesGiveDefinedResults) {
	const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
	// Converting a float outside the range of int is undefined in C++. 2147483648 is one past the
	// largest int and -2147483904 the next float below the smallest; 16777217 has no float of its
	// own and becomes 16777216.
	const float far[] = {1e30f, -1e30f, 2147483648.f, -2147483904.f, 3.4e38f, 16777217.f};
	for (auto type : {FastNoise::Value, FastNoise::ValueFractal, FastNoise::Gradient, FastNoise::GradientFractal,
	                  FastNoise::Simplex, FastNoise::SimplexFractal, FastNoise::Cellular, FastNoise::WhiteNoise}) {
		FastNoise n = UnitNoise();
		n.SetNoiseType(type);
		for (float c : far) {
			const float v = n.GetNoise(c, 0.5f, c), w = n.GetNoise(0.5f, c);
			EXPECT_TRUE(std::isfinite(v) && std::isfinite(w)) << type << " at " << c;
		}
		// Infinity and NaN would spread through ordinary arithmetic, as infinity minus itself is
		// NaN, so a finite result shows that they are dealt with on the way in.
		for (float c : {inf, -inf, nan}) {
			const float v = n.GetNoise(c, 0.5f, c), w = n.GetNoise(0.5f, c);
			EXPECT_TRUE(std::isfinite(v) && std::isfinite(w)) << type << " at " << c;
		}
	}
	FastNoise n = UnitNoise();
	// GetNoise is called with two or three coordinates only, so the four-dimensional samplers are
	// tried directly.
	EXPECT_TRUE(std::isfinite(n.GetSimplex(inf, nan, 1e30f, -inf)));
	EXPECT_TRUE(std::isfinite(n.GetWhiteNoiseInt(INT32_MIN, INT32_MAX, -1, 0)));
}

// Our own numbers, recorded once: a change to the tables, the hashes or the arithmetic shows here.
TEST(FastNoise, RecordedValues) {
	// The frequency stays at its default of 0.01, so 123 and 456 are sampled at 1.23 and 4.56, off
	// the lattice. The integer white noise takes its coordinates unscaled.
	FastNoise n(1337);
	EXPECT_FLOAT_EQ(n.GetValue(123.f, 456.f), -0.65264481f);
	EXPECT_FLOAT_EQ(n.GetGradient(123.f, 456.f, 789.f), 0.15071492f);
	EXPECT_FLOAT_EQ(n.GetSimplex(123.f, 456.f), 0.12558843f);
	EXPECT_FLOAT_EQ(n.GetSimplex(123.f, 456.f, 789.f, 12.f), 0.1830899f);
	EXPECT_FLOAT_EQ(n.GetSimplexFractal(123.f, 456.f, 789.f), -0.026226576f);
	EXPECT_FLOAT_EQ(n.GetCellular(123.f, 456.f), -0.69411767f);
	EXPECT_FLOAT_EQ(n.GetWhiteNoiseInt(1, 2, 3), 0.56538641f);
}

} // namespace
