#pragma once

#include "engine/foundation/string.h"
#include "engine/foundation/vector.h"

#include <cstdint>

namespace vx {

struct CallstackFrame {
	uint64_t address = 0; // program counter of the frame
	string symbol;        // empty when unknown
	string file;          // "Missing" when unknown
	uint32_t line = 0;    // 0 when unknown
};

// Innermost frame first.
using Callstack = vector<CallstackFrame>;

// Fills the stack with the caller's frames, minus skip more. With a processor context (a crash
// context of the platform) the walk starts at the context's program counter instead.
void CaptureCallstack(Callstack &stack, int skip, const void *context = nullptr);

// One line per frame: "- file:line in symbol (#address)".
string FormatCallstack(const Callstack &stack);

} // namespace vx
