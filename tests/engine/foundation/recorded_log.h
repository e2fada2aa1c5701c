#pragma once

// A log that records what it is given, for tests that check what the engine logs.

#include "engine/foundation/log.h"
#include "engine/foundation/string.h"

#include <string>
#include <utility>
#include <vector>

namespace vx::test {

inline std::string Text(const string &text) { return text.text(); }

// The process log for as long as it lives; keeps one "level|message" line per entry, in logging
// order.
class RecordedLog {
public:
	RecordedLog() {
		SetLogSystem(&system);
		system.signal.Connect(this, &RecordedLog::Record);
	}
	~RecordedLog() { SetLogSystem(nullptr); }
	RecordedLog(const RecordedLog &) = delete;
	RecordedLog &operator=(const RecordedLog &) = delete;

	// The lines logged since the last Take.
	std::vector<std::string> Take() {
		FlushLog();
		return std::exchange(entries, {});
	}
	// The lines logged since the last Take that start with the text.
	std::vector<std::string> Take(const std::string &start) {
		std::vector<std::string> found;
		for (std::string &line : Take())
			if (line.starts_with(start))
				found.push_back(std::move(line));
		return found;
	}
	// Every line not taken yet, kept for the next call.
	const std::vector<std::string> &All() {
		FlushLog();
		return entries;
	}

private:
	void Record(const log_queue &batch) {
		for (const log_entry &entry : batch)
			entries.push_back(Text(entry.level) + "|" + Text(entry.message));
	}

	log_system system;
	std::vector<std::string> entries;
};

} // namespace vx::test
