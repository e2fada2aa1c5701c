#include "engine/picture/picture_io.h"

#include <atomic>
#include <cstring>

namespace vx {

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

namespace {
std::atomic<PictureIO *> process_picture_io{nullptr};
}

PictureIO *GetPictureIO() { return process_picture_io.load(); }
void SetPictureIO(PictureIO *object) { process_picture_io.store(object); }

} // namespace vx
