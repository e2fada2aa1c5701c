// Primitives drawn through the render system for real, read back from the compose target: an
// instanced run gives the pixels of its single draws, and a skinned primitive, whose bones are
// never uploaded, gives the pixels of the unskinned one.
#include "engine/io/memory_driver.h"
#include "engine/math/projection.h"
#include "engine/picture/picture.h"
#include "engine/render_system/render_material.h"
#include "engine/render_system/render_primitive.h"
#include "tests/engine/render_system/render_system_fixture.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vx::render {
namespace {

constexpr int kSide = 64;

const std::pair<const char *, const char *> kSurfaces[] = {
    {"@test/constant.isl", "variant { pixel { source %{ %constant% = vec3(0.2, 0.4, 0.6); %} } }"},
    {"@test/textured.isl", "in { tex2D albedo; } variant { pixel { source %{ %constant% = texture(albedo, "
                           "vPixelUV0).rgb; %} } }"},
    {"@test/skinned.isl", "surface { skinned: true } variant { pixel { source %{ %constant% = vec3(0.2, 0.4, 0.6); %} "
                          "} }"},
};

// A vertex of the unit quad: position, then bone indices and weights.
struct Vertex {
	float x, y, z;
	uint8_t bones[4];
	uint8_t weights[4];
};

class RenderPrimitivesDrawn : public test::RenderSystemFixture {
protected:
	void SetUp() override {
		RenderSystemFixture::SetUp();
		memory = new io::Memory;
		filesystem.Mount(memory.get(), "@test/");
		for (const auto &[path, text] : kSurfaces)
			ASSERT_TRUE(filesystem.FileSave(string(path), text, std::strlen(text)));
		ASSERT_TRUE(system->Initialize(renderer.get()));
		system->SetRenderTechnique(RenderSystem::TechniqueForward);
		// Every bone weight on bone 0: skinning with unset bones would collapse the quad.
		const Vertex vertices[] = {{-1, -1, 0, {0, 0, 0, 0}, {255, 0, 0, 0}},
		                           {-1, 1, 0, {0, 0, 0, 0}, {255, 0, 0, 0}},
		                           {1, 1, 0, {0, 0, 0, 0}, {255, 0, 0, 0}},
		                           {1, -1, 0, {0, 0, 0, 0}, {255, 0, 0, 0}}};
		const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
		vertex_buffer = renderer->NewBuffer(vertices, sizeof(vertices), gpu::Buffer::Vertex);
		index_buffer = renderer->NewBuffer(indices, sizeof(indices), gpu::Buffer::Index);
		layout.AddAttribute(core::VertexAttribute::Position, 3, gpu::ValueFloat);
		layout.AddAttribute(core::VertexAttribute::BoneIndex, 4, gpu::ValueUByte);
		layout.AddAttribute(core::VertexAttribute::BoneWeight, 4, gpu::ValueUByte, true);
		layout.End();
	}
	void TearDown() override {
		materials.clear();
		surfaces.clear();
		index_buffer.reset();
		vertex_buffer.reset();
		RenderSystemFixture::TearDown();
	}

	// A Ready material of the surface at its programs' default values.
	Material *NewMaterial(const char *path) {
		shared_ptr<core::Shader> parsed(new core::Shader);
		parsed->name = path;
		EXPECT_TRUE(parsed->Parse(filesystem.FileToString(string(path)).text()));
		shared_ptr<SurfaceShader> surface(new SurfaceShader(path));
		EXPECT_TRUE(surface->Create(system.get(), parsed.get()));
		EXPECT_EQ(surface->GetState(), gpu::Resource::Ready);
		shared_ptr<Material> material(new Material(path));
		material->surface_shader = surface;
		if (gpu::Shader *program = surface->GetProgram(false, RenderPass::FS_Constant))
			material->values = program->values;
		material->SetReady();
		surfaces.push_back(surface);
		materials.push_back(material);
		return material.get();
	}
	// The quad at (x, 0, 5), 2 wide, before the camera at the origin.
	RenderPrimitive Quad(Material *material, float x, const void *skin = nullptr) {
		RenderPrimitive p;
		p.index_count = 6;
		p.index_buffer = index_buffer.get();
		p.vertex_buffer = vertex_buffer.get();
		p.vertex_layout = layout;
		p.material = material;
		p.skin = skin;
		p.world = Matrix4::TranslationMatrix(Vector3(x, 0, 5));
		return p;
	}
	void BeginDraw() {
		renderer->SetRenderTarget(system->GetComposeRenderTarget());
		renderer->SetViewport(fRect(0, 0, kSide, kSide));
		renderer->SetDefaultStates();
		renderer->Clear(Color(0, 0, 0, 1), 1, gpu::Renderer::ClearAll);
		system->SetView(Matrix4::Identity, ComputePerspectiveProjectionMatrix(0.1f, 100, 1, Vector2(1, 1)));
	}
	Picture EndDraw() {
		EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
		renderer->SetShader(nullptr);
		renderer->SetRenderTarget(nullptr);
		Picture picture;
		EXPECT_TRUE(renderer->CaptureTexture(system->GetComposeTexture(0), picture));
		return picture;
	}
	Picture Draw(const std::vector<RenderPrimitive> &primitives) {
		BeginDraw();
		RenderPass pass;
		pass.pass = RenderPass::Opaque;
		pass.shader = RenderPass::FS_Constant;
		DrawRenderPrimitives(system.get(), primitives.data(), uint32_t(primitives.size()), pass);
		return EndDraw();
	}
	// A 1 x 1 texture of one colour.
	shared_ptr<gpu::Texture> Texture(const char *name, uint32_t rgba) {
		shared_ptr<gpu::Texture> texture(renderer->NewTexture(name, 1, 1, gpu::Texture::RGBA8, gpu::Texture::NoAA,
		                                                      gpu::Texture::UsageDefault, false));
		renderer->BlitTexture(texture, &rgba, sizeof(rgba), 1, 1, 0, 0);
		return texture;
	}
	static void ExpectSamePixels(const Picture &a, const Picture &b, const char *context) {
		ASSERT_EQ(a.GetWidth(), b.GetWidth());
		ASSERT_EQ(a.GetHeight(), b.GetHeight());
		int differing = 0;
		for (uint32_t y = 0; y < a.GetHeight(); ++y)
			differing += std::memcmp(a.GetPixelAddress(0, y), b.GetPixelAddress(0, y), a.GetWidth() * 4) != 0;
		EXPECT_EQ(differing, 0) << context << ": rows differ";
	}
	static bool Lit(const Picture &picture, int x, int y) {
		const uint8_t *p = picture.GetPixelAddress(x, y);
		return p[0] + p[1] + p[2] > 100;
	}

	shared_ptr<io::Memory> memory;
	shared_ptr<gpu::Buffer> vertex_buffer, index_buffer;
	gpu::VertexLayout layout;
	std::vector<shared_ptr<SurfaceShader>> surfaces;
	std::vector<shared_ptr<Material>> materials;
};

TEST_F(RenderPrimitivesDrawn, AnInstancedRunGivesThePixelsOfItsSingleDraws) {
	Material *shared = NewMaterial("@test/constant.isl");
	system->GetFrameStatistics() = FrameStatistics();
	const Picture instanced = Draw({Quad(shared, -2.5f), Quad(shared, 2.5f)});
	EXPECT_EQ(system->GetFrameStatistics().instanced_batches, 1u);

	// Two materials of the same look: two single draws.
	Material *other = NewMaterial("@test/constant.isl");
	system->GetFrameStatistics() = FrameStatistics();
	const Picture single = Draw({Quad(shared, -2.5f), Quad(other, 2.5f)});
	EXPECT_EQ(system->GetFrameStatistics().instanced_batches, 0u);

	ExpectSamePixels(instanced, single, "instanced against single");
	// Both quads drawn (left and right of the centre), nothing at the centre.
	EXPECT_TRUE(Lit(single, 16, 32));
	EXPECT_TRUE(Lit(single, 48, 32));
	EXPECT_FALSE(Lit(single, 32, 32));
	EXPECT_FALSE(Lit(single, 32, 4));
}

// The cache sends no bones: the surface skips skinning while none were uploaded, so a skinned
// primitive stays where its vertices put it.
TEST_F(RenderPrimitivesDrawn, ASkinnedPrimitiveDrawsUnskinned) {
	const int skin_data = 0;
	const Picture plain = Draw({Quad(NewMaterial("@test/constant.isl"), -2.5f)});
	const Picture skinned = Draw({Quad(NewMaterial("@test/skinned.isl"), -2.5f, &skin_data)});
	ExpectSamePixels(plain, skinned, "skinned against plain");
	EXPECT_TRUE(Lit(skinned, 16, 32));
}

// Texture work that falls between a material's upload and its draw (a task the worker runs while it
// waits) leaves the material's texture bound: the draw samples red, not the captured green.
TEST_F(RenderPrimitivesDrawn, TextureWorkBetweenCommitAndDrawKeepsTheMaterialsTexture) {
	Material *material = NewMaterial("@test/textured.isl");
	ASSERT_NE(material->FindValue("albedo"), nullptr);
	const shared_ptr<gpu::Texture> red = Texture("red", 0xFF0000FFu), green = Texture("green", 0xFF00FF00u);
	material->FindValue("albedo")->texture = red;
	const RenderPrimitive quad = Quad(material, 0);
	BeginDraw();
	RenderStateCache &cache = system->GetRenderStateCache();
	cache.Reset();
	SurfaceShader *surface = material->GetSurfaceShader().get();
	cache.SetShader(surface->GetProgram(false, RenderPass::FS_Constant));
	cache.SetMaterial(material);
	cache.SetDrawState(surface->GetSurfaceDrawState());
	cache.SetIndexBuffer(quad.index_buffer);
	cache.SetVertexBuffer(quad.vertex_buffer);
	cache.SetVertexLayout(quad.vertex_layout);
	cache.SetPass(RenderPass::Opaque);
	cache.SetWorld(quad.world);
	ASSERT_TRUE(cache.Commit(*system));
	Picture scratch;
	ASSERT_TRUE(renderer->CaptureTexture(green, scratch));
	renderer->DrawIndexed(gpu::PrimitiveTriangle, 6, gpu::ValueUShort, 0);
	const Picture drawn = EndDraw();
	const uint8_t *centre = drawn.GetPixelAddress(32, 32);
	EXPECT_GT(centre[0], 200) << "red";
	EXPECT_LT(centre[1], 50) << "green";
}

} // namespace
} // namespace vx::render
