// Parsing a shader-language program, and parsing it and writing its GLSL, against the yardstick
// of reading the same file's bytes and tokenising them with a bare loop. The program is 200 lines
// at 1x and grows to 10x and 100x (more variables and longer stage code), so the figures show
// whether the parser stays linear. Slow paths: every line an include, and deeply nested scopes.
#include "engine/foundation/array.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/renderer/shader_language/core_shader.h"
#include "engine/renderer/shader_language/glsl_writer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

// 200 lines at scale 1: 20 variables, a surface block and a variant of two 80-line stages.
std::string Program(int scale) {
	std::string text = "// generated\nin {\n";
	for (int i = 0; i < 20 * scale; ++i)
		text += "\tvec4 u_color" + std::to_string(i) + " = vec4(1, 0.5, 0, 1) [hint: color];\n";
	text += "}\n\nsurface { blend: alpha, alpha-threshold: 0.5 }\n\nvariant {\n";
	for (const char *stage : {"vertex", "pixel"}) {
		text += std::string("\t") + stage + " {\n\t\tout { vec2 v_uv; vec3 v_normal; }\n\t\tsource %{\n";
		for (int i = 0; i < 80 * scale; ++i)
			text += "\tvec4 t" + std::to_string(i) + " = u_color" + std::to_string(i % 20) +
			        " * texture2D(vDepthBuffer, v_uv);\n";
		text += "\t%out.color% = vec4(1.0);\n\t\t%}\n\t}\n";
	}
	text += "}\n";
	return text;
}

struct Files {
	Files() : memory(new vx::io::Memory) {
		filesystem.Mount(memory.get());
		vx::SetFilesystem(&filesystem);
	}
	~Files() { vx::SetFilesystem(nullptr); }
	void Put(const char *path, const std::string &text) {
		filesystem.FileSave(vx::string(path), text.data(), text.size());
	}
	vx::io::Filesystem filesystem;
	vx::shared_ptr<vx::io::Memory> memory;
};

void BM_Parse(benchmark::State &state) {
	const std::string text = Program(int(state.range(0)));
	for (auto _ : state) {
		vx::shared_ptr<vx::core::Shader> shader(new vx::core::Shader);
		benchmark::DoNotOptimize(shader->Parse(text.c_str()));
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
	state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Parse)->Arg(1)->Arg(10)->Arg(100)->Complexity(benchmark::oN);

void BM_ParseAndWriteGlsl(benchmark::State &state) {
	const std::string text = Program(int(state.range(0)));
	for (auto _ : state) {
		vx::shared_ptr<vx::core::Shader> shader(new vx::core::Shader);
		shader->Parse(text.c_str());
		vx::string vertex, pixel;
		vx::egl::ConvertShaderToGLSL(*shader, vertex, pixel, vx::egl::GlslProfile330);
		benchmark::DoNotOptimize(pixel.c_str());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
	state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseAndWriteGlsl)->Arg(1)->Arg(10)->Arg(100)->Complexity(benchmark::oN);

// The yardstick: the file's bytes through the engine filesystem and a bare word count.
void BM_YardstickReadAndTokenise(benchmark::State &state) {
	Files files;
	files.Put("program.isl", Program(int(state.range(0))));
	size_t bytes = 0;
	for (auto _ : state) {
		vx::ByteArray data;
		files.filesystem.FileLoad(vx::string("program.isl"), data);
		const char *p = reinterpret_cast<const char *>(data.data());
		const char *end = p + data.size();
		size_t words = 0;
		bool in_word = false;
		for (; p < end; ++p) {
			const bool separator =
			    *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || std::strchr("\"()*+,/:;<=>-", *p);
			words += !separator && !in_word;
			in_word = !separator;
		}
		benchmark::DoNotOptimize(words);
		bytes = data.size();
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
	state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_YardstickReadAndTokenise)->Arg(1)->Arg(10)->Arg(100)->Complexity(benchmark::oN);

// Slow path: every code line an include (a filesystem read each).
void BM_ParseIncludeLines(benchmark::State &state) {
	Files files;
	files.Put("inc.i", "vec4 shade(vec4 c) { return c; }\n");
	std::string text = "variant { vertex { global %{\n";
	for (int i = 0; i < 200 * state.range(0); ++i)
		text += "  #include \"inc.i\"\n";
	text += "%} } }\n";
	for (auto _ : state) {
		vx::shared_ptr<vx::core::Shader> shader(new vx::core::Shader);
		benchmark::DoNotOptimize(shader->Parse(text.c_str()));
	}
	state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseIncludeLines)->Arg(1)->Arg(10)->Arg(100)->Complexity(benchmark::oN);

// Slow path: scopes nested to the depth bound, each level's braces counted again.
void BM_ParseNestedScopes(benchmark::State &state) {
	std::string text;
	for (int i = 0; i < state.range(0); ++i)
		text += "a { ";
	text += "x = 1;";
	for (int i = 0; i < state.range(0); ++i)
		text += " }";
	for (auto _ : state) {
		vx::shared_ptr<vx::core::Shader> shader(new vx::core::Shader);
		benchmark::DoNotOptimize(shader->Parse(text.c_str()));
	}
	state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseNestedScopes)->Arg(6)->Arg(60);

} // namespace
