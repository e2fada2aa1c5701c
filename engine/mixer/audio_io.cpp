/*
 * Finds a codec for a sound file by asking the registered ones in order, and merges their
 * extension lists into one without duplicates. The process-wide registry pointer is atomic, which
 * covers the pointer alone and not the codec list behind it.
 */
#include "engine/mixer/audio_io.h"

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace vx {

namespace {
std::atomic<AudioIO *> process_audio_io{nullptr};

// Each run of characters before a comma or the end is one entry (empty ones too), except that a
// comma at the very end adds none.
void AddEntries(const char *text, std::vector<std::string> &entries) {
	if (!text || !*text)
		return;
	const char *start = text;
	for (;;) {
		const char *comma = std::strchr(start, ',');
		const std::string entry = comma ? std::string(start, comma) : std::string(start);
		bool known = false;
		for (const std::string &seen : entries)
			known = known || seen == entry;
		if (!known)
			entries.push_back(entry);
		// A comma with nothing after it ends the list: "wav,,ogg," gives "wav", an empty entry and
		// "ogg".
		if (!comma || !comma[1])
			return;
		start = comma + 1;
	}
}
} // namespace

AudioIO *GetAudioIO() { return process_audio_io.load(); }
void SetAudioIO(AudioIO *object) { process_audio_io.store(object); }

AudioData *AudioIO::Open(const char *path, const char *codec_name) {
	for (IAudioCodec *codec : codecs) {
		if (codec_name) {
			const char *name = codec->GetName();
			if (!name || std::strcmp(name, codec_name) != 0)
				continue;
		}
		// A null result only moves the search on, so the order of registration decides between
		// codecs that can read the same file.
		if (AudioData *data = codec->Open(path))
			return data;
	}
	return nullptr;
}

string AudioIO::GetSupportedExt() const {
	std::vector<std::string> entries;
	for (IAudioCodec *codec : codecs)
		AddEntries(codec->GetSupportedExt(), entries);
	std::string joined;
	for (size_t i = 0; i < entries.size(); ++i) {
		if (i)
			joined += ',';
		joined += entries[i];
	}
	string result;
	result.assign(joined.data(), joined.data() + joined.size());
	return result;
}

} // namespace vx
