#pragma once

#include "engine/foundation/critical_section.h"
#include "engine/foundation/signal.h"
#include "engine/foundation/string.h"
#include "engine/foundation/vector.h"

#include <atomic>
#include <cstdint>

// Engine log: callers append entries without waiting; the entries reach the listeners in batches
// (every 5 ms from the timer thread, or at once through FlushLog).
namespace vx {

enum LogLevel {
	LogLevelMessage = 1,
	LogLevelWarning = 2,
	LogLevelError = 4,
	LogLevelDebug = 8,
	LogLevelAll = 255,
};

struct log_entry {
	string message;
	string level; // "warn", "error", "debug" or any prefix text; empty when none
	string details;
};

// One batch, in logging order.
using log_queue = vector<log_entry>;

class log_system {
public:
	static constexpr uint64_t tail_capacity = 8192;

	log_system() = default;
	// The process's log system is never deleted; others (tests) stop their flush timer first.
	~log_system();
	log_system(const log_system &) = delete;
	log_system &operator=(const log_system &) = delete;

	// Texts are NUL-terminated UTF-8; null counts as empty.
	void Log(const char *message, const char *level, const char *details);
	// Hands the pending entries to the listeners on the calling thread.
	void Flush();
	// Removes the flush timer, flushes, then drops every listener: later entries reach no one.
	void Shutdown();

	// The last messages logged, for crash reports; NUL-terminated.
	const char *GetTail() const { return tail; }
	uint64_t GetTailSize() const { return tail_size; }

	// Connects the console output to the process's log system.
	static void ConnectDefaultOutput();
	// The console output: level filter, then stdout.
	static void DefaultOutput(const log_queue &entries);

	// Listeners receive every flushed batch on the flushing thread, in the order the entries were
	// logged; only the flush lock is held, so a listener may log and flush.
	Signal1<const log_queue &> signal;

private:
	void AppendToTail(const char *text);
	void StartFlushTimer();
	void StopFlushTimer();

	// Held from taking a batch to handing it on, so that two flushing threads (the timer and an
	// explicit flush) cannot deliver batches out of order.
	critical_section flush_lock;
	critical_section entry_lock;
	log_queue entries;
	critical_section tail_lock;
	char tail[tail_capacity + 1] = {};
	uint64_t tail_size = 0;
	enum class flush_timer_step { none, registering, registered, removed };
	// Removed is for good.
	std::atomic<flush_timer_step> flush_timer_state{flush_timer_step::none};
	void *flush_timer = nullptr;
};

// The process's log system, created by start-up; null before (logging then does nothing).
log_system *GetLogSystem();
void SetLogSystem(log_system *system);

// Texts are NUL-terminated UTF-8; null means no text.
void log(const char *message, const char *prefix = nullptr, const char *details = nullptr);
void warn(const char *message, const char *details = nullptr);
void error(const char *message, const char *details = nullptr);
void debug(const char *message, const char *details = nullptr);

// Hands the pending entries to the listeners now, on the calling thread.
void FlushLog();

// Console output settings (process-wide): level mask 6 and not detailed by default.
void SetDefaultLogOutputLevelMask(int mask);
void SetDefaultLogOutputIsDetailed(bool is_detailed);

} // namespace vx
