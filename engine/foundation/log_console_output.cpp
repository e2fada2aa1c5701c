#include "engine/foundation/log.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace vx {

namespace {

std::atomic<int> output_level_mask{6};
std::atomic<bool> output_is_detailed{false};

// Unknown levels (no level, or a prefix such as a machine name) pass every mask but 0.
int LevelBit(const string &level) {
	if (level == "warn")
		return LogLevelWarning;
	if (level == "error")
		return LogLevelError;
	if (level == "debug")
		return LogLevelDebug;
	return 0xffff;
}

void Write(const string &text) {
	if (!text.empty())
		fwrite(text.c_str(), 1, strlen(text.c_str()), stdout);
}

} // namespace

void SetDefaultLogOutputLevelMask(int mask) { output_level_mask = mask; }
void SetDefaultLogOutputIsDetailed(bool is_detailed) { output_is_detailed = is_detailed; }

void log_system::DefaultOutput(const log_queue &entries) {
	const int mask = output_level_mask;
	const bool detailed = output_is_detailed;
	for (const log_entry &entry : entries) {
		if ((LevelBit(entry.level) & mask) == 0)
			continue;
		if (!entry.level.empty()) {
			Write(entry.level);
			fputs(": ", stdout);
		}
		Write(entry.message);
		// A level with no message still ends its line, so the next entry starts on its own.
		if (!entry.level.empty() || !entry.message.empty())
			fputc('\n', stdout);
		if (detailed && !entry.details.empty()) {
			fputs("Details:\n", stdout);
			Write(entry.details);
			fputc('\n', stdout);
		}
	}
	// Pipes are fully buffered: without this a captured output could end mid-batch.
	fflush(stdout);
}

void log_system::ConnectDefaultOutput() {
	if (log_system *system = GetLogSystem())
		system->signal.Connect(DefaultOutput);
}

} // namespace vx
