#pragma once

#include "engine/foundation/string.h"

#include <cstdint>

namespace vx::egl {

// The log line of one GL debug message: "(GL/source/type/severity): message".
string FormatDebugMessage(uint32_t source, uint32_t type, uint32_t severity, const char *message);
// Routes the debug messages of the context current on this thread to the log.
void InstallDebugOutput();
// Drops the errors GL has recorded, so that the next glGetError answers for the calls after it.
void ClearGlErrors();

} // namespace vx::egl
