/*
 * Collects writes in a file of a private in-memory driver, then copies that file to the target
 * driver in chunks. Make builds the object, Write and Seek act on the staged file alone, and
 * Commit reads it back through a second handle.
 */
#include "engine/io/staged_replacement.h"

#include "engine/io/driver.h"
#include "engine/io/memory_driver.h"

#include <memory>
#include <new>

namespace vx::io {

namespace {

constexpr size_t copy_chunk = 65536;
const char *const staged_name = "content";

} // namespace

StagedReplacement::StagedReplacement(Driver *target, const string &path)
    : target(target), path(path), staging(new (std::nothrow) Memory) {
	if (staging)
		content.reset(staging->Open(staged_name, ModeWrite));
}

StagedReplacement::~StagedReplacement() = default;

StagedReplacement *StagedReplacement::Make(Driver *target, const string &path) {
	std::unique_ptr<StagedReplacement> handle(new (std::nothrow) StagedReplacement(target, path));
	// The constructor cannot report failure, so a null content does; the other methods use content
	// unchecked.
	return handle && handle->content ? handle.release() : nullptr;
}

int64_t StagedReplacement::Tell() { return content->Tell(); }

int StagedReplacement::Seek(int64_t offset, SeekRef ref) { return content->Seek(offset, ref); }

size_t StagedReplacement::Write(const void *source, size_t count) { return content->Write(source, count); }

bool StagedReplacement::Commit() {
	// Staged content and buffer are secured before the target is opened, so failing here leaves
	// the old file untouched.
	std::unique_ptr<Handle> source(staging->Open(staged_name, ModeRead));
	std::unique_ptr<char[]> chunk(new (std::nothrow) char[copy_chunk]);
	if (!source || !chunk)
		return false;
	std::unique_ptr<Handle> file(target->Open(path, ModeWrite));
	if (!file)
		return false;
	while (const size_t n = source->Read(chunk.get(), copy_chunk))
		if (file->Write(chunk.get(), n) != n)
			return false;
	return file->Commit();
}

} // namespace vx::io
