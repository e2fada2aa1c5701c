// Writes the test clips of test_clips.h into the folder given as the first argument: the clips of
// the tests' own writer, the raw pattern pictures and tone, and the clips that vpxenc (the second
// argument) encodes from those pictures. The last file written is "clips.stamp".

#include "tests/engine/video/clips/clip_encoders.h"
#include "tests/engine/video/clips/clip_pattern.h"
#include "tests/engine/video/clips/ebml_writer.h"
#include "tests/engine/video/clips/test_clips.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <tuple>
#include <vector>

// Handed to posix_spawn so that vpxenc runs with this program's environment.
extern char **environ;

namespace vx::test {
namespace {

constexpr uint64_t kNanosecondsPerTick = 1000000; // time stamps in milliseconds
constexpr int64_t kFrameMs = 1000 / kClipFramesPerSecond;
constexpr int64_t kOpusPacketMs = 20;
// The key bit and the lacing bits share a block's flags byte, so BlockBody can combine them with a
// bitwise or.
constexpr uint8_t kKeyFlag = 0x80;
constexpr uint8_t kXiphLacing = 0x02, kEbmlLacing = 0x06;

// A comment of 300 bytes that names the codec, so that a reader looking for the setup header's
// signature by searching finds this text first.
std::string LongComment() {
	std::string text = "This comment names vorbis on purpose and fills out three hundred bytes. ";
	// The sentence has 72 bytes and doubles to 144, 288 and 576 before the cut to 300.
	while (text.size() < 300)
		text += text;
	return text.substr(0, 300);
}

struct Track {
	uint64_t number = 0;
	bool video = false;
	std::string codec_id;
	Bytes codec_private;
	uint32_t width = 0, height = 0;
};

// One block to write: one frame, or several laced.
struct PlannedBlock {
	uint64_t track = 0;
	int64_t time_ms = 0;
	bool video = false;
	bool key = true;
	// Not owned: the pointers lead to frames kept by Encodings or to the static Opus packet, which
	// must outlive the block.
	std::vector<const Bytes *> frames;
	uint8_t lacing = 0;
};

void WriteFile(const std::string &path, const Bytes &bytes) {
	FILE *file = std::fopen(path.c_str(), "wb");
	// Empty input skips fwrite and leaves an empty file, as the stamp needs. The result of fclose
	// counts too, because buffered bytes may fail to reach the disk only then.
	if (!file || (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) ||
	    std::fclose(file) != 0)
		FailClips("cannot write " + path);
}

// The bytes between a block's flags and its frames: the frame count minus one, then the size of
// each frame but the last. A reader gets the last size from what remains of the block, so it is
// not stored. A single frame needs no header.
Bytes LacingHeader(const PlannedBlock &block) {
	Bytes out;
	if (block.frames.size() < 2)
		return out;
	out.push_back(uint8_t(block.frames.size() - 1));
	if (block.lacing == kXiphLacing) {
		for (size_t i = 0; i + 1 < block.frames.size(); ++i) {
			size_t size = block.frames[i]->size();
			// A size is a run of 255s closed by a byte below 255: 600 gives 255, 255, 90. An exact
			// 255 gives 255, 0, because the closing byte is what ends the number.
			for (; size >= 255; size -= 255)
				out.push_back(255);
			out.push_back(uint8_t(size));
		}
		return out;
	}
	// EBML lacing: the first size, then each next one as a signed difference from the one before.
	const Bytes first = EbmlWriter::VarInt(block.frames[0]->size());
	out.insert(out.end(), first.begin(), first.end());
	for (size_t i = 1; i + 1 < block.frames.size(); ++i) {
		const int64_t difference = int64_t(block.frames[i]->size()) - int64_t(block.frames[i - 1]->size());
		int length = 1;
		// A length of n bytes holds differences up to 2^(7n-1) - 1 either way: 63 for one byte,
		// 8191 for two.
		while (std::llabs(difference) > (int64_t(1) << (7 * length - 1)) - 1)
			++length;
		// The bias makes the difference non-negative. For -100 the length is 2 and the biased
		// value -100 + 8191 = 8091, or 0x1F9B; with the length marker 0x40 it is stored as 0x5F
		// 0x9B.
		uint64_t biased = uint64_t(difference + (int64_t(1) << (7 * length - 1)) - 1);
		Bytes coded(length);
		for (int j = length - 1; j >= 0; --j, biased >>= 8)
			coded[j] = uint8_t(biased);
		coded[0] |= uint8_t(0x80 >> (length - 1));
		out.insert(out.end(), coded.begin(), coded.end());
	}
	return out;
}

// Lays out a block as track number, time relative to the cluster, flags, lacing header and frame
// data. The relative time is a signed 16-bit big-endian number, so a block must lie within about
// 32 seconds of its cluster's start; these clips last one second.
Bytes BlockBody(const PlannedBlock &block, int64_t cluster_ms, bool simple) {
	Bytes out = EbmlWriter::VarInt(block.track);
	const int64_t relative = block.time_ms - cluster_ms;
	out.push_back(uint8_t(uint16_t(relative) >> 8));
	out.push_back(uint8_t(relative));
	// A block left with a single frame may still have a lacing kind set. It must be written as
	// unlaced, because LacingHeader writes nothing for it.
	uint8_t flags = block.frames.size() > 1 ? block.lacing : 0;
	// Only a SimpleBlock has a key bit; in a BlockGroup the absence of a ReferenceBlock says the
	// same.
	if (simple && block.key)
		flags |= kKeyFlag;
	out.push_back(flags);
	const Bytes lacing = LacingHeader(block);
	out.insert(out.end(), lacing.begin(), lacing.end());
	for (const Bytes *frame : block.frames)
		out.insert(out.end(), frame->begin(), frame->end());
	return out;
}

EbmlWriter TrackEntry(const Track &track) {
	EbmlWriter entry;
	entry.Unsigned(EbmlWriter::TrackNumber, track.number);
	entry.Unsigned(EbmlWriter::TrackUid, track.number);
	entry.Unsigned(EbmlWriter::TrackType, track.video ? 1 : 2);
	entry.String(EbmlWriter::CodecId, track.codec_id);
	// Only the sound tracks fill this in; for video the element is left out rather than written
	// empty.
	if (!track.codec_private.empty())
		entry.Binary(EbmlWriter::CodecPrivate, track.codec_private);
	if (track.video) {
		// In nanoseconds whatever the time-code scale: 100 ms gives 100000000.
		entry.Unsigned(EbmlWriter::DefaultDuration, uint64_t(kFrameMs) * kNanosecondsPerTick);
		EbmlWriter video;
		video.Unsigned(EbmlWriter::PixelWidth, track.width);
		video.Unsigned(EbmlWriter::PixelHeight, track.height);
		entry.Master(EbmlWriter::Video, video);
	} else {
		EbmlWriter audio;
		audio.Float(EbmlWriter::SamplingFrequency, kToneRate);
		audio.Unsigned(EbmlWriter::Channels, kToneChannels);
		entry.Master(EbmlWriter::Audio, audio);
	}
	return entry;
}

struct WrittenClip {
	Bytes bytes;
	// Absolute file offset and total size of each cluster.
	std::vector<std::pair<size_t, size_t>> clusters;
};

// Keeps each encoding once: every clip of one codec and size carries the same frames.
class Encodings {
public:
	// The returned reference stays valid while other encodings are added, since a std::map does
	// not move its elements. WriteClip relies on this when it keeps pointers to the frame bytes.
	const std::vector<EncodedFrame> &Video(const ClipVideoTrack &track) {
		auto key = std::make_tuple(track.codec, track.width, track.height);
		auto found = video.find(key);
		if (found == video.end())
			found = video.emplace(key, EncodePatternVideo(track.codec, track.width, track.height)).first;
		return found->second;
	}
	const EncodedSound &Vorbis(bool long_comment) {
		EncodedSound &sound = long_comment ? vorbis_long_comment : vorbis;
		// No packets means not encoded yet, so each of the two variants is encoded at its first
		// use.
		if (sound.packets.empty())
			sound = EncodeToneVorbis(long_comment ? LongComment() : "made for the engine's tests");
		return sound;
	}

private:
	std::map<std::tuple<ClipCodec, uint32_t, uint32_t>, std::vector<EncodedFrame>> video;
	EncodedSound vorbis, vorbis_long_comment;
};

// Builds a whole clip in memory: plans the blocks of all tracks, laces the sound if asked, sorts
// everything by time, then writes the elements from the inside out. The cluster positions are
// returned with the bytes so that main can cut the file inside one.
WrittenClip WriteClip(const TestClip &clip, Encodings &encodings) {
	std::vector<Track> tracks;
	std::vector<PlannedBlock> blocks;
	for (const ClipVideoTrack &video : clip.video) {
		// Skipping unused entries keeps the track numbers without gaps, as each number is the
		// count of tracks so far plus one.
		if (video.codec == ClipCodec::None)
			continue;
		Track track{tracks.size() + 1, true, ClipCodecId(video.codec), {}, video.width, video.height};
		const std::vector<EncodedFrame> &frames = encodings.Video(video);
		for (uint32_t f = 0; f < frames.size(); ++f)
			blocks.push_back({track.number, f * kFrameMs, true, frames[f].key, {&frames[f].bytes}});
		tracks.push_back(track);
	}

	// Static because the planned blocks keep its address.
	static const Bytes opus_packet{0xFC, 0xFF, 0xFE};
	std::vector<PlannedBlock> sound_blocks;
	if (clip.sound == ClipSound::Opus) {
		// "OpusHead", version 1, 2 channels, pre-skip 312, 48000 Hz, gain 0, mapping family 0.
		Bytes head{'O', 'p', 'u', 's', 'H', 'e', 'a', 'd', 1, 2, 0x38, 0x01, 0x80, 0xBB, 0, 0, 0, 0, 0};
		Track track{tracks.size() + 1, false, "A_OPUS", head};
		for (int64_t ms = 0; ms < int64_t(kClipFrameCount) * kFrameMs; ms += kOpusPacketMs)
			sound_blocks.push_back({track.number, ms, false, true, {&opus_packet}});
		tracks.push_back(track);
	} else if (clip.sound != ClipSound::None) {
		const EncodedSound &sound = encodings.Vorbis(clip.sound == ClipSound::VorbisLongComment);
		Track track{tracks.size() + 1, false, "A_VORBIS", VorbisCodecPrivate(sound)};
		// Without frames the track is still declared with its headers, but no block refers to it.
		// Otherwise sample positions become whole milliseconds, rounded down: sample 1024 at 48000
		// Hz gives 21.
		if (clip.sound != ClipSound::VorbisWithoutFrames)
			for (const EncodedSound::Packet &packet : sound.packets)
				sound_blocks.push_back(
				    {track.number, packet.first_sample * 1000 / kToneRate, false, true, {&packet.bytes}});
		tracks.push_back(track);
	}

	// A cluster starts at each key frame of the first video track (at the same times without one).
	std::vector<int64_t> cluster_starts;
	// Gives 0, 400 and 800 ms.
	for (uint32_t f = 0; f < kClipFrameCount; f += kClipKeyFrameInterval)
		cluster_starts.push_back(f * kFrameMs);
	// Index of the last cluster that starts at or before the time: 399 gives 0, 400 gives 1. Times
	// must not be negative, or the subtraction would wrap around.
	auto cluster_of = [&](int64_t time_ms) {
		return size_t(std::upper_bound(cluster_starts.begin(), cluster_starts.end(), time_ms) -
		              cluster_starts.begin()) -
		       1;
	};

	if (clip.blocks == ClipBlocks::Laced) {
		// Four packets to a block, within one cluster; Xiph and EBML lacing in turn.
		std::vector<PlannedBlock> laced;
		for (const PlannedBlock &packet : sound_blocks) {
			// Taken anew for each packet, since push_back may move the blocks.
			PlannedBlock *last = laced.empty() ? nullptr : &laced.back();
			// A laced block has one time stamp, that of its first packet, so packets of the next
			// cluster must not join it.
			if (last && last->frames.size() < 4 && cluster_of(last->time_ms) == cluster_of(packet.time_ms)) {
				last->frames.push_back(packet.frames[0]);
				continue;
			}
			laced.push_back(packet);
			// The size already counts the new block, so the first gets Xiph lacing, the second
			// EBML lacing.
			laced.back().lacing = laced.size() % 2 ? kXiphLacing : kEbmlLacing;
		}
		sound_blocks = laced;
	}
	blocks.insert(blocks.end(), sound_blocks.begin(), sound_blocks.end());
	// In time order, video before sound at equal times; each track keeps its own order.
	std::stable_sort(blocks.begin(), blocks.end(), [](const PlannedBlock &a, const PlannedBlock &b) {
		// The video flags are swapped between the sides so that true sorts first. Equal pairs stay
		// in insertion order, which puts track 1 before track 2.
		return std::tie(a.time_ms, b.video) < std::tie(b.time_ms, a.video);
	});

	EbmlWriter header;
	header.Unsigned(EbmlWriter::EbmlVersion, 1);
	header.Unsigned(EbmlWriter::EbmlReadVersion, 1);
	// These limits match the writer: Id writes at most four bytes, VarInt at most eight.
	header.Unsigned(EbmlWriter::EbmlMaxIdLength, 4);
	header.Unsigned(EbmlWriter::EbmlMaxSizeLength, 8);
	header.String(EbmlWriter::DocType, "webm");
	header.Unsigned(EbmlWriter::DocTypeVersion, 4);
	header.Unsigned(EbmlWriter::DocTypeReadVersion, 2);

	EbmlWriter info;
	info.Unsigned(EbmlWriter::TimecodeScale, kNanosecondsPerTick);
	info.String(EbmlWriter::MuxingApp, "morvane test clips");
	info.String(EbmlWriter::WritingApp, "morvane test clips");
	// In ticks, not seconds: 10 frames of 100 ms give 1000.
	info.Float(EbmlWriter::Duration, double(kClipFrameCount * kFrameMs));

	EbmlWriter track_list;
	for (const Track &track : tracks)
		track_list.Master(EbmlWriter::TrackEntry, TrackEntry(track));

	EbmlWriter segment;
	segment.Master(EbmlWriter::Info, info);
	segment.Master(EbmlWriter::Tracks, track_list);
	std::vector<std::pair<size_t, size_t>> clusters;
	for (size_t c = 0; c < cluster_starts.size(); ++c) {
		EbmlWriter cluster;
		// Comes before the blocks, whose times mean nothing until the cluster's time is known.
		cluster.Unsigned(EbmlWriter::Timecode, uint64_t(cluster_starts[c]));
		// Walking the sorted list for each cluster keeps the blocks in time order inside it.
		for (const PlannedBlock &block : blocks) {
			if (cluster_of(block.time_ms) != c)
				continue;
			if (clip.blocks != ClipBlocks::Groups) {
				cluster.Binary(EbmlWriter::SimpleBlock, BlockBody(block, cluster_starts[c], true));
				continue;
			}
			// The reference is a time relative to this block, so -100 ms points at the previous
			// frame. Sound blocks are planned as key and never get one.
			EbmlWriter group;
			group.Binary(EbmlWriter::Block, BlockBody(block, cluster_starts[c], false));
			// A frame that is not a key frame refers to the one before it on its track.
			if (!block.key)
				group.Signed(EbmlWriter::ReferenceBlock, -kFrameMs);
			cluster.Master(EbmlWriter::BlockGroup, group);
		}
		// The growth of the segment is the cluster's full size, its id and size field included.
		const size_t before = segment.GetSize();
		segment.Master(EbmlWriter::Cluster, cluster);
		clusters.push_back({before, segment.GetSize() - before});
	}

	EbmlWriter file;
	file.Master(EbmlWriter::Ebml, header);
	file.Master(EbmlWriter::Segment, segment);
	// Cluster offsets so far count from the segment's body, which follows its id and size.
	const size_t body_start = file.GetSize() - segment.GetSize();
	// The segment is the last element in the file, so its body starts at the file's size less the
	// body's size. That is known only now, because the segment's own size field depends on all the
	// clusters.
	for (auto &cluster : clusters)
		cluster.first += body_start;
	return {file.GetBytes(), clusters};
}

// Writes Y, then U, then V of each frame, with no header. vpxenc must therefore be told the same
// width and height; at 321 x 241 each chroma plane is 161 x 121.
void WritePatternFile(const std::string &folder, uint32_t width, uint32_t height) {
	Bytes bytes;
	for (uint32_t f = 0; f < kClipFrameCount; ++f)
		for (uint32_t plane = 0; plane < 3; ++plane) {
			const std::vector<uint8_t> samples = ClipPatternPlane(plane, f, width, height);
			bytes.insert(bytes.end(), samples.begin(), samples.end());
		}
	WriteFile(folder + "/" + ClipPatternFileName(width, height), bytes);
}

// The tone as interleaved 16-bit little-endian samples, rounded, for the Lua twin's check.
void WriteToneFile(const std::string &folder) {
	Bytes bytes;
	for (uint32_t n = 0; n < kToneFrames; ++n)
		for (uint32_t channel = 0; channel < kToneChannels; ++channel) {
			// With an amplitude of 0.5 the values stay within about 16384 either way, well inside
			// 16 bits.
			const int16_t value = int16_t(std::lround(ClipToneSample(channel, n) * 32767.0));
			bytes.push_back(uint8_t(value));
			bytes.push_back(uint8_t(uint16_t(value) >> 8));
		}
	WriteFile(folder + "/tone.s16", bytes);
}

// Encodes the clip's first video track from the picture file, which WritePatternFile must have
// written before. Equal minimum and maximum key frame distances put the key frames at 0, 4 and 8,
// as in the clips of the tests' own writer, and the quantizer is held at 0.
void RunVpxenc(const std::string &vpxenc, const std::string &folder, const TestClip &clip) {
	const ClipVideoTrack &video = clip.video[0];
	std::vector<std::string> arguments = {vpxenc,
	                                      "--quiet",
	                                      video.codec == ClipCodec::VP8 ? "--codec=vp8" : "--codec=vp9",
	                                      "--i420",
	                                      "--width=" + std::to_string(video.width),
	                                      "--height=" + std::to_string(video.height),
	                                      "--fps=" + std::to_string(kClipFramesPerSecond) + "/1",
	                                      "--limit=" + std::to_string(kClipFrameCount),
	                                      "--passes=1",
	                                      "--lag-in-frames=0",
	                                      "--threads=1",
	                                      "--kf-min-dist=" + std::to_string(kClipKeyFrameInterval),
	                                      "--kf-max-dist=" + std::to_string(kClipKeyFrameInterval),
	                                      "--end-usage=q",
	                                      "--cq-level=0",
	                                      "--min-q=0",
	                                      "--max-q=0"};
	if (video.codec == ClipCodec::VP9)
		arguments.push_back("--lossless=1");
	arguments.push_back("--webm");
	arguments.push_back("--output=" + folder + "/" + clip.name + ".webm");
	arguments.push_back(folder + "/" + ClipPatternFileName(video.width, video.height));

	// The pointers lead into the strings of arguments, which must not change from here until the
	// child is started. The list has to end with a null pointer.
	std::vector<char *> argv;
	for (std::string &argument : arguments)
		argv.push_back(argument.data());
	argv.push_back(nullptr);
	pid_t child;
	int status = 0;
	// posix_spawn does not search PATH, so vpxenc must be given as a path. A child ended by a
	// signal counts as failed, just like a non-zero status.
	if (posix_spawn(&child, vpxenc.c_str(), nullptr, nullptr, argv.data(), environ) != 0 ||
	    waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
		FailClips("vpxenc failed for " + std::string(clip.name));
}

} // namespace
} // namespace vx::test

// Writes the clips of the tests' own writer, then those of vpxenc, then the tone and the stamp.
// FailClips ends the program at the first error, so a new stamp appears only after everything else
// was written.
int main(int argc, char **argv) {
	using namespace vx::test;
	if (argc != 3)
		FailClips("usage: make_test_clips FOLDER VPXENC");
	const std::string folder = argv[1];
	Encodings encodings;
	for (const TestClip &clip : kTestClips) {
		if (clip.writer != ClipWriter::Tests)
			continue;
		WrittenClip written = WriteClip(clip, encodings);
		if (clip.cut) {
			if (written.clusters.size() < 2)
				FailClips("nothing to cut in " + std::string(clip.name));
			const auto [start, size] = written.clusters[1];
			// Keeps the headers, the first cluster and half of the second. The segment's size
			// field still states the full length, so a reader runs into the end of the file.
			written.bytes.resize(start + size / 2);
		}
		WriteFile(folder + "/" + clip.name + ".webm", written.bytes);
	}
	for (const TestClip &clip : kTestClips) {
		if (clip.writer != ClipWriter::Vpxenc)
			continue;
		// The picture file has to be complete before vpxenc reads it. Clips of the same size share
		// one name, so the file is written again with the same content.
		WritePatternFile(folder, clip.video[0].width, clip.video[0].height);
		RunVpxenc(argv[2], folder, clip);
	}
	WriteToneFile(folder);
	WriteFile(folder + "/clips.stamp", {});
	return 0;
}
