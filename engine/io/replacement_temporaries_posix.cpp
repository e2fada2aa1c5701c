#include "engine/io/replacement_temporaries.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx::io {

namespace {

// The folder part of a path, with its slash; empty for a bare name.
std::string FolderOf(const std::string &path) {
	const size_t slash = path.rfind('/');
	return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string LeafOf(const std::string &path) {
	const size_t slash = path.rfind('/');
	return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The writer's process id in a temporary name of the leaf, or 0 when the name is no such name.
long WriterOf(const char *entry, const std::string &leaf) {
	const std::string prefix = "." + leaf + ".";
	if (std::strncmp(entry, prefix.c_str(), prefix.size()) != 0)
		return 0;
	long pid = 0;
	unsigned count = 0, attempt = 0;
	int end = -1;
	if (std::sscanf(entry + prefix.size(), "%ld.%u.%u.tmp%n", &pid, &count, &attempt, &end) != 3 || end < 0 ||
	    entry[prefix.size() + size_t(end)] != 0)
		return 0;
	return pid > 0 && pid <= 0x7FFFFFFF ? pid : 0;
}

} // namespace

int OpenUnnamedTemporary(int directory, const std::string &target) {
	const std::string folder = FolderOf(target);
	return openat(directory, folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

bool LinkUnnamedTemporary(int file, int directory, const std::string &target) {
	// A link cannot replace a name: the file is linked under a hidden name first, which the rename
	// then moves over the target.
	char self[48];
	std::snprintf(self, sizeof(self), "/proc/self/fd/%d", file);
	for (unsigned attempt = 0; attempt < 8; ++attempt) {
		const std::string temporary = TemporaryName(target, attempt);
		if (linkat(AT_FDCWD, self, directory, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0) {
			if (errno == EEXIST)
				continue;
			return false;
		}
		if (renameat(directory, temporary.c_str(), directory, target.c_str()) == 0)
			return true;
		const int reason = errno;
		unlinkat(directory, temporary.c_str(), 0);
		errno = reason;
		return false;
	}
	return false;
}

std::string TemporaryName(const std::string &target, unsigned attempt) {
	static std::atomic<uint32_t> counter{0};
	char suffix[48];
	std::snprintf(suffix, sizeof(suffix), ".%ld.%u.%u.tmp", long(getpid()), counter.fetch_add(1), attempt);
	return FolderOf(target) + "." + LeafOf(target) + suffix;
}

void RemoveStaleTemporaries(int directory, const std::string &target) {
	const std::string folder = FolderOf(target), leaf = LeafOf(target);
	const int listed = openat(directory, folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (listed < 0)
		return;
	DIR *listing = fdopendir(listed);
	if (!listing) {
		close(listed);
		return;
	}
	const long self = long(getpid());
	while (const dirent *entry = readdir(listing)) {
		const long writer = WriterOf(entry->d_name, leaf);
		// A process that cannot be signalled may still run under another user: only one that is
		// gone is sure.
		if (writer && writer != self && kill(pid_t(writer), 0) != 0 && errno == ESRCH)
			unlinkat(dirfd(listing), entry->d_name, 0);
	}
	closedir(listing);
}

} // namespace vx::io
