#include "engine/io/memory_driver.h"

#include "engine/io/seek_target.h"

#include <cstring>
#include <mutex>
#include <new>

namespace vx::io {

namespace {

// Slack added when a file grows, so that a file written in small pieces is not reallocated on
// every write.
constexpr uint64_t growth_slack = 16384;

} // namespace

Memory::File *Memory::Find(const string &name) {
	if (!name.c_str()) {
		for (File *file : files)
			if (file->name == name)
				return file;
		return nullptr;
	}
	const auto found = by_name.find(std::string_view(name.c_str()));
	return found == by_name.end() ? nullptr : found->second;
}

Memory::File *Memory::FindOrMake(const string &name) {
	if (File *file = Find(name))
		return file;
	File *file = new (std::nothrow) File;
	if (!file)
		return nullptr;
	file->name = name;
	files.push_back(file);
	if (file->name.c_str())
		by_name.emplace(std::string_view(file->name.c_str()), file);
	return file;
}

Handle *Memory::Open(const string &name, Mode mode) {
	if (mode != ModeRead && mode != ModeWrite)
		return nullptr;
	std::lock_guard<critical_section> guard(lock);
	File *file = mode == ModeWrite ? FindOrMake(name) : Find(name);
	if (!file)
		return nullptr;
	// Like a host file opened for writing: the old content goes.
	if (mode == ModeWrite)
		file->size = 0;
	MemoryHandle *handle = new (std::nothrow) MemoryHandle(this, file, mode);
	if (handle)
		++file->open_handles;
	return handle;
}

Handle *Memory::OpenReplacement(const string &name) {
	File *staging = new (std::nothrow) File;
	if (!staging)
		return nullptr;
	staging->name = name;
	staging->open_handles = 1;
	MemoryHandle *handle = new (std::nothrow) MemoryHandle(this, staging, ModeWrite);
	if (!handle) {
		delete staging;
		return nullptr;
	}
	handle->replacing = true;
	return handle;
}

bool Memory::Commit(Handle &handle) {
	MemoryHandle &memory = static_cast<MemoryHandle &>(handle);
	std::lock_guard<critical_section> handle_guard(handle.lock);
	if (!memory.file)
		return false;
	if (!memory.replacing)
		return true;
	std::lock_guard<critical_section> guard(lock);
	File *target = FindOrMake(memory.file->name);
	if (!target)
		return false;
	// Readers take the driver lock around every copy, so the storage may change under open handles.
	target->storage = std::move(memory.file->storage);
	target->size = memory.file->size;
	delete memory.file;
	memory.file = target;
	memory.replacing = false;
	++target->open_handles;
	return true;
}

bool Memory::Adopt(const string &name, ByteArray &&bytes) {
	std::lock_guard<critical_section> guard(lock);
	File *file = FindOrMake(name);
	if (!file)
		return false;
	// Readers take the driver lock around every copy, so the storage may change under open handles.
	file->size = bytes.count();
	file->storage = std::move(bytes);
	bytes = ByteArray();
	return true;
}

void Memory::Close(Handle &handle) {
	MemoryHandle &memory = static_cast<MemoryHandle &>(handle);
	std::lock_guard<critical_section> handle_guard(handle.lock);
	std::lock_guard<critical_section> guard(lock);
	if (memory.replacing)
		delete memory.file; // never committed: the named file keeps its content
	else if (memory.file)
		--memory.file->open_handles;
	memory.file = nullptr;
	memory.replacing = false;
}

bool Memory::Delete(const string &name) {
	std::lock_guard<critical_section> guard(lock);
	for (uint32_t i = 0; i < files.size(); ++i) {
		if (files[i]->name != name)
			continue;
		// Open handles still point at the record.
		if (files[i]->open_handles)
			return false;
		if (files[i]->name.c_str())
			by_name.erase(std::string_view(files[i]->name.c_str()));
		files.erase(i);
		return true;
	}
	return false;
}

int64_t Memory::Tell(Handle &handle) {
	MemoryHandle &memory = static_cast<MemoryHandle &>(handle);
	std::lock_guard<critical_section> guard(handle.lock);
	return memory.file ? int64_t(memory.position) : -1;
}

int Memory::Seek(Handle &handle, int64_t offset, SeekRef ref) {
	MemoryHandle &memory = static_cast<MemoryHandle &>(handle);
	std::lock_guard<critical_section> handle_guard(handle.lock);
	if (!memory.file)
		return -1;
	std::lock_guard<critical_section> guard(lock);
	return SeekClamped(memory.position, memory.file->size, offset, ref) ? 0 : -1;
}

size_t Memory::Read(Handle &handle, void *destination, size_t count) {
	MemoryHandle &memory = static_cast<MemoryHandle &>(handle);
	std::lock_guard<critical_section> handle_guard(handle.lock);
	if (!memory.file || memory.mode != ModeRead)
		return 0;
	// Another handle may truncate or grow the file meanwhile.
	std::lock_guard<critical_section> guard(lock);
	const uint64_t size = memory.file->size;
	if (memory.position >= size)
		return 0;
	const uint64_t left = size - memory.position;
	const size_t n = count < left ? count : size_t(left);
	if (n)
		std::memcpy(destination, memory.file->storage.data() + memory.position, n);
	memory.position += n;
	return n;
}

size_t Memory::Write(Handle &handle, const void *source, size_t count) {
	MemoryHandle &memory = static_cast<MemoryHandle &>(handle);
	std::lock_guard<critical_section> handle_guard(handle.lock);
	if (!memory.file || memory.mode != ModeWrite)
		return 0;
	std::lock_guard<critical_section> guard(lock);
	File &file = *memory.file;
	const uint64_t needed = memory.position + count;
	if (needed < memory.position)
		return 0;
	if (file.storage.count() < needed) {
		// Growing by the slack alone would copy the whole file every few small writes.
		const uint64_t current = file.storage.count();
		uint64_t capacity = needed + growth_slack;
		if (capacity < current * 2)
			capacity = current * 2;
		if (capacity > UINT32_MAX)
			capacity = UINT32_MAX;
		if (needed > capacity || !file.storage.resize(uint32_t(capacity)))
			return 0;
	}
	// A handle left beyond the end by a truncation does not expose the old bytes in between.
	if (memory.position > file.size)
		std::memset(file.storage.data() + file.size, 0, size_t(memory.position - file.size));
	if (count)
		std::memcpy(file.storage.data() + memory.position, source, count);
	memory.position = needed;
	if (needed > file.size)
		file.size = needed;
	return count;
}

size_t Memory::WriteTaking(MemoryHandle &handle, ByteArray &bytes, size_t count) {
	if (count > bytes.count())
		count = bytes.count();
	{
		std::lock_guard<critical_section> handle_guard(handle.lock);
		// A replacement's file belongs to its handle alone until the commit, and an empty one has
		// nothing to keep: the array becomes its storage as it is.
		if (handle.file && handle.replacing && handle.position == 0 && handle.file->size == 0) {
			handle.file->storage = std::move(bytes);
			handle.file->size = count;
			handle.position = count;
			bytes = ByteArray();
			return count;
		}
	}
	const size_t written = count ? Write(handle, bytes.data(), count) : 0;
	bytes = ByteArray();
	return written;
}

bool Memory::Identify(Handle &handle, FileIdentity &identity) {
	MemoryHandle &memory = static_cast<MemoryHandle &>(handle);
	std::lock_guard<critical_section> guard(handle.lock);
	if (!memory.file)
		return false;
	identity = FileIdentity{this, uint64_t(reinterpret_cast<uintptr_t>(memory.file)), 0};
	return true;
}

void Memory::GetToc(array<string> &names) {
	std::lock_guard<critical_section> guard(lock);
	// Exactly the file count: a larger array would end with stale names.
	if (!names.resize(files.size()))
		return;
	for (uint32_t i = 0; i < files.size(); ++i)
		names[i] = files[i]->name;
}

size_t MemoryHandle::WriteTaking(ByteArray &bytes, size_t count) {
	if (!driver) {
		bytes = ByteArray();
		return 0;
	}
	return static_cast<Memory *>(driver.get())->WriteTaking(*this, bytes, count);
}

MemoryHandle::~MemoryHandle() {
	if (driver)
		driver->Close(*this);
}

bool Memory::Owns(const Handle &handle) const { return OwnsKind<MemoryHandle>(handle); }

} // namespace vx::io
