/*
 * Defines the minizip and zlib functions the zip driver calls, under the libraries' own C names,
 * and passes each call on to the shared library found at run time. Two lists of entry points make
 * the function tables, Minizip() and Zlib() hand out the tables or null, and the forwarders at the
 * end fetch a table on each call. Without the library a forwarder returns an error value its
 * callers already handle, except get_crc_table, which builds the table itself.
 */
#include "engine/io/zip_libraries.h"

#include "engine/foundation/system_library.h"

#include <minizip/unzip.h>
#include <zlib.h>

namespace vx {
namespace {

// Each name here becomes a member that VX_FORWARD calls as library->name, so a new forwarder needs
// its function listed first or it does not compile.
#define VX_MINIZIP_ENTRY_POINTS(X)                                                                                     \
	X(unzOpen2_64)                                                                                                     \
	X(unzClose)                                                                                                        \
	X(unzGoToFirstFile)                                                                                                \
	X(unzGoToNextFile)                                                                                                 \
	X(unzGetFilePos64)                                                                                                 \
	X(unzGoToFilePos64)                                                                                                \
	X(unzGetOffset64)                                                                                                  \
	X(unzGetCurrentFileInfo64)                                                                                         \
	X(unzGetCurrentFileZStreamPos64)                                                                                   \
	X(unzOpenCurrentFile2)                                                                                             \
	X(unzCloseCurrentFile)

// inflateInit2_ has the underscore because inflateInit2 is only a macro in zlib.h that calls it.
#define VX_ZLIB_ENTRY_POINTS(X)                                                                                        \
	X(inflateInit2_)                                                                                                   \
	X(inflate)                                                                                                         \
	X(inflateReset)                                                                                                    \
	X(inflateEnd)                                                                                                      \
	X(crc32)                                                                                                           \
	X(get_crc_table)

VX_SYSTEM_LIBRARY_TABLE(MinizipLibrary, VX_MINIZIP_ENTRY_POINTS)
VX_SYSTEM_LIBRARY_TABLE(ZlibLibrary, VX_ZLIB_ENTRY_POINTS)

} // namespace

// Null when the library cannot be had, so callers test the result before using the table.
const MinizipLibrary *Minizip() { return LoadedOnce<MinizipLibrary>("libminizip.so.1", "Failed to load minizip"); }

const ZlibLibrary *Zlib() { return LoadedOnce<ZlibLibrary>("libz.so.1", "Failed to load zlib"); }

// Stops at the first failure: zlib is not tried when minizip is missing.
bool LoadZipLibraries() { return Minizip() && Zlib(); }

} // namespace vx

// Makes up a whole function body: it declares a local and returns, so it fits once per function,
// and no argument may be called library.
#define VX_FORWARD(table, name, fail, ...)                                                                             \
	const auto *library = vx::table();                                                                                 \
	if (!library)                                                                                                      \
		return fail;                                                                                                   \
	return library->name(__VA_ARGS__)

// The program's own callers reach these; the program does not export them (host/program_exports.map),
// so the libraries themselves and every other library keep binding to their own definitions.
extern "C" {
// The libraries' headers are included above, so a forwarder whose parameters differ from the real
// function's is a compile error.
unzFile unzOpen2_64(const void *path, zlib_filefunc64_def *functions) {
	VX_FORWARD(Minizip, unzOpen2_64, nullptr, path, functions);
}
// UNZ_PARAMERROR is not UNZ_OK, so a missing library looks like any failed minizip call.
int unzClose(unzFile file) { VX_FORWARD(Minizip, unzClose, UNZ_PARAMERROR, file); }
int unzGoToFirstFile(unzFile file) { VX_FORWARD(Minizip, unzGoToFirstFile, UNZ_PARAMERROR, file); }
int unzGoToNextFile(unzFile file) { VX_FORWARD(Minizip, unzGoToNextFile, UNZ_PARAMERROR, file); }
int unzGetFilePos64(unzFile file, unz64_file_pos *position) {
	VX_FORWARD(Minizip, unzGetFilePos64, UNZ_PARAMERROR, file, position);
}
int unzGoToFilePos64(unzFile file, const unz64_file_pos *position) {
	VX_FORWARD(Minizip, unzGoToFilePos64, UNZ_PARAMERROR, file, position);
}
ZPOS64_T unzGetOffset64(unzFile file) { VX_FORWARD(Minizip, unzGetOffset64, 0, file); }
int unzGetCurrentFileInfo64(unzFile file, unz_file_info64 *info, char *name, uLong name_size, void *extra,
                            uLong extra_size, char *comment, uLong comment_size) {
	// The argument called name is safe from the macro's own parameter of that name: it arrives
	// through __VA_ARGS__, which is not substituted again.
	VX_FORWARD(Minizip, unzGetCurrentFileInfo64, UNZ_PARAMERROR, file, info, name, name_size, extra, extra_size,
	           comment, comment_size);
}
ZPOS64_T unzGetCurrentFileZStreamPos64(unzFile file) { VX_FORWARD(Minizip, unzGetCurrentFileZStreamPos64, 0, file); }
int unzOpenCurrentFile2(unzFile file, int *method, int *level, int raw) {
	VX_FORWARD(Minizip, unzOpenCurrentFile2, UNZ_PARAMERROR, file, method, level, raw);
}
int unzCloseCurrentFile(unzFile file) { VX_FORWARD(Minizip, unzCloseCurrentFile, UNZ_PARAMERROR, file); }

// The version and structure size come from the zlib.h the caller was built with; the loaded zlib
// compares them with its own.
int inflateInit2_(z_streamp stream, int window_bits, const char *version, int stream_size) {
	VX_FORWARD(Zlib, inflateInit2_, Z_STREAM_ERROR, stream, window_bits, version, stream_size);
}
// Zip::Extract takes Z_STREAM_ERROR as a failed read, so its loop ends.
int inflate(z_streamp stream, int flush) { VX_FORWARD(Zlib, inflate, Z_STREAM_ERROR, stream, flush); }
int inflateReset(z_streamp stream) { VX_FORWARD(Zlib, inflateReset, Z_STREAM_ERROR, stream); }
int inflateEnd(z_streamp stream) { VX_FORWARD(Zlib, inflateEnd, Z_STREAM_ERROR, stream); }
uLong crc32(uLong crc, const Bytef *bytes, uInt count) { VX_FORWARD(Zlib, crc32, 0, crc, bytes, count); }
// TraditionalKeys indexes the result without a null check, and every BodyReader makes one, even
// for entries that are not encrypted.
const z_crc_t *get_crc_table() {
	if (const auto *library = vx::Zlib())
		return library->get_crc_table();
	// Never null, as zlib's: the same table (CRC-32, reflected polynomial 0xedb88320) made here.
	static const auto table = [] {
		// Static, so the pointer stays good after the lambda returns; the lambda runs once, even
		// with several threads calling.
		static z_crc_t made[256];
		for (z_crc_t n = 0; n < 256; ++n) {
			z_crc_t c = n;
			// One step for each bit of the index. For n = 128 seven shifts bring c to 1, and the
			// eighth step gives 0xedb88320.
			for (int k = 0; k < 8; ++k)
				c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
			made[n] = c;
		}
		return made;
	}();
	return table;
}
}
