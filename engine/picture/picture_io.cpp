/*
 * Keeps the list of picture codecs and runs files through them. Load opens the file and lets one
 * named codec, or each in turn, decode through a view of the picture. Save encodes into memory and
 * then writes the result out. A shared lock guards lookups and an exclusive one additions.
 */
#include "engine/picture/picture_io.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/foundation/string.h"
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/io/path.h"
#include "engine/picture/picture_view.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vx {
namespace {} // namespace

// Expects the caller to hold the lock, which is not recursive.
IPictureCodec *PictureIO::FindCodecUnlocked(const char *name) const {
	const char *wanted = text_or_empty(name);
	for (IPictureCodec *codec : codecs)
		if (std::strcmp(text_or_empty(codec->GetName()), wanted) == 0)
			return codec;
	return nullptr;
}

IPictureCodec *PictureIO::FindCodec(const char *name) const {
	std::shared_lock reading(lock);
	return FindCodecUnlocked(name);
}

bool PictureIO::AddCodec(IPictureCodec *codec, uintptr_t) {
	if (!codec)
		return false;
	// The search and the append share one exclusive lock, so two threads cannot both add the same
	// name.
	std::unique_lock writing(lock);
	if (FindCodecUnlocked(codec->GetName()))
		return false;
	codecs.push_back(codec);
	return true;
}

bool PictureIO::Load(Picture &picture, const char *path, const char *codec_name) {
	io::Filesystem *filesystem = GetFilesystem();
	if (!filesystem || !path)
		return false;
	std::unique_ptr<io::Handle> file(filesystem->Open(string(path)));
	if (!file)
		return false;

	IPictureImpl view(picture);
	// Held while decoding, so a codec must not call AddCodec from its Load: that would wait for
	// this very lock.
	std::shared_lock reading(lock);
	// Only null means trying them all; an empty string is looked up as a name.
	if (codec_name) {
		IPictureCodec *codec = FindCodecUnlocked(codec_name);
		if (!codec) {
			error(format("Unknown codec '%1' to load picture '%2'").arg(codec_name).arg(path).c_str());
			return false;
		}
		return codec->Load(*file, view);
	}
	for (IPictureCodec *codec : codecs) {
		// A codec that gave up part-way must not leave the next one in the middle of the file.
		file->Seek(0, io::SeekStart);
		if (codec->Load(*file, view))
			return true;
	}
	error(format("Failed to load picture '%1'").arg(path).c_str());
	return false;
}

bool PictureIO::Save(const Picture &picture, const char *path, const char *codec_name, const char *parameters) {
	// The reference keeps the codec alive once the lock is released, so encoding does not hold up
	// AddCodec.
	shared_ptr<IPictureCodec> codec;
	{
		std::shared_lock reading(lock);
		if (codec_name && *codec_name)
			codec = FindCodecUnlocked(codec_name);
	}
	if (!codec) {
		error(format("Unknown codec '%1' to save picture '%2'")
		          .arg(text_or_empty(codec_name))
		          .arg(text_or_empty(path))
		          .c_str());
		return false;
	}
	io::Filesystem *filesystem = GetFilesystem();
	if (!filesystem || !path)
		return false;

	// Encoded in memory first: the file is written only once the codec succeeded.
	shared_ptr<io::Memory> memory(new io::Memory);
	// Named after the target file, so that a codec may take the file type from its extension.
	string name = io::CutFilePath(string(path));
	if (name.empty())
		name = "picture";
	std::unique_ptr<io::Handle> encoded(memory->Open(name, io::ModeWrite));
	if (!encoded)
		return false;
	IPictureImpl view(picture);
	if (!codec->Save(*encoded, view, parameters))
		return false;
	// The cast relies on the handle coming from memory->Open above.
	const io::Memory::File *bytes = static_cast<io::MemoryHandle &>(*encoded).file;
	return bytes && filesystem->FileSave(string(path), bytes->storage.data(), size_t(bytes->size));
}

string PictureIO::GetSupportedExt() const {
	std::vector<std::string> extensions;
	auto add = [&](std::string extension) {
		for (const std::string &known : extensions)
			if (known == extension)
				return;
		extensions.push_back(std::move(extension));
	};
	{
		std::shared_lock reading(lock);
		for (IPictureCodec *codec : codecs) {
			const std::string list = text_or_empty(codec->GetSupportedExt());
			size_t start = 0;
			// A trailing comma adds nothing, but "a,,b" yields an empty extension between the two.
			while (start < list.size()) {
				const size_t comma = list.find(',', start);
				if (comma == std::string::npos) {
					add(list.substr(start));
					break;
				}
				add(list.substr(start, comma - start));
				start = comma + 1;
			}
		}
	}
	std::string joined;
	for (const std::string &extension : extensions) {
		// The address test matters when the first extension is empty: joined is still empty at the
		// second, which needs its comma.
		if (!joined.empty() || &extension != &extensions.front())
			joined += ',';
		joined += extension;
	}
	return string(joined.c_str());
}

namespace {
// A plain pointer: storing another neither takes ownership nor frees the former registry.
std::atomic<PictureIO *> process_picture_io{nullptr};
}

PictureIO *GetPictureIO() { return process_picture_io.load(); }
void SetPictureIO(PictureIO *object) { process_picture_io.store(object); }

} // namespace vx
