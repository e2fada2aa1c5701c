#pragma once

// The process's log as a test sees it, and a wait with a generous deadline.

#include "engine/foundation/log.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vx::test {

// The process's log, recorded under a lock: the timer thread flushes it too.
class LockedLog {
public:
	LockedLog() {
		vx::SetLogSystem(&system);
		system.signal.Connect(this, &LockedLog::Record);
	}
	~LockedLog() { vx::SetLogSystem(nullptr); }
	std::vector<std::string> Take() {
		vx::FlushLog();
		std::lock_guard<std::mutex> held(lock);
		return std::exchange(lines, {});
	}

private:
	void Record(const vx::log_queue &batch) {
		std::lock_guard<std::mutex> held(lock);
		for (const vx::log_entry &entry : batch)
			lines.push_back(std::string(entry.level.text()) + "|" + entry.message.text());
	}

	std::mutex lock;
	std::vector<std::string> lines;
	vx::log_system system;
};

// True once the condition holds; false when it has not within a generous deadline. The step, when
// given, runs before every test of the condition.
inline bool Eventually(const std::function<bool()> &condition, const std::function<void()> &step = {}) {
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
	for (;;) {
		if (step)
			step();
		if (condition())
			return true;
		if (std::chrono::steady_clock::now() > deadline)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
}

} // namespace vx::test
