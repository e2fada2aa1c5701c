#pragma once

#include <cstdint>

namespace vx {

// Moves on whenever a thread's current GL context may have changed without the code that made it
// current knowing: a window destroyed (SDL lets go of the context current on it), a context made
// or deleted (a new context may take a deleted one's address). A thread that remembers which
// context it made current trusts that memory only while the epoch is the one it read then.
uint32_t GetGlBindingEpoch();
void AdvanceGlBindingEpoch();

} // namespace vx
