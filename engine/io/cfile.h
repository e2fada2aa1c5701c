#pragma once

#include "engine/foundation/string.h"
#include "engine/foundation/vector.h"
#include "engine/io/driver.h"
#include "engine/io/handle.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace vx::io {

// Files of the host's file system, optionally below a root directory. A sandboxed driver refuses
// every path that would lead outside its root: paths that climb above it, absolute paths, and
// paths whose real location leaves it through a symbolic link.
class CFile : public Driver {
public:
	explicit CFile(const char *root = nullptr, bool sandbox = false) { SetRootPath(root, sandbox); }

	// Null gives an empty root: paths are then used as given. The root is stored as given.
	void SetRootPath(const char *root, bool sandbox = false);

	uint32_t GetCaps() const override { return IsCaseSensitive | CanRead | CanWrite | CanSeek | CanMkDir; }

	// ModeRead opens an existing file; any other mode creates or truncates it. Directories are
	// refused.
	Handle *Open(const string &path, Mode mode = ModeRead) override;
	void Close(Handle &handle) override;
	bool Delete(const string &path) override;

	int64_t Tell(Handle &handle) override;
	int Seek(Handle &handle, int64_t offset, SeekRef ref = SeekCurrent) override;
	size_t Read(Handle &handle, void *destination, size_t count) override;
	// The whole block or nothing: count when it was written, else 0.
	size_t Write(Handle &handle, const void *source, size_t count) override;

	// Names matching the wildcard, sorted by name; "*.*" matches every name.
	bool Dir(const string &path, const string &wildcard, vector<DirEntry> &entries,
	         DirEntry::Type filter = DirEntry::All) override;
	// Parents are not created.
	bool MkDir(const string &path) override;
	bool IsDir(const string &path) override;

	// The path below the root, not cleaned.
	string MapToAbsolute(const string &path) override { return FullPath(path); }
	// The part after the root (normally beginning with '/') when the path lies below the root.
	string MapToRelative(const string &path) override;

private:
	string FullPath(const string &path) const;
	// Whether the driver may touch the host path made from this driver path. With follow_leaf
	// false the last part is not resolved (it is the link itself that the operation touches).
	bool Allowed(const string &path, const string &host_path, bool follow_leaf = true) const;

	string root;
	bool sandbox = false;
};

class CFileHandle : public Handle {
public:
	CFileHandle(CFile *driver, FILE *stream) : Handle(driver), stream(stream) {}
	~CFileHandle() override;

	FILE *stream; // null once closed
};

} // namespace vx::io
