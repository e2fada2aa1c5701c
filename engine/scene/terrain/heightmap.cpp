#include "engine/scene/terrain/heightmap.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/io/filesystem.h"
#include "engine/io/whole_file.h"
#include "engine/picture/picture.h"
#include "engine/picture/picture_io.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace vx::core {

namespace {

// Sides a picture can hold.
constexpr uint32_t max_side = 65535;

// Reads until count bytes have arrived or the file gives no more; the bytes read.
size_t ReadFully(io::Handle &handle, uint8_t *target, size_t count) {
	size_t done = 0;
	while (done < count) {
		const size_t got = handle.Read(target + done, count - done);
		if (got == 0)
			break;
		done += got;
	}
	return done;
}

bool LoadRawHeightmap(Picture &picture, const char *path, uint32_t width, uint32_t height, uint32_t bpp) {
	io::Filesystem *filesystem = GetFilesystem();
	io::HandleOwner file(filesystem ? filesystem->Open(string(path), io::ModeRead) : nullptr);
	// A directory, FIFO or device opens as a handle that cannot be used.
	if (!io::IsUsable(file.get()))
		return false;
	const uint64_t file_size = file->GetSize();
	uint64_t samples = 0, bits = 0;
	const bool overflow = __builtin_mul_overflow(uint64_t(width), uint64_t(height), &samples) ||
	                      __builtin_mul_overflow(samples, uint64_t(bpp), &bits);
	if (overflow || (bits >> 3) != file_size) {
		warn(format("Invalid terrain heightmap size: width(%1) * height(%2) * bpp(%3) / 8 != size(%4)")
		         .arg(width)
		         .arg(height)
		         .arg(bpp)
		         .arg(file_size)
		         .c_str());
		return false;
	}
	Picture::Format sample_format;
	switch (bpp) {
	case 8: sample_format = Picture::Gray8; break;
	case 16: sample_format = Picture::Gray16; break;
	case 32: sample_format = Picture::GrayF; break;
	default: warn(format("Invalid terrain heightmap bpp (%1)").arg(bpp).c_str()); return false;
	}
	if (width < 1 || width > max_side || height < 1 || height > max_side ||
	    !picture.AllocAs(width, height, sample_format) || picture.GetBufferSize() != file_size) {
		warn("Failed to allocate terrain heightmap");
		return false;
	}
	// The checks above make the file and the picture the same size; the picture's size bounds the
	// read all the same.
	const size_t wanted = picture.GetBufferSize();
	if (ReadFully(*file, picture.GetData(), wanted) != wanted) {
		warn("Failed to read terrain heightmap data");
		return false;
	}
	return true;
}

bool IsHeightmapFormat(Picture::Format format) {
	return format == Picture::Gray8 || format == Picture::Gray16 || format == Picture::GrayF;
}

void LogRange(uint32_t minimum, uint32_t maximum) {
	debug(format("Heightmap range: %1 to %2").arg(minimum).arg(maximum).c_str());
}

void LogRange(float minimum, float maximum) {
	char low[64], high[64];
	std::snprintf(low, sizeof(low), "%.4f", double(minimum));
	std::snprintf(high, sizeof(high), "%.4f", double(maximum));
	debug(format("Heightmap range: %1 to %2").arg(low).arg(high).c_str());
}

void LogFactor(uint64_t factor) { debug(format("Heightmap normalization factor: %1").arg(factor).c_str()); }

// The integer part of top / range: 0 for an empty range (there is nothing to stretch), and kept
// within 64 bits for a tiny float range.
uint64_t FactorOf(double top, double range) {
	if (!(range > 0))
		return 0;
	const double quotient = top / range;
	return quotient >= 1.8e19 ? std::numeric_limits<uint64_t>::max() : uint64_t(quotient);
}

template <class T> bool NormalizeIntegers(T *samples, size_t count, uint32_t excluded, double top) {
	bool any = false;
	T minimum = 0, maximum = 0;
	for (size_t i = 0; i < count; ++i) {
		const T v = samples[i];
		if (v == excluded)
			continue;
		minimum = any && minimum < v ? minimum : v;
		maximum = any && maximum > v ? maximum : v;
		any = true;
	}
	LogRange(uint32_t(minimum), uint32_t(maximum));
	const uint64_t factor = FactorOf(top, double(maximum) - double(minimum));
	LogFactor(factor);
	// The factor never exceeds the scale, so the product fits 32 bits before it is cut to T.
	const uint32_t scale = uint32_t(factor);
	for (size_t i = 0; i < count; ++i) {
		const T v = samples[i] == excluded ? minimum : samples[i];
		samples[i] = T(uint32_t(v - minimum) * scale);
	}
	debug("Heightmap normalized");
	return true;
}

bool NormalizeFloats(float *samples, size_t count, uint32_t excluded_value) {
	const float excluded = float(excluded_value);
	bool any = false;
	float minimum = 0, maximum = 0;
	for (size_t i = 0; i < count; ++i) {
		const float v = samples[i];
		// Not-a-number samples take no part in the range.
		if (v == excluded || std::isnan(v))
			continue;
		minimum = any && minimum < v ? minimum : v;
		maximum = any && maximum > v ? maximum : v;
		any = true;
	}
	LogRange(minimum, maximum);
	const uint64_t factor = FactorOf(65535.0, double(maximum) - double(minimum));
	LogFactor(factor);
	const float scale = float(factor);
	for (size_t i = 0; i < count; ++i) {
		const float v = samples[i] == excluded ? minimum : samples[i];
		samples[i] = (v - minimum) * scale;
	}
	debug("Heightmap normalized");
	return true;
}

} // namespace

bool LoadHeightmap(Picture &picture, const char *path, uint32_t width, uint32_t height, uint32_t bpp) {
	if (!path)
		return false;
	if (PictureIO *codecs = GetPictureIO())
		if (codecs->Load(picture, path))
			return true;
	return LoadRawHeightmap(picture, path, width, height, bpp);
}

bool SaveHeightmap(const Picture &picture, const char *path) {
	// Checked before anything is opened: a refused picture leaves an existing file as it was.
	if (!IsHeightmapFormat(picture.GetFormat())) {
		warn("Cannot save a terrain heightmap that is not Gray8, Gray16 or GrayF");
		return false;
	}
	io::Filesystem *filesystem = GetFilesystem();
	if (!path || !filesystem)
		return false;
	// Pictures keep their rows packed: the buffer is the file.
	const size_t size =
	    size_t(picture.GetWidth()) * picture.GetHeight() * Picture::GetBytesPerPixel(picture.GetFormat());
	if (size > picture.GetBufferSize())
		return false;
	return filesystem->FileSave(string(path), picture.GetData(), size);
}

bool NormalizeHeightmap(Picture &picture, uint32_t excluded) {
	const size_t count = size_t(picture.GetWidth()) * picture.GetHeight();
	if (count * Picture::GetBytesPerPixel(picture.GetFormat()) > picture.GetBufferSize())
		return false;
	uint8_t *data = picture.GetData();
	switch (picture.GetFormat()) {
	case Picture::Gray8: return NormalizeIntegers(data, count, excluded, 255.0);
	case Picture::Gray16: return NormalizeIntegers(reinterpret_cast<uint16_t *>(data), count, excluded, 65535.0);
	case Picture::GrayF: return NormalizeFloats(reinterpret_cast<float *>(data), count, excluded);
	default: return false;
	}
}

} // namespace vx::core
