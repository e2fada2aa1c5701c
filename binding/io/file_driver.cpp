// The Lua class FileDriver: the common face of every file driver. Drivers are shared objects: a
// Lua value holds one reference, and every mount holds its own, so a mounted driver outlives it.
// Each driver works only on handles of its own kind: a handle that another driver opened is
// refused with the member's failure value, never taken for one of this driver's.
#include "binding/io/blob_results.h"
#include "binding/io/io_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/table_conversion.h"

#include <algorithm>

namespace vx::binding {
namespace {

using D = io::Driver;

string Text(const char *path) { return path ? string(path) : string(); }
template <auto Op> auto OnPath(D &driver, const char *path) { return (driver.*Op)(Text(path)); }
// The driver's own mapping; the engine declares it non-const for drivers that cache.
template <auto Op> string MapPath(const D &driver, const char *path) {
	return (const_cast<D &>(driver).*Op)(Text(path));
}

bool IsOwn(const D &driver, const io::Handle *handle) { return handle && driver.Owns(*handle); }

// A new handle owned by its Lua value; deleting it closes the file and releases the driver.
io::Handle *OpenMode(D &driver, const char *path, int mode) {
	return path ? driver.Open(path, OpenModeOf(mode)) : nullptr;
}
io::Handle *OpenRead(D &driver, const char *path) { return OpenMode(driver, path, io::ModeRead); }
void Close(D &driver, io::Handle *handle) {
	if (IsOwn(driver, handle))
		driver.Close(*handle);
}

// Failures of Seek and Tell (-1) reach scripts as the unsigned 64-bit value.
uint64_t Tell(D &driver, io::Handle *handle) {
	return static_cast<uint64_t>(IsOwn(driver, handle) ? driver.Tell(*handle) : -1);
}
uint64_t SeekFrom(D &driver, io::Handle *handle, int64_t offset, io::SeekRef origin) {
	return static_cast<uint64_t>(IsOwn(driver, handle) ? driver.Seek(*handle, offset, origin) : -1);
}
uint64_t SeekOn(D &driver, io::Handle *handle, int64_t offset) {
	return SeekFrom(driver, handle, offset, io::SeekCurrent);
}

// Into the blob's storage at its cursor, grown first; the cursor and the data size stay for the
// script to commit.
size_t Read(D &driver, io::Handle *handle, BinaryBlob &blob, uint64_t size) {
	if (!IsOwn(driver, handle) || !blob.Grow(size))
		return 0;
	return driver.Read(*handle, blob.GetData() + blob.GetCursor(), size);
}
// From the cursor, never past the blob's data.
size_t Write(D &driver, io::Handle *handle, const BinaryBlob &blob, uint64_t size) {
	const uint64_t cursor = blob.GetCursor();
	const uint64_t held = blob.GetDataSize();
	if (!IsOwn(driver, handle) || cursor >= held)
		return 0;
	return driver.Write(*handle, blob.GetData() + cursor, std::min(size, held - cursor));
}

// Numbers outside the entry types list nothing, as the type Invalid does.
io::DirEntry::Type EntryType(int type) {
	return type >= io::DirEntry::Invalid && type <= io::DirEntry::All ? static_cast<io::DirEntry::Type>(type)
	                                                                  : io::DirEntry::Invalid;
}
bool DirOf(D &driver, const char *path, const char *wildcard, vector<io::DirEntry> &entries, int type) {
	return driver.Dir(Text(path), Text(wildcard), entries, EntryType(type));
}
bool DirAll(D &driver, const char *path, const char *wildcard, vector<io::DirEntry> &entries) {
	return DirOf(driver, path, wildcard, entries, io::DirEntry::All);
}

Pushed FileLoad(D &driver, const char *path, lua_State *L) {
	ByteArray data;
	const bool loaded = driver.FileLoad(Text(path), data);
	return PushLoadedBlob(L, loaded, data);
}
bool FileSave(D &driver, const char *path, const BinaryBlob &blob) { return driver.FileSave(Text(path), blob); }

using Size = Spell<3, "size_t">;
using Offset = Spell<2, "ptrdiff_t">;
using Listing = Spell<3, "vx::vector< vx::io::DirEntry > &">;

using FileDriverClass =
    Class<D,
          Method<"FileExists", &OnPath<&D::FileExists>>,
          Method<"FileHash", &OnPath<&D::FileHash>>,
          Method<"MapToAbsolute", &MapPath<&D::MapToAbsolute>>,
          Method<"MapToRelative", &MapPath<&D::MapToRelative>>,
          Method<"GetCaps", &D::GetCaps>,
          Overloads<"Open", Form<&OpenMode, Spell<2, "vx::io::Mode">, Owned>, Form<&OpenRead, Owned>>,
          Method<"Close", &Close>,
          Method<"Delete", &OnPath<&D::Delete>>,
          Method<"Tell", &Tell>,
          Overloads<"Seek", Form<&SeekFrom, Offset, Spell<3, "vx::io::SeekRef">>, Form<&SeekOn, Offset>>,
          Method<"Read", &Read, Spell<2, "vx::BinaryBlob &">, Size>,
          Method<"Write", &Write, Spell<2, "vx::BinaryBlob const &">, Size>,
          Overloads<"Dir",
                    Form<&DirOf, Outs<3>, Listing, Spell<4, "vx::io::DirEntry::Type">>,
                    Form<&DirAll, Outs<3>, Listing>>,
          Method<"MkDir", &OnPath<&D::MkDir>>,
          Method<"IsDir", &OnPath<&D::IsDir>>,
          Method<"FileLoad", &FileLoad>,
          Method<"FileSave", &FileSave, Spell<2, "vx::BinaryBlob const &">>,
          Method<"FileToString", &OnPath<&D::FileToString>>>;

} // namespace

ClassRecord &file_driver_class = FileDriverClass::record;

} // namespace vx::binding
