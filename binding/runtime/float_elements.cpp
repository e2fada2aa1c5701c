#include "binding/runtime/float_elements.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vx::binding {
namespace {

// LuaJIT keeps a table's integer keys 0 to size - 1 in one array of 8-byte slots, slot k for key
// k. A number sits in its slot as the double itself; every other value (nil, strings, tables...)
// is tagged in the space of NaNs. So a slot that does not read as NaN holds that number. Where the
// array pointer and its size live in the table's header depends on the build (64-bit or 32-bit GC
// references): the candidates below are checked once against tables built through the Lua API,
// and without a match every element goes through the API.
struct TableLayout {
	size_t array_at; // offset of the array's address
	bool wide_array; // the address is 64 bits wide (else 32)
	size_t size_at;  // offset of the 32-bit slot count
};

constexpr TableLayout kCandidates[] = {{16, true, 48}, {8, false, 24}};

struct ArrayView {
	const unsigned char *slots = nullptr;
	uint32_t size = 0;

	bool Holds(uint32_t key) const { return key < size; }
	double At(uint32_t key) const {
		double value;
		std::memcpy(&value, slots + size_t(key) * 8, sizeof value);
		return value;
	}
};

ArrayView View(const void *table, const TableLayout &layout) {
	const auto *header = static_cast<const unsigned char *>(table);
	ArrayView view;
	if (layout.wide_array) {
		uint64_t address;
		std::memcpy(&address, header + layout.array_at, sizeof address);
		view.slots = reinterpret_cast<const unsigned char *>(uintptr_t(address));
	} else {
		uint32_t address;
		std::memcpy(&address, header + layout.array_at, sizeof address);
		view.slots = reinterpret_cast<const unsigned char *>(uintptr_t(address));
	}
	std::memcpy(&view.size, header + layout.size_at, sizeof view.size);
	if (!view.slots)
		view.size = 0;
	return view;
}

double ProbeValue(int n, int key) { return 0.375 + key * 3.25 - n * 1024.0; }

// A table made with room for n array elements, 1 to n numbers except the keys in others, which
// hold a string, a boolean and a table in turn; left on the stack.
void PushProbe(lua_State *L, int n, int others_from) {
	lua_createtable(L, n, 0);
	for (int key = 1; key <= n; ++key) {
		switch (key < others_from ? 3 : key % 3) {
		case 0: lua_pushliteral(L, "12"); break;
		case 1: lua_pushboolean(L, 1); break;
		case 2: lua_newtable(L); break;
		default: lua_pushnumber(L, ProbeValue(n, key)); break;
		}
		lua_rawseti(L, -2, key);
	}
}

// Whether the layout reads each probe's numbers exactly and sees its other values (and its unused
// slot 0) as NaN. The array cannot have fewer slots than elements, nor many more than asked.
bool Matches(lua_State *L, const TableLayout &layout) {
	for (int n : {5, 67, 300}) {
		const int others_from = n / 2;
		PushProbe(L, n, others_from);
		const ArrayView view = View(lua_topointer(L, -1), layout);
		bool same = view.slots && view.size > uint32_t(n) && view.size <= uint32_t(2 * n + 2) && std::isnan(view.At(0));
		for (int key = 1; same && key <= n; ++key) {
			const double slot = view.At(uint32_t(key));
			same = key < others_from ? std::bit_cast<uint64_t>(slot) == std::bit_cast<uint64_t>(ProbeValue(n, key))
			                         : std::isnan(slot);
		}
		lua_pop(L, 1);
		if (!same)
			return false;
	}
	return true;
}

// The layout of this process's LuaJIT, or null; found at the first read.
const TableLayout *FoundLayout(lua_State *L) {
	static const TableLayout *const found = [L]() -> const TableLayout * {
		if (!lua_checkstack(L, 4))
			return nullptr;
		for (const TableLayout &layout : kCandidates) {
			// The first probe's array is small enough to sit right behind its header, so a wrong
			// layout's reads stay inside that one allocation and go no further once it fails; an
			// array address is only followed once the size read beside it also fits.
			if (Matches(L, layout))
				return &layout;
		}
		return nullptr;
	}();
	return found;
}

void Store(void *out, uint32_t i, float value) { std::memcpy(static_cast<char *>(out) + size_t(i) * 4, &value, 4); }

// Runs of this many slots are converted together.
constexpr uint32_t kRun = 8;

// Slots key to key + kRun - 1 (all inside the array) as floats from out when none of them is NaN;
// false, with nothing written, otherwise. The same conversion as a cast per slot, four vector steps
// where the processor has them.
bool ConvertPlainRun(const ArrayView &view, uint32_t key, void *out) {
#if defined(__SSE2__)
	const double *slots = reinterpret_cast<const double *>(view.slots + size_t(key) * 8);
	const __m128d a = _mm_loadu_pd(slots), b = _mm_loadu_pd(slots + 2);
	const __m128d c = _mm_loadu_pd(slots + 4), d = _mm_loadu_pd(slots + 6);
	const __m128d nan = _mm_or_pd(_mm_or_pd(_mm_cmpunord_pd(a, a), _mm_cmpunord_pd(b, b)),
	                              _mm_or_pd(_mm_cmpunord_pd(c, c), _mm_cmpunord_pd(d, d)));
	if (_mm_movemask_pd(nan))
		return false;
	_mm_storeu_ps(static_cast<float *>(out), _mm_movelh_ps(_mm_cvtpd_ps(a), _mm_cvtpd_ps(b)));
	_mm_storeu_ps(static_cast<float *>(out) + 4, _mm_movelh_ps(_mm_cvtpd_ps(c), _mm_cvtpd_ps(d)));
	return true;
#else
	float converted[kRun];
	bool plain = true;
	for (uint32_t j = 0; j < kRun; ++j) {
		const double slot = view.At(key + j);
		plain &= !std::isnan(slot);
		converted[j] = static_cast<float>(slot);
	}
	if (plain)
		std::memcpy(out, converted, sizeof converted);
	return plain;
#endif
}

float OneElement(lua_State *L, int idx, uint32_t key) {
	lua_rawgeti(L, idx, int(key));
	const float value = static_cast<float>(lua_tonumber(L, -1));
	lua_pop(L, 1);
	return value;
}

} // namespace

void PrepareFloatElements(lua_State *L) { FoundLayout(L); }

void ReadFloatElementsOneByOne(lua_State *L, int idx, void *out, uint32_t count) {
	if (idx < 0 && idx > LUA_REGISTRYINDEX)
		idx = lua_gettop(L) + idx + 1;
	for (uint32_t i = 0; i < count; ++i)
		Store(out, i, OneElement(L, idx, i + 1));
}

void ReadFloatElements(lua_State *L, int idx, void *out, uint32_t count) {
	if (idx < 0 && idx > LUA_REGISTRYINDEX)
		idx = lua_gettop(L) + idx + 1;
	const TableLayout *layout = lua_istable(L, idx) ? FoundLayout(L) : nullptr;
	if (!layout) {
		ReadFloatElementsOneByOne(L, idx, out, count);
		return;
	}
	const void *table = lua_topointer(L, idx);
	ArrayView view = View(table, *layout);
	// Runs of kRun elements inside the array are converted together when none of them is NaN; any
	// other run goes element by element.
	for (uint32_t i = 0; i < count;) {
		if (count - i >= kRun && view.Holds(i + kRun) &&
		    ConvertPlainRun(view, i + 1, static_cast<char *>(out) + size_t(i) * 4)) {
			i += kRun;
			continue;
		}
		for (const uint32_t end = count - i >= kRun ? i + kRun : count; i < end; ++i) {
			const uint32_t key = i + 1;
			const double slot = view.Holds(key) ? view.At(key) : NAN;
			if (!std::isnan(slot)) {
				Store(out, i, static_cast<float>(slot));
				continue;
			}
			// Not a plain number, or past the array: the API's answer. Nothing here runs Lua code or
			// allocates, but the view is taken again rather than trusted across the calls.
			Store(out, i, OneElement(L, idx, key));
			view = View(table, *layout);
		}
	}
}

} // namespace vx::binding
