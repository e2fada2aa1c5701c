/*
 * Resolves a relative path part by part from a directory descriptor, without leaving that root.
 * WalkBeneath keeps a queue of parts still to walk and a stack of opened directories: a directory
 * is pushed, ".." pops one, and a link's text goes back to the front of the queue. The result is a
 * DirectoryPlace that pairs the innermost directory with the last name and records whether it must
 * close the descriptor.
 */
#include "engine/io/beneath_walk.h"

#include <cerrno>
#include <climits>
#include <deque>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace vx::io {

namespace {

// As the kernel allows when it follows links itself.
constexpr int max_links = 40;

// Puts the path's parts before those already waiting.
void PushFront(std::deque<std::string> &parts, std::string_view path) {
	std::vector<std::string> found;
	size_t start = 0;
	// Empty parts are dropped, so "a//b/" gives "a" and "b".
	while (start <= path.size()) {
		size_t end = path.find('/', start);
		if (end == std::string_view::npos)
			end = path.size();
		if (end > start)
			found.emplace_back(path.substr(start, end - start));
		start = end + 1;
	}
	parts.insert(parts.begin(), found.begin(), found.end());
}

// The link's text, or false when the name is not a link.
bool ReadLink(int directory, const std::string &name, std::string &target) {
	char text[PATH_MAX];
	const ssize_t length = readlinkat(directory, name.c_str(), text, sizeof(text));
	// readlinkat cuts a long text without an error, so a full buffer counts as a failure. Empty
	// texts fail too, which lets WalkBeneath look at target[0].
	if (length <= 0 || size_t(length) >= sizeof(text))
		return false;
	target.assign(text, size_t(length));
	return true;
}

// Compares whole parts: "/data" holds "/data/x" but not "/database". An empty directory, a root
// that could not be resolved, holds nothing. Only text is compared, so "/data/../etc" passes here
// and is refused when the walk meets "..".
bool Inside(std::string_view location, std::string_view directory) {
	if (directory.empty())
		return false;
	if (directory == "/")
		return true;
	return location.starts_with(directory) &&
	       (location.size() == directory.size() || location[directory.size()] == '/');
}

// The directories opened below the root, innermost last.
class OpenedDirectories {
public:
	explicit OpenedDirectories(int root) : root(root) {}
	~OpenedDirectories() { Clear(); }

	int Current() const { return opened.empty() ? root : opened.back(); }
	bool AtRoot() const { return opened.empty(); }
	void Push(int directory) { opened.push_back(directory); }
	void Pop() {
		close(opened.back());
		opened.pop_back();
	}
	void Clear() {
		while (!opened.empty())
			Pop();
	}
	// The current directory for a place: the root is lent, an opened directory handed over.
	DirectoryPlace TakeCurrent(std::string leaf) {
		if (opened.empty())
			return DirectoryPlace(root, std::move(leaf), false);
		const int directory = opened.back();
		// Taken off the stack first, or the destructor would close a descriptor the place now
		// owns.
		opened.pop_back();
		return DirectoryPlace(directory, std::move(leaf));
	}

private:
	int root;
	std::vector<int> opened;
};

} // namespace

DirectoryPlace::DirectoryPlace(DirectoryPlace &&other) noexcept
    : directory(other.directory), name(std::move(other.name)), owned(other.owned) {
	other.directory = -1;
}

DirectoryPlace &DirectoryPlace::operator=(DirectoryPlace &&other) noexcept {
	if (this != &other) {
		if (owned && directory >= 0)
			close(directory);
		directory = other.directory;
		name = std::move(other.name);
		owned = other.owned;
		other.directory = -1;
	}
	return *this;
}

DirectoryPlace::~DirectoryPlace() {
	if (owned && directory >= 0)
		close(directory);
}

int DirectoryPlace::Release() {
	const int released = owned || directory < 0 ? directory : fcntl(directory, F_DUPFD_CLOEXEC, 0);
	// Keeps the destructor from closing what the caller now owns. The result is -1 when there was
	// no descriptor or duplicating it failed.
	directory = -1;
	return released;
}

bool WalkBeneath(int root, const std::string &root_location, std::string_view path, bool follow_leaf,
                 DirectoryPlace &place) {
	if (root < 0 || (!path.empty() && path[0] == '/'))
		return false;
	// A name right below the root, taken as it is, walks nothing.
	if (!follow_leaf && !path.empty() && path != "." && path != ".." && path.find('/') == std::string_view::npos) {
		place = DirectoryPlace(root, std::string(path), false);
		return true;
	}
	std::deque<std::string> parts;
	PushFront(parts, path);
	OpenedDirectories directories(root);
	// Stays "." when the path ends in a directory already walked, as "a/.." does.
	std::string leaf = ".";
	int links = 0;
	while (!parts.empty()) {
		std::string part = std::move(parts.front());
		parts.pop_front();
		if (part == ".")
			continue;
		if (part == "..") {
			if (directories.AtRoot())
				return false;
			directories.Pop();
			continue;
		}
		const bool last = parts.empty();
		if (!last) {
			const int directory =
			    openat(directories.Current(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
			if (directory >= 0) {
				directories.Push(directory);
				continue;
			}
			// These two errors can mean a link, which ReadLink settles below; any other one ends
			// the walk.
			if (errno != ENOTDIR && errno != ELOOP)
				return false;
		}
		std::string target;
		if ((!last || follow_leaf) && ReadLink(directories.Current(), part, target)) {
			// The count covers the whole walk, so links that name each other end it instead of
			// looping.
			if (++links > max_links)
				return false;
			if (target[0] == '/') {
				if (!Inside(target, root_location))
					return false;
				// With the root at "/data", "/data/x" becomes "/x", and the walk starts again from
				// the root.
				target.erase(0, root_location == "/" ? 0 : root_location.size());
				directories.Clear();
			}
			PushFront(parts, target);
			continue;
		}
		// A part in the middle that is neither a directory nor a readable link leads nowhere.
		if (!last)
			return false;
		leaf = std::move(part);
	}
	place = directories.TakeCurrent(std::move(leaf));
	return true;
}

} // namespace vx::io
