// The navigation component and system: registration, the component's answers without a usable
// layer, the deferred geometry, the system's lists, its choice of geometry for a world-space start
// and queries from other threads while components come and go.
#include "engine/reflection/type.h"
#include "engine/navigation/navigation_registration.h"
#include "engine/reflection/type_registry.h"
#include "engine/scene/nodes/component_factory.h"
#include "engine/scene/nodes/core_components.h"
#include "engine/navigation/navigation.h"
#include "engine/navigation/navigation_geometry.h"
#include "engine/navigation/navigation_path.h"
#include "engine/navigation/navigation_system.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_types.h"
#include "engine/scene/transforms/transform.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/navigation/navigation_fixture.h"
#include "tests/engine/scene/scene_doubles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace vx::test {
namespace {

using core::Navigation;
using core::NavigationGeometry;
using core::NavigationPath;

// A path holding one marker point, to see whether a call touched it.
NavigationPath Marked() {
	NavigationPath path;
	path.GetPoints().resize(1);
	path.GetPoints()[0] = Vector3(7, 7, 7);
	return path;
}
bool Untouched(const NavigationPath &path) { return path.GetPointCount() == 1 && path.GetPoint(0) == Vector3(7, 7, 7); }

// An open 20 x 20 floor around the origin, one default layer (and a second one when asked).
shared_ptr<NavigationGeometry> OpenFloor(uint32_t layers = 1) {
	PolygonSoup soup;
	soup.AddFloor(-10, -10, 10, 10);
	core::NavigationConfig config;
	for (uint32_t i = 1; i < layers; ++i)
		config.push_back(core::NavigationLayer{});
	return core::CreateNavigationGeometry(*soup.Build(), config);
}

TEST(NavigationTypesTest, RegisteredWithTheirBasesAndMadeByTheFactory) {
	TypeRegistry registry;
	core::RegisterSceneTypes(registry);
	core::RegisterNavigationTypes(registry);
	const Type *navigation = registry.FindType("vx::core::Navigation");
	ASSERT_NE(navigation, nullptr);
	EXPECT_STREQ(navigation->GetBaseType(0)->GetName(), "vx::core::Component");
	EXPECT_EQ(navigation->GetFieldCount(), 0u);
	const Type *geometry = registry.FindType("vx::core::NavigationGeo");
	ASSERT_NE(geometry, nullptr);
	EXPECT_STREQ(geometry->GetBaseType(0)->GetName(), "vx::shared_object");
	EXPECT_EQ(registry.FindType("vx::core::NavigationGeometry"), nullptr);
	const Type *system = registry.FindType("vx::core::NavigationSystem");
	ASSERT_NE(system, nullptr);
	EXPECT_STREQ(system->GetBaseType(0)->GetName(), "vx::core::SceneSystem");

	core::ComponentFactory factory;
	core::RegisterCoreComponents(factory);
	core::RegisterNavigationComponents(factory);
	shared_ptr<core::Component> made(factory.Make("vx::core::Navigation"));
	ASSERT_NE(dynamic_cast<Navigation *>(made.get()), nullptr);
	EXPECT_EQ(made->GetAspect(), "Navigation");
	EXPECT_EQ(made->GetState(), core::Ready);
	EXPECT_EQ(made->GetRenderable(), nullptr);
	EXPECT_EQ(static_cast<Navigation *>(made.get())->GetGeometry(), nullptr);
}

// Without a geometry, on a layer whose build failed and on a layer past the count the component
// answers false and leaves the path alone; only the last one is logged.
TEST(NavigationComponentTest, NoUsableLayerAnswersFalseAndLeavesThePath) {
	PolygonSoup broken;
	broken.AddFloor(-10, -10, 10, 10);
	shared_ptr<core::Geometry> spoiled = broken.Build();
	spoiled->PrimitiveBinding[1] = 99;
	shared_ptr<NavigationGeometry> failed = core::CreateNavigationGeometry(*spoiled, core::NavigationConfig());

	RecordedLog log;
	Navigation navigation;
	NavigationPath path = Marked();
	EXPECT_FALSE(navigation.FindPathTo(Vector3(0, 0, 0), Vector3(1, 0, 1), path));
	EXPECT_TRUE(Untouched(path));
	navigation.SetGeometry(failed);
	EXPECT_FALSE(navigation.FindPathTo(Vector3(0, 0, 0), Vector3(1, 0, 1), path));
	EXPECT_TRUE(Untouched(path));
	EXPECT_TRUE(log.Take().empty());
	navigation.SetGeometry(OpenFloor());
	for (uint32_t layer : {1u, 8u, 0xFFFFFFFFu}) {
		EXPECT_FALSE(navigation.FindPathTo(Vector3(0, 0, 0), Vector3(1, 0, 1), path, layer));
		EXPECT_TRUE(Untouched(path));
		EXPECT_EQ(log.Take(), std::vector<std::string>{"error|Invalid layer index in navigation query"});
	}
	// A search that finds nothing still answers true, with an empty path.
	EXPECT_TRUE(navigation.FindPathTo(Vector3(50, 0, 50), Vector3(1, 0, 1), path));
	EXPECT_EQ(path.GetPointCount(), 0u);
	EXPECT_EQ(path.GetPoint(0), Vector3::Zero);
}

class NavigationSystemTest : public ::testing::Test {
protected:
	void TearDown() override { scene.reset(); }
	void Frame() {
		scene->UpdateAndCommitWaitAll();
		log.Take();
	}
	// A node with a navigation component over the geometry, at the position when given.
	core::Node *AddNode(const char *name, const shared_ptr<NavigationGeometry> &geometry,
	                    const Vector3 *position = nullptr) {
		auto *node = new core::Node(name);
		if (position)
			node->AddComponent(new core::Transform(*position));
		auto *navigation = new Navigation;
		navigation->SetGeometry(geometry);
		node->AddComponent(navigation);
		scene->AddNode(node);
		return node;
	}
	Navigation *NavigationOf(core::Node *node) { return static_cast<Navigation *>(node->GetComponent("Navigation")); }

	RecordedLog log;
	shared_ptr<core::Scene> scene{new core::Scene};
	core::NavigationSystem *system =
	    static_cast<core::NavigationSystem *>(scene->AddSystem(new core::NavigationSystem));
};

TEST_F(NavigationSystemTest, ListsFollowAttachmentAndRemoval) {
	EXPECT_EQ(system->GetAspect(), "Navigation");
	EXPECT_EQ(system->GetConfig().size(), 1u);
	core::Node *a = AddNode("a", nullptr), *b = AddNode("b", nullptr), *c = AddNode("c", nullptr);
	auto *scene_level = new Navigation;
	scene->AddComponent(scene_level);
	// Other aspects are not taken.
	auto *other = new TestComponent("Test");
	scene->AddComponent(other);
	Frame();
	ASSERT_EQ(system->GetNavigationNodes().size(), 3u);
	EXPECT_EQ(system->GetNavigationNodes()[0], a);
	EXPECT_EQ(system->GetNavigationNodes()[1], b);
	EXPECT_EQ(system->GetNavigationNodes()[2], c);
	ASSERT_EQ(system->GetSceneComponents().size(), 1u);
	EXPECT_EQ(system->GetSceneComponents()[0], scene_level);
	EXPECT_EQ(NavigationOf(a)->GetSceneSystem(), system);
	EXPECT_EQ(other->GetSceneSystem(), nullptr);
	system->AddComponent(NavigationOf(a)); // already attached: ignored
	EXPECT_EQ(system->GetNavigationNodes().size(), 3u);

	scene->RemoveNode(b);
	scene->RemoveComponent(scene_level);
	Frame();
	ASSERT_EQ(system->GetNavigationNodes().size(), 2u);
	EXPECT_EQ(system->GetNavigationNodes()[0], a);
	EXPECT_EQ(system->GetNavigationNodes()[1], c);
	EXPECT_TRUE(system->GetSceneComponents().empty());
	// A component this system does not hold changes nothing.
	Navigation stranger;
	system->RemoveComponent(&stranger);
	system->RemoveComponent(nullptr);
	system->AddComponent(nullptr);
	EXPECT_EQ(system->GetNavigationNodes().size(), 2u);
}

// The geometry set on an attached component waits for the system's commit; the next query sees
// it.
TEST_F(NavigationSystemTest, GeometryReplacementTakesEffectAtTheCommit) {
	core::Node *node = AddNode("floor", nullptr);
	Frame();
	NavigationPath path = Marked();
	EXPECT_FALSE(system->FindPathTo(Vector3(0, 0, 0), Vector3(1, 0, 1), path));
	NavigationOf(node)->SetGeometry(OpenFloor());
	EXPECT_EQ(NavigationOf(node)->GetGeometry(), nullptr);
	EXPECT_FALSE(system->FindPathTo(Vector3(0, 0, 0), Vector3(1, 0, 1), path));
	EXPECT_TRUE(Untouched(path));
	Frame();
	EXPECT_NE(NavigationOf(node)->GetGeometry(), nullptr);
	EXPECT_TRUE(system->FindPathTo(Vector3(0, 0, 0), Vector3(1, 0, 1), path));
	EXPECT_EQ(path.GetPointCount(), 2u);
}

// Only the start point is tested, against the box widened by 4 above and below; the faces count
// as inside.
TEST_F(NavigationSystemTest, StartPointChoosesTheGeometry) {
	const Vector3 at(100, 0, 0);
	AddNode("floor", OpenFloor(), &at);
	Frame();
	struct Case {
		Vector3 start;
		bool found;
	} cases[] = {
	    {{100, 0, 0}, true},       {{110, 0, 10}, true},      {{90, 0, -10}, true}, {{110.01f, 0, 0}, false},
	    {{100, 0, 10.01f}, false}, {{100, 0.1f, 0}, true},    {{100, 4, 0}, true},  {{100, -4, 0}, true},
	    {{100, 4.01f, 0}, false},  {{100, -4.01f, 0}, false}, {{0, 0, 0}, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.start.x << " " << c.start.y << " " << c.start.z);
		NavigationPath path = Marked();
		// The end may lie outside the geometry.
		EXPECT_EQ(system->FindPathTo(c.start, Vector3(200, 0, 0), path), c.found);
		if (!c.found)
			EXPECT_TRUE(Untouched(path));
	}
	NavigationPath path = Marked();
	EXPECT_FALSE(system->FindPathTo(Vector3(NAN, 0, 0), Vector3(100, 0, 0), path));
	EXPECT_TRUE(Untouched(path));
}

// Nodes come first in attachment order, then scene-level components; nodes without a geometry
// are passed over; the first geometry that holds the start answers, even with an error.
TEST_F(NavigationSystemTest, FirstHoldingGeometryAnswers) {
	auto *scene_level = new Navigation;
	scene_level->SetGeometry(OpenFloor(2));
	scene->AddComponent(scene_level);
	AddNode("empty", nullptr);
	core::Node *one_layer = AddNode("one layer", OpenFloor(1));
	Frame();
	NavigationPath path = Marked();
	EXPECT_TRUE(system->FindPathTo(Vector3(0, 0, 0), Vector3(1, 0, 1), path, 0));
	// Layer 1 is past the first holding geometry's count: false, without asking the scene's own.
	path = Marked();
	EXPECT_FALSE(system->FindPathTo(Vector3(0, 0, 0), Vector3(1, 0, 1), path, 1));
	EXPECT_TRUE(Untouched(path));
	EXPECT_EQ(log.Take(), std::vector<std::string>{"error|Invalid layer index in navigation query"});
	scene->RemoveNode(one_layer);
	Frame();
	EXPECT_TRUE(system->FindPathTo(Vector3(0, 0, 0), Vector3(1, 0, 1), path, 1));
	EXPECT_EQ(path.GetPointCount(), 2u);
}

// Queries from four threads while the driving thread adds and removes navigation nodes frame
// after frame: every answer is whole, nothing is read after it is gone.
TEST_F(NavigationSystemTest, QueriesWhileComponentsComeAndGo) {
	shared_ptr<NavigationGeometry> floor = OpenFloor();
	AddNode("steady", floor);
	Frame();
	std::atomic<bool> stop{false};
	std::atomic<int> found{0};
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; ++t)
		threads.emplace_back([&] {
			NavigationPath path;
			while (!stop.load()) {
				if (system->FindPathTo(Vector3(-5, 0, -5), Vector3(5, 0, 5), path)) {
					EXPECT_EQ(path.GetPointCount(), 2u);
					found.fetch_add(1);
				}
			}
		});
	std::vector<core::Node *> added;
	for (int frame = 0; frame < 40; ++frame) {
		if (frame % 2 == 0)
			added.push_back(AddNode("coming", floor));
		else if (!added.empty()) {
			scene->RemoveNode(added.front());
			added.erase(added.begin());
		}
		Frame();
	}
	// Answers came, however the frames and the threads interleaved.
	while (found.load() < 8)
		std::this_thread::yield();
	stop = true;
	for (std::thread &thread : threads)
		thread.join();
}

} // namespace
} // namespace vx::test
