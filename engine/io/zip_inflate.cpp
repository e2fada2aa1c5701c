// The zip driver: inflating an entry into its unpacked copy, checked against its CRC.
#include "engine/io/zip_driver.h"

#include "engine/io/zip_driver_parts.h"

#include "engine/foundation/array.h"
#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/io/handle_segment.h"
#include "engine/io/path.h"
#include "engine/io/read_window.h"
#include "engine/io/seek_target.h"

#include <minizip/unzip.h>
#include <zlib.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

namespace vx::io {

// The entry's uncompressed bytes into data, which holds its size and room bytes in all, checked
// against its CRC as they come: damaged data shows here, and each piece is summed while it is
// still in the cache. Room past the size lets zlib's fast decoder run to the stream's end.
Zip::Outcome Zip::Extract(const Entry &entry, char *data, uint64_t room) {
	if (entry.encrypted() && (password.empty() || entry.stored < encryption_header_size))
		return Outcome::CannotOpen;
	if (!ChunkReady())
		return Outcome::CannotRead;
	BodyReader body(*archive, archive_size, chunk.get());
	const Outcome located = Locate(entry, entry.stored, body);
	if (located != Outcome::Read)
		return located;
	if (entry.encrypted() &&
	    !body.StartDeciphering(password.c_str(), (entry.flag & 8) ? entry.dos_date >> 8 : entry.crc >> 24))
		return body.failed ? Outcome::CannotRead : Outcome::CannotOpen;

	uLong crc = crc32(0, nullptr, 0);
	uint64_t produced = 0;
	const char *bytes = nullptr;
	if (entry.method == 0) {
		if (body.Left() != entry.size)
			return Outcome::CannotRead;
		while (const size_t n = body.Next(bytes)) {
			std::memcpy(data + produced, bytes, n);
			crc = crc32(crc, reinterpret_cast<const Bytef *>(data + produced), uInt(n));
			produced += n;
		}
	} else {
		if (!inflater)
			inflater.reset(new (std::nothrow) Inflater);
		if (!inflater || !inflater->Reset())
			return Outcome::CannotRead;
		z_stream &stream = inflater->stream;
		stream.avail_in = 0;
		Bytef none; // zlib wants somewhere to write even when there is nothing to write
		constexpr uint64_t piece = 262144;
		for (;;) {
			if (!stream.avail_in) {
				stream.avail_in = uInt(body.Next(bytes));
				stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes));
			}
			const uint64_t space = room - produced < piece ? room - produced : piece;
			Bytef *out = data ? reinterpret_cast<Bytef *>(data + produced) : &none;
			stream.next_out = out;
			stream.avail_out = uInt(space);
			const uInt offered = stream.avail_in;
			const int status = inflate(&stream, body.Left() ? Z_NO_FLUSH : Z_FINISH);
			const uint64_t made = space - stream.avail_out;
			crc = crc32(crc, out, uInt(made));
			produced += made;
			if (status == Z_STREAM_END)
				break;
			// Stuck: the body ended early, the stream is damaged, or it holds more than the entry.
			const bool moved = made || stream.avail_in != offered;
			if ((status != Z_OK && status != Z_BUF_ERROR) || !moved || body.failed)
				return Outcome::CannotRead;
		}
	}
	if (body.failed || produced != entry.size)
		return Outcome::CannotRead;
	return crc == entry.crc ? Outcome::Read : Outcome::CannotRead;
}

Zip::UnpackedCopy *Zip::Unpack(uint32_t number) {
	const Entry &entry = entries[number];
	// Sized once from the directory and inflated straight into place.
	UnpackedCopy *copy =
	    entry.size > UINT32_MAX
	        ? nullptr
	        : static_cast<UnpackedCopy *>(std::malloc(sizeof(UnpackedCopy) + size_t(entry.size) + inflate_slack));
	if (!copy) {
		error(format("Failed to allocate decompression space for '%1'").arg(EntryName(number)).c_str());
		return nullptr;
	}
	copy->size = entry.size;
	if (!Succeeded(Extract(entry, copy->bytes(), entry.size + inflate_slack), number)) {
		std::free(copy);
		return nullptr;
	}
	return copy;
}

} // namespace vx::io
