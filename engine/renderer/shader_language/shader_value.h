#pragma once

#include "engine/foundation/string.h"
#include "engine/renderer/shader_language/shader_type.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace vx::core {

// A value of the shader language: up to four 32-bit components read by type, or a texture path.
class ShaderValue {
	template <class T, size_t N> std::array<T, N> Get() const {
		std::array<T, N> out;
		std::memcpy(out.data(), components, sizeof(T) * N);
		return out;
	}
	template <class T> void Set(std::initializer_list<T> values) {
		std::memcpy(components, values.begin(), sizeof(T) * values.size());
	}

public:
	int32_t GetInt() const { return int32_t(components[0]); }
	std::array<int32_t, 2> GetInt2() const { return Get<int32_t, 2>(); }
	std::array<int32_t, 3> GetInt3() const { return Get<int32_t, 3>(); }
	std::array<int32_t, 4> GetInt4() const { return Get<int32_t, 4>(); }
	uint32_t GetUnsigned() const { return components[0]; }
	std::array<uint32_t, 2> GetUnsigned2() const { return Get<uint32_t, 2>(); }
	std::array<uint32_t, 3> GetUnsigned3() const { return Get<uint32_t, 3>(); }
	std::array<uint32_t, 4> GetUnsigned4() const { return Get<uint32_t, 4>(); }
	float GetFloat() const { return Get<float, 1>()[0]; }
	std::array<float, 2> GetFloat2() const { return Get<float, 2>(); }
	std::array<float, 3> GetFloat3() const { return Get<float, 3>(); }
	std::array<float, 4> GetFloat4() const { return Get<float, 4>(); }
	const string &GetPath() const { return path; }

	void SetInt(int32_t x) { Set<int32_t>({x}); }
	void SetInt2(int32_t x, int32_t y) { Set<int32_t>({x, y}); }
	void SetInt3(int32_t x, int32_t y, int32_t z) { Set<int32_t>({x, y, z}); }
	void SetInt4(int32_t x, int32_t y, int32_t z, int32_t w) { Set<int32_t>({x, y, z, w}); }
	void SetUnsigned(uint32_t x) { Set<uint32_t>({x}); }
	void SetUnsigned2(uint32_t x, uint32_t y) { Set<uint32_t>({x, y}); }
	void SetUnsigned3(uint32_t x, uint32_t y, uint32_t z) { Set<uint32_t>({x, y, z}); }
	void SetUnsigned4(uint32_t x, uint32_t y, uint32_t z, uint32_t w) { Set<uint32_t>({x, y, z, w}); }
	void SetFloat(float x) { Set<float>({x}); }
	void SetFloat2(float x, float y) { Set<float>({x, y}); }
	void SetFloat3(float x, float y, float z) { Set<float>({x, y, z}); }
	void SetFloat4(float x, float y, float z, float w) { Set<float>({x, y, z, w}); }
	void SetPath(const string &value) { path = value; }

	// The raw words, as the GPU side uploads them.
	const uint32_t *GetComponents() const { return components; }

private:
	uint32_t components[4] = {0, 0, 0, 0};
	string path;
};

// How a texture variable samples: wrap u, v, w in bits 0-5 (0 clamp, 1 repeat, 2 mirrored repeat),
// bits 6-7 free, minification filter in bits 8-11, magnification filter in bits 12-15.
struct SamplerState {
	enum Wrap : uint8_t { Clamp = 0, Repeat = 1, Mirror = 2 };
	enum Filter : uint8_t { Nearest = 0, Linear = 1, Trilinear = 2, Anisotropic = 3 };

	uint16_t bits = 0x1100;

	uint32_t GetWrapU() const { return bits & 3u; }
	uint32_t GetWrapV() const { return (bits >> 2) & 3u; }
	uint32_t GetWrapW() const { return (bits >> 4) & 3u; }
	uint32_t GetMinFilter() const { return (bits >> 8) & 15u; }
	uint32_t GetMagFilter() const { return (bits >> 12) & 15u; }
	void SetWrapU(uint32_t wrap) { bits = uint16_t((bits & ~0x3u) | (wrap & 3u)); }
	void SetWrapV(uint32_t wrap) { bits = uint16_t((bits & ~0xCu) | ((wrap & 3u) << 2)); }
	void SetWrapW(uint32_t wrap) { bits = uint16_t((bits & ~0x30u) | ((wrap & 3u) << 4)); }
	void SetMinFilter(uint32_t filter) { bits = uint16_t((bits & ~0x0F00u) | ((filter & 15u) << 8)); }
	void SetMagFilter(uint32_t filter) { bits = uint16_t((bits & ~0xF000u) | ((filter & 15u) << 12)); }
	// Equal wraps and filters; bits 6-7 are not compared.
	bool SamplesLike(const SamplerState &other) const { return (bits & 0xFF3Fu) == (other.bits & 0xFF3Fu); }
};

// Reads the text form of a value of the type into out; false (out unchanged) when the text is not
// one. With raw_path the whole text is a texture path, else the path is written in double quotes.
// An empty text succeeds and leaves out unchanged.
bool ParseShaderValue(const string &text, ShaderValue &out, uint32_t type, bool raw_path);
// The text form that ParseShaderValue reads back.
string ShaderValueToString(const ShaderValue &value, uint32_t type, bool raw_path);

} // namespace vx::core
