/*
 * Makes the compressed video and sound that test clips are built from, using generated patterns as
 * the source. Video goes through libvpx one picture at a time, and the frames are then checked for
 * their count and key frame places; codecs other than VP8 and VP9 get filler bytes instead. Sound
 * goes through libvorbis in chunks, giving three headers and a list of timed packets, and
 * VorbisCodecPrivate joins the headers into one block. Any failure ends the process, so callers
 * get no error to handle.
 */
#include "tests/engine/video/clips/clip_encoders.h"

#include "tests/engine/video/clips/clip_pattern.h"

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace vx::test {

void FailClips(const std::string &message) {
	std::fprintf(stderr, "test clips: %s\n", message.c_str());
	std::exit(1);
}

namespace {

void FillPicture(vpx_image_t &image, uint32_t f) {
	for (uint32_t plane = 0; plane < 3; ++plane) {
		const uint32_t w = ClipPlaneWidth(plane, image.d_w), h = ClipPlaneHeight(plane, image.d_h);
		for (uint32_t y = 0; y < h; ++y)
			for (uint32_t x = 0; x < w; ++x)
				image.planes[plane][size_t(y) * image.stride[plane] + x] = ClipPatternSample(plane, f, x, y);
	}
}

// Codec errors end here with libvpx's own message. The detail text may be null, hence the empty
// string in its place.
void Check(vpx_codec_ctx_t &codec, vpx_codec_err_t result, const char *what) {
	if (result != VPX_CODEC_OK)
		FailClips(std::string(what) + ": " + vpx_codec_error(&codec) + " " + (vpx_codec_error_detail(&codec) ?: ""));
}

// Copies out each finished frame, since the encoder's buffer is valid only until its next call.
// Packets of other kinds, such as statistics, are skipped.
void TakePackets(vpx_codec_ctx_t &codec, std::vector<EncodedFrame> &frames) {
	vpx_codec_iter_t iterator = nullptr;
	while (const vpx_codec_cx_pkt_t *packet = vpx_codec_get_cx_data(&codec, &iterator)) {
		if (packet->kind != VPX_CODEC_CX_FRAME_PKT)
			continue;
		const auto *data = static_cast<const uint8_t *>(packet->data.frame.buf);
		frames.push_back(
		    {Bytes(data, data + packet->data.frame.sz), (packet->data.frame.flags & VPX_FRAME_IS_KEY) != 0});
	}
}

std::vector<EncodedFrame> EncodeWithVpx(ClipCodec codec_kind, uint32_t width, uint32_t height) {
	vpx_codec_iface_t *interface = codec_kind == ClipCodec::VP8 ? vpx_codec_vp8_cx() : vpx_codec_vp9_cx();
	vpx_codec_enc_cfg_t config;
	if (vpx_codec_enc_config_default(interface, &config, 0) != VPX_CODEC_OK)
		FailClips("no default encoder configuration");
	config.g_w = width;
	config.g_h = height;
	// One tick lasts one frame, so the frame number f serves as the timestamp, with a duration of
	// 1.
	config.g_timebase = {1, int(kClipFramesPerSecond)};
	config.g_threads = 1;
	// Frames come out in display order, one packet each.
	config.g_lag_in_frames = 0;
	config.g_pass = VPX_RC_ONE_PASS;
	config.rc_end_usage = VPX_Q;
	// Equal bounds pin the quantizer at its finest step, leaving rate control no choice.
	config.rc_min_quantizer = 0;
	config.rc_max_quantizer = 0;
	config.kf_mode = VPX_KF_AUTO;
	config.kf_min_dist = kClipKeyFrameInterval;
	config.kf_max_dist = kClipKeyFrameInterval;

	vpx_codec_ctx_t codec;
	Check(codec, vpx_codec_enc_init(&codec, interface, &config, 0), "encoder initialisation");
	if (codec_kind == ClipCodec::VP8)
		Check(codec, vpx_codec_control(&codec, VP8E_SET_CQ_LEVEL, 0u), "quantizer level");
	else
		Check(codec, vpx_codec_control(&codec, VP9E_SET_LOSSLESS, 1u), "lossless mode");

	vpx_image_t image;
	if (!vpx_img_alloc(&image, VPX_IMG_FMT_I420, width, height, 1))
		FailClips("no picture");
	std::vector<EncodedFrame> frames;
	for (uint32_t f = 0; f < kClipFrameCount; ++f) {
		FillPicture(image, f);
		// Key frames are forced at multiples of the interval, so their places don't depend on what
		// the encoder makes of the content. With an interval of 10 they would be frames 0, 10 and
		// 20.
		const vpx_enc_frame_flags_t flags = f % kClipKeyFrameInterval == 0 ? VPX_EFLAG_FORCE_KF : 0;
		Check(codec, vpx_codec_encode(&codec, &image, f, 1, flags, VPX_DL_GOOD_QUALITY), "encoding");
		TakePackets(codec, frames);
	}
	// A null picture tells the encoder that the input has ended, and whatever it still holds comes
	// out.
	Check(codec, vpx_codec_encode(&codec, nullptr, 0, 1, 0, VPX_DL_GOOD_QUALITY), "flushing");
	TakePackets(codec, frames);
	vpx_img_free(&image);
	vpx_codec_destroy(&codec);

	// A dropped or extra frame would shift every later frame against the pattern it is meant to
	// show.
	if (frames.size() != kClipFrameCount)
		FailClips("the encoder gave " + std::to_string(frames.size()) + " frames");
	for (uint32_t f = 0; f < kClipFrameCount; ++f)
		if (frames[f].key != (f % kClipKeyFrameInterval == 0))
			FailClips("frame " + std::to_string(f) + " has the wrong key frame flag");
	return frames;
}

} // namespace

std::vector<EncodedFrame> EncodePatternVideo(ClipCodec codec, uint32_t width, uint32_t height) {
	if (codec == ClipCodec::VP8 || codec == ClipCodec::VP9)
		return EncodeWithVpx(codec, width, height);
	// These bytes are not decodable video, but each frame is recognisable: frame 3 is sixteen
	// bytes of 0xA3.
	std::vector<EncodedFrame> frames;
	for (uint32_t f = 0; f < kClipFrameCount; ++f)
		frames.push_back({Bytes(16, uint8_t(0xA0 + f)), f % kClipKeyFrameInterval == 0});
	return frames;
}

EncodedSound EncodeToneVorbis(const std::string &comment) {
	vorbis_info info;
	vorbis_info_init(&info);
	if (vorbis_encode_init_vbr(&info, kToneChannels, kToneRate, 0.4f) != 0)
		FailClips("the Vorbis encoder refuses the tone's format");
	vorbis_comment comments;
	vorbis_comment_init(&comments);
	if (!comment.empty())
		vorbis_comment_add_tag(&comments, "COMMENT", comment.c_str());
	vorbis_dsp_state state;
	vorbis_block block;
	vorbis_analysis_init(&state, &info);
	vorbis_block_init(&state, &block);

	EncodedSound sound;
	ogg_packet headers[3];
	// The packets point into memory owned by the encoder state, so they are copied before that
	// state is cleared.
	vorbis_analysis_headerout(&state, &comments, &headers[0], &headers[1], &headers[2]);
	for (int i = 0; i < 3; ++i)
		sound.headers[i].assign(headers[i].packet, headers[i].packet + headers[i].bytes);

	// A granule position marks where a packet's sound ends, so each packet is stamped with the end
	// reached before it: if one ends at 576, the next starts at 576. Taking the maximum keeps the
	// stamps from running backwards.
	int64_t previous_end = 0;
	auto take_packets = [&] {
		while (vorbis_analysis_blockout(&state, &block) == 1) {
			vorbis_analysis(&block, nullptr);
			vorbis_bitrate_addblock(&block);
			ogg_packet packet;
			while (vorbis_bitrate_flushpacket(&state, &packet)) {
				sound.packets.push_back({Bytes(packet.packet, packet.packet + packet.bytes), previous_end});
				previous_end = std::max<int64_t>(previous_end, packet.granulepos);
			}
		}
	};
	const uint32_t chunk = 1024;
	// The last chunk may be shorter: 2500 frames would go in as 1024, 1024 and 452.
	for (uint32_t start = 0; start < kToneFrames; start += chunk) {
		const uint32_t count = std::min(chunk, kToneFrames - start);
		float **buffers = vorbis_analysis_buffer(&state, int(count));
		for (uint32_t channel = 0; channel < kToneChannels; ++channel)
			for (uint32_t i = 0; i < count; ++i)
				buffers[channel][i] = ClipToneSample(channel, start + i);
		vorbis_analysis_wrote(&state, int(count));
		take_packets();
	}
	// Writing zero samples marks the end of the sound; without it the last blocks would stay in
	// the encoder.
	vorbis_analysis_wrote(&state, 0);
	take_packets();

	vorbis_block_clear(&block);
	vorbis_dsp_clear(&state);
	vorbis_comment_clear(&comments);
	vorbis_info_clear(&info);
	if (sound.packets.empty())
		FailClips("the Vorbis encoder gave no packets");
	return sound;
}

// The inverse of SplitVorbisCodecPrivate. The leading 2 is the number of headers less one, and the
// third header's size is left out because it runs to the end.
Bytes VorbisCodecPrivate(const EncodedSound &sound) {
	Bytes out{2};
	for (int i = 0; i < 2; ++i) {
		size_t size = sound.headers[i].size();
		// A size of 600 becomes 255, 255, 90. An exact multiple still needs its closing byte, so
		// 255 becomes 255, 0.
		for (; size >= 255; size -= 255)
			out.push_back(255);
		out.push_back(uint8_t(size));
	}
	for (const Bytes &header : sound.headers)
		out.insert(out.end(), header.begin(), header.end());
	return out;
}

} // namespace vx::test
