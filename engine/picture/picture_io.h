#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/foundation/vector.h"

#include <cstdint>

namespace vx {

// A picture file format; plug-ins provide them.
class IPictureCodec : public shared_object {
public:
	virtual const char *GetName() const = 0;
};

// The process's picture codec registry: empty at start-up, filled by plug-ins.
class PictureIO {
public:
	PictureIO() = default;
	PictureIO(const PictureIO &) = delete;
	PictureIO &operator=(const PictureIO &) = delete;

	// Adds the codec (taking a reference) unless one of the same name is registered already.
	// True when added. The second word is reserved; plug-in registration passes 0.
	bool AddCodec(IPictureCodec *codec, uintptr_t reserved = 0);

	shared_vector<IPictureCodec *> codecs;
};

// Set by start-up; null before.
PictureIO *GetPictureIO();
void SetPictureIO(PictureIO *object);

} // namespace vx
