/*
 * Collects log messages in two places: a fixed buffer with the latest text, and a queue of entries
 * awaiting delivery. Logging fills both under separate locks and starts the flush timer; flushing
 * takes the queued entries as one batch and emits it to the listeners. The free functions go
 * through the process-wide pointer and do nothing while it is null.
 */
#include "engine/foundation/log.h"
#include "engine/foundation/string.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace vx {

namespace {

std::atomic<log_system *> process_log_system{nullptr};

} // namespace

log_system *GetLogSystem() { return process_log_system.load(); }
void SetLogSystem(log_system *system) { process_log_system.store(system); }

log_system::~log_system() { StopFlushTimer(); }

void log_system::Log(const char *message, const char *level, const char *details) {
	{
		std::lock_guard<critical_section> guard(tail_lock);
		AppendToTail(text_or_empty(message));
		AppendToTail("\n");
	}
	{
		std::lock_guard<critical_section> guard(entry_lock);
		log_entry *entry = entries.push_back(log_entry());
		entry->message = message;
		entry->level = level;
		entry->details = details;
	}
	StartFlushTimer();
}

// Keeps the most recent tail_capacity bytes of everything logged.
void log_system::AppendToTail(const char *text) {
	const uint64_t length = strlen(text);
	const uint64_t n = length < tail_capacity ? length : tail_capacity;
	const uint64_t free = tail_capacity - tail_size;
	// With 8000 bytes held and 500 to add, only 192 are free: the newest 7692 move to the front
	// and the total becomes 8192. A text longer than the buffer keeps nothing old, and only its
	// end is copied.
	if (free < n) {
		const uint64_t kept = tail_capacity - n;
		memmove(tail, tail + (tail_size - kept), kept);
		tail_size = kept;
	}
	memcpy(tail + tail_size, text + (length - n), n);
	tail_size += n;
	tail[tail_size] = 0;
}

void log_system::Flush() {
	std::lock_guard<critical_section> in_order(flush_lock);
	log_queue batch;
	{
		std::lock_guard<critical_section> guard(entry_lock);
		if (entries.empty())
			return;
		// The batch is taken under entry_lock but emitted after its release, so other threads can
		// log while listeners run.
		batch = entries;
		entries.clear(false);
	}
	signal.Emit(batch);
}

void log_system::Shutdown() {
	StopFlushTimer();
	Flush();
	// The flush comes before the disconnect so that pending entries still reach the listeners;
	// entries logged between that flush and this lock are dropped.
	std::lock_guard<critical_section> entries_guard(entry_lock);
	{
		std::lock_guard<critical_section> signal_guard(signal.lock);
		signal.DisconnectAll();
	}
	entries.clear(true);
}

void log(const char *message, const char *prefix, const char *details) {
	if (log_system *system = GetLogSystem())
		system->Log(message, prefix, details);
}
void warn(const char *message, const char *details) { log(message, "warn", details); }
void error(const char *message, const char *details) { log(message, "error", details); }
void debug(const char *message, const char *details) { log(message, "debug", details); }

void FlushLog() {
	if (log_system *system = GetLogSystem())
		system->Flush();
}

} // namespace vx
