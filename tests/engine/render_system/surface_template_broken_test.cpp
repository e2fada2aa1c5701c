// A core folder whose surface template does not parse and which lacks the includes: programs are
// still generated, from the surface's own code, and the template is parsed only once.
#include "engine/render_system/surface_shader.h"
#include "tests/engine/render_system/render_system_fixture.h"
#include "tests/engine/renderer/recording_renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vx::render {
namespace {

TEST(SurfaceTemplateBroken, ProgramsAreMadeFromTheSurfaceAlone) {
	vx::test::RegisterTypesOnce();
	vx::test::RecordedLog log;
	io::Filesystem filesystem;
	SetFilesystem(&filesystem);
	shared_ptr<io::Memory> memory(new io::Memory);
	ASSERT_TRUE(filesystem.Mount(memory.get(), "@core/"));
	const char *broken = "variant { pixel { source %{T%} } } variant { vertex";
	ASSERT_TRUE(filesystem.FileSave(string(kSurfaceTemplatePath), broken, std::strlen(broken)));

	shared_ptr<core::Shader> surface(new core::Shader);
	surface->name = "s";
	ASSERT_TRUE(surface->Parse("variant { vertex { out { vec2 v_uv; } source %{VS%} } pixel { source %{PS%} } }"));
	for (int round = 0; round < 2; ++round) {
		core::Shader copy;
		surface->CloneVariant(copy, 0);
		EXPECT_TRUE(GenerateSurfaceShaderPassSource(*copy.variants[0], RenderPass::Picking, 0, 0, 0.5f, false));
		const core::ShaderVariant &variant = *copy.variants[0];
		// The missing common helpers leave only their line break.
		EXPECT_EQ(std::string(variant.global[core::ShaderVertexStage].text()), "#define IS_PICKING_PASS\n\n\n");
		EXPECT_EQ(std::string(variant.global[core::ShaderPixelStage].text()), "#define IS_PICKING_PASS\n\n\n");
		EXPECT_EQ(std::string(variant.source[core::ShaderVertexStage].text()), "VS\n");
		EXPECT_EQ(std::string(variant.source[core::ShaderPixelStage].text()), "PS\n");
		EXPECT_EQ(variant.variables.size(), 1u);
	}
	EXPECT_TRUE(GetSurfaceTemplate(kSurfaceTemplatePath).variants.empty());
	// One parse, one complaint.
	std::vector<std::string> errors;
	for (const std::string &line : log.Take())
		if (line.starts_with("error|"))
			errors.push_back(line);
	EXPECT_EQ(errors.size(), 1u);

	// A whole preparation over it settles as usual.
	{
		shared_ptr<vx::test::RecordingRenderer> renderer(new vx::test::RecordingRenderer);
		ASSERT_TRUE(renderer->Open(64, 64));
		shared_ptr<RenderSystem> system(new RenderSystem);
		RenderSystemTestAccess::SetRenderer(*system, renderer.get());
		shared_ptr<SurfaceShader> shader(new SurfaceShader("s"));
		ASSERT_TRUE(shader->Create(system.get(), surface.get()));
		EXPECT_EQ(shader->GetState(), gpu::Resource::Ready);
		EXPECT_EQ(renderer->TakePrograms().size(), 26u);
	}
	filesystem.UnmountAll();
	SetFilesystem(nullptr);
}

} // namespace
} // namespace vx::render
