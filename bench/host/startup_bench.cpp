// Wall time of `morvane -e ""` (start-up, one empty chunk, shut-down) against the bare LuaJIT
// program. Their ratio is the figure to watch (target: at most 5).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// Runs the program with its output discarded; false when it could not run or failed.
bool RunProgram(const char *path, char *const arguments[]) {
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
	pid_t pid = 0;
	const int failed = posix_spawn(&pid, path, &actions, nullptr, arguments, environ);
	posix_spawn_file_actions_destroy(&actions);
	if (failed)
		return false;
	int status = 0;
	waitpid(pid, &status, 0);
	return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void RunEach(benchmark::State &state, const char *path, char *const arguments[]) {
	for (auto _ : state)
		if (!RunProgram(path, arguments)) {
			state.SkipWithError("the program failed");
			break;
		}
}

void BM_MorvaneEmptyChunk(benchmark::State &state) {
	char program[] = MORVANE_PROGRAM, option[] = "-e", code[] = "";
	char *const arguments[] = {program, option, code, nullptr};
	RunEach(state, program, arguments);
}
BENCHMARK(BM_MorvaneEmptyChunk)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareLuaJITEmptyChunk(benchmark::State &state) {
	char program[] = MINIMAL_LUA_PROGRAM;
	char *const arguments[] = {program, nullptr};
	RunEach(state, program, arguments);
}
BENCHMARK(BM_BareLuaJITEmptyChunk)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
