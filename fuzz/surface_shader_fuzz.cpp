// Parses the input as a surface and, when it has a variant, generates the program of every pass
// and instancing from the core template (read from the built-in archive) and writes its GLSL.
#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/io/core_resources.h"
#include "engine/io/filesystem.h"
#include "engine/render_system/render_pass.h"
#include "engine/render_system/surface_shader.h"
#include "engine/renderer/shader_language/core_shader.h"
#include "engine/renderer/shader_language/glsl_writer.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

struct Files {
	Files() {
		vx::SetFilesystem(&filesystem);
		vx::MountInternalCoreResources();
	}
	vx::io::Filesystem filesystem;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static Files files;
	const std::string text(reinterpret_cast<const char *>(data), size);
	vx::shared_ptr<vx::core::Shader> surface(new vx::core::Shader);
	surface->name = "fuzz.isl";
	surface->Parse(text.c_str());
	if (surface->variants.empty())
		return 0;
	for (bool instanced : {false, true})
		for (uint32_t pass = 0; pass < vx::render::RenderPass::ShaderCount; ++pass) {
			vx::core::Shader program;
			surface->CloneVariant(program, 0);
			vx::render::GenerateSurfaceShaderPassSource(*program.variants[0], vx::render::RenderPass::Shader(pass),
			                                            surface->surface & 0xFF, uint8_t(surface->surface >> 8),
			                                            surface->alpha_threshold / 255.0f, instanced);
			vx::string vertex, pixel;
			vx::egl::ConvertShaderToGLSL(program, vertex, pixel, 1);
		}
	return 0;
}
