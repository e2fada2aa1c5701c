// The light system's debug visuals through the render system's line drawing: the twelve edges of
// every spot light's frustum, nothing for the other lights or while the switch is off.
#include "engine/math/frustum.h"
#include "engine/scene/cameras_and_lights/light.h"
#include "engine/scene/cameras_and_lights/light_system.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/transforms/transform.h"
#include "tests/engine/render_system/immediate_recorder.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace vx::core {
namespace {

using render::test::ImmediateFixture;

// The light goes on its node after the Transform, if there is one; without it the node has no
// position to draw a frustum from.
shared_ptr<Node> LightNode(Light::Model model, const Vector3 &position, bool with_transform = true) {
	shared_ptr<Node> node(new Node("lamp"));
	if (with_transform)
		node->AddComponent(new Transform(position));
	Light *light = new Light;
	light->SetModel(model);
	light->SetRange(10);
	node->AddComponent(light);
	return node;
}

Light *LightOf(const Node &node) { return static_cast<Light *>(node.GetCachedComponent(Node::LightSlot)); }

class LightDebugVisuals : public ImmediateFixture {};

// Of the three lights added, only the spot with a Transform may draw: the point light has the
// wrong model, and the loose spot has no Transform.
TEST_F(LightDebugVisuals, TwelveEdgesPerSpotFrustum) {
	shared_ptr<LightSystem> lights(new LightSystem);
	shared_ptr<Node> spot = LightNode(Light::Model_Spot, Vector3(1, 2, 3));
	shared_ptr<Node> point = LightNode(Light::Model_Point, Vector3::Zero);
	shared_ptr<Node> loose = LightNode(Light::Model_Spot, Vector3::Zero, false);
	for (Node *node : {spot.get(), point.get(), loose.get()})
		lights->AddComponent(LightOf(*node));

	lights->DrawDebugVisuals(*system);
	const std::vector<render::test::ImmediateRecorder::Draw> draws = Take();
	ASSERT_EQ(draws.size(), 1u) << "one spot light with a Transform";
	const render::test::ImmediateRecorder::Draw &draw = draws[0];
	EXPECT_EQ(draw.primitive, gpu::PrimitiveLine);
	// Twelve edges with two endpoints each make 24 indices.
	ASSERT_EQ(draw.indices.size(), 24u);

	// The segments join the frustum's corners: four near, four far, four between.
	Vector3 corners[8];
	GetFrustumCorners(ComputeSpotLightFrustum(*spot), corners);
	// Maps a drawn vertex back to its corner number within a thousandth of a unit, or -1 when it
	// matches none, which the assertions below reject.
	const auto corner_of = [&](const render::ImmediateVertex &v) {
		for (int i = 0; i < 8; ++i)
			if ((Vector3(v.x, v.y, v.z) - corners[i]).Len() < 1e-3f)
				return i;
		return -1;
	};
	std::set<std::pair<int, int>> edges;
	for (uint32_t i = 0; i + 1 < draw.indices.size(); i += 2) {
		const int a = corner_of(draw.Vertex(draw.indices[i]));
		const int b = corner_of(draw.Vertex(draw.indices[i + 1]));
		ASSERT_GE(a, 0);
		ASSERT_GE(b, 0);
		// The smaller corner goes first, so an edge drawn 3 to 0 counts as {0, 3}. The 24 indices
		// give 12 pairs, so matching 12 distinct edges also rules out one drawn twice.
		edges.insert({std::min(a, b), std::max(a, b)});
	}
	// Corners 0 to 3 form one ring, 4 to 7 the other, and corner i joins i + 4.
	const std::set<std::pair<int, int>> expected = {{0, 1}, {1, 2}, {2, 3}, {0, 3}, {4, 5}, {5, 6},
	                                                {6, 7}, {4, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
	EXPECT_EQ(edges, expected);

	// The lights are still registered here, so only the switch can account for the empty result.
	lights->SetDrawSpotFrustum(false);
	lights->DrawDebugVisuals(*system);
	EXPECT_TRUE(Take().empty());
	// Locals are destroyed in reverse order, the nodes before the system, so the lights leave it
	// while their nodes still exist.
	for (Node *node : {spot.get(), point.get(), loose.get()})
		lights->RemoveComponent(LightOf(*node));
}

} // namespace
} // namespace vx::core
