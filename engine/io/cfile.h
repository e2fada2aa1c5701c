#pragma once

#include "engine/foundation/string.h"
#include "engine/foundation/vector.h"
#include "engine/io/descriptor_file.h"
#include "engine/io/driver.h"
#include "engine/io/handle.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vx::io {

class DirectoryPlace;

// Regular files of the host's file system, optionally below a root directory; anything else (a
// directory, a FIFO, a device) is refused, never waited on: at open when writing, else from the
// handle's first use (see DescriptorFile). A sandboxed driver refuses every path that would lead
// outside its root: paths that climb above it, absolute paths, and paths whose real location
// leaves it through a symbolic link. It resolves and touches a path in steps the kernel
// guarantees, from a descriptor of the root, so that swapping a folder for a link between a check
// and an operation cannot lead it outside.
class CFile : public Driver {
public:
	explicit CFile(const char *root = nullptr, bool sandbox = false) { SetRootPath(root, sandbox); }
	~CFile() override;

	// Null gives an empty root: paths are then used as given. The root is stored as given; a
	// sandbox holds the root directory open from here on.
	void SetRootPath(const char *root, bool sandbox = false);

	uint32_t GetCaps() const override { return IsCaseSensitive | CanRead | CanWrite | CanSeek | CanMkDir; }

	// ModeRead opens an existing file; any other mode creates or truncates it.
	Handle *Open(const string &path, Mode mode = ModeRead) override;
	// Writes a temporary file in the same folder, which Commit renames over the file.
	Handle *OpenReplacement(const string &path) override;
	void Close(Handle &handle) override;
	bool Owns(const Handle &handle) const override;
	bool Delete(const string &path) override;

	int64_t Tell(Handle &handle) override;
	int Seek(Handle &handle, int64_t offset, SeekRef ref = SeekCurrent) override;
	size_t Read(Handle &handle, void *destination, size_t count) override;
	// The whole block or nothing: count when it was written, else 0.
	size_t Write(Handle &handle, const void *source, size_t count) override;
	// Flushes the stream and checks it; a replacement is then synced and renamed over its target.
	bool Commit(Handle &handle) override;
	// The device and inode.
	bool Identify(Handle &handle, FileIdentity &identity) override;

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
	// Where the operation on this driver path happens; false when the sandbox refuses it. With
	// follow_leaf false a link in the last place is the place itself (the operation touches the
	// link). Unsandboxed places are whole paths from the working directory.
	bool Locate(const string &path, bool follow_leaf, DirectoryPlace &place) const;
	// shown: the path the log names the file by.
	Handle *OpenReplacementAt(DirectoryPlace &place, const std::string &shown);
	// An open descriptor, of a file whose kind its handle learns on first use, or -1.
	int OpenUnsandboxed(const string &path, int flags) const;
	int OpenBeneath(const string &path, int flags) const;
	// A handle on the open descriptor, which it owns from here on (closed on failure), or null.
	Handle *Wrap(int file, Mode mode);
	void CloseRoot();

	string root;
	std::string root_slash;        // put before unsandboxed paths: the root and '/', or empty
	bool root_joins_clean = false; // see SetRootPath
	bool sandbox = false;
	int root_directory = -1;   // held open by a sandbox
	std::string root_location; // the root's resolved location, for links that name it
};

class CFileHandle : public Handle {
public:
	// A writer's file is known to be regular: its opener truncated or created it.
	CFileHandle(CFile *driver, int descriptor, Mode mode)
	    : Handle(driver), file(descriptor, mode != ModeRead, mode != ModeRead) {}
	~CFileHandle() override;

	DescriptorFile file; // closed once the handle is
	// While a replacement is not yet committed: its folder (owned unless AT_FDCWD), the temporary
	// file's name (empty while it has none) and the name it replaces; shown is the path the log
	// names it by.
	bool replacing = false;
	int replace_directory = -1;
	std::string temporary, target, shown;
};

} // namespace vx::io
