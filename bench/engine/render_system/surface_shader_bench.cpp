// Surface shaders on Mesa's software rasterizer through SDL's offscreen driver, against yardsticks
// in the same run:
// - creating the default material's surface until Ready (26 forward programs generated, converted,
//   compiled and linked) against compiling and linking the same 26 GLSL texts with plain GL calls;
// - generating the 28 pass texts of 1, 10 and 100 surfaces without compiling, against parsing the
//   surface once per surface: the template is parsed once, so the cost grows with the count.
// Mesa's on-disk shader cache is off unless the environment sets it, so that every program
// compiles.
#include "bench/engine/render_system/render_system_rig.h"
#include "engine/render_system/surface_shader.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <string>
#include <vector>

namespace {

using vx::shared_ptr;
using vx::render::RenderPass;
using vx::render::SurfaceShader;
using vx::test::GetRig;
using vx::test::Rig;

constexpr const char *kSurfacePath = "@core/surfaces/diffuse_specular.isl";

shared_ptr<vx::core::Shader> ParseSurface(const std::string &text) {
	shared_ptr<vx::core::Shader> shader(new vx::core::Shader);
	shader->name = kSurfacePath;
	shader->Parse(text.c_str());
	return shader;
}

void Initialize(Rig &rig) {
	if (!rig.system->IsInitialized())
		rig.system->Initialize(rig.renderer.get(), true);
}

void BM_CreateSurfaceShader(benchmark::State &state) {
	Rig &rig = GetRig();
	Initialize(rig);
	const shared_ptr<vx::core::Shader> surface =
	    ParseSurface(rig.filesystem.FileToString(vx::string(kSurfacePath)).text());
	for (auto _ : state) {
		shared_ptr<SurfaceShader> shader(new SurfaceShader(kSurfacePath));
		shader->Create(rig.system.get(), surface.get());
		if (shader->GetState() != vx::gpu::Resource::Ready)
			state.SkipWithError("the surface shader is not ready");
		glFinish();
		state.PauseTiming();
		shader = nullptr;
		glFinish();
		state.ResumeTiming();
	}
}
BENCHMARK(BM_CreateSurfaceShader)->Unit(benchmark::kMillisecond);

// The GLSL texts of the forward programs, as the renderer converts them.
std::vector<std::pair<std::string, std::string>> ForwardTexts(Rig &rig) {
	const shared_ptr<vx::core::Shader> surface =
	    ParseSurface(rig.filesystem.FileToString(vx::string(kSurfacePath)).text());
	std::vector<std::pair<std::string, std::string>> texts;
	for (bool instanced : {false, true})
		for (uint32_t pass = 0; pass < RenderPass::ShaderCount; ++pass) {
			if (pass == RenderPass::DS_GBufferMRT4)
				continue;
			vx::core::Shader program;
			surface->CloneVariant(program, 0);
			vx::render::GenerateSurfaceShaderPassSource(*program.variants[0], RenderPass::Shader(pass), 0,
			                                            uint8_t(surface->surface >> 8), 0.5f, instanced);
			vx::string vertex, pixel;
			rig.renderer->ConvertShader(program, vertex, pixel);
			texts.emplace_back(vertex.text(), pixel.text());
		}
	return texts;
}

void BM_YardstickCompileGlsl(benchmark::State &state) {
	Rig &rig = GetRig();
	Initialize(rig);
	const auto texts = ForwardTexts(rig);
	std::vector<GLuint> programs;
	for (auto _ : state) {
		for (const auto &[vertex, pixel] : texts) {
			GLuint stages[2] = {glCreateShader(GL_VERTEX_SHADER), glCreateShader(GL_FRAGMENT_SHADER)};
			const char *sources[2] = {vertex.c_str(), pixel.c_str()};
			GLuint program = glCreateProgram();
			for (int i = 0; i < 2; ++i) {
				glShaderSource(stages[i], 1, &sources[i], nullptr);
				glCompileShader(stages[i]);
				GLint compiled = 0;
				glGetShaderiv(stages[i], GL_COMPILE_STATUS, &compiled);
				if (!compiled)
					state.SkipWithError("a stage did not compile");
				glAttachShader(program, stages[i]);
			}
			glLinkProgram(program);
			GLint linked = 0;
			glGetProgramiv(program, GL_LINK_STATUS, &linked);
			if (!linked)
				state.SkipWithError("a program did not link");
			for (GLuint stage : stages) {
				glDetachShader(program, stage);
				glDeleteShader(stage);
			}
			programs.push_back(program);
		}
		glFinish();
		state.PauseTiming();
		for (GLuint program : programs)
			glDeleteProgram(program);
		programs.clear();
		glFinish();
		state.ResumeTiming();
	}
}
BENCHMARK(BM_YardstickCompileGlsl)->Unit(benchmark::kMillisecond);

// The 28 pass texts of each of n surfaces.
void BM_GeneratePassTexts(benchmark::State &state) {
	Rig &rig = GetRig();
	const shared_ptr<vx::core::Shader> surface =
	    ParseSurface(rig.filesystem.FileToString(vx::string(kSurfacePath)).text());
	const int64_t count = state.range(0);
	for (auto _ : state)
		for (int64_t i = 0; i < count; ++i)
			for (bool instanced : {false, true})
				for (uint32_t pass = 0; pass < RenderPass::ShaderCount; ++pass) {
					vx::core::Shader program;
					surface->CloneVariant(program, 0);
					vx::render::GenerateSurfaceShaderPassSource(*program.variants[0], RenderPass::Shader(pass), 0,
					                                            uint8_t(surface->surface >> 8), 0.5f, instanced);
					benchmark::DoNotOptimize(program.variants[0]->source[1].text());
				}
	state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_GeneratePassTexts)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_YardstickParseSurface(benchmark::State &state) {
	Rig &rig = GetRig();
	const std::string text = rig.filesystem.FileToString(vx::string(kSurfacePath)).text();
	const int64_t count = state.range(0);
	for (auto _ : state)
		for (int64_t i = 0; i < count; ++i)
			benchmark::DoNotOptimize(ParseSurface(text));
	state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_YardstickParseSurface)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
