// Parses the input as a shader-language program (with an include file and a missing one in the
// filesystem's reach) and writes the GLSL of every profile from what was read.
#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/renderer/shader_language/core_shader.h"
#include "engine/renderer/shader_language/glsl_writer.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

struct Files {
	Files() : memory(new vx::io::Memory) {
		filesystem.Mount(memory.get());
		vx::SetFilesystem(&filesystem);
		const char include[] = "vec4 shade(vec4 c) { return c; }\n";
		filesystem.FileSave(vx::string("inc.i"), include, sizeof(include) - 1);
	}
	vx::io::Filesystem filesystem;
	vx::shared_ptr<vx::io::Memory> memory;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static Files files;
	// The parser reads up to the first NUL, as its callers pass it.
	const std::string text(reinterpret_cast<const char *>(data), size);
	vx::shared_ptr<vx::core::Shader> shader(new vx::core::Shader);
	shader->name = "fuzz.isl";
	shader->Parse(text.c_str());
	for (int32_t profile = 0; profile < 3; ++profile) {
		vx::string vertex, pixel;
		vx::egl::ConvertShaderToGLSL(*shader, vertex, pixel, profile);
	}
	return 0;
}
