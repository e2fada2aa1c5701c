// Reading a whole host file from a script: the bound Filesystem (FileLoad into a blob, and
// FileToString) and the host-file driver's own FileLoad, against Lua's own
// io.open(path):read('*a') of the same file, alternated in one Lua state. Files of 160 KiB, 1.6 MiB
// and 16 MiB show how the cost grows with the size; each call reads the file once, after the
// garbage of the read before it is collected. Counters: time per read of each and the ratio
// FileLoad / io.open.

#include "../alternating_loops.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <lua.hpp>
#include <string>
#include <unistd.h>

extern "C" int luaopen_vx(lua_State *L);

namespace bench {
namespace {

// A temporary file of the size, filled with non-zero bytes so that every reader takes it whole.
std::string MakeFile(size_t size) {
	char name[] = "/tmp/morvane_bench_XXXXXX";
	const int fd = mkstemp(name);
	if (fd < 0)
		return {};
	std::string block(65536, 'x');
	for (size_t left = size; left > 0;) {
		const size_t n = left < block.size() ? left : block.size();
		if (write(fd, block.data(), n) != static_cast<ssize_t>(n))
			break;
		left -= n;
	}
	close(fd);
	return name;
}

void ReadWholeFile(benchmark::State &state) {
	const size_t size = static_cast<size_t>(state.range(1)) * 1024;
	const std::string path = MakeFile(size);
	if (path.empty()) {
		state.SkipWithError("cannot make the temporary file");
		return;
	}
	lua_State *L = luaL_newstate();
	luaL_openlibs(L);
	luaopen_vx(L);
	lua_pop(L, 1);
	const std::string setup =
	    "driver = vx.StdFileDriver(); fs = vx.Filesystem(); fs:Mount(driver, '@host/'); path = '" + path + "'";
	if (luaL_dostring(L, setup.c_str())) {
		state.SkipWithError(lua_tostring(L, -1));
	} else {
		RunAlternating(
		    state, L,
		    {{"filesystem_load",
		      "local ok, blob for i = 1, ... do ok, blob = fs:FileLoad('@host/' .. path) end assert(ok) return blob"},
		     {"io_open",
		      "local s for i = 1, ... do local f = io.open(path, 'rb') s = f:read('*a') f:close() end return s"},
		     {"filesystem_string", "local s for i = 1, ... do s = fs:FileToString('@host/' .. path) end return s"},
		     {"driver_load",
		      "local ok, blob for i = 1, ... do ok, blob = driver:FileLoad(path) end assert(ok) return blob"}},
		    true);
		state.counters["bytes"] = static_cast<double>(size);
	}
	lua_close(L);
	std::remove(path.c_str());
}

// One read per call (the first argument); the second is the file's size in KiB.
BENCHMARK(ReadWholeFile)->UseManualTime()->Args({1, 160})->Args({1, 1600})->Args({1, 16384});

} // namespace
} // namespace bench
