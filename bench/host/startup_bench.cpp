// Wall time of `morvane -e ""` (start-up, one empty chunk, shut-down) against the bare LuaJIT
// program. Their ratio is the figure to watch (target: at most 3). The program links LuaJIT's
// archive; the bare program linked the same way shows how much of the gap that leaves. A script
// that opens a renderer on a window, on SDL's offscreen driver, shows what the window stack costs
// once it is needed.
// MORVANE_BENCH_PROGRAM runs another build of the program (an earlier one, to compare) instead.
// Beside the wall time, each case reports the CPU time and the page faults of its runs (from the
// children's resource usage), which move far less than wall time on a loaded machine.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// The environment of every run: the caller's, on the offscreen video driver with a private
// runtime folder, so that the window script needs no display.
char **environ_of_runs = [] {
	static char runtime[] = "/tmp/morvane-bench-XXXXXX";
	if (mkdtemp(runtime))
		setenv("XDG_RUNTIME_DIR", runtime, 1);
	setenv("SDL_VIDEODRIVER", "offscreen", 1);
	setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
	return environ;
}();

char *Program() {
	static char built[] = MORVANE_PROGRAM;
	char *other = getenv("MORVANE_BENCH_PROGRAM");
	return other && *other ? other : built;
}

// What one run of the program used.
struct RunUsage {
	double cpu_seconds = 0;
	double faults = 0;
};

// Runs the program with its output discarded; false when it could not run or failed.
bool RunProgram(const char *path, char *const arguments[], RunUsage &usage) {
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
	pid_t pid = 0;
	const int failed = posix_spawn(&pid, path, &actions, nullptr, arguments, environ_of_runs);
	posix_spawn_file_actions_destroy(&actions);
	if (failed)
		return false;
	int status = 0;
	struct rusage used = {};
	if (wait4(pid, &status, 0, &used) != pid)
		return false;
	usage.cpu_seconds += double(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
	                     double(used.ru_utime.tv_usec + used.ru_stime.tv_usec) * 1e-6;
	usage.faults += double(used.ru_minflt + used.ru_majflt);
	return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void RunEach(benchmark::State &state, const char *path, char *const arguments[]) {
	RunUsage usage;
	for (auto _ : state)
		if (!RunProgram(path, arguments, usage)) {
			state.SkipWithError("the program failed");
			break;
		}
	// Per run: CPU milliseconds of the program (user and system) and its page faults.
	state.counters["cpu_ms"] = benchmark::Counter(usage.cpu_seconds * 1e3, benchmark::Counter::kAvgIterations);
	state.counters["faults"] = benchmark::Counter(usage.faults, benchmark::Counter::kAvgIterations);
}

void BM_MorvaneEmptyChunk(benchmark::State &state) {
	char option[] = "-e", code[] = "";
	char *const arguments[] = {Program(), option, code, nullptr};
	RunEach(state, Program(), arguments);
}
BENCHMARK(BM_MorvaneEmptyChunk)->Unit(benchmark::kMillisecond)->UseRealTime();

// Brings in the window stack: a window, a GL context and one frame shown.
void BM_MorvaneOpensRenderer(benchmark::State &state) {
	char option[] = "-e";
	char code[] = "local renderer = vx.EglRenderer() assert(renderer:Open(64, 64)) renderer:ShowFrame()";
	char *const arguments[] = {Program(), option, code, nullptr};
	RunEach(state, Program(), arguments);
}
BENCHMARK(BM_MorvaneOpensRenderer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareLuaJITEmptyChunk(benchmark::State &state) {
	char program[] = MINIMAL_LUA_PROGRAM;
	char *const arguments[] = {program, nullptr};
	RunEach(state, program, arguments);
}
BENCHMARK(BM_BareLuaJITEmptyChunk)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareLuaJITArchiveEmptyChunk(benchmark::State &state) {
	char program[] = MINIMAL_LUA_ARCHIVE_PROGRAM;
	char *const arguments[] = {program, nullptr};
	RunEach(state, program, arguments);
}
BENCHMARK(BM_BareLuaJITArchiveEmptyChunk)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
