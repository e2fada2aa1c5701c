#pragma once

#include "engine/foundation/array.h"
#include "engine/io/whole_file.h"

#include <cstddef>

namespace vx {

// Whole-file access for the document forms, through the process's filesystem. Both fail (false)
// before the filesystem exists.
bool LoadDocumentFile(const char *path, ByteArray &data);
bool SaveDocumentFile(const char *path, const void *data, size_t size);
// The array's first size bytes, taken over rather than copied where the file is kept in memory;
// the array is left empty.
bool SaveDocumentFile(const char *path, ByteArray &&data, size_t size);
// The pieces one after another, without gathering them first.
bool SaveDocumentFile(const char *path, const io::FilePiece *pieces, size_t count);

} // namespace vx
