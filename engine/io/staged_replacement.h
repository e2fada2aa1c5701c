#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/io/handle.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vx::io {

class Driver;
class Memory;

// A file's new content gathered in memory for a driver that cannot write aside and rename: the
// file is opened and rewritten only at Commit, once every byte is at hand, so that a save that
// fails or stops half-way leaves the old content untouched. Belongs to no driver; write-only.
class StagedReplacement : public Handle {
public:
	// Null when the room for the content cannot be made.
	static StagedReplacement *Make(Driver *target, const string &path);
	~StagedReplacement() override;

	int64_t Tell() override;
	int Seek(int64_t offset, SeekRef ref = SeekCurrent) override;
	size_t Read(void *, size_t) override { return 0; }
	size_t Write(const void *source, size_t count) override;
	// Opens the file for writing, writes the whole content and commits it there; true only when
	// every byte reached it.
	bool Commit() override;

private:
	StagedReplacement(Driver *target, const string &path);

	shared_ptr<Driver> target;
	string path;
	shared_ptr<Memory> staging;
	std::unique_ptr<Handle> content;
};

} // namespace vx::io
