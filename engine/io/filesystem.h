#pragma once

#include "engine/foundation/array.h"
#include "engine/foundation/array_list.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/io/driver.h"
#include "engine/io/handle.h"
#include "engine/io/whole_file.h"

#include <cstddef>
#include <cstdint>

namespace vx {
class BinaryBlob;
}

namespace vx::io {

// The process's virtual filesystem: routes each path to a mounted driver. A prefix claims the
// paths that begin with it (byte for byte) and its driver sees them without the prefix; the most
// recently mounted prefix that claims a path decides alone. Paths no prefix claims go to the root
// drivers, newest first. No lock: mounts change only while no other thread opens files.
class Filesystem {
public:
	struct PrefixMount {
		string prefix;
		shared_ptr<Driver> driver;
		size_t length = 0; // the prefix's, measured once at mount
		// Its first bytes as one word (zero past its end) and the mask of those bytes: most
		// prefixes that do not claim a path are told apart by one comparison.
		uint64_t head = 0, head_mask = 0;
	};

	Filesystem();
	Filesystem(const Filesystem &) = delete;
	Filesystem &operator=(const Filesystem &) = delete;
	~Filesystem();

	// Under the prefix, or as a root driver when the prefix is null. False when the prefix is
	// already mounted (silently) or the driver is already a root driver (logged).
	bool Mount(Driver *driver, const char *prefix = nullptr);
	// Every mount of the driver, prefixed and root.
	void Unmount(Driver *driver);
	// Every mount of the driver whose prefix claims the path.
	void Unmount(const string &path);
	void UnmountAll();

	// The mount whose prefix claims the path, or null.
	const PrefixMount *IsPrefixMounted(const string &path) const;
	string StripPrefix(const string &path) const;

	// A new handle owned by the caller, or null.
	Handle *Open(const string &path, Mode mode = ModeRead);
	// Routed as Open; the driver's OpenReplacement.
	Handle *OpenReplacement(const string &path);
	// Closes the handle's file through its driver; the handle object is not deleted.
	void Close(Handle *handle);
	// Open for reading gives a usable handle (IsUsable).
	bool Exists(const string &path);
	// 0 when the file cannot be opened.
	uint64_t FileSize(const string &path);
	// Only through a prefixed mount: root drivers are never asked.
	bool Delete(const string &path);
	bool MkDir(const string &path);

	string MapToAbsolute(const string &path);
	string MapToRelative(const string &path);

	// The whole file into data, which ends at exactly the file's size.
	bool FileLoad(const string &path, ByteArray &data);
	// True only when every byte reached the file; a failed save leaves the old content where the
	// driver can write a replacement aside (host files).
	bool FileSave(const string &path, const ByteArray &data);
	bool FileSave(const string &path, const void *data, size_t size);
	// The pieces one after another, as one file.
	bool FileSave(const string &path, const FilePiece *pieces, size_t count);
	// The array's first size bytes, which a driver keeping its files in memory takes over instead
	// of copying; the array is left empty.
	bool FileSaveTaking(const string &path, ByteArray &&data, size_t size);
	// The blob's data, from its start to its data size (the cursor does not matter).
	bool FileSave(const string &path, const BinaryBlob &blob);
	// Empty when the file cannot be read.
	string FileToString(const string &path);
	bool StringToFile(const string &path, const string &text);
	// A copy onto the source itself, by whatever name, changes nothing and succeeds.
	bool FileCopy(const string &source, const string &destination);
	// Deletes the source only after a complete copy; true when both succeeded. A move onto the
	// source itself changes nothing and succeeds.
	bool FileMove(const string &source, const string &destination);

private:
	// The handle the opener gives for the driver that serves the path, routed as Open describes.
	template <class Opener> Handle *Route(const string &path, Opener open);
	enum class CopyOutcome { Copied, SameFile, Failed };
	CopyOutcome Copy(const string &source, const string &destination);

	PrefixMount *Claim(const string &path);
	// The path as its prefixed mount's driver sees it.
	static string Stripped(const PrefixMount &mount, const string &path);

	array_list<PrefixMount> prefixed;
	array_list<shared_ptr<Driver>> roots;
};

} // namespace vx::io

namespace vx {

// The process's filesystem, set by start-up; null before.
io::Filesystem *GetFilesystem();
void SetFilesystem(io::Filesystem *filesystem);

} // namespace vx
