/*
 * Both macros test their expression in place and call AssertFailed only when it is false, handing
 * over its source text and location.
 */
#pragma once

// Assertions report a broken invariant (log flushed, text with the call stack to stderr) and let
// execution continue.

namespace vx {

void AssertFailed(const char *file, int line, const char *function, const char *expression, const char *detail);

} // namespace vx

// The do/while (0) makes the macro a single statement, so it fits an unbraced if/else. Since
// execution goes on after a failure, the code that follows still runs with the condition false.
#define VX_ASSERT(expression)                                                                                          \
	do {                                                                                                               \
		if (!(expression))                                                                                             \
			::vx::AssertFailed(__FILE__, __LINE__, __PRETTY_FUNCTION__, #expression, nullptr);                         \
	} while (0)

// The detail is evaluated only on failure, so it must not carry side effects the caller relies on.
#define VX_ASSERT_MSG(expression, detail)                                                                              \
	do {                                                                                                               \
		if (!(expression))                                                                                             \
			::vx::AssertFailed(__FILE__, __LINE__, __PRETTY_FUNCTION__, #expression, (detail));                        \
	} while (0)
