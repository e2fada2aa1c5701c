#include "engine/foundation/binary_blob.h"
#include "engine/foundation/sha1.h"
#include "engine/io/driver.h"

#include <cstdint>
#include <memory>

namespace vx::io {

namespace {

// Deletes the handle (closing its file) when the operation ends.
using HandleOwner = std::unique_ptr<Handle>;

} // namespace

bool Driver::FileExists(const string &path) {
	HandleOwner handle(Open(path, ModeRead));
	return handle != nullptr;
}

string Driver::FileHash(const string &path) {
	ByteArray data;
	if (!FileLoad(path, data))
		return string();
	return SHA1ToHexString(data);
}

bool Driver::FileLoad(const string &path, ByteArray &data) {
	HandleOwner handle(Open(path, ModeRead));
	if (!handle)
		return false;
	const uint64_t size = handle->GetSize();
	if (size > UINT32_MAX)
		return false;
	// Exactly the file's size: a larger array would keep stale bytes behind the file.
	if (data.count() != size) {
		data = ByteArray();
		if (!data.allocate(uint32_t(size)))
			return false;
	}
	return handle->Read(data.data(), size_t(size)) == size;
}

bool Driver::FileSave(const string &path, const ByteArray &data) {
	HandleOwner handle(Open(path, ModeWrite));
	if (!handle)
		return false;
	return handle->Write(data.data(), data.count()) == data.count();
}

bool Driver::FileSave(const string &path, const BinaryBlob &blob) {
	if (blob.GetDataSize() > UINT32_MAX)
		return false;
	ByteArray data = BinaryBlobToByteArray(blob);
	if (data.count() != blob.GetDataSize()) // the copy could not be allocated
		return false;
	return FileSave(path, data);
}

string Driver::FileToString(const string &path) {
	ByteArray data;
	HandleOwner handle(Open(path, ModeRead));
	if (!handle)
		return string();
	const uint64_t size = handle->GetSize();
	if (size == 0 || size > UINT32_MAX || !data.allocate(uint32_t(size)))
		return string();
	const size_t read = handle->Read(data.data(), size_t(size));
	string text;
	if (read)
		text.assign(data.data(), data.data() + read);
	return text;
}

} // namespace vx::io
