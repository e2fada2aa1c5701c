#pragma once

#include "engine/foundation/binary_blob.h"

#include <cstdint>

namespace vx {

// An NBIN image held in memory (a saved scene, for one).
class SerializedObject : public BinaryBlob {
public:
	uint64_t GetSize() const { return GetDataSize(); }
	// Writes the data bytes as the file's content; true when all were written.
	bool Save(const char *path) const;
};

} // namespace vx
