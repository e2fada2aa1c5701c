#include "engine/io/whole_file.h"

#include <cstdint>
#include <utility>

namespace vx::io {

bool IsUsable(Handle *handle) { return handle && handle->Tell() >= 0; }

LoadOutcome LoadWholeFile(HandleOwner handle, ByteArray &data) {
	// A file that cannot be used would otherwise read as an empty one.
	if (!IsUsable(handle.get()))
		return LoadOutcome::NotOpened;
	const uint64_t size = handle->GetSize();
	// Exactly the file's size: a larger array would keep stale bytes behind the file.
	if (data.count() != size) {
		data = ByteArray();
		if (size > UINT32_MAX || !data.allocate(uint32_t(size)))
			return LoadOutcome::NoMemory;
	}
	// A driver may hand over a large file in several pieces.
	uint64_t done = 0;
	while (done < size) {
		const size_t read = handle->Read(data.data() + done, size_t(size - done));
		if (read == 0)
			break;
		done += read;
	}
	return done == size ? LoadOutcome::Loaded : LoadOutcome::ShortRead;
}

bool SaveWholeFile(HandleOwner handle, const void *data, size_t size) {
	const FilePiece whole{data, size};
	return SaveWholeFile(std::move(handle), &whole, 1);
}

bool SaveWholeFile(HandleOwner handle, const FilePiece *pieces, size_t count) {
	if (!handle)
		return false;
	for (size_t i = 0; i < count; ++i)
		if (pieces[i].size && handle->Write(pieces[i].data, pieces[i].size) != pieces[i].size)
			return false;
	return handle->Commit();
}

bool SaveWholeFile(HandleOwner handle, ByteArray &&bytes, size_t size) {
	ByteArray taken = std::move(bytes);
	if (!handle || size > taken.count())
		return false;
	return handle->WriteTaking(taken, size) == size && handle->Commit();
}

string WholeFileToString(HandleOwner handle) {
	ByteArray data;
	string text;
	if (LoadWholeFile(std::move(handle), data) == LoadOutcome::Loaded && data.count())
		text.assign(data.data(), data.data() + data.count());
	return text;
}

bool SameFile(Handle &a, Handle &b) {
	FileIdentity first, second;
	return a.Identify(first) && b.Identify(second) && first == second;
}

} // namespace vx::io
