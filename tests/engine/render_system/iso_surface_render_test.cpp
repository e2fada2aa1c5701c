// Iso-surfaces into render geometries on a real context: the single display list the fill writes,
// an empty surface keeping the old bounds, buffers reused by a second fill, and a polygonised sphere
// with the default material drawn in the constant pass, once inline and once through the task chain
// on workers, waiting only on its future.
#include "engine/render_system/iso_surface_render_geometry.h"
#include "engine/io/filesystem.h"
#include "engine/task_system/task_system.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/geometry/geometry_document_support.h"
#include "tests/engine/render_system/cube_scene.h"
#include "tests/engine/renderer/gl/open_renderer.h"
#include "tests/engine/renderer/run_on_task_worker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace vx::render {
namespace {

using test::CubeScene;
using test::kCubeSceneSide;

// Cells along each axis. The field needs two more samples than that per axis, so SphereField
// writes 18 * 18 * 18 = 5832 floats.
constexpr uint32_t kCells = 16;
// The sphere spans the object-space box (0, 0, 0)..(2, 2, 2); this puts its centre at (0, 0, 5).
const Matrix4 kAtFive = Matrix4::TranslationMatrix(Vector3(-1, -1, 4));
// One cell is 2 / 16 = 0.125 units, so the 16 cells span the 2 units of the box.
const Vector3 kScale(2.f / kCells, 2.f / kCells, 2.f / kCells);
const Color kClear(0.2f, 0.4f, 0.6f, 1);

// Samples are positive inside the sphere, zero at 6.3 cells from the centre (8, 8, 8) and negative
// beyond: 6.3 at the centre itself, 6.3 - 7 = -0.7 at x = 15 on its axis. The order matters to the
// reader of the blob: x runs fastest, then z, then y.
BinaryBlob SphereField() {
	BinaryBlob blob;
	const float c = kCells / 2.f;
	for (uint32_t y = 0; y < kCells + 2; ++y)
		for (uint32_t z = 0; z < kCells + 2; ++z)
			for (uint32_t x = 0; x < kCells + 2; ++x)
				blob.WriteFloat(6.3f - std::sqrt((x - c) * (x - c) + (y - c) * (y - c) + (z - c) * (z - c)));
	return blob;
}

class IsoSurfaceRender : public ::testing::Test {
protected:
	void SetUp() override {
		vx::test::RegisterTypesOnce();
		vx::test::RegisterCoreDocumentTypesOnce();
		SetFilesystem(&filesystem);
	}
	void TearDown() override {
		filesystem.UnmountAll();
		SetFilesystem(nullptr);
	}
	// With an even side the middle falls between pixels; this takes the one in the row just before
	// it.
	static const uint8_t *Centre(const Picture &picture) {
		return picture.GetPixelAddress(kCubeSceneSide / 2, kCubeSceneSide / 2 - 1);
	}

	vx::test::RecordedLog log;
	io::Filesystem filesystem;
	CubeScene scene;
};

TEST_F(IsoSurfaceRender, TheFillWritesOneListOf32BitIndicesAndReusesItsBuffers) {
	ASSERT_TRUE(scene.Open());
	shared_ptr<Material> material = scene.system->LoadMaterial("@core/materials/default.mat");
	ASSERT_TRUE(material);
	shared_ptr<core::IsoSurface> surface(new core::IsoSurface);
	shared_ptr<Geometry> geometry(new Geometry("iso"));
	// Two lists of an earlier mesh: one stays, with its buffers.
	ASSERT_TRUE(geometry->display_lists.resize(2));
	future<void> done = core::PolygoniseIsoSurfaceToRenderGeometry(*scene.system, *geometry, *material, kCells, kCells,
	                                                               kCells, SphereField(), 0, *surface, kScale);
	ASSERT_TRUE(done.is_ready()) << "without a task system the chain runs at once";
	ASSERT_TRUE(geometry->IsReady());
	ASSERT_EQ(geometry->GetDisplayListCount(), 1u);
	const DisplayList &list = geometry->display_lists[0];
	EXPECT_EQ(list.index_type, gpu::ValueUInt);
	EXPECT_EQ(list.index_count, surface->indices.size());
	EXPECT_EQ(list.vertex_layout.stride, 16);
	EXPECT_EQ(list.material, material);
	ASSERT_TRUE(list.index_buffer && list.vertex_buffer);
	// The sizes are exact: 4 bytes for each 32-bit index and 16 for each vertex, the stride
	// checked above.
	EXPECT_EQ(scene.renderer->GetBufferSize(list.index_buffer.get()), 4u * surface->indices.size());
	EXPECT_EQ(scene.renderer->GetBufferSize(list.vertex_buffer.get()), 16u * surface->vertices.size());
	// The radius is 6.3 / 16 * 2 = 0.7875 around a centre of 1, so the box should run from 0.2125
	// to 1.7875. The tolerance is less than half a cell.
	EXPECT_NEAR(geometry->bounds.mn.x, 1 - 6.3f / kCells * 2, 0.05f);
	EXPECT_NEAR(geometry->bounds.mx.y, 1 + 6.3f / kCells * 2, 0.05f);
	EXPECT_EQ(geometry->flags, 0u);

	// The pixel: 0.8 of white ambient at the centre.
	const Picture picture = scene.Draw(geometry.get(), kAtFive, Color(1, 1, 1, 1), kClear);
	// 0.8 * 255 = 204. The clear colour would read 51, 102 and 153, so a sphere that was not drawn
	// cannot pass.
	for (int c = 0; c < 3; ++c)
		EXPECT_NEAR(Centre(picture)[c], 204, 2) << c;
	// Adding 0 turns the bytes into ints, so a failure prints numbers instead of characters.
	EXPECT_EQ(Centre(picture)[0] + 0, Centre(picture)[2] + 0);

	// An empty surface: no index, the old bounds, Ready, the same buffers.
	const gpu::Buffer *index_buffer = list.index_buffer.get(), *vertex_buffer = list.vertex_buffer.get();
	const MinMax old = geometry->bounds;
	core::IsoSurface empty;
	// Skips polygonising and hands the empty surface straight to the step that fills the geometry.
	future<void> again = core::IsoSurfaceToRenderGeometry(*scene.system, empty, *geometry, *material);
	ASSERT_TRUE(again.is_ready());
	EXPECT_TRUE(geometry->IsReady());
	EXPECT_EQ(geometry->display_lists[0].index_count, 0u);
	EXPECT_EQ(geometry->display_lists[0].index_buffer.get(), index_buffer);
	EXPECT_EQ(geometry->display_lists[0].vertex_buffer.get(), vertex_buffer);
	EXPECT_EQ(geometry->bounds.mn.x, old.mn.x);
	EXPECT_EQ(geometry->bounds.mx.z, old.mx.z);

	// The geometry and material let go of their renderer resources while the scene is still open.
	geometry.reset();
	material.reset();
	scene.Close();
}

TEST_F(IsoSurfaceRender, TheChainOnWorkersGivesTheInlinePixels) {
	// Declared outside the block so that it outlives the first scene, which is closed before a
	// task system is installed and the same scene object opened again.
	Picture inline_picture;
	{
		ASSERT_TRUE(scene.Open());
		shared_ptr<Material> material = scene.system->LoadMaterial("@core/materials/default.mat");
		shared_ptr<core::IsoSurface> surface(new core::IsoSurface);
		shared_ptr<Geometry> geometry(new Geometry("iso"));
		core::PolygoniseIsoSurfaceToRenderGeometry(*scene.system, *geometry, *material, kCells, kCells, kCells,
		                                           SphereField(), 0, *surface, kScale)
		    .wait();
		inline_picture = scene.Draw(geometry.get(), kAtFive, Color(1, 1, 1, 1), kClear);
		geometry.reset();
		material.reset();
		scene.Close();
	}

	task_system tasks;
	SetTaskSystem(&tasks);
	tasks.CreateWorkers(4);
	bool opened = false;
	// An OpenGL context is current on one thread at a time, so the scene is opened, drawn and
	// closed on worker 0, and the renderer's work is pinned there as well.
	vx::test::RunOnTaskWorker(tasks, 0, [&] { opened = scene.Open(); });
	ASSERT_TRUE(opened);
	scene.renderer->SetWorkerAffinity(0);
	shared_ptr<Material> material = scene.system->LoadMaterial("@core/materials/default.mat");
	// With workers the material may still be loading when LoadMaterial returns. The loop also ends
	// on failure, which would otherwise keep it waiting forever.
	while (!material->IsReady() && !material->IsFailed())
		future<void>().wait_for(1);
	shared_ptr<core::IsoSurface> surface(new core::IsoSurface);
	shared_ptr<Geometry> geometry(new Geometry("iso"));
	// The field goes to the chain; only the future is waited on.
	future<void> done = core::PolygoniseIsoSurfaceToRenderGeometry(*scene.system, *geometry, *material, kCells, kCells,
	                                                               kCells, SphereField(), 0, *surface, kScale);
	done.wait();
	EXPECT_TRUE(geometry->IsReady());
	EXPECT_GT(surface->GetTriangleCount(), 0u);
	Picture picture;
	vx::test::RunOnTaskWorker(tasks, 0,
	                          [&] { picture = scene.Draw(geometry.get(), kAtFive, Color(1, 1, 1, 1), kClear); });
	// Checked first, because the row comparison below reads the same number of bytes from both
	// pictures.
	ASSERT_EQ(picture.GetWidth(), inline_picture.GetWidth());
	// Byte for byte, with no tolerance: spreading the work over workers must not change the
	// picture at all.
	for (int y = 0; y < kCubeSceneSide; ++y)
		EXPECT_EQ(std::memcmp(picture.GetPixelAddress(0, y), inline_picture.GetPixelAddress(0, y), kCubeSceneSide * 4),
		          0)
		    << "row " << y;
	geometry.reset();
	material.reset();
	// Closing still needs worker 0, so the workers are deleted only after it and any remaining
	// tasks are done. The global pointer is cleared last, before the local task system goes out of
	// scope.
	vx::test::RunOnTaskWorker(tasks, 0, [&] { scene.Close(); });
	tasks.WaitAllTasks();
	tasks.DeleteWorkers();
	SetTaskSystem(nullptr);
}

} // namespace
} // namespace vx::render
