#pragma once

#include <cstddef>

namespace vx {

// Opens a system library by its soname (privately, every symbol bound at once) and finds the
// named entry points in it. On failure logs `failure` with the loader's reason (or the missing
// entry point's name) and answers false, and no address may be used. The library is never closed.
bool OpenSystemLibrary(const char *soname, const char *failure, const char *const names[], void *addresses[],
                       size_t count);

} // namespace vx

// Declares a table of entry points of a library, typed after the library's own declarations,
// and `Resolve(table, soname, failure)` filling it (left untouched on failure). ENTRY_POINTS(X)
// applies X(name) to each entry point.
#define VX_SYSTEM_LIBRARY_TABLE(Table, ENTRY_POINTS)                                                                   \
	struct Table {                                                                                                     \
		ENTRY_POINTS(VX_SYSTEM_LIBRARY_FIELD)                                                                          \
	};                                                                                                                 \
	inline bool Resolve(Table &table, const char *soname, const char *failure) {                                       \
		const char *const names[] = {ENTRY_POINTS(VX_SYSTEM_LIBRARY_NAME)};                                            \
		constexpr size_t count = sizeof names / sizeof names[0];                                                       \
		void *addresses[count] = {};                                                                                   \
		if (!vx::OpenSystemLibrary(soname, failure, names, addresses, count))                                          \
			return false;                                                                                              \
		size_t at = 0;                                                                                                 \
		ENTRY_POINTS(VX_SYSTEM_LIBRARY_STORE)                                                                          \
		return true;                                                                                                   \
	}
#define VX_SYSTEM_LIBRARY_FIELD(name) decltype(&::name) name;
#define VX_SYSTEM_LIBRARY_NAME(name) #name,
#define VX_SYSTEM_LIBRARY_STORE(name) table.name = reinterpret_cast<decltype(&::name)>(addresses[at++]);

namespace vx {

// The table of a library opened on its first use: resolved once per process, null (after one log
// line) when the library or an entry point is missing.
template <class Table> const Table *LoadedOnce(const char *soname, const char *failure) {
	static const Table *const library = [&]() -> const Table * {
		static Table found;
		return Resolve(found, soname, failure) ? &found : nullptr;
	}();
	return library;
}

} // namespace vx
