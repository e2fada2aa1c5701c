#include "engine/io/cfile.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/io/beneath_walk.h"
#include "engine/io/descriptor_file.h"
#include "engine/io/path.h"
#include "engine/io/replacement_temporaries.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fnmatch.h>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace vx::io {

namespace {

std::string_view View(const string &text) {
	const char *c = text.c_str();
	return c ? std::string_view(c, text.size()) : std::string_view();
}

// Whether walking the path's parts from its start ever goes above the start. Cleaning alone is not
// enough: it drops "./.." as a pair.
bool ClimbsAboveStart(std::string_view path) {
	int depth = 0;
	size_t start = 0;
	while (start <= path.size()) {
		size_t end = path.find_first_of("/\\", start);
		if (end == std::string_view::npos)
			end = path.size();
		const std::string_view part = path.substr(start, end - start);
		if (part == "..") {
			if (--depth < 0)
				return true;
		} else if (!part.empty() && part != ".") {
			++depth;
		}
		start = end + 1;
	}
	return false;
}

// The resolved location of an existing path, or empty.
std::string RealPath(const std::string &path) {
	char resolved[PATH_MAX];
	return realpath(path.empty() ? "." : path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// What the sandbox refuses from the text alone.
bool LeavesByText(const string &path) {
	const string cleaned = CleanPath(path);
	const std::string_view text = View(cleaned);
	return text == ".." || text.starts_with("../") || IsPathAbsolute(cleaned) || ClimbsAboveStart(View(path));
}

// Opens without waiting: a FIFO would otherwise block the open until a writer came. What kind
// of file it is the handle learns on first use (a writer's truncation already refuses all but a
// regular file); on a regular file the non-blocking flag changes nothing.
int OpenWithoutWaiting(int directory, const char *name, int flags, mode_t mode = 0666) {
	return openat(directory, name, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
}

// One error line where the host refused a change a user asked for, so that a full disk or a
// read-only folder can be told from a wrong path.
void ReportRefusal(const char *what, const char *path, int reason) {
	error(string(format(what).arg(text_or_empty(path)).arg(std::strerror(reason))).c_str());
}

bool Matches(const string &wildcard, const char *name) {
	const char *pattern = wildcard.c_str();
	if (!pattern)
		return false;
	return std::strcmp(pattern, "*.*") == 0 || fnmatch(pattern, name, 0) == 0;
}

DirEntry::Type EntryType(const dirent &entry, int directory) {
	if (entry.d_type == DT_DIR)
		return DirEntry::Directory;
	if (entry.d_type == DT_REG)
		return DirEntry::File;
	// Links are listed as what they point to.
	struct stat info;
	if (fstatat(directory, entry.d_name, &info, 0) == 0 && S_ISDIR(info.st_mode))
		return DirEntry::Directory;
	return DirEntry::File;
}

DescriptorFile &Opened(Handle &handle) { return static_cast<CFileHandle &>(handle).file; }

} // namespace

CFile::~CFile() { CloseRoot(); }

void CFile::CloseRoot() {
	if (root_directory >= 0)
		close(root_directory);
	root_directory = -1;
	root_location.clear();
}

void CFile::SetRootPath(const char *root_path, bool sandboxed) {
	root = root_path ? string(root_path) : string();
	root_slash.assign(View(root));
	if (!root_slash.empty())
		root_slash.push_back('/');
	// Then a clean path that begins with neither '/' nor '.' makes a clean whole: no "//", "/./"
	// or ".." can form where the two meet.
	root_joins_clean =
	    IsCleanPath(root_slash + "x") && root_slash.size() >= 2 && root_slash[root_slash.size() - 2] != '.';
	sandbox = sandboxed;
	CloseRoot();
	if (sandbox) {
		const std::string location(root.empty() ? std::string_view(".") : View(root));
		root_directory = open(location.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
		root_location = RealPath(location);
	}
}

string CFile::FullPath(const string &path) const {
	if (root.empty())
		return path;
	return root + "/" + path;
}

bool CFile::Locate(const string &path, bool follow_leaf, DirectoryPlace &place) const {
	if (!sandbox) {
		// Built once in place: most paths are clean already and need no cleaned copy.
		std::string host_path;
		const std::string_view prefix = View(root), rest = View(path);
		host_path.reserve(prefix.size() + 1 + rest.size());
		if (!prefix.empty())
			host_path.append(prefix).append(1, '/');
		host_path.append(rest);
		if (!IsCleanPath(host_path)) {
			const string cleaned = CleanPath(string(host_path.c_str()));
			host_path.assign(View(cleaned));
		}
		if (host_path.empty())
			return false;
		place = DirectoryPlace(AT_FDCWD, std::move(host_path));
		return true;
	}
	const std::string_view text = View(path);
	// A clean path climbs nowhere: only an absolute one leaves by its text.
	if (root_directory >= 0 && IsCleanPath(text))
		return text[0] != '/' && WalkBeneath(root_directory, root_location, text, follow_leaf, place);
	if (LeavesByText(path))
		return false;
	if (root_directory >= 0)
		return WalkBeneath(root_directory, root_location, View(CleanPath(path)), follow_leaf, place);
	// The root did not exist when it was set.
	const std::string location(root.empty() ? std::string_view(".") : View(root));
	DirectoryPlace root_place(open(location.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC), std::string());
	return WalkBeneath(root_place.directory, RealPath(location), View(CleanPath(path)), follow_leaf, place);
}

Handle *CFile::Open(const string &path, Mode mode) {
	const int flags = mode == ModeRead ? O_RDONLY : O_WRONLY | O_CREAT;
	const int file = sandbox ? OpenBeneath(path, flags) : OpenUnsandboxed(path, flags);
	// A file that is not there is no news to a reader: existence tests open to read.
	if (file < 0) {
		const int reason = errno;
		if (mode != ModeRead)
			ReportRefusal("Cannot open host file '%1' for writing: %2", FullPath(path).c_str(), reason);
		return nullptr;
	}
	// Only a regular file can be truncated: this refuses the rest before anything is written.
	if (mode != ModeRead && ftruncate(file, 0) != 0) {
		const int reason = errno;
		ReportRefusal("Cannot open host file '%1' for writing: %2", FullPath(path).c_str(), reason);
		close(file);
		return nullptr;
	}
	return Wrap(file, mode);
}

int CFile::OpenUnsandboxed(const string &path, int flags) const {
	// Built on the stack: most paths are clean already and need neither a cleaned copy nor the
	// heap. Only the path's own bytes are checked: the root's were when it was set.
	const std::string_view rest = View(path);
	char built[PATH_MAX];
	const size_t length = root_slash.size() + rest.size();
	if (length < sizeof(built) && IsCleanPath(rest) &&
	    (root_slash.empty() || (root_joins_clean && rest[0] != '/' && rest[0] != '.'))) {
		std::memcpy(built, root_slash.data(), root_slash.size());
		std::memcpy(built + root_slash.size(), rest.data(), rest.size());
		built[length] = 0;
		return OpenWithoutWaiting(AT_FDCWD, built, flags);
	}
	DirectoryPlace place;
	return Locate(path, true, place) ? OpenWithoutWaiting(place.directory, place.name.c_str(), flags) : -1;
}

int CFile::OpenBeneath(const string &path, int flags) const {
	// The last part is opened without following a link; only when it is one is the path walked
	// again with the link followed, and a link put there since is refused, not followed.
	DirectoryPlace place;
	for (bool follow : {false, true}) {
		if (!Locate(path, follow, place))
			return -1;
		const int file = OpenWithoutWaiting(place.directory, place.name.c_str(), flags | O_NOFOLLOW);
		if (file >= 0 || errno != ELOOP)
			return file;
	}
	return -1;
}

Handle *CFile::Wrap(int file, Mode mode) {
	CFileHandle *handle = new (std::nothrow) CFileHandle(this, file, mode);
	if (!handle)
		close(file);
	return handle;
}

Handle *CFile::OpenReplacement(const string &path) {
	errno = 0;
	DirectoryPlace place;
	if (!Locate(path, true, place)) {
		const int reason = errno ? errno : ENOENT;
		ReportRefusal("Cannot open host file '%1' for writing: %2", FullPath(path).c_str(), reason);
		return nullptr;
	}
	const string shown = FullPath(path);
	return OpenReplacementAt(place, text_or_empty(shown.c_str()));
}

Handle *CFile::OpenReplacementAt(DirectoryPlace &place, const std::string &shown) {
	if (!sandbox) {
		// A link is replaced by way of what it names, as a write through it would be.
		struct stat info;
		if (lstat(place.name.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
			const std::string resolved = RealPath(place.name);
			if (resolved.empty())
				return nullptr;
			place.name = resolved;
		}
	}
	struct stat existing;
	const bool exists = fstatat(place.directory, place.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
	if (exists && !S_ISREG(existing.st_mode)) {
		ReportRefusal("Cannot open host file '%1' for writing: %2", shown.c_str(),
		              S_ISDIR(existing.st_mode) ? EISDIR : EINVAL);
		return nullptr;
	}
	// An unnamed file leaves nothing behind when the save is killed half-way; a hidden named one is
	// the fallback, and the stale ones of writers gone are removed first.
	std::string temporary;
	int file = OpenUnnamedTemporary(place.directory, place.name);
	if (file < 0) {
		RemoveStaleTemporaries(place.directory, place.name);
		for (unsigned attempt = 0; attempt < 8 && file < 0; ++attempt) {
			temporary = TemporaryName(place.name, attempt);
			file = OpenWithoutWaiting(place.directory, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
			if (file < 0 && errno != EEXIST)
				break;
		}
	}
	if (file < 0) {
		ReportRefusal("Cannot open host file '%1' for writing: %2", shown.c_str(), errno);
		return nullptr;
	}
	// The replacement keeps the permissions of the file it replaces.
	if (exists)
		fchmod(file, existing.st_mode & 07777);
	CFileHandle *handle = static_cast<CFileHandle *>(Wrap(file, ModeWrite));
	if (!handle) {
		if (!temporary.empty())
			unlinkat(place.directory, temporary.c_str(), 0);
		return nullptr;
	}
	handle->file.SetShownName(shown);
	handle->replacing = true;
	handle->replace_directory = place.directory == AT_FDCWD ? AT_FDCWD : place.Release();
	handle->temporary = std::move(temporary);
	handle->target = std::move(place.name);
	handle->shown = shown;
	return handle;
}

namespace {

// Drops a replacement that was not committed, with its temporary file.
void Abandon(CFileHandle &file) {
	if (!file.replacing)
		return;
	if (!file.temporary.empty())
		unlinkat(file.replace_directory, file.temporary.c_str(), 0);
	if (file.replace_directory >= 0)
		close(file.replace_directory);
	file.replacing = false;
	file.replace_directory = -1;
}

} // namespace

void CFile::Close(Handle &handle) {
	std::lock_guard<critical_section> guard(handle.lock);
	CFileHandle &file = static_cast<CFileHandle &>(handle);
	file.file.Close();
	Abandon(file);
}

bool CFile::Commit(Handle &handle) {
	std::lock_guard<critical_section> guard(handle.lock);
	CFileHandle &file = static_cast<CFileHandle &>(handle);
	if (!file.file.Flush())
		return false;
	if (!file.replacing)
		return true;
	// The bytes reach the disk before the name does, so that a crash leaves one whole file.
	if (fsync(file.file.Descriptor()) != 0) {
		ReportRefusal("Cannot sync host file '%1': %2", file.shown.c_str(), errno);
		return false;
	}
	const bool placed = file.temporary.empty()
	                        ? LinkUnnamedTemporary(file.file.Descriptor(), file.replace_directory, file.target)
	                        : renameat(file.replace_directory, file.temporary.c_str(), file.replace_directory,
	                                   file.target.c_str()) == 0;
	if (!placed) {
		ReportRefusal("Cannot replace host file '%1': %2", file.shown.c_str(), errno);
		return false;
	}
	if (file.replace_directory >= 0)
		close(file.replace_directory);
	file.replacing = false;
	file.replace_directory = -1;
	return true;
}

bool CFile::Identify(Handle &handle, FileIdentity &identity) {
	std::lock_guard<critical_section> guard(handle.lock);
	DescriptorFile &file = Opened(handle);
	struct stat info;
	if (!file.Usable() || fstat(file.Descriptor(), &info) != 0)
		return false;
	// Every host-file driver sees the one host file system.
	static const char host_files = 0;
	identity = FileIdentity{&host_files, uint64_t(info.st_dev), uint64_t(info.st_ino)};
	return true;
}

bool CFile::Delete(const string &path) {
	errno = 0;
	bool done;
	if (!sandbox) {
		const string host_path = FullPath(path);
		done = !host_path.empty() && unlink(host_path.c_str()) == 0;
	} else {
		// unlinkat removes a link itself, not what it points to.
		DirectoryPlace place;
		done = Locate(path, false, place) && unlinkat(place.directory, place.name.c_str(), 0) == 0;
	}
	if (!done) {
		const int reason = errno ? errno : ENOENT;
		ReportRefusal("Cannot delete host file '%1': %2", FullPath(path).c_str(), reason);
	}
	return done;
}

int64_t CFile::Tell(Handle &handle) {
	std::lock_guard<critical_section> guard(handle.lock);
	return Opened(handle).Tell();
}

int CFile::Seek(Handle &handle, int64_t offset, SeekRef ref) {
	std::lock_guard<critical_section> guard(handle.lock);
	return Opened(handle).Seek(offset, ref) ? 0 : -1;
}

size_t CFile::Read(Handle &handle, void *destination, size_t count) {
	std::lock_guard<critical_section> guard(handle.lock);
	return Opened(handle).Read(destination, count);
}

size_t CFile::Write(Handle &handle, const void *source, size_t count) {
	std::lock_guard<critical_section> guard(handle.lock);
	return Opened(handle).Write(source, count);
}

bool CFile::Dir(const string &path, const string &wildcard, vector<DirEntry> &entries, DirEntry::Type filter) {
	entries.clear(true);
	DirectoryPlace place;
	// An empty directory path is the current one, not the file system's root.
	if (!sandbox && CleanPath(FullPath(path)).empty())
		place = DirectoryPlace(AT_FDCWD, ".");
	else if (!Locate(path, true, place))
		return false;
	const int directory =
	    openat(place.directory, place.name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (sandbox ? O_NOFOLLOW : 0));
	if (directory < 0)
		return false;
	DIR *listing = fdopendir(directory);
	if (!listing) {
		close(directory);
		return false;
	}
	while (const dirent *entry = readdir(listing)) {
		if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
			continue;
		if (!Matches(wildcard, entry->d_name))
			continue;
		const DirEntry::Type type = EntryType(*entry, directory);
		if (filter == DirEntry::All || filter == type)
			entries.push_back(DirEntry{type, string(entry->d_name)});
	}
	closedir(listing);
	std::sort(entries.data(), entries.data() + entries.size(),
	          [](const DirEntry &a, const DirEntry &b) { return std::strcmp(a.name.c_str(), b.name.c_str()) < 0; });
	return true;
}

bool CFile::MkDir(const string &path) {
	errno = 0;
	bool done;
	if (!sandbox) {
		const string host_path = FullPath(path);
		done = !host_path.empty() && mkdir(host_path.c_str(), 0777) == 0;
	} else {
		DirectoryPlace place;
		done = Locate(path, false, place) && mkdirat(place.directory, place.name.c_str(), 0777) == 0;
	}
	if (!done) {
		const int reason = errno ? errno : ENOENT;
		ReportRefusal("Cannot create host folder '%1': %2", FullPath(path).c_str(), reason);
	}
	return done;
}

bool CFile::IsDir(const string &path) {
	if (!sandbox) {
		const string host_path = FullPath(path);
		struct stat info;
		return !host_path.empty() && stat(host_path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
	}
	DirectoryPlace place;
	struct stat info;
	return Locate(path, true, place) && fstatat(place.directory, place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
	       S_ISDIR(info.st_mode);
}

string CFile::MapToRelative(const string &path) {
	const std::string_view text = View(path), prefix = View(root);
	if (prefix.empty() || !text.starts_with(prefix))
		return path;
	// "database/x" does not lie below the root "data".
	const std::string_view rest = text.substr(prefix.size());
	if (!rest.empty() && rest[0] != '/' && prefix.back() != '/')
		return path;
	string relative;
	if (!rest.empty())
		relative.assign(rest.data(), rest.data() + rest.size());
	return relative;
}

CFileHandle::~CFileHandle() {
	if (driver)
		driver->Close(*this);
}

bool CFile::Owns(const Handle &handle) const { return OwnsKind<CFileHandle>(handle); }

} // namespace vx::io
