#include "engine/io/cfile.h"

#include "engine/io/path.h"

#include <algorithm>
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

bool IsInside(const std::string &location, const std::string &directory) {
	if (location.empty() || directory.empty())
		return false;
	if (directory == "/" || location == directory)
		return true;
	return location.size() > directory.size() && location.compare(0, directory.size(), directory) == 0 &&
	       location[directory.size()] == '/';
}

// The real location that an operation on the host path touches: the path itself when it exists
// (and follow_leaf is set), else its parent directory, since a new entry lands there.
std::string TouchedLocation(std::string path, bool follow_leaf) {
	while (path.size() > 1 && path.back() == '/')
		path.pop_back();
	struct stat info;
	if (follow_leaf && lstat(path.c_str(), &info) == 0)
		return RealPath(path); // a dangling link resolves to nothing and is refused
	const size_t slash = path.rfind('/');
	if (slash == std::string::npos)
		return RealPath(".");
	return RealPath(slash == 0 ? "/" : path.substr(0, slash));
}

bool Matches(const string &wildcard, const char *name) {
	const char *pattern = wildcard.c_str();
	if (!pattern)
		return false;
	return std::strcmp(pattern, "*.*") == 0 || fnmatch(pattern, name, 0) == 0;
}

DirEntry::Type EntryType(const dirent &entry, const std::string &directory) {
	if (entry.d_type == DT_DIR)
		return DirEntry::Directory;
	if (entry.d_type == DT_REG)
		return DirEntry::File;
	// Links are listed as what they point to.
	struct stat info;
	if (stat((directory + entry.d_name).c_str(), &info) == 0 && S_ISDIR(info.st_mode))
		return DirEntry::Directory;
	return DirEntry::File;
}

FILE *Stream(Handle &handle) { return static_cast<CFileHandle &>(handle).stream; }

} // namespace

void CFile::SetRootPath(const char *root_path, bool sandboxed) {
	root = root_path ? string(root_path) : string();
	sandbox = sandboxed;
}

string CFile::FullPath(const string &path) const {
	if (root.empty())
		return path;
	return root + "/" + path;
}

bool CFile::Allowed(const string &path, const string &host_path, bool follow_leaf) const {
	if (!sandbox)
		return true;
	const string cleaned = CleanPath(path);
	const std::string_view text = View(cleaned);
	if (text == ".." || text.starts_with("../") || IsPathAbsolute(cleaned) || ClimbsAboveStart(View(path)))
		return false;
	const std::string root_location = RealPath(std::string(View(root)));
	return IsInside(TouchedLocation(std::string(View(host_path)), follow_leaf), root_location);
}

Handle *CFile::Open(const string &path, Mode mode) {
	const string host_path = CleanPath(FullPath(path));
	if (host_path.empty() || !Allowed(path, host_path))
		return nullptr;
	FILE *stream = fopen(host_path.c_str(), mode == ModeRead ? "rb" : "wb");
	if (!stream)
		return nullptr;
	// Reading a directory as a file opens on Linux; it is not a file.
	struct stat info;
	if (fstat(fileno(stream), &info) != 0 || S_ISDIR(info.st_mode)) {
		fclose(stream);
		return nullptr;
	}
	CFileHandle *handle = new (std::nothrow) CFileHandle(this, stream);
	if (!handle)
		fclose(stream);
	return handle;
}

void CFile::Close(Handle &handle) {
	std::lock_guard<critical_section> guard(handle.lock);
	CFileHandle &file = static_cast<CFileHandle &>(handle);
	if (file.stream) {
		fclose(file.stream);
		file.stream = nullptr;
	}
}

bool CFile::Delete(const string &path) {
	const string host_path = FullPath(path);
	// unlink removes a link itself, not what it points to.
	return !host_path.empty() && Allowed(path, host_path, false) && unlink(host_path.c_str()) == 0;
}

int64_t CFile::Tell(Handle &handle) {
	std::lock_guard<critical_section> guard(handle.lock);
	FILE *stream = Stream(handle);
	return stream ? int64_t(ftello(stream)) : -1;
}

int CFile::Seek(Handle &handle, int64_t offset, SeekRef ref) {
	std::lock_guard<critical_section> guard(handle.lock);
	FILE *stream = Stream(handle);
	if (!stream)
		return -1;
	int origin;
	switch (ref) {
	case SeekStart: origin = SEEK_SET; break;
	case SeekCurrent: origin = SEEK_CUR; break;
	case SeekEnd: origin = SEEK_END; break;
	default: return -1;
	}
	return fseeko(stream, off_t(offset), origin) == 0 ? 0 : -1;
}

size_t CFile::Read(Handle &handle, void *destination, size_t count) {
	std::lock_guard<critical_section> guard(handle.lock);
	FILE *stream = Stream(handle);
	return stream && count ? fread(destination, 1, count, stream) : 0;
}

size_t CFile::Write(Handle &handle, const void *source, size_t count) {
	std::lock_guard<critical_section> guard(handle.lock);
	FILE *stream = Stream(handle);
	return stream && count && fwrite(source, count, 1, stream) == 1 ? count : 0;
}

bool CFile::Dir(const string &path, const string &wildcard, vector<DirEntry> &entries, DirEntry::Type filter) {
	entries.clear(true);
	string cleaned = CleanPath(root.empty() ? path : root + "/" + path);
	// An empty directory path is the current one, not the file system's root.
	std::string directory = cleaned.empty() ? std::string(".") : std::string(View(cleaned));
	directory += '/';
	if (!Allowed(path, string(directory.c_str())))
		return false;
	DIR *listing = opendir(directory.c_str());
	if (!listing)
		return false;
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
	const string host_path = FullPath(path);
	return !host_path.empty() && Allowed(path, host_path) && mkdir(host_path.c_str(), 0777) == 0;
}

bool CFile::IsDir(const string &path) {
	const string host_path = FullPath(path);
	struct stat info;
	return !host_path.empty() && Allowed(path, host_path) && stat(host_path.c_str(), &info) == 0 &&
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

} // namespace vx::io
