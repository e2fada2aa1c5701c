/*
 * Builds a driver's whole-file operations from its own Open and OpenReplacement. Each opened
 * handle goes straight into a HandleOwner, and a null one is passed on to the helpers like any
 * other. Saves go through OpenReplacement, so the old content stays until the commit.
 */
#include "engine/foundation/binary_blob.h"
#include "engine/foundation/sha1.h"
#include "engine/io/driver.h"
#include "engine/io/staged_replacement.h"
#include "engine/io/whole_file.h"

#include <cstdint>

namespace vx::io {

bool Driver::FileExists(const string &path) { return IsUsable(HandleOwner(Open(path, ModeRead)).get()); }

string Driver::FileHash(const string &path) {
	ByteArray data;
	if (!FileLoad(path, data))
		return string();
	return SHA1ToHexString(data);
}

Handle *Driver::OpenReplacement(const string &path) {
	return GetCaps() & CanWrite ? StagedReplacement::Make(this, path) : nullptr;
}

bool Driver::FileLoad(const string &path, ByteArray &data) {
	return LoadWholeFile(HandleOwner(Open(path, ModeRead)), data) == LoadOutcome::Loaded;
}

bool Driver::FileSave(const string &path, const ByteArray &data) {
	return SaveWholeFile(HandleOwner(OpenReplacement(path)), data.data(), data.count());
}

bool Driver::FileSave(const string &path, const BinaryBlob &blob) {
	// Where size_t has 32 bits, the cast below would cut a larger size short.
	if (blob.GetDataSize() > SIZE_MAX)
		return false;
	return SaveWholeFile(HandleOwner(OpenReplacement(path)), blob.GetData(), size_t(blob.GetDataSize()));
}

string Driver::FileToString(const string &path) { return WholeFileToString(HandleOwner(Open(path, ModeRead))); }

} // namespace vx::io
