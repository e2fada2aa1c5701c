#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/foundation/vector.h"

namespace vx {

// A picture file format; plug-ins provide them.
class IPictureCodec : public shared_object {
public:
	virtual const char *GetName() const = 0;
};

// The process's picture codec registry: empty at start-up, filled by plug-ins.
class PictureIO {
public:
	PictureIO();
	PictureIO(const PictureIO &) = delete;
	PictureIO &operator=(const PictureIO &) = delete;

	shared_vector<IPictureCodec *> codecs;
};

// The first registry made; null before start-up.
PictureIO *GetPictureIO();

} // namespace vx
