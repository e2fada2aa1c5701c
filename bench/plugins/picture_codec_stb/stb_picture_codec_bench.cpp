// Loading PNG and JPEG files through the registry and the "STB" codec, against stb_image decoding
// the same bytes straight from memory (the yardstick). Sides of 205, 648 and 2048 pixels give 1x,
// 10x and 100x the pixels. The slow path asks every codec in turn, with one in front that refuses.
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/picture/picture_io.h"
#include "plugins/picture_codec_stb/stb_picture_codec.h"

#include <benchmark/benchmark.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

enum Kind { Png, Jpeg };

// A picture with smooth gradients and some texture, as photographs and rendered art have.
std::vector<uint8_t> Pixels(int side) {
	// The size is computed in size_t from the first factor on, so it does not pass through int; a
	// side of 2048 asks for 12582912 bytes.
	std::vector<uint8_t> rgb(size_t(side) * side * 3);
	// A fixed seed makes the picture the same in every run, so timings of one size stay
	// comparable.
	uint32_t noise = 12345;
	for (int y = 0; y < side; ++y)
		for (int x = 0; x < side; ++x) {
			noise = noise * 1664525u + 1013904223u;
			uint8_t *p = &rgb[(size_t(y) * side + x) * 3];
			// The ramp stays within a byte because x is below side: at side 205 the last column
			// gives 204 * 255 / 205 = 253.
			p[0] = uint8_t(x * 255 / side);
			p[1] = uint8_t(y * 255 / side);
			// The pattern adds at most 63 and the top four bits of the noise at most 15, so the
			// sum peaks at 78 and cannot wrap.
			p[2] = uint8_t(((x ^ y) & 0x3f) + (noise >> 28));
		}
	return rgb;
}

// stb_image_write may hand over its output in several pieces, so each call adds to the string
// behind context instead of replacing it.
void Append(void *context, void *data, int size) {
	auto *out = static_cast<std::string *>(context);
	out->append(static_cast<const char *>(data), size_t(size));
}

// Encodes a picture at the first request for its kind and side, then returns the stored bytes.
// Callers ask before their timed loop, so encoding is not measured. The reference stays valid
// while other sizes are added, since a std::map does not move its entries.
const std::string &Encoded(Kind kind, int side) {
	static std::map<std::pair<Kind, int>, std::string> files;
	std::string &file = files[{kind, side}];
	if (file.empty()) {
		const std::vector<uint8_t> rgb = Pixels(side);
		if (kind == Png)
			stbi_write_png_to_func(Append, &file, side, side, 3, rgb.data(), side * 3);
		else
			stbi_write_jpg_to_func(Append, &file, side, side, 3, rgb.data(), 90);
	}
	return file;
}

// Reads 16 bytes before it refuses, so the in-turn path pays for a read as well as for the call.
class Refuses : public vx::IPictureCodec {
public:
	bool Load(vx::io::Handle &file, vx::IPicture &) override {
		char header[16];
		file.Read(header, sizeof(header));
		return false;
	}
	bool Save(vx::io::Handle &, vx::IPicture &, const char *) override { return false; }
	const char *GetName() const override { return "first"; }
};

struct Setup {
	Setup() : memory(new vx::io::Memory) {
		filesystem.Mount(memory.get());
		// The global filesystem now points into this object, which therefore has to live as long
		// as loads go through it; Shared keeps it in a static.
		vx::SetFilesystem(&filesystem);
		vx::shared_ptr<vx::StbPictureCodec> stb(new vx::StbPictureCodec);
		vx::shared_ptr<Refuses> first(new Refuses);
		named.AddCodec(stb.get());
		in_turn.AddCodec(first.get());
		in_turn.AddCodec(stb.get());
	}
	vx::io::Filesystem filesystem;
	vx::shared_ptr<vx::io::Memory> memory;
	vx::PictureIO named;
	vx::PictureIO in_turn;
};

Setup &Shared() {
	static Setup setup;
	return setup;
}

void Direct(benchmark::State &state, Kind kind) {
	const std::string &file = Encoded(kind, int(state.range(0)));
	for (auto _ : state) {
		// The final 0 asks stb_image for the file's own channel count, so no conversion is timed.
		int w, h, n;
		stbi_uc *pixels =
		    stbi_load_from_memory(reinterpret_cast<const stbi_uc *>(file.data()), int(file.size()), &w, &h, &n, 0);
		benchmark::DoNotOptimize(pixels);
		stbi_image_free(pixels);
	}
	// Items are pixels: side 205 counts 42025 per iteration and side 648 counts 419904, so the
	// rates compare across sizes.
	state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}

void Registry(benchmark::State &state, Kind kind, bool by_name) {
	Setup &setup = Shared();
	const std::string &file = Encoded(kind, int(state.range(0)));
	// Each run overwrites the same "image" entry, so the save must come before the loop that loads
	// it.
	setup.filesystem.FileSave(vx::string("image"), file.data(), file.size());
	vx::PictureIO &io = by_name ? setup.named : setup.in_turn;
	for (auto _ : state) {
		// A new picture in each iteration keeps its storage from being carried over, as Direct
		// frees its pixels each time.
		vx::Picture picture;
		if (!io.Load(picture, "image", by_name ? "STB" : nullptr))
			state.SkipWithError("load failed");
		benchmark::DoNotOptimize(picture.GetData());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}

void BM_StbDirect_Png(benchmark::State &state) { Direct(state, Png); }
void BM_StbDirect_Jpeg(benchmark::State &state) { Direct(state, Jpeg); }
void BM_Registry_Png(benchmark::State &state) { Registry(state, Png, true); }
void BM_Registry_Jpeg(benchmark::State &state) { Registry(state, Jpeg, true); }
void BM_RegistryInTurn_Png(benchmark::State &state) { Registry(state, Png, false); }
void BM_RegistryInTurn_Jpeg(benchmark::State &state) { Registry(state, Jpeg, false); }

#define SIDES ->Arg(205)->Arg(648)->Arg(2048)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_StbDirect_Png) SIDES;
BENCHMARK(BM_Registry_Png) SIDES;
BENCHMARK(BM_RegistryInTurn_Png) SIDES;
BENCHMARK(BM_StbDirect_Jpeg) SIDES;
BENCHMARK(BM_Registry_Jpeg) SIDES;
BENCHMARK(BM_RegistryInTurn_Jpeg) SIDES;

} // namespace
