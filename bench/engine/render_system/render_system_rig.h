#pragma once

// One renderer on SDL's offscreen driver and one render system for the whole benchmark program,
// over an in-memory core folder holding the archive's core shaders and surface files.

#include "engine/io/core_resources.h"
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/type_registry.h"
#include "engine/render_system/render_system.h"
#include "engine/renderer/gl/gl_renderer.h"

#include <cstdlib>
#include <iterator>
#include <string>

namespace vx::test {

using vx::shared_ptr;
using vx::render::RenderSystem;

inline constexpr const char *kSurfaceFiles[] = {
    "@core/shaders/surface.i",       "@core/shaders/common.i",     "@core/shaders/default_light_model.i",
    "@core/shaders/shadow_common.i", "@core/surfaces/default.isl", "@core/surfaces/diffuse_specular.isl"};

// The window's size for the whole program: 64 x 64 unless the program sets another before the rig
// is first made.
struct RigWindowSize {
	int width = 64, height = 64;
};
inline RigWindowSize &RigWindow() {
	static RigWindowSize size;
	return size;
}

struct Rig {
	vx::io::Filesystem filesystem;
	shared_ptr<vx::egl::Renderer> renderer;
	shared_ptr<RenderSystem> system;

	Rig() {
		// A benchmark run needs no display.
		setenv("SDL_VIDEODRIVER", "offscreen", 0);
		setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
		RegisterBasicTypes(vx::GetTypeRegistry());
		vx::SetFilesystem(&filesystem);
		if (!vx::MountInternalCoreResources())
			std::abort();
		std::string sources[vx::render::CoreShaderCount];
		for (uint32_t i = 0; i < vx::render::CoreShaderCount; ++i)
			sources[i] = filesystem.FileToString(vx::string(vx::render::kCoreShaderFiles[i].path)).text();
		// The surface template, its includes and the core surfaces as the archive has them.
		std::string surface_files[std::size(kSurfaceFiles)];
		for (size_t i = 0; i < std::size(kSurfaceFiles); ++i)
			surface_files[i] = filesystem.FileToString(vx::string(kSurfaceFiles[i])).text();
		filesystem.UnmountAll();
		shared_ptr<vx::io::Memory> memory(new vx::io::Memory);
		filesystem.Mount(memory.get(), "@core/");
		for (uint32_t i = 0; i < vx::render::CoreShaderCount; ++i)
			filesystem.FileSave(vx::string(vx::render::kCoreShaderFiles[i].path), sources[i].data(), sources[i].size());
		for (size_t i = 0; i < std::size(kSurfaceFiles); ++i)
			filesystem.FileSave(vx::string(kSurfaceFiles[i]), surface_files[i].data(), surface_files[i].size());

		renderer = new vx::egl::Renderer;
		if (!renderer->Open(RigWindow().width, RigWindow().height, 32, vx::Window::Hidden))
			std::abort();
		system = new RenderSystem;
	}
};

inline Rig &GetRig() {
	static Rig *rig = new Rig;
	return *rig;
}

} // namespace vx::test
