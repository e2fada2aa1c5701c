#pragma once

#include <cstdint>

// Processor counts, computed once per process (the first call logs them at debug level), and the
// process-wide settings that start-up raises and shut-down restores.

namespace vx {

// Physical cores among the processors the process may use.
uint32_t get_system_core_count();
// Hardware threads the process may use; the task system creates this many workers.
uint32_t get_system_thread_count();

// Priority index: 0 idle, 1 below normal, 2 normal, 3 above normal, 4 high, 5 real time. False for
// an index above 5 or when the system refuses.
bool SetProcessPriority(unsigned int index);

// The system timer resolution request of start-up and shut-down; always granted here.
bool BeginTimerPeriod();
bool EndTimerPeriod();

} // namespace vx
