// Terrains in headless scenes over a render system on a real OpenGL context: the rebuild uploads
// the heightmap as the texture "heightmap" on the rendering worker, loads the surface shader and
// sets the patch layout; the terrain is not ready until the texture's task has run.
#include "engine/foundation/future.h"
#include "engine/geometry/geometry.h"
#include "engine/picture/picture.h"
#include "engine/renderer/gl/gl_renderer.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/rendering/renderable_system.h"
#include "engine/scene/scene.h"
#include "engine/scene/rendering/simple_culling_system.h"
#include "engine/scene/terrain/terrain.h"
#include "engine/scene/terrain/terrain_renderable.h"
#include "engine/scene/transforms/transform.h"
#include "engine/task_system/task_system.h"
#include "tests/engine/render_system/cube_scene.h"
#include "tests/engine/renderer/gl/open_renderer.h"
#include "tests/engine/renderer/run_on_task_worker.h"
#include "tests/engine/scene/scene_doubles.h"
#include "tests/engine/scene/terrain/heightmap_folder.h"

#include <chrono>
#include <future>

namespace vx::core {
namespace {

using test::Bytes;
using test::CommitNow;
using test::RawSamples;

const char *const kTerrainSurface =
    "surface { terrain: true } variant { pixel { source %{ %diffuse% = vPixelColor0.rgb; %} } }";

class TerrainTexture : public test::HeightmapFolder {
protected:
	void SetUp() override {
		vx::test::RegisterTypesOnce();
		HeightmapFolder::SetUp();
		Write("terrain.isl", Bytes(kTerrainSurface, kTerrainSurface + std::strlen(kTerrainSurface)));
	}

	// A committed scene over the render system, with one node holding a transform and a terrain.
	void BuildScene() {
		scene = new Scene;
		scene->SetupCoreSystemsAndComponents(renderer.system.get());
		node = new Node("ground");
		node->AddComponent(new Transform);
		terrain = new Terrain;
		node->AddComponent(terrain.get());
		scene->AddNode(node.get());
		CommitNow(*scene);
	}
	void ReleaseScene() {
		scene->Dispose();
		terrain.reset();
		node.reset();
		scene.reset();
	}
	TerrainRenderable &Renderable() { return *terrain->GetTerrainRenderable(); }

	render::test::CubeScene renderer;
	shared_ptr<Scene> scene;
	shared_ptr<Node> node;
	shared_ptr<Terrain> terrain;
};

// Without task workers every task runs inline: the commit leaves the texture made from the file's
// samples, read back unchanged, and the surface shader and the patch layout in the renderable.
TEST_F(TerrainTexture, TheHeightmapBecomesATextureOfTheSameSamples) {
	const Bytes gray8 = RawSamples<uint8_t>(32, 16, [](uint32_t x, uint32_t z) { return x * 8 + z; });
	const Bytes gray16 = RawSamples<uint16_t>(8, 4, [](uint32_t x, uint32_t z) { return x * 8000 + z; });
	Write("gray8.raw", gray8);
	Write("gray16.raw", gray16);
	ASSERT_TRUE(codecs.Save(Picture(32, 16, Picture::Gray8, gray8.data()), "gray8.png", "STB", "format: png"));
	const struct {
		const char *path;
		int width, height;
		uint32_t bpp;
		Picture::Format format;
		const Bytes &samples;
	} cases[] = {
	    {"gray8.raw", 32, 16, 8, Picture::Gray8, gray8},
	    {"gray16.raw", 8, 4, 16, Picture::Gray16, gray16},
	    {"gray8.png", 1, 1, 8, Picture::Gray8, gray8},
	};
	ASSERT_TRUE(renderer.Open());
	BuildScene();
	// The renderable system takes the terrain's renderable as it takes an object's.
	const auto *renderables = dynamic_cast<const RenderableSystem *>(scene->GetRenderableSystem());
	ASSERT_NE(renderables, nullptr);
	ASSERT_EQ(renderables->GetSimpleCullingSystem()->GetCount(), 1u);
	EXPECT_EQ(renderables->GetSimpleCullingSystem()->GetMembers().GetEntries()[0].renderable, &Renderable());
	terrain->SetSurfaceShader("terrain.isl");
	for (const auto &c : cases) {
		SCOPED_TRACE(c.path);
		terrain->SetHeightmapResolution(iVector2(c.width, c.height));
		terrain->SetHeightmapBpp(c.bpp);
		terrain->SetHeightmap(c.path);
		CommitNow(*scene);
		EXPECT_EQ(terrain->GetState(), Ready);
		gpu::Texture *texture = Renderable().heightmap_texture.get();
		ASSERT_NE(texture, nullptr);
		EXPECT_STREQ(texture->GetName().text(), "heightmap");
		EXPECT_EQ(texture->GetState(), gpu::Resource::Ready);
		Picture back;
		ASSERT_TRUE(renderer.renderer->CaptureTexture(texture, back));
		EXPECT_EQ(back.GetFormat(), c.format);
		EXPECT_EQ(PixelsOf(back), c.samples);
	}
	render::SurfaceShader *surface = Renderable().surface_shader.get();
	ASSERT_NE(surface, nullptr);
	EXPECT_TRUE(surface->IsReady());
	EXPECT_FALSE(surface->IsFailed());
	const gpu::VertexLayout &layout = Renderable().vertex_layout;
	ASSERT_EQ(layout.GetAttributeCount(), 1u);
	EXPECT_EQ(layout.GetSemantic(0), VertexAttribute::UV0);
	EXPECT_EQ(layout.GetCount(0), 2);
	EXPECT_EQ(layout.GetType(0), gpu::ValueUShort);
	EXPECT_TRUE(layout.IsNormalized(0));
	EXPECT_EQ(layout.stride, 4);
	// Raw files pass the codecs first, which say they cannot read them; nothing else fails.
	for (const std::string &line : log.Take("error|"))
		EXPECT_TRUE(line.starts_with("error|Failed to load picture '")) << line;
	ReleaseScene();
	renderer.Close();
}

// A colour picture of a codec is uploaded with an alpha channel added, since no texture holds
// three channels; its red channel is the heightmap.
TEST_F(TerrainTexture, AColourPictureUploadsItsRedChannelFirst) {
	const Bytes rgb = {200, 1, 2, 10, 250, 250, 30, 0, 0, 40, 255, 255};
	ASSERT_TRUE(codecs.Save(Picture(2, 2, Picture::RGB8, rgb.data()), "colour.png", "STB", "format: png"));
	ASSERT_TRUE(renderer.Open());
	BuildScene();
	terrain->SetSurfaceShader("terrain.isl");
	terrain->SetHeightmap("colour.png");
	CommitNow(*scene);
	gpu::Texture *texture = Renderable().heightmap_texture.get();
	ASSERT_NE(texture, nullptr);
	EXPECT_EQ(texture->GetState(), gpu::Resource::Ready);
	Picture back;
	ASSERT_TRUE(renderer.renderer->CaptureTexture(texture, back));
	ASSERT_EQ(back.GetFormat(), Picture::RGBA8);
	for (int i = 0; i < 4; ++i)
		EXPECT_EQ(back.GetData()[4 * i], rgb[3 * i]) << i;
	ReleaseScene();
	renderer.Close();
}

// With task workers the renderer lives on worker 0. While that worker is held, the terrain
// committed here waits for its texture; once the worker runs the task, the scene becomes ready.
TEST_F(TerrainTexture, TheTerrainWaitsForItsTextureOnTheRenderingWorker) {
	Write("ramp.raw", test::Ramp16());
	task_system tasks;
	SetTaskSystem(&tasks);
	tasks.CreateWorkers(2);
	bool opened = false;
	vx::test::RunOnTaskWorker(tasks, 0, [&] { opened = renderer.Open(); });
	ASSERT_TRUE(opened);
	BuildScene();
	EXPECT_TRUE(scene->IsReady());

	std::promise<void> release;
	std::shared_future<void> released = release.get_future().share();
	vx::test::QueueOnTaskWorker(tasks, 0, [released] { released.wait(); });
	terrain->SetHeightmap("ramp.raw");
	terrain->SetSurfaceShader("terrain.isl");
	CommitNow(*scene);
	ASSERT_NE(Renderable().heightmap_texture, nullptr);
	EXPECT_EQ(terrain->GetState(), NotReady);
	EXPECT_FALSE(scene->IsReady());
	EXPECT_TRUE(Renderable().pyramid.IsBuilt()) << "built on the committing thread";
	release.set_value();
	while (!scene->IsReady())
		future<void>().wait_for(1);
	EXPECT_EQ(terrain->GetState(), Ready);
	EXPECT_EQ(Renderable().heightmap_texture->GetState(), gpu::Resource::Ready);
	EXPECT_EQ(Renderable().heightmap_texture->GetWidth(), 1024);

	// The scene ends while the next texture waits on the held worker: the task keeps what it
	// needs and runs afterwards on its own.
	std::promise<void> second_release;
	std::shared_future<void> second_released = second_release.get_future().share();
	vx::test::QueueOnTaskWorker(tasks, 0, [second_released] { second_released.wait(); });
	terrain->SetSize(Vector3(10, 10, 10));
	CommitNow(*scene);
	shared_ptr<gpu::Texture> waiting = Renderable().heightmap_texture;
	EXPECT_FALSE(waiting->IsReady());
	waiting.reset();
	ReleaseScene();
	second_release.set_value();
	tasks.WaitAllTasks();
	vx::test::RunOnTaskWorker(tasks, 0, [&] { renderer.Close(); });
	tasks.WaitAllTasks();
	tasks.DeleteWorkers();
	SetTaskSystem(nullptr);
}

} // namespace
} // namespace vx::core
