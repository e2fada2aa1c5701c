#pragma once

#include <cstddef>
#include <cstdint>

// The parts of the call-stack capture that the crash handler uses from inside a signal handler:
// they neither allocate nor lock beyond what the system's unwinder and loader do.
namespace vx::callstack_detail {

constexpr int max_frames = 128;

// Program counters from the caller of WalkCallstack outward, at most max_frames; with a context the
// walk starts at the context's program counter. Answers the count.
int WalkCallstack(uint64_t *pcs, const void *context);

// The raw (mangled) name of the function holding pc into buffer; empty when unknown.
void RawSymbolName(uint64_t pc, char *buffer, size_t size);

// Loads the unwinder now, so that a later walk inside a signal handler does not have to.
void PrepareCallstackWalk();

} // namespace vx::callstack_detail
