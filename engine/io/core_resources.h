#pragma once

namespace vx {

// Mounts the core resource archive carried inside the program under "@core/". False, with a
// debug line, when something is already mounted there.
bool MountInternalCoreResources();

} // namespace vx
