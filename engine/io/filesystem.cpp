/*
 * Routes a path to a mounted driver and builds whole-file loading, saving, copying and moving on
 * top. Claim finds the mount whose prefix starts the path, and Route hands that driver the rest of
 * it; a path no prefix claims is offered to the roots in turn. Both lists keep the newest mount
 * first, so later mounts shadow earlier ones. The lists carry no lock, so mounting must not
 * overlap other calls.
 */
#include "engine/io/filesystem.h"

#include "engine/foundation/binary_blob.h"
#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/io/path.h"
#include "engine/io/whole_file.h"

#include <atomic>
#include <cstring>

namespace vx {
namespace {

// Not an owner: SetFilesystem neither deletes the old object nor keeps the new one alive, and
// GetFilesystem gives null until one is set.
std::atomic<io::Filesystem *> process_filesystem{nullptr};

} // namespace

io::Filesystem *GetFilesystem() { return process_filesystem.load(); }
void SetFilesystem(io::Filesystem *filesystem) { process_filesystem.store(filesystem); }

} // namespace vx

namespace vx::io {

namespace {

const char *Text(const string &text) { return text.text(); }

// Up to the first 8 bytes of the text, as they lie in memory, zero past count.
uint64_t HeadWord(const char *text, size_t count) {
	uint64_t word = 0;
	if (count >= sizeof(word))
		std::memcpy(&word, text, sizeof(word));
	else
		std::memcpy(&word, text, count);
	return word;
}

// The path each thread's outermost open hands its driver, kept between opens so that routing
// allocates nothing once the block is big enough. An open reached from within a driver's open on
// the same thread gets a string of its own, and so does one made while the thread ends, once
// the kept string is gone.
class RoutedPath {
public:
	RoutedPath(const string &path, size_t from) : shared(!busy) {
		// By now shared holds the earlier value of busy. A nested open finds it true, uses own,
		// and leaves busy set when it ends, so the outer path is not overwritten.
		busy = true;
		string &text = shared ? kept.text : own;
		text.assign(path.text() + from, path.text() + path.size());
	}
	~RoutedPath() {
		if (shared)
			busy = false;
	}
	RoutedPath(const RoutedPath &) = delete;
	RoutedPath &operator=(const RoutedPath &) = delete;

	const string &Text() const { return shared ? kept.text : own; }

private:
	struct Kept {
		string text;
		~Kept() { busy = true; } // for good: busy itself is never destroyed
	};
	static thread_local Kept kept;
	static thread_local bool busy;
	bool shared;
	string own;
};

thread_local RoutedPath::Kept RoutedPath::kept;
thread_local bool RoutedPath::busy = false;

} // namespace

Filesystem::Filesystem() {
	prefixed.reserve(16);
	roots.reserve(4);
}

Filesystem::~Filesystem() {
	roots.clear(true);
	prefixed.clear(true);
}

bool Filesystem::Mount(Driver *driver, const char *prefix) {
	if (!driver)
		return false;
	// A null prefix means a root; an empty one is a prefix of length 0 that matches every path.
	if (prefix) {
		for (const PrefixMount &mount : prefixed)
			if (std::strcmp(Text(mount.prefix), prefix) == 0)
				return false;
		PrefixMount mount{string(prefix), shared_ptr<Driver>(driver), std::strlen(prefix)};
		mount.head = HeadWord(prefix, mount.length);
		// For "@core/" the mask covers the first 6 bytes in memory, whatever the byte order; from
		// 8 bytes on it covers the whole word.
		mount.head_mask = HeadWord("\xff\xff\xff\xff\xff\xff\xff\xff", mount.length);
		prefixed.insert(0u, std::move(mount));
		return true;
	}
	for (const shared_ptr<Driver> &root : roots) {
		if (root.get() == driver) {
			error("Cannot mount IO system twice as root");
			return false;
		}
	}
	roots.insert(0u, shared_ptr<Driver>(driver));
	return true;
}

void Filesystem::Unmount(Driver *driver) {
	for (uint32_t i = 0; i < prefixed.size();) {
		if (prefixed[i].driver.get() == driver)
			prefixed.erase(i);
		else
			++i;
	}
	for (uint32_t i = 0; i < roots.size();) {
		if (roots[i].get() == driver)
			roots.erase(i);
		else
			++i;
	}
}

// Any path under the prefix will do. All mounts of the claiming driver go, other prefixes and
// roots included; a path no prefix claims changes nothing.
void Filesystem::Unmount(const string &path) {
	if (PrefixMount *mount = Claim(path)) {
		// Removing the claiming entry may release the last other reference.
		const shared_ptr<Driver> driver = mount->driver;
		Unmount(driver.get());
	}
}

void Filesystem::UnmountAll() {
	prefixed.clear();
	roots.clear();
}

// The result points into prefixed, so it must not be used after a mount or unmount.
Filesystem::PrefixMount *Filesystem::Claim(const string &path) {
	// Every open asks: the path's length is measured once, and each prefix keeps its own.
	const char *text = Text(path);
	const size_t length = path.size();
	const uint64_t head = HeadWord(text, length);
	// The length test comes first, so that memcmp cannot run past a shorter path. A prefix of 12
	// bytes compares 8 in the word and 4 in memcmp. The first match wins: for "@a/b/x", of "@a/"
	// and "@a/b/" the one mounted last is taken, not the longer.
	for (PrefixMount &mount : prefixed) {
		if (mount.length <= length && (head & mount.head_mask) == mount.head &&
		    (mount.length <= sizeof(head) ||
		     std::memcmp(text + sizeof(head), Text(mount.prefix) + sizeof(head), mount.length - sizeof(head)) == 0))
			return &mount;
	}
	return nullptr;
}

const Filesystem::PrefixMount *Filesystem::IsPrefixMounted(const string &path) const {
	return const_cast<Filesystem *>(this)->Claim(path);
}

string Filesystem::Stripped(const PrefixMount &mount, const string &path) { return path.slice(uint32_t(mount.length)); }

string Filesystem::StripPrefix(const string &path) const {
	const PrefixMount *mount = IsPrefixMounted(path);
	return mount ? Stripped(*mount, path) : path;
}

// The claiming driver's answer is final: null from it does not fall back to the roots. Among roots
// the first non-null handle wins, even if IsUsable would refuse it. The RoutedPath temporary lives
// until open returns.
template <class Opener> Handle *Filesystem::Route(const string &path, Opener open) {
	if (path.empty())
		return nullptr;
	if (PrefixMount *mount = Claim(path))
		return open(*mount->driver, RoutedPath(path, mount->length).Text());
	for (const shared_ptr<Driver> &root : roots)
		if (Handle *handle = open(*root, path))
			return handle;
	return nullptr;
}

Handle *Filesystem::Open(const string &path, Mode mode) {
	return Route(path, [mode](Driver &driver, const string &routed) { return driver.Open(routed, mode); });
}

Handle *Filesystem::OpenReplacement(const string &path) {
	return Route(path, [](Driver &driver, const string &routed) { return driver.OpenReplacement(routed); });
}

void Filesystem::Close(Handle *handle) {
	if (!handle || !handle->GetDriver())
		return;
	// Held so that the driver outlasts its own Close even if the handle lets go of its reference.
	const shared_ptr<Driver> driver = handle->GetDriver();
	driver->Close(*handle);
}

bool Filesystem::Exists(const string &path) { return IsUsable(HandleOwner(Open(path, ModeRead)).get()); }

// 0 stands both for an empty file and for one that cannot be used.
uint64_t Filesystem::FileSize(const string &path) {
	HandleOwner handle(Open(path, ModeRead));
	return IsUsable(handle.get()) ? handle->GetSize() : 0;
}

// Roots are not searched: without a claiming prefix the result is false, and MkDir follows the
// same rule.
bool Filesystem::Delete(const string &path) {
	PrefixMount *mount = Claim(path);
	return mount && mount->driver->Delete(Stripped(*mount, path));
}

bool Filesystem::MkDir(const string &path) {
	PrefixMount *mount = Claim(path);
	return mount && mount->driver->MkDir(Stripped(*mount, path));
}

string Filesystem::MapToAbsolute(const string &path) {
	if (PrefixMount *mount = Claim(path))
		return CleanPath(mount->driver->MapToAbsolute(Stripped(*mount, path)));
	// A root has no prefix to claim by, so it must show that the path exists there; failing that,
	// the path comes back as given, uncleaned.
	for (const shared_ptr<Driver> &root : roots)
		if (root->FileExists(path) || root->IsDir(path))
			return CleanPath(root->MapToAbsolute(path));
	return path;
}

string Filesystem::MapToRelative(const string &path) {
	const string cleaned = CleanPath(path);
	for (const shared_ptr<Driver> &root : roots) {
		const string relative = root->MapToRelative(cleaned);
		// An empty or unchanged answer counts as not under this root, and the next is asked.
		// Otherwise "/maps/a" comes back as "maps/a".
		if (relative.empty() || relative == cleaned)
			continue;
		return relative.c_str()[0] == '/' ? relative.slice(1) : relative;
	}
	return cleaned;
}

bool Filesystem::FileLoad(const string &path, ByteArray &data) {
	const LoadOutcome outcome = LoadWholeFile(HandleOwner(Open(path, ModeRead)), data);
	if (outcome == LoadOutcome::NoMemory)
		warn(string(format("Failed to allocate memory to load '%1'").arg(path)).c_str());
	return outcome == LoadOutcome::Loaded;
}

bool Filesystem::FileSave(const string &path, const void *data, size_t size) {
	return SaveWholeFile(HandleOwner(OpenReplacement(path)), data, size);
}

bool Filesystem::FileSave(const string &path, const FilePiece *pieces, size_t count) {
	return SaveWholeFile(HandleOwner(OpenReplacement(path)), pieces, count);
}

bool Filesystem::FileSaveTaking(const string &path, ByteArray &&data, size_t size) {
	return SaveWholeFile(HandleOwner(OpenReplacement(path)), std::move(data), size);
}

bool Filesystem::FileSave(const string &path, const ByteArray &data) {
	return FileSave(path, data.data(), data.count());
}

bool Filesystem::FileSave(const string &path, const BinaryBlob &blob) {
	return FileSave(path, blob.GetData(), size_t(blob.GetDataSize()));
}

string Filesystem::FileToString(const string &path) {
	ByteArray data;
	string text;
	if (FileLoad(path, data) && data.count())
		text.assign(data.data(), data.data() + data.count());
	return text;
}

bool Filesystem::StringToFile(const string &path, const string &text) {
	return FileSave(path, text.c_str(), text.size());
}

Filesystem::CopyOutcome Filesystem::Copy(const string &source, const string &destination) {
	HandleOwner input(Open(source, ModeRead));
	if (!IsUsable(input.get()))
		return CopyOutcome::Failed;
	// Writing a file over itself, under whatever name, gains nothing and would lose it on failure.
	if (CleanPath(source) == CleanPath(destination))
		return CopyOutcome::SameFile;
	// Catches one file reached by two names. The existing handle ends with this if, before
	// FileSave opens the destination.
	if (HandleOwner existing(Open(destination, ModeRead)); existing && SameFile(*input, *existing))
		return CopyOutcome::SameFile;
	// The whole source is in memory before the destination is written, so a failed read leaves
	// that alone.
	ByteArray data;
	if (LoadWholeFile(std::move(input), data) != LoadOutcome::Loaded)
		return CopyOutcome::Failed;
	return FileSave(destination, data) ? CopyOutcome::Copied : CopyOutcome::Failed;
}

bool Filesystem::FileCopy(const string &source, const string &destination) {
	return Copy(source, destination) != CopyOutcome::Failed;
}

bool Filesystem::FileMove(const string &source, const string &destination) {
	switch (Copy(source, destination)) {
	// Nothing is deleted here: both names lead to one file, and Delete could lose it.
	case CopyOutcome::SameFile: return true;
	case CopyOutcome::Copied: return Delete(source);
	default: return false;
	}
}

} // namespace vx::io
