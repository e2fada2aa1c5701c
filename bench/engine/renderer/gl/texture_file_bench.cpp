// Loading DDS files through the renderer (read from the filesystem, checked, uploaded) against
// uploading the same pixels by hand, at 1x, 10x and 100x the pixels; a DXT5 chain and a refused
// file as the other paths. Mesa's software rasterizer through SDL's offscreen driver.
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/renderer/gl/gl_renderer.h"

#include "tests/engine/renderer/texture_file_fixtures.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using vx::test::Bytes;
using vx::test::DdsHeader;

struct Setup {
	Setup() : files(new vx::io::Memory) {
		// A benchmark run needs no display.
		setenv("SDL_VIDEODRIVER", "offscreen", 0);
		filesystem.Mount(files.get());
		vx::SetFilesystem(&filesystem);
		renderer = new vx::egl::Renderer;
		renderer->add_ref();
		if (!renderer->Open(64, 64, 32, vx::Window::Hidden))
			std::abort();
	}
	void Write(const std::string &name, const Bytes &bytes) {
		std::unique_ptr<vx::io::Handle> handle(files->Open(name.c_str(), vx::io::ModeWrite));
		handle->Write(bytes.data(), bytes.size());
	}

	vx::io::Filesystem filesystem;
	vx::shared_ptr<vx::io::Memory> files;
	vx::egl::Renderer *renderer;
};

Setup &Opened() {
	static Setup *setup = new Setup;
	return *setup;
}

DdsHeader Rgba8(uint32_t side) {
	DdsHeader h;
	h.four_cc = 32;
	h.width = h.height = side;
	return h;
}

void Load(benchmark::State &state, const Bytes &file, bool expected) {
	Setup &setup = Opened();
	const std::string name = "bench" + std::to_string(state.range(0)) + ".dds";
	setup.Write(name, file);
	vx::shared_ptr<vx::gpu::Texture> texture(setup.renderer->NewTexture("bench"));
	for (auto _ : state)
		if (setup.renderer->LoadNativeTexture(texture, name.c_str()) != expected)
			state.SkipWithError("unexpected result");
	glFinish();
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}

void BM_LoadDdsRgba8(benchmark::State &state) {
	const auto side = uint32_t(state.range(0));
	Load(state, vx::test::DdsFile(Rgba8(side), vx::test::Pattern(size_t(side) * side * 4)), true);
}
BENCHMARK(BM_LoadDdsRgba8)->Arg(32)->Arg(101)->Arg(320);

void BM_YardstickRawTexImage(benchmark::State &state) {
	Opened();
	const auto side = GLsizei(state.range(0));
	const Bytes pixels = vx::test::Pattern(size_t(side) * size_t(side) * 4);
	GLuint name = 0;
	for (auto _ : state) {
		if (name)
			glDeleteTextures(1, &name);
		glGenTextures(1, &name);
		glBindTexture(GL_TEXTURE_2D, name);
		glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
	}
	glDeleteTextures(1, &name);
	glFinish();
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
}
BENCHMARK(BM_YardstickRawTexImage)->Arg(32)->Arg(101)->Arg(320);

// The whole stored chain, compressed.
void BM_LoadDdsDxt5Chain(benchmark::State &state) {
	const auto side = uint32_t(state.range(0));
	DdsHeader h;
	h.four_cc = vx::test::FourCC("DXT5");
	h.width = h.height = side;
	h.flags |= vx::test::dds_mip_count_flag;
	h.mip_count = 32;
	Load(state, vx::test::DdsFile(h, vx::test::Pattern(size_t(side) * side * 2)), true);
}
BENCHMARK(BM_LoadDdsDxt5Chain)->Arg(32)->Arg(101)->Arg(320);

// A header that announces more data than the file holds: refused before any upload.
void BM_RefuseTruncatedDds(benchmark::State &state) {
	const auto side = uint32_t(state.range(0));
	Load(state, vx::test::DdsFile(Rgba8(side), vx::test::Pattern(size_t(side) * side * 4 - 1)), false);
}
BENCHMARK(BM_RefuseTruncatedDds)->Arg(32)->Arg(101)->Arg(320);

} // namespace
