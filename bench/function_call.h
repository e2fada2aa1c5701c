#pragma once

#include "engine/foundation/stored_call.h"

#include <functional>
#include <utility>

namespace vx::bench {

// A function queued as a task and waited for through its future: how the benchmarks run set-up and
// GL work on the task worker that holds a graphics context.
class function_call final : public vx::stored_call_rval<void> {
public:
	explicit function_call(std::function<void()> f) : f(std::move(f)) {}
	void Run() override {
		vx::detail::complete_with(future, [this] { f(); });
	}

private:
	std::function<void()> f;
};

} // namespace vx::bench
