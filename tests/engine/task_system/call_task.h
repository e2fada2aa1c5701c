#pragma once

// A task that runs a function; shared by the task system's tests.

#include "engine/task_system/task.h"

#include <functional>
#include <utility>

namespace task_test {

class call : public vx::task {
public:
	explicit call(std::function<void()> body) : body(std::move(body)) {}
	void Run() override { body(); }

private:
	std::function<void()> body;
};

} // namespace task_test
