#pragma once

// Coherent noise: value, gradient (Perlin), simplex, cellular (Worley) and white noise, with
// fractal sums of the first three. Every result depends only on the seed, the settings and the
// point, computed in single precision without library transcendentals, so a seed gives the same
// numbers on every machine.
//
// Ranges: value, gradient, simplex (and their fractal forms), white noise and the cellular cell
// value lie in [-1, 1]. The cellular distance returns are distances minus one and may exceed 1.
// Coordinates that are not finite (or overflow once scaled) sample at 0: results are always numbers.

#include <cstdint>

namespace vx {

class FastNoise {
public:
	enum NoiseType : int32_t {
		Value = 0,
		ValueFractal = 1,
		Gradient = 2,
		GradientFractal = 3,
		Simplex = 4,
		SimplexFractal = 5,
		Cellular = 6,
		WhiteNoise = 7
	};
	enum Interp : int32_t { InterpLinear = 0, InterpHermite = 1, InterpQuintic = 2 };
	enum FractalType : int32_t { FBM = 0, Billow = 1, RigidMulti = 2 };
	enum CellularDistanceFunction : int32_t { Euclidean = 0, Manhattan = 1, Natural = 2 };
	enum CellularReturnType : int32_t {
		CellValue = 0,
		NoiseLookup = 1, // no look-up generator exists: answers as CellValue
		Distance = 2,
		Distance2 = 3,
		Distance2Add = 4,
		Distance2Sub = 5,
		Distance2Mul = 6,
		Distance2Div = 7
	};

	// Octaves beyond this many are not summed: their amplitude is long past a float's precision,
	// and a script's huge count would otherwise stall the sampler.
	static constexpr uint32_t kMaxSummedOctaves = 64;

	explicit FastNoise(int seed = 1337);

	// Rebuilds the permutation table, so every later result depends on the new seed.
	void SetSeed(int seed);
	int GetSeed() const { return seed_; }

	void SetFrequency(float frequency) { frequency_ = frequency; }
	void SetInterp(Interp interp) { interp_ = interp; }
	void SetNoiseType(NoiseType type) { noise_type_ = type; }
	void SetFractalOctaves(uint32_t octaves) { octaves_ = octaves; }
	void SetFractalLacunarity(float lacunarity) { lacunarity_ = lacunarity; }
	void SetFractalGain(float gain) { gain_ = gain; }
	void SetFractalType(FractalType type) { fractal_type_ = type; }
	void SetCellularDistanceFunction(CellularDistanceFunction function) { distance_function_ = function; }
	void SetCellularReturnType(CellularReturnType type) { return_type_ = type; }

	// The noise of the type set by SetNoiseType; an unknown type gives 0.
	float GetNoise(float x, float y) const;
	float GetNoise(float x, float y, float z) const;

	// Each sampler scales the point by the frequency first, except the white noise ones.
	float GetValue(float x, float y) const;
	float GetValue(float x, float y, float z) const;
	float GetValueFractal(float x, float y) const;
	float GetValueFractal(float x, float y, float z) const;
	float GetGradient(float x, float y) const;
	float GetGradient(float x, float y, float z) const;
	float GetGradientFractal(float x, float y) const;
	float GetGradientFractal(float x, float y, float z) const;
	float GetSimplex(float x, float y) const;
	float GetSimplex(float x, float y, float z) const;
	float GetSimplex(float x, float y, float z, float w) const;
	float GetSimplexFractal(float x, float y) const;
	float GetSimplexFractal(float x, float y, float z) const;
	float GetCellular(float x, float y) const;
	float GetCellular(float x, float y, float z) const;

	// A hash of the coordinates' bit patterns and the seed: no coherence between neighbours.
	float GetWhiteNoise(float x, float y) const;
	float GetWhiteNoise(float x, float y, float z) const;
	float GetWhiteNoise(float x, float y, float z, float w) const;
	float GetWhiteNoiseInt(int x, int y) const;
	float GetWhiteNoiseInt(int x, int y, int z) const;
	float GetWhiteNoiseInt(int x, int y, int z, int w) const;

private:
	// Unscaled single-octave forms; o varies the hash per octave.
	float SingleValue(uint32_t o, float x, float y) const;
	float SingleValue(uint32_t o, float x, float y, float z) const;
	float SingleGradient(uint32_t o, float x, float y) const;
	float SingleGradient(uint32_t o, float x, float y, float z) const;
	float SingleSimplex(uint32_t o, float x, float y) const;
	float SingleSimplex(uint32_t o, float x, float y, float z) const;
	float SingleSimplex(uint32_t o, float x, float y, float z, float w) const;
	float SingleCellular(float x, float y) const;
	float SingleCellular(float x, float y, float z) const;

	template <class Single> float Fractal(Single single) const;
	float Interpolate(float t) const;
	float CellularResult(float d1, float d2, uint32_t nearest_hash) const;

	uint32_t Hash(uint32_t o, uint32_t x, uint32_t y) const;
	uint32_t Hash(uint32_t o, uint32_t x, uint32_t y, uint32_t z) const;
	uint32_t Hash(uint32_t o, uint32_t x, uint32_t y, uint32_t z, uint32_t w) const;
	uint32_t Permuted(uint32_t i) const { return perm_[i & 255u]; }

	int seed_ = 1337;
	float frequency_ = 0.01f;
	Interp interp_ = InterpQuintic;
	NoiseType noise_type_ = Simplex;
	uint32_t octaves_ = 3;
	float lacunarity_ = 2.0f;
	float gain_ = 0.5f;
	FractalType fractal_type_ = FBM;
	CellularDistanceFunction distance_function_ = Euclidean;
	CellularReturnType return_type_ = CellValue;
	uint8_t perm_[256];
};

} // namespace vx
