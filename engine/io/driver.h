#pragma once

#include "engine/foundation/array.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/foundation/vector.h"
#include "engine/io/handle.h"

#include <cstddef>
#include <cstdint>

namespace vx::io {

// One directory listing entry: the bare name, without directory.
struct DirEntry {
	enum Type { Invalid = 0, File = 1, Directory = 2, All = 3 };

	Type type = Invalid;
	string name;

	Type GetType() const { return type; }
	const string &GetName() const { return name; }
};

// Opens named files and works on them through handles. Drivers are shared: mounts, handles and
// wrapping drivers each hold a reference. Failures are values: a null handle, false, 0 bytes, -1.
class Driver : public shared_object {
public:
	enum Caps { IsCaseSensitive = 1, CanRead = 2, CanWrite = 4, CanSeek = 8, CanDelete = 16, CanMkDir = 32 };

	// Whether the file opens for reading and can be used (IsUsable).
	virtual bool FileExists(const string &path);
	// SHA-1 of the content as 40 lower-case hexadecimal characters; empty on any failure.
	virtual string FileHash(const string &path);
	virtual string MapToAbsolute(const string &path) { return path; }
	virtual string MapToRelative(const string &path) { return path; }
	virtual uint32_t GetCaps() const = 0;

	// A new handle owned by the caller, or null.
	virtual Handle *Open(const string &path, Mode mode = ModeRead) = 0;
	// A handle that writes the file's new content, which takes the file's place only at a
	// successful Commit, so that a failed or unfinished save leaves the old content whole. By
	// default the content is gathered in memory and written through Open(ModeWrite) at the commit;
	// null when the driver cannot write.
	virtual Handle *OpenReplacement(const string &path);
	// Releases the file; the handle object stays, and its operations fail from then on.
	virtual void Close(Handle &handle) = 0;
	// Whether this driver opened the handle: the only handles its handle operations take.
	virtual bool Owns(const Handle &handle) const { return handle.GetDriver() == this; }
	virtual bool Delete(const string &) { return false; }

	virtual int64_t Tell(Handle &handle) = 0;
	// 0 on success, -1 on failure (never the new position).
	virtual int Seek(Handle &handle, int64_t offset, SeekRef ref = SeekCurrent) = 0;
	virtual size_t Read(Handle &handle, void *destination, size_t count) = 0;
	virtual size_t Write(Handle &, const void *, size_t) { return 0; }
	// See Handle::Commit. Drivers that keep nothing back have nothing to hand on.
	virtual bool Commit(Handle &) { return true; }
	virtual bool Identify(Handle &, FileIdentity &) { return false; }

	virtual bool Dir(const string &, const string &, vector<DirEntry> &, DirEntry::Type = DirEntry::All) {
		return false;
	}
	virtual bool MkDir(const string &) { return false; }
	virtual bool IsDir(const string &) { return false; }

	// The whole file into data, which ends at exactly the file's size; true when every byte was read.
	bool FileLoad(const string &path, ByteArray &data);
	// Writes the bytes as the file's content through OpenReplacement; true only when every byte
	// reached the file.
	bool FileSave(const string &path, const ByteArray &data);
	bool FileSave(const string &path, const BinaryBlob &blob);
	// The file's bytes as text; empty when it cannot be opened or is empty.
	string FileToString(const string &path);

protected:
	// A handle of this driver and of its handle kind (a bare handle naming the driver is not one).
	template <class Kind> bool OwnsKind(const Handle &handle) const {
		return handle.GetDriver() == this && dynamic_cast<const Kind *>(&handle) != nullptr;
	}
};

} // namespace vx::io
