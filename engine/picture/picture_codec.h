#pragma once

// What the engine and every picture codec plug-in share. Plug-ins are built against this header
// with the same compiler, so the order of the virtual operations below is the contract: append,
// never reorder or insert.

#include "engine/foundation/shared_object.h"
#include "engine/picture/picture.h"

#include <cstdint>

namespace vx {

namespace io {
class Handle;
}

// The narrow view of a picture that codecs get. Rows are GetStride bytes apart, row 0 first.
class IPicture {
public:
	virtual ~IPicture() = default;
	// (Re)allocates the pixel buffer for that size and format; its content is then undefined.
	virtual bool AllocAs(uint32_t width, uint32_t height, Picture::Format format) = 0;
	// InvalidFormat for an empty picture.
	virtual Picture::Format GetFormat() const = 0;
	virtual uint32_t GetWidth() const = 0;
	virtual uint32_t GetHeight() const = 0;
	virtual uint64_t GetStride() const = 0;
	// Null for an empty picture.
	virtual void *GetData() const = 0;
	// Hands the picture a decoded buffer from std::malloc, rows packed (stride = width times the
	// bytes per pixel), holding at least size bytes, so that a large image is not copied. On true
	// the picture owns the buffer; on false (refused as AllocAs is, or too small) the caller still
	// does.
	virtual bool AdoptPixels(void *pixels, uint64_t size, uint32_t width, uint32_t height, Picture::Format format) = 0;
};

// A picture file format, implemented by plug-ins. One object serves every caller: Load and Save
// may run on several threads at once, each call with its own handle and picture.
class IPictureCodec : public shared_object {
public:
	// True when the file was decoded into the picture. The handle is at the start of the file.
	virtual bool Load(io::Handle &file, IPicture &picture) = 0;
	// True when the picture was encoded into the file. The parameters are the caller's text
	// (null when none), e.g. "format: tga".
	virtual bool Save(io::Handle &file, IPicture &picture, const char *parameters) = 0;
	// Compared byte for byte at each lookup.
	virtual const char *GetName() const = 0;
	// Never called by the engine; kept so the operations after it stay where plug-ins expect them.
	virtual const char *GetDescription() const { return ""; }
	// Extensions separated by commas, e.g. "png,jpg".
	virtual const char *GetSupportedExt() const { return ""; }
};

} // namespace vx
