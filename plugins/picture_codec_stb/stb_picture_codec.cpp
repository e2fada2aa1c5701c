#include "plugins/picture_codec_stb/stb_picture_codec.h"

#include "engine/io/handle.h"
#include "engine/io/memory_driver.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace vx {
namespace {

struct StbFree {
	void operator()(void *pixels) const { stbi_image_free(pixels); }
};

// The whole file, or false when it cannot be read or is larger than the codec accepts.
bool ReadWholeFile(io::Handle &file, std::vector<unsigned char> &bytes) {
	const uint64_t expected = file.GetSize();
	if (expected > StbPictureCodec::max_file_bytes)
		return false;
	size_t used = 0;
	bytes.resize(size_t(expected) + 1); // one more: the end shows as a short read
	for (;;) {
		if (used == bytes.size()) {
			if (bytes.size() > StbPictureCodec::max_file_bytes)
				return false;
			bytes.resize(
			    std::min<size_t>(std::max<size_t>(bytes.size() * 2, 64 * 1024), StbPictureCodec::max_file_bytes + 1));
		}
		const size_t got = file.Read(bytes.data() + used, bytes.size() - used);
		if (got == 0)
			break;
		used += got;
	}
	bytes.resize(used);
	return used <= StbPictureCodec::max_file_bytes && used <= size_t(INT32_MAX);
}

// The file's bytes as stb reads them. stb decoders read zeros past the end of a cut-short file and
// report success; asking for bytes past the end is how a truncated file shows here.
struct Source {
	// stb's Radiance decoder spins forever on the zeros it reads past the end (a run of length 0
	// never advances). Past the end it gets runs of length 1 instead, which finish the picture.
	static constexpr unsigned char radiance_filler = 0x81;

	const unsigned char *data;
	size_t size;
	bool radiance;
	size_t position = 0;
	bool read_past_end = false;

	static int Read(void *user, char *out, int count) {
		auto *source = static_cast<Source *>(user);
		const size_t left = source->size - source->position;
		if (left == 0) {
			source->read_past_end = true;
			if (!source->radiance || count <= 0)
				return 0;
			std::memset(out, radiance_filler, size_t(count));
			return count;
		}
		const size_t taken = std::min(left, size_t(std::max(count, 0)));
		std::memcpy(out, source->data + source->position, taken);
		source->position += taken;
		return int(taken);
	}
	static void Skip(void *user, int count) {
		auto *source = static_cast<Source *>(user);
		if (count < 0)
			source->position -= std::min(source->position, size_t(-int64_t(count)));
		else if (size_t(count) > source->size - source->position) {
			source->position = source->size;
			source->read_past_end = true;
		} else
			source->position += size_t(count);
	}
	static int Eof(void *user) {
		auto *source = static_cast<Source *>(user);
		return source->position >= source->size;
	}
};

// What the picture gets for a decoded image of that many channels and bytes per channel.
Picture::Format FormatFor(int channels, int channel_bytes) {
	static constexpr Picture::Format by_channels[3][4] = {
	    {Picture::Gray8, Picture::RGBA8, Picture::RGB8, Picture::RGBA8},
	    {Picture::Gray16, Picture::RGBA16, Picture::RGB16, Picture::RGBA16},
	    {Picture::GrayF, Picture::RGBAF, Picture::RGBF, Picture::RGBAF},
	};
	const int kind = channel_bytes == 1 ? 0 : channel_bytes == 2 ? 1 : 2;
	return by_channels[kind][channels - 1];
}

// ---- saving

enum class ChannelType { U8, U16, F32 };

// Where a format keeps its channels: memory index of red, green, blue and alpha (-1: none).
struct Layout {
	int channels; // 1 gray, 3 colour, 4 colour with alpha
	ChannelType type;
	int index[4];
};

bool LayoutOf(Picture::Format format, Layout &layout) {
	using F = Picture;
	switch (format) {
	case F::Gray8: layout = {1, ChannelType::U8, {0, -1, -1, -1}}; return true;
	case F::Gray16: layout = {1, ChannelType::U16, {0, -1, -1, -1}}; return true;
	case F::GrayF: layout = {1, ChannelType::F32, {0, -1, -1, -1}}; return true;
	case F::RGB8: layout = {3, ChannelType::U8, {0, 1, 2, -1}}; return true;
	case F::BGR8: layout = {3, ChannelType::U8, {2, 1, 0, -1}}; return true;
	case F::RGBA8: layout = {4, ChannelType::U8, {0, 1, 2, 3}}; return true;
	case F::BGRA8: layout = {4, ChannelType::U8, {2, 1, 0, 3}}; return true;
	case F::ARGB8: layout = {4, ChannelType::U8, {1, 2, 3, 0}}; return true;
	case F::ABGR8: layout = {4, ChannelType::U8, {3, 2, 1, 0}}; return true;
	case F::RGB16: layout = {3, ChannelType::U16, {0, 1, 2, -1}}; return true;
	case F::BGR16: layout = {3, ChannelType::U16, {2, 1, 0, -1}}; return true;
	case F::RGBA16: layout = {4, ChannelType::U16, {0, 1, 2, 3}}; return true;
	case F::BGRA16: layout = {4, ChannelType::U16, {2, 1, 0, 3}}; return true;
	case F::ARGB16: layout = {4, ChannelType::U16, {1, 2, 3, 0}}; return true;
	case F::ABGR16: layout = {4, ChannelType::U16, {3, 2, 1, 0}}; return true;
	case F::RGBF: layout = {3, ChannelType::F32, {0, 1, 2, -1}}; return true;
	case F::BGRF: layout = {3, ChannelType::F32, {2, 1, 0, -1}}; return true;
	case F::RGBAF: layout = {4, ChannelType::F32, {0, 1, 2, 3}}; return true;
	case F::BGRAF: layout = {4, ChannelType::F32, {2, 1, 0, 3}}; return true;
	case F::ARGBF: layout = {4, ChannelType::F32, {1, 2, 3, 0}}; return true;
	case F::ABGRF: layout = {4, ChannelType::F32, {3, 2, 1, 0}}; return true;
	default: return false; // the packed 16-bit formats have no stb equivalent
	}
}

template <class T> T ChannelAt(const uint8_t *pixel, int index) {
	T value;
	std::memcpy(&value, pixel + index * sizeof(T), sizeof(T));
	return value;
}

uint8_t ToByte(const uint8_t *pixel, ChannelType type, int index) {
	switch (type) {
	case ChannelType::U8: return pixel[index];
	case ChannelType::U16: return uint8_t((ChannelAt<uint16_t>(pixel, index) + 128u) / 257u);
	default: {
		const float value = ChannelAt<float>(pixel, index);
		return value >= 1.f ? 255 : value > 0.f ? uint8_t(value * 255.f + 0.5f) : 0; // NaN gives 0
	}
	}
}

float ToFloat(const uint8_t *pixel, ChannelType type, int index) {
	switch (type) {
	case ChannelType::U8: return pixel[index] / 255.f;
	case ChannelType::U16: return ChannelAt<uint16_t>(pixel, index) / 65535.f;
	default: return ChannelAt<float>(pixel, index);
	}
}

// The picture's pixels as tightly packed gray, RGB or RGBA channels of type T (uint8_t or float),
// as stb_image_write takes them.
template <class T> bool Repack(IPicture &picture, const Layout &layout, std::vector<T> &out) {
	const uint32_t width = picture.GetWidth(), height = picture.GetHeight();
	const auto *data = static_cast<const uint8_t *>(picture.GetData());
	const uint64_t stride = picture.GetStride();
	const unsigned pixel_bytes = Picture::GetBytesPerPixel(picture.GetFormat());
	if (!data || !width || !height || stride < uint64_t(width) * pixel_bytes)
		return false;
	// stb_image_write counts the image's bytes in int.
	if (uint64_t(width) * height * layout.channels * sizeof(T) > StbPictureCodec::max_decoded_bytes)
		return false;
	out.resize(size_t(width) * height * layout.channels);
	T *next = out.data();
	for (uint32_t y = 0; y < height; ++y) {
		const uint8_t *pixel = data + y * stride;
		for (uint32_t x = 0; x < width; ++x, pixel += pixel_bytes)
			for (int c = 0; c < layout.channels; ++c) {
				if constexpr (std::is_same_v<T, float>)
					*next++ = ToFloat(pixel, layout.type, layout.index[c]);
				else
					*next++ = ToByte(pixel, layout.type, layout.index[c]);
			}
	}
	return true;
}

struct SaveOptions {
	std::string format;
	int quality = 90;
};

std::string Trimmed(const std::string &text) {
	const size_t start = text.find_first_not_of(" \t\r\n");
	if (start == std::string::npos)
		return {};
	return text.substr(start, text.find_last_not_of(" \t\r\n") - start + 1);
}

std::string Lower(std::string text) {
	for (char &c : text)
		c = char(std::tolower(static_cast<unsigned char>(c)));
	return text;
}

// "key: value" pairs separated by commas or semicolons; keys and values are not case-sensitive.
// False for a quality outside 1...100.
bool ParseOptions(const char *parameters, SaveOptions &options) {
	const std::string text = text_or_empty(parameters);
	size_t start = 0;
	while (start <= text.size()) {
		size_t end = text.find_first_of(",;", start);
		if (end == std::string::npos)
			end = text.size();
		const std::string pair = text.substr(start, end - start);
		const size_t colon = pair.find_first_of(":=");
		if (colon != std::string::npos) {
			const std::string key = Lower(Trimmed(pair.substr(0, colon)));
			const std::string value = Lower(Trimmed(pair.substr(colon + 1)));
			if (key == "format")
				options.format = value;
			else if (key == "quality") {
				char *rest = nullptr;
				const long quality = std::strtol(value.c_str(), &rest, 10);
				if (value.empty() || *rest || quality < 1 || quality > 100)
					return false;
				options.quality = int(quality);
			}
		}
		start = end + 1;
	}
	return true;
}

// The format a file name's extension names, or empty. The picture registry encodes into a memory
// file named after the target file, so that its name tells what is being written.
std::string FormatOfName(io::Handle &file) {
	const auto *memory = dynamic_cast<const io::MemoryHandle *>(&file);
	if (!memory || !memory->file)
		return {};
	const std::string name(memory->file->name.c_str());
	const size_t dot = name.find_last_of('.');
	if (dot == std::string::npos || name.find_first_of('/', dot) != std::string::npos)
		return {};
	const std::string extension = Lower(name.substr(dot + 1));
	for (const char *known : {"png", "jpg", "jpeg", "bmp", "tga", "hdr"})
		if (extension == known)
			return extension;
	return {};
}

struct Output {
	io::Handle *file;
	bool failed = false;
};

void WriteToHandle(void *context, void *data, int size) {
	auto *output = static_cast<Output *>(context);
	if (output->failed || size <= 0)
		return;
	if (output->file->Write(data, size_t(size)) != size_t(size))
		output->failed = true;
}

} // namespace

bool StbPictureCodec::Load(io::Handle &file, IPicture &picture) {
	std::vector<unsigned char> bytes;
	if (!ReadWholeFile(file, bytes) || bytes.empty())
		return false;
	const int length = int(bytes.size());

	int width = 0, height = 0, channels = 0;
	if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels))
		return false;
	if (width <= 0 || height <= 0 || width > 65535 || height > 65535 || channels < 1 || channels > 4)
		return false;
	const bool hdr = stbi_is_hdr_from_memory(bytes.data(), length);
	const int channel_bytes = hdr ? 4 : stbi_is_16_bit_from_memory(bytes.data(), length) ? 2 : 1;
	const int wanted = channels == 2 ? 4 : channels; // no gray-with-alpha picture format
	if (uint64_t(width) * uint64_t(height) * uint64_t(wanted * channel_bytes) > max_decoded_bytes)
		return false;

	static const stbi_io_callbacks callbacks = {Source::Read, Source::Skip, Source::Eof};
	Source input{bytes.data(), bytes.size(), hdr};
	int got_width = 0, got_height = 0, file_channels = 0;
	std::unique_ptr<void, StbFree> pixels;
	if (hdr)
		pixels.reset(stbi_loadf_from_callbacks(&callbacks, &input, &got_width, &got_height, &file_channels, wanted));
	else if (channel_bytes == 2)
		pixels.reset(stbi_load_16_from_callbacks(&callbacks, &input, &got_width, &got_height, &file_channels, wanted));
	else
		pixels.reset(stbi_load_from_callbacks(&callbacks, &input, &got_width, &got_height, &file_channels, wanted));
	if (!pixels || input.read_past_end || got_width != width || got_height != height)
		return false;

	// stb's buffer comes from malloc with rows packed: the picture takes it as it is. A large image
	// then costs no second buffer and no copy.
	const Picture::Format format = FormatFor(wanted, channel_bytes);
	const uint64_t decoded = uint64_t(width) * uint64_t(height) * uint64_t(wanted * channel_bytes);
	if (picture.AdoptPixels(pixels.get(), decoded, uint32_t(width), uint32_t(height), format)) {
		(void)pixels.release();
		return true;
	}
	if (!picture.AllocAs(uint32_t(width), uint32_t(height), format))
		return false;
	auto *target = static_cast<uint8_t *>(picture.GetData());
	const uint64_t stride = picture.GetStride();
	const size_t row = size_t(width) * size_t(wanted * channel_bytes);
	if (!target || stride < row)
		return false;
	const auto *source = static_cast<const uint8_t *>(pixels.get());
	for (int y = 0; y < height; ++y)
		std::memcpy(target + y * stride, source + size_t(y) * row, row);
	return true;
}

bool StbPictureCodec::Save(io::Handle &file, IPicture &picture, const char *parameters) {
	SaveOptions options;
	Layout layout;
	if (!ParseOptions(parameters, options) || !LayoutOf(picture.GetFormat(), layout))
		return false;
	if (options.format.empty())
		options.format = FormatOfName(file);
	if (options.format.empty())
		options.format = layout.type == ChannelType::F32 ? "hdr" : "png";
	const int width = int(picture.GetWidth()), height = int(picture.GetHeight());
	Output output{&file};
	int written = 0;
	if (options.format == "hdr") {
		std::vector<float> channels;
		if (!Repack(picture, layout, channels))
			return false;
		written = stbi_write_hdr_to_func(WriteToHandle, &output, width, height, layout.channels, channels.data());
	} else {
		std::vector<uint8_t> channels;
		if (!Repack(picture, layout, channels))
			return false;
		const void *data = channels.data();
		const int count = layout.channels;
		if (options.format == "png")
			written = stbi_write_png_to_func(WriteToHandle, &output, width, height, count, data, width * count);
		else if (options.format == "bmp")
			written = stbi_write_bmp_to_func(WriteToHandle, &output, width, height, count, data);
		else if (options.format == "tga")
			written = stbi_write_tga_to_func(WriteToHandle, &output, width, height, count, data);
		else if (options.format == "jpg" || options.format == "jpeg")
			written = stbi_write_jpg_to_func(WriteToHandle, &output, width, height, count, data, options.quality);
		else
			return false;
	}
	return written && !output.failed;
}

} // namespace vx
