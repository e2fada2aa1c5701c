#pragma once

namespace vx {

// The services a plug-in may ask for in its "PluginLoad", each the object start-up created:
// "TypeRegistry", "Log", "Filesystem", "Task", "Timer", "ComponentFactory", "Input", "ImGui".
// Other names log a warning and answer null. Names are compared exactly.
void *GetHostService(const char *name);

} // namespace vx
