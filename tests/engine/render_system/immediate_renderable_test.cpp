// The immediate renderable: how its bounds follow what is queued, and which queued primitives it
// hands to the frame's lists.
#include "engine/math/frustum.h"
#include "engine/math/frustum_planes.h"
#include "engine/render_system/immediate_renderable.h"
#include "engine/render_system/render_material.h"
#include "engine/render_system/surface_shader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx::render {

// Writes draw_state directly, so a test can give a surface shader its blending or shadow flags
// without loading one from a file.
struct SurfaceShaderTestAccess {
	static void SetDrawState(SurfaceShader &surface, uint8_t state) { surface.draw_state = state; }
};

namespace {

class ImmediateRenderableTest : public ::testing::Test {
protected:
	// A material over a Ready surface shader with that draw state, in the given state.
	Material *NewMaterial(uint8_t draw_state, bool ready = true, bool failed = false, bool with_surface = true) {
		// The surface shader is Ready in every case, so only the material's own state or a missing
		// surface can keep a primitive out.
		shared_ptr<SurfaceShader> surface(new SurfaceShader("s"));
		SurfaceShaderTestAccess::SetDrawState(*surface, draw_state);
		surface->SetReady();
		shared_ptr<Material> material(new Material("m"));
		if (with_surface)
			material->surface_shader = surface;
		// Failed wins over ready, which is true by default; with both false the material keeps its
		// initial state.
		if (failed)
			material->SetFailed();
		else if (ready)
			material->SetReady();
		// The fixture holds the references, which keeps the returned plain pointer valid for the
		// whole test.
		surfaces.push_back(surface);
		materials.push_back(material);
		return material.get();
	}
	// Null buffers and an empty layout are enough, since these tests look at bounds and lists and
	// draw nothing.
	void Queue(Material *material, const MinMax &box, const Matrix4 &world, uint32_t index_count = 3) {
		renderable->DrawBuffers(index_count, nullptr, nullptr, gpu::VertexLayout(), material, box, world);
	}

	shared_ptr<ImmediateRenderable> renderable{new ImmediateRenderable};
	std::vector<shared_ptr<SurfaceShader>> surfaces;
	std::vector<shared_ptr<Material>> materials;
};

// Compares exactly, which works because the boxes and transforms used here give small whole
// numbers.
void ExpectBox(const MinMax &box, const Vector3 &mn, const Vector3 &mx, const std::string &what) {
	EXPECT_EQ(box.mn.x, mn.x) << what;
	EXPECT_EQ(box.mn.y, mn.y) << what;
	EXPECT_EQ(box.mn.z, mn.z) << what;
	EXPECT_EQ(box.mx.x, mx.x) << what;
	EXPECT_EQ(box.mx.y, mx.y) << what;
	EXPECT_EQ(box.mx.z, mx.z) << what;
}

TEST_F(ImmediateRenderableTest, BoundsGrowUntilClearedThenStartAgain) {
	Material *m = NewMaterial(0);
	const MinMax unit{{0, 0, 0}, {1, 1, 1}};
	Queue(m, unit, Matrix4::TranslationMatrix({10, 0, 0}));
	ExpectBox(renderable->GetMinMax(), {10, 0, 0}, {11, 1, 1}, "first box under its world");
	// The unit box scaled by 2 spans 0..2. Joined with the earlier 10..11 by 0..1 by 0..1 it gives
	// (0, 0, 0) to (11, 2, 2).
	Queue(m, unit, Matrix4::ScaleMatrix({2, 2, 2}));
	ExpectBox(renderable->GetMinMax(), {0, 0, 0}, {11, 2, 2}, "grown");
	// Each primitive carries the renderable's bounds as they were after it was queued.
	ExpectBox(renderable->GetPrimitives()[0].bounds, {10, 0, 0}, {11, 1, 1}, "first primitive");
	ExpectBox(renderable->GetPrimitives()[1].bounds, {0, 0, 0}, {11, 2, 2}, "second primitive");
	EXPECT_EQ(renderable->GetPrimitives()[1].world.e[0], 2);

	renderable->Clear();
	EXPECT_TRUE(renderable->GetPrimitives().empty());
	// Clear must give the memory back too, not just empty the list.
	EXPECT_EQ(renderable->GetPrimitives().capacity(), 0u);
	// Had Clear kept the old bounds, the result would still reach up to 11 on x instead of ending
	// at -4.
	Queue(m, unit, Matrix4::TranslationMatrix({-5, -5, -5}));
	ExpectBox(renderable->GetMinMax(), {-5, -5, -5}, {-4, -4, -4}, "after Clear the box replaces the bounds");
}

// A primitive whose material cannot draw is passed over: gathering never hands it on.
TEST_F(ImmediateRenderableTest, GatheringPassesOverMaterialsThatCannotDraw) {
	const MinMax unit{{0, 0, 0}, {1, 1, 1}};
	const struct {
		const char *name;
		Material *material;
		IRenderable::Context context;
		int pass; // -1: not gathered
	} cases[] = {
	    {"null material", nullptr, IRenderable::ContextDefault, -1},
	    {"not ready", NewMaterial(0, false), IRenderable::ContextDefault, -1},
	    {"failed", NewMaterial(0, true, true), IRenderable::ContextDefault, -1},
	    {"no surface shader", NewMaterial(0, true, false, false), IRenderable::ContextDefault, -1},
	    {"opaque", NewMaterial(0), IRenderable::ContextDefault, RenderPass::Opaque},
	    {"alpha blended", NewMaterial(SurfaceShader::AlphaBlending), IRenderable::ContextDefault,
	     RenderPass::Transparent},
	    {"shadow caster", NewMaterial(SurfaceShader::CastShadow), IRenderable::ContextShadow, RenderPass::Shadow},
	    {"no shadow", NewMaterial(0), IRenderable::ContextShadow, -1},
	};
	for (const auto &c : cases) {
		// The renderable is shared by all cases, so without this the primitives of earlier ones
		// would be gathered again.
		renderable->Clear();
		// 33 differs from the default count of 3, so the check below shows that the queued count
		// was carried over.
		Queue(c.material, unit, Matrix4::Identity, 33);
		PrimitiveLists lists;
		// All planes are zero and no frustum is described: the cases expect the material and the
		// context alone to decide.
		const FrustumPlanes planes{};
		renderable->GetRenderPrimitives(planes, Matrix4::Identity, planes, Matrix4::Identity, lists, c.context);
		// Looks at every pass, so a primitive put in the wrong list, or in two, fails as well.
		for (uint32_t pass = 0; pass < RenderPass::PassCount; ++pass) {
			const bool expected = int(pass) == c.pass;
			// An ASSERT because the check below reads element 0.
			ASSERT_EQ(lists.primitives[pass].size(), expected ? 1u : 0u) << c.name << " pass " << pass;
			if (expected) {
				EXPECT_EQ(lists.primitives[pass][0].index_count, 33u) << c.name;
			}
		}
		lists.Clear();
	}
}

TEST_F(ImmediateRenderableTest, GeometriesAreHeldUntilClearedAndGathered) {
	shared_ptr<Geometry> geometry(new Geometry("g"));
	geometry->bounds = {{-1, -1, -1}, {1, 1, 1}};
	geometry->display_lists.allocate(2);
	geometry->display_lists[0].index_count = 6;
	geometry->display_lists[0].material = NewMaterial(0);
	// This second list is left without a material, so its 9 indices must not turn up among the
	// gathered primitives.
	geometry->display_lists[1].index_count = 9;
	geometry->SetReady();

	// A null geometry has to be ignored; the bounds checked after the next call come from the real
	// one alone.
	renderable->DrawGeometry(nullptr, Matrix4::Identity);
	renderable->DrawGeometry(geometry.get(), Matrix4::TranslationMatrix({5, 0, 0}));
	// The box -1..1 moved by 5 on x gives 4..6. The unit box queued next then stretches x down to
	// 0 and leaves y and z at -1..1.
	ExpectBox(renderable->GetMinMax(), {4, -1, -1}, {6, 1, 1}, "a geometry alone sets the bounds");
	Queue(NewMaterial(0), {{0, 0, 0}, {1, 1, 1}}, Matrix4::Identity);
	ExpectBox(renderable->GetMinMax(), {0, -1, -1}, {6, 1, 1}, "a primitive after it grows them");
	// One reference is the test's own and the other the queue's.
	EXPECT_EQ(geometry->get_refcount(), 2) << "the queue holds the geometry";

	PrimitiveLists lists;
	const FrustumPlanes planes{};
	renderable->GetRenderPrimitives(planes, Matrix4::Identity, planes, Matrix4::Identity, lists,
	                                IRenderable::ContextDefault);
	ASSERT_EQ(lists.primitives[RenderPass::Opaque].size(), 2u);
	EXPECT_EQ(lists.primitives[RenderPass::Opaque][0].index_count, 3u) << "the queued primitive first";
	EXPECT_EQ(lists.primitives[RenderPass::Opaque][1].index_count, 6u) << "then the geometry's list with a material";
	EXPECT_EQ(lists.primitives[RenderPass::Opaque][1].world.GetTranslation().x, 5);
	lists.Clear();

	// Gathering does not use up the queue; it takes Clear to let go of the geometry.
	renderable->Clear();
	EXPECT_EQ(geometry->get_refcount(), 1) << "Clear releases it";
}

TEST_F(ImmediateRenderableTest, VisibleWhereItsBoundsMeetTheFrustum) {
	const Frustum frustum = MakePerspectiveFrustum(0.1f, 100, 1.5f, {1, 1}, Matrix4::Identity);
	const FrustumPlanes planes = BuildFrustumPlanes(frustum);
	// The frustum looks along +z from the origin, from 0.1 to 100, so a box at z 4..6 is in front
	// and one at -6..-4 behind.
	Queue(NewMaterial(0), {{-1, -1, 4}, {1, 1, 6}}, Matrix4::Identity);
	EXPECT_TRUE(renderable->IsVisible(planes));
	// Needed between the two boxes: bounds only grow until cleared, and a joined box of z -6..6
	// would still meet the frustum.
	renderable->Clear();
	Queue(NewMaterial(0), {{-1, -1, -6}, {1, 1, -4}}, Matrix4::Identity);
	EXPECT_FALSE(renderable->IsVisible(planes));
}

} // namespace
} // namespace vx::render
