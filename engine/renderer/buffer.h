#pragma once

#include "engine/foundation/shared_object.h"

#include <cstdint>

namespace vx::gpu {

// An index or vertex buffer handle; the back end keeps its storage. Not a resource.
class Buffer : public shared_object {
public:
	enum Type : uint8_t { Index = 0, Vertex = 1 };
	enum Usage : uint8_t { Static = 0, Dynamic = 1 };

	// The back-end buffer is freed on the rendering worker.
	void delete_shared() override;
};

} // namespace vx::gpu
