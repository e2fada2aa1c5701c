#pragma once

#include "engine/foundation/shared_object.h"

namespace vx::core {

// A node of a scene graph. Shared: whoever keeps a node (a script's box included) holds a reference.
class Node : public shared_object {};

} // namespace vx::core
