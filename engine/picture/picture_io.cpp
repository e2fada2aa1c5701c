#include "engine/picture/picture_io.h"

#include "engine/foundation/first_instance.h"

#include <cstring>

namespace vx {

PictureIO::PictureIO() { first_instance<PictureIO>::Claim(this); }

bool PictureIO::AddCodec(IPictureCodec *codec, uintptr_t) {
	if (!codec)
		return false;
	const char *name = codec->GetName() ? codec->GetName() : "";
	for (IPictureCodec *known : codecs)
		if (std::strcmp(known->GetName() ? known->GetName() : "", name) == 0)
			return false;
	codecs.push_back(codec);
	return true;
}

PictureIO *GetPictureIO() { return first_instance<PictureIO>::Get(); }

} // namespace vx
