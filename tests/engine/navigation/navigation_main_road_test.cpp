// The main road of navigation: a floor plan with a wall built into one navigation geometry, asked
// for paths through the component in the geometry's space and through the system in world space,
// with no task workers and with four.
#include "engine/math/matrix4.h"
#include "engine/navigation/navigation.h"
#include "engine/navigation/navigation_geometry.h"
#include "engine/navigation/navigation_path.h"
#include "engine/navigation/navigation_system.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/transforms/transform.h"
#include "engine/scene/transforms/transform_system.h"
#include "engine/task_system/task_system.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/navigation/navigation_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vx::test {
namespace {

using core::NavigationPath;

// One cell plus the contour simplification error of 1.3 cells.
constexpr float corner_tolerance = 0.69f;

// Whether the segment crosses the wall's footprint (x -10 to 4, z -0.5 to 0.5), by sampling.
bool CrossesWall(const Vector3 &a, const Vector3 &b, const Vector3 &offset) {
	for (int i = 0; i <= 200; ++i) {
		Vector3 p = a + (b - a) * (i / 200.0f) - offset;
		if (p.x >= -10 && p.x <= 4 && p.z >= -0.5f && p.z <= 0.5f)
			return true;
	}
	return false;
}

std::string Describe(const NavigationPath &path) {
	std::string text;
	for (const Vector3 &p : path.GetPoints())
		text += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ") ";
	return text;
}

// The path around the wall's free end: starts and ends at the query's points, turns exactly twice
// near the wall's corners pushed out by the agent radius, and never crosses the wall.
void ExpectAroundTheWall(const NavigationPath &path, const Vector3 &from, const Vector3 &to,
                         const Vector3 &offset = Vector3::Zero) {
	ASSERT_GE(path.GetPointCount(), 4u);
	EXPECT_EQ(path.GetPoint(0), from);
	EXPECT_LT(path.GetPoint(path.GetPointCount() - 1).Dist(to), 1e-4f);
	// The contour keeps a vertex at the wall's tip as well, where the path turns a third time.
	std::vector<Vector3> corners = Corners(path);
	ASSERT_GE(corners.size(), 2u) << Describe(path);
	ASSERT_LE(corners.size(), 3u) << Describe(path);
	EXPECT_LT(corners.front().Dist(Vector3(4.6f, 0, -1.1f) + offset), corner_tolerance) << Describe(path);
	EXPECT_LT(corners.back().Dist(Vector3(4.6f, 0, 1.1f) + offset), corner_tolerance) << Describe(path);
	for (const Vector3 &corner : corners)
		EXPECT_LT(std::fabs(corner.x - offset.x - 4.6f), corner_tolerance) << Describe(path);
	for (uint32_t i = 0; i + 1 < path.GetPointCount(); ++i)
		EXPECT_FALSE(CrossesWall(path.GetPoint(i), path.GetPoint(i + 1), offset)) << "segment " << i;
}

float DistanceToSegment(const Vector3 &p, const Vector3 &a, const Vector3 &b) {
	const Vector3 ab = b - a;
	float t = (p - a).Dot(ab) / ab.Len2();
	t = t < 0 ? 0 : (t > 1 ? 1 : t);
	return p.Dist(a + ab * t);
}

class NavigationMainRoadTest : public ::testing::TestWithParam<int> {
protected:
	void SetUp() override {
		SetTaskSystem(&tasks);
		tasks.CreateWorkers(GetParam());
		geometry = core::CreateNavigationGeometry(*FloorPlan().Build(), core::NavigationConfig());
		scene->AddSystem(new core::TransformSystem);
		scene->AddSystem(system);
	}
	void TearDown() override {
		scene.reset();
		tasks.DeleteWorkers();
		SetTaskSystem(nullptr);
	}
	void Frame() { scene->UpdateAndCommitWaitAll(); }

	RecordedLog log;
	task_system tasks;
	shared_ptr<core::NavigationGeometry> geometry;
	shared_ptr<core::Scene> scene{new core::Scene};
	core::NavigationSystem *system = new core::NavigationSystem;
};

TEST_P(NavigationMainRoadTest, ComponentFindsThePathAroundTheWall) {
	ASSERT_EQ(geometry->GetLayerCount(), 1u);
	core::Navigation navigation;
	navigation.SetGeometry(geometry);
	NavigationPath path;
	const Vector3 from(-5, 0, -5), to(-5, 0, 5);
	ASSERT_TRUE(navigation.FindPathTo(from, to, path));
	ExpectAroundTheWall(path, from, to);

	// Past the wall's free end, from a start a little above the floor: a straight line.
	const Vector3 raised(5, 0.1f, -5), open(5, 0, 5);
	ASSERT_TRUE(navigation.FindPathTo(raised, open, path));
	ASSERT_GE(path.GetPointCount(), 2u);
	EXPECT_EQ(path.GetPoint(0), raised);
	// Across the ground; the edge crossings lie on the mesh, up to one cell height (0.2) above it.
	auto flat = [](const Vector3 &v) { return Vector3(v.x, 0, v.z); };
	for (const Vector3 &point : path.GetPoints()) {
		EXPECT_LT(DistanceToSegment(flat(point), flat(raised), flat(open)), 0.05f);
		EXPECT_LE(std::fabs(point.y), 0.21f);
	}
	EXPECT_TRUE(log.Take().empty());
}

TEST_P(NavigationMainRoadTest, SystemAnswersInWorldSpaceThroughTheMovedNode) {
	auto *node = new core::Node("floor");
	node->AddComponent(new core::Transform(Vector3(100, 0, 0)));
	auto *navigation = new core::Navigation;
	navigation->SetGeometry(geometry);
	node->AddComponent(navigation);
	scene->AddNode(node);
	Frame();
	log.Take(); // the scene's own lines (no camera)
	ASSERT_EQ(system->GetNavigationNodes().size(), 1u);
	ASSERT_EQ(node->GetTransform()->GetWorld().GetTranslation(), Vector3(100, 0, 0));

	// The same path as in the geometry's own space, shifted by the node's position.
	NavigationPath local, world;
	ASSERT_TRUE(navigation->FindPathTo(Vector3(-5, 0, -5), Vector3(-5, 0, 5), local));
	ASSERT_TRUE(system->FindPathTo(Vector3(95, 0, -5), Vector3(95, 0, 5), world));
	ASSERT_EQ(world.GetPointCount(), local.GetPointCount());
	for (uint32_t i = 0; i < local.GetPointCount(); ++i)
		EXPECT_LT(world.GetPoint(i).Dist(local.GetPoint(i) + Vector3(100, 0, 0)), 1e-4f) << i;
	ExpectAroundTheWall(world, Vector3(95, 0, -5), Vector3(95, 0, 5), Vector3(100, 0, 0));
	EXPECT_TRUE(log.Take().empty());

	// Layer 1 does not exist: logged, false, path untouched.
	NavigationPath untouched = world;
	EXPECT_FALSE(system->FindPathTo(Vector3(95, 0, -5), Vector3(95, 0, 5), untouched, 1));
	EXPECT_EQ(log.Take(), std::vector<std::string>{"error|Invalid layer index in navigation query"});
	EXPECT_EQ(untouched.GetPointCount(), world.GetPointCount());

	// A start outside every geometry: false, path untouched.
	EXPECT_FALSE(system->FindPathTo(Vector3(-5, 0, -5), Vector3(95, 0, 5), untouched));
	EXPECT_EQ(untouched.GetPointCount(), world.GetPointCount());
	EXPECT_TRUE(log.Take().empty());
}

// Two floors with a gap between them: the path ends on the start's floor, at its point closest
// to the end.
TEST_P(NavigationMainRoadTest, UnconnectedAreasEndAtTheClosestPointOfTheStartArea) {
	PolygonSoup islands;
	islands.AddFloor(-10, -10, -1, 10);
	islands.AddFloor(1, -10, 10, 10);
	auto separate = core::CreateNavigationGeometry(*islands.Build(), core::NavigationConfig());
	auto *navigation = new core::Navigation;
	navigation->SetGeometry(separate);
	scene->AddComponent(navigation);
	Frame();
	log.Take();
	ASSERT_EQ(system->GetSceneComponents().size(), 1u);

	NavigationPath path;
	const Vector3 from(-5, 0, 0), to(5, 0, 0);
	ASSERT_TRUE(system->FindPathTo(from, to, path));
	ASSERT_GE(path.GetPointCount(), 2u);
	EXPECT_EQ(path.GetPoint(0), from);
	// The start floor ends one agent radius (two cells) before its edge at x = -1.
	const Vector3 last = path.GetPoint(path.GetPointCount() - 1);
	EXPECT_NEAR(last.x, -1.6f, 0.31f);
	EXPECT_NEAR(last.z, 0, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Workers, NavigationMainRoadTest, ::testing::Values(0, 4));

} // namespace
} // namespace vx::test
