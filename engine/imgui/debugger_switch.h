#pragma once

namespace vx {

// Whether the engine debugger is drawn; false at start. The script's thread writes it and the
// rendering worker reads it at each shown frame, so a change shows from the next frame. Setting it
// while no renderer exists only records it: the debugger appears on the first frame of a renderer
// made later.
bool GetEnableDebugger();
void SetEnableDebugger(bool enable);

} // namespace vx
