#pragma once

#include "engine/foundation/array.h"
#include "engine/foundation/string.h"
#include "engine/io/handle.h"

#include <cstddef>
#include <memory>

// The whole-file helpers that drivers and the filesystem share: each works on a handle that its
// caller opened, and deletes it.
namespace vx::io {

// Deletes the handle (closing its file) when the operation ends.
using HandleOwner = std::unique_ptr<Handle>;

// Whether the handle's file can be used: open, and answering its position. A host handle opened
// for reading on something other than a regular file answers -1 from its first use.
bool IsUsable(Handle *handle);

// Bytes to write, one after another, as if they were one buffer.
struct FilePiece {
	const void *data;
	size_t size;
};

enum class LoadOutcome { Loaded, NotOpened, NoMemory, ShortRead };

// The whole file into data, which ends at exactly the file's size.
LoadOutcome LoadWholeFile(HandleOwner handle, ByteArray &data);
// Every byte, then a commit: true only when all of them reached the file.
bool SaveWholeFile(HandleOwner handle, const void *data, size_t size);
// The pieces in their order, then a commit: lets a caller holding its bytes in parts save them
// without first gathering them into one buffer.
bool SaveWholeFile(HandleOwner handle, const FilePiece *pieces, size_t count);
// The array's first size bytes, then a commit; a handle on a file kept in memory may take the
// array over instead of copying it (Handle::WriteTaking). The array is left empty.
bool SaveWholeFile(HandleOwner handle, ByteArray &&bytes, size_t size);
// The file's bytes as text; empty when it cannot be read whole.
string WholeFileToString(HandleOwner handle);
// Whether both handles are open on one file, by whatever names they were opened.
bool SameFile(Handle &a, Handle &b);

} // namespace vx::io
