/*
 * Turns the compressed frames of a test clip back into plain pictures and samples, so that tests
 * can compare them. A picture decoder must be opened for a codec before it decodes, and it keeps
 * its libvpx state between frames, so frames go in track order. DecodeVideoTrack runs one such
 * decoder over a whole track. DecodeVorbisTrack first splits the codec's private data into three
 * headers, feeds those to libvorbis, and only then the track's frames.
 */
#include "tests/engine/video/clips/clip_decoders.h"

#include <vorbis/codec.h>
#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>

#include <cstring>

namespace vx::test {

VpxPictureDecoder::~VpxPictureDecoder() {
	if (auto *codec = static_cast<vpx_codec_ctx_t *>(context)) {
		vpx_codec_destroy(codec);
		delete codec;
	}
}

bool VpxPictureDecoder::Open(const std::string &codec_id) {
	vpx_codec_iface_t *interface = codec_id == "V_VP8"   ? vpx_codec_vp8_dx()
	                               : codec_id == "V_VP9" ? vpx_codec_vp9_dx()
	                                                     : nullptr;
	// An open decoder refuses a second Open, because replacing the context would leak the first
	// one.
	if (!interface || context)
		return false;
	auto *codec = new vpx_codec_ctx_t;
	vpx_codec_dec_cfg_t config{1, 0, 0};
	if (vpx_codec_dec_init(codec, interface, &config, 0) != VPX_CODEC_OK) {
		delete codec;
		return false;
	}
	// Stored only once initialisation has succeeded, so the destructor and Decode never meet a
	// half-made codec.
	context = codec;
	return true;
}

bool VpxPictureDecoder::Decode(const Bytes &frame, DecodedPicture &picture) {
	auto *codec = static_cast<vpx_codec_ctx_t *>(context);
	if (!codec || vpx_codec_decode(codec, frame.data(), unsigned(frame.size()), nullptr, 0) != VPX_CODEC_OK)
		return false;
	vpx_codec_iter_t iterator = nullptr;
	const vpx_image_t *image = vpx_codec_get_frame(codec, &iterator);
	// Only the first picture of a frame is asked for. The copy below assumes one byte per sample
	// and halved chroma, so other formats are refused.
	if (!image || image->fmt != VPX_IMG_FMT_I420 || image->bit_depth != 8)
		return false;
	picture.width = image->d_w;
	picture.height = image->d_h;
	for (int plane = 0; plane < 3; ++plane) {
		// Chroma rounds up so that an odd last column or row keeps its sample: a picture 5 wide
		// has chroma rows of 3.
		const uint32_t w = plane ? (image->d_w + 1) / 2 : image->d_w;
		const uint32_t h = plane ? (image->d_h + 1) / 2 : image->d_h;
		picture.planes[plane].resize(size_t(w) * h);
		// Rows are copied one at a time because libvpx's stride may exceed the width; the result
		// has no padding.
		for (uint32_t y = 0; y < h; ++y)
			std::memcpy(picture.planes[plane].data() + size_t(y) * w,
			            image->planes[plane] + size_t(y) * image->stride[plane], w);
	}
	return true;
}

std::vector<DecodedPicture> DecodeVideoTrack(const ReadClip &clip, uint64_t track) {
	const ReadTrack *entry = clip.FindTrack(track);
	VpxPictureDecoder decoder;
	if (!entry || !decoder.Open(entry->codec_id))
		return {};
	std::vector<DecodedPicture> pictures;
	for (const ReadFrame *frame : clip.TrackFrames(track)) {
		DecodedPicture picture;
		if (!decoder.Decode(frame->bytes, picture))
			return {};
		pictures.push_back(std::move(picture));
	}
	return pictures;
}

bool SplitVorbisCodecPrivate(const Bytes &codec_private, Bytes headers[3]) {
	if (codec_private.empty() || codec_private[0] != 2)
		return false;
	size_t at = 1;
	size_t sizes[2] = {0, 0};
	// A size is the sum of its bytes up to and including the first below 255: 255, 45 means 300,
	// and 255, 0 means 255. Only two sizes are stored; the third header takes whatever remains.
	for (size_t &size : sizes) {
		for (;;) {
			if (at >= codec_private.size())
				return false;
			const uint8_t lace = codec_private[at++];
			size += lace;
			if (lace < 255)
				break;
		}
	}
	if (sizes[0] + sizes[1] > codec_private.size() - at)
		return false;
	const uint8_t *data = codec_private.data() + at;
	headers[0].assign(data, data + sizes[0]);
	headers[1].assign(data + sizes[0], data + sizes[0] + sizes[1]);
	headers[2].assign(data + sizes[0] + sizes[1], codec_private.data() + codec_private.size());
	return true;
}

DecodedSound DecodeVorbisTrack(const ReadClip &clip, uint64_t track) {
	DecodedSound sound;
	const ReadTrack *entry = clip.FindTrack(track);
	Bytes headers[3];
	if (!entry || entry->codec_id != "A_VORBIS" || !SplitVorbisCodecPrivate(entry->codec_private, headers))
		return sound;

	vorbis_info info;
	vorbis_comment comments;
	vorbis_info_init(&info);
	vorbis_comment_init(&comments);
	bool ok = true;
	for (int i = 0; i < 3 && ok; ++i) {
		ogg_packet packet{};
		packet.packet = headers[i].data();
		packet.bytes = long(headers[i].size());
		packet.b_o_s = i == 0;
		packet.packetno = i;
		ok = vorbis_synthesis_headerin(&info, &comments, &packet) == 0;
	}
	if (ok) {
		sound.channels = uint32_t(info.channels);
		sound.rate = uint32_t(info.rate);
		if (const char *text = vorbis_comment_query(&comments, "COMMENT", 0))
			sound.comment = text;
		vorbis_dsp_state state;
		vorbis_block block;
		vorbis_synthesis_init(&state, &info);
		vorbis_block_init(&state, &block);
		// Packets 0 to 2 were the headers, so sound starts at 3.
		int64_t number = 3;
		for (const ReadFrame *frame : clip.TrackFrames(track)) {
			ogg_packet packet{};
			packet.packet = const_cast<uint8_t *>(frame->bytes.data());
			packet.bytes = long(frame->bytes.size());
			packet.packetno = number++;
			if (vorbis_synthesis(&block, &packet) != 0 || vorbis_synthesis_blockin(&state, &block) != 0) {
				ok = false;
				break;
			}
			float **pcm = nullptr;
			// The first sound packet only primes the overlap and yields no samples. Samples must
			// be reported as read, or the next pcmout would return them again.
			for (int count; (count = vorbis_synthesis_pcmout(&state, &pcm)) > 0;) {
				for (int i = 0; i < count; ++i)
					for (uint32_t channel = 0; channel < sound.channels; ++channel)
						sound.samples.push_back(pcm[channel][i]);
				vorbis_synthesis_read(&state, count);
			}
		}
		vorbis_block_clear(&block);
		vorbis_dsp_clear(&state);
	}
	// Reached on failure too, as both were initialised before any header was read. Samples decoded
	// before a bad packet stay in the result, with ok false.
	vorbis_comment_clear(&comments);
	vorbis_info_clear(&info);
	sound.ok = ok;
	return sound;
}

} // namespace vx::test
