#pragma once

#include "engine/foundation/string.h"
#include "engine/foundation/vector.h"
#include "engine/picture/picture_codec.h"

#include <cstdint>
#include <shared_mutex>

namespace vx {

// A registry of picture codecs: loads and saves picture files through them. The process's one is
// made empty at start-up and filled by codec plug-ins; codecs are tried in registration order.
// Safe to use from several threads, adding codecs included.
class PictureIO {
public:
	PictureIO() = default;
	PictureIO(const PictureIO &) = delete;
	PictureIO &operator=(const PictureIO &) = delete;

	// The first codec whose name equals this one byte for byte (null matches only a codec without
	// a name), or null.
	IPictureCodec *FindCodec(const char *name) const;
	// Appends the codec (taking a reference) unless one of the same name is registered already.
	// True when added. The second word is reserved; plug-in registration passes 0.
	bool AddCodec(IPictureCodec *codec, uintptr_t reserved = 0);

	// Reads the file into the picture with the named codec, or with the first codec that can when
	// no name is given; each codec starts at the beginning of the file. False (and the picture as
	// the codecs left it) when the file cannot be opened or no codec read it.
	bool Load(Picture &picture, const char *path, const char *codec_name = nullptr);
	// Encodes the picture with the named codec and writes the file only when the codec succeeded,
	// so a failed save leaves an existing file whole. The parameters go to the codec unchanged.
	bool Save(const Picture &picture, const char *path, const char *codec_name, const char *parameters = nullptr);
	// The extensions of every codec in order, without repeats, separated by commas.
	string GetSupportedExt() const;

	// Changed only through AddCodec while other threads may use the registry.
	shared_vector<IPictureCodec *> codecs;

private:
	IPictureCodec *FindCodecUnlocked(const char *name) const;

	mutable std::shared_mutex lock;
};

// Set by start-up; null before.
PictureIO *GetPictureIO();
void SetPictureIO(PictureIO *object);

} // namespace vx
