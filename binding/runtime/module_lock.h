#pragma once

// The lock of the one-time construction of the type tables, apart from type_info.h: every wrapper
// includes that header, and only the runtime's own sources take the lock.

#include <mutex>

namespace vx::binding {

// Serialises the one-time construction of the tables (recursive: the steps nest).
std::recursive_mutex &ModuleLock();

} // namespace vx::binding
