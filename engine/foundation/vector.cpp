/*
 * Ends the process when a container block cannot be allocated, after reporting the size.
 */
#include "engine/foundation/vector.h"

#include <cstdio>
#include <cstdlib>

namespace vx {

void container_out_of_memory(size_t bytes) {
	std::fprintf(stderr, "Out of memory: could not allocate %zu bytes for a container\n", bytes);
	std::abort();
}

} // namespace vx
