#pragma once

#include <string>
#include <string_view>

namespace vx::io {

// A place in the host's file system: an open directory and a name in it ("." for the directory
// itself). Owns the descriptor when told so; AT_FDCWD goes with a whole path as the name.
class DirectoryPlace {
public:
	DirectoryPlace() = default;
	DirectoryPlace(int directory, std::string name, bool owned = true)
	    : directory(directory), name(std::move(name)), owned(owned) {}
	DirectoryPlace(DirectoryPlace &&other) noexcept;
	DirectoryPlace &operator=(DirectoryPlace &&other) noexcept;
	DirectoryPlace(const DirectoryPlace &) = delete;
	DirectoryPlace &operator=(const DirectoryPlace &) = delete;
	~DirectoryPlace();

	// The descriptor, for the caller to own: a copy when the place does not own it.
	int Release();

	int directory = -1;
	std::string name;
	bool owned = true;
};

// Finds where a relative path leads below the root directory without ever leaving it, in steps
// the kernel cannot be raced out of: each directory is opened from its parent's descriptor
// without following links, and a link is read and walked in its place (an absolute one only when
// it points below root_location, the root's resolved location). ".." climbs back along the
// descriptors already opened, never through the file system, and never above the root. With
// follow_leaf false a link in the last place is the place itself (an opener that meets a link
// there walks again with follow_leaf set). The place may borrow the root's descriptor. The caller
// must touch the
// place without following links (O_NOFOLLOW, unlinkat, mkdirat), so that a link put there after
// the walk is refused rather than followed.
bool WalkBeneath(int root, const std::string &root_location, std::string_view path, bool follow_leaf,
                 DirectoryPlace &place);

} // namespace vx::io
