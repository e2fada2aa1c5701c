#pragma once

#include "engine/foundation/shared_object.h"

namespace vx::core {

// Draws a scene's frame through the render system. Plug-ins may provide frame renderers; the host
// keeps them by the name of the plug-in that made them and hands them to scripts.
class IFrameRenderer : public shared_object {};

} // namespace vx::core
