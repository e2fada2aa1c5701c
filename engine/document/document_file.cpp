/*
 * Forwards whole-file loads and saves to the filesystem, which is looked up afresh on each call,
 * so a call made too early does not spoil later ones.
 */
#include "engine/document/document_file.h"

#include "engine/io/filesystem.h"

#include <utility>

namespace vx {

bool LoadDocumentFile(const char *path, ByteArray &data) {
	io::Filesystem *filesystem = GetFilesystem();
	return filesystem && path && filesystem->FileLoad(string(path), data);
}

bool SaveDocumentFile(const char *path, const void *data, size_t size) {
	io::Filesystem *filesystem = GetFilesystem();
	return filesystem && path && filesystem->FileSave(string(path), data, size);
}

bool SaveDocumentFile(const char *path, ByteArray &&data, size_t size) {
	// Taken before the checks, so the caller's array is given up even when the path is null or no
	// filesystem exists.
	ByteArray taken = std::move(data);
	io::Filesystem *filesystem = GetFilesystem();
	return filesystem && path && filesystem->FileSaveTaking(string(path), std::move(taken), size);
}

bool SaveDocumentFile(const char *path, const io::FilePiece *pieces, size_t count) {
	io::Filesystem *filesystem = GetFilesystem();
	return filesystem && path && filesystem->FileSave(string(path), pieces, count);
}

} // namespace vx
