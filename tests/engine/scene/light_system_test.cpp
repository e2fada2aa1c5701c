// The light system: which lights it holds, which of them it hands out for a view, the spot-light
// frustum, and its place among a scene's core systems.
#include "engine/scene/cameras_and_lights/light_system.h"

#include "engine/math/frustum.h"
#include "engine/math/frustum_planes.h"
#include "engine/scene/cameras_and_lights/camera_system.h"
#include "engine/scene/cameras_and_lights/light.h"
#include "engine/scene/transforms/transform.h"
#include "engine/scene/transforms/transform_system.h"
#include "engine/task_system/task_system.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/scene/scene_doubles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace vx::core {
namespace {

using test::CommitNow;
using test::RecordingSystem;
using test::TestComponent;

const float kPi = 3.14159265f;

// A view from the origin down +Z, 90 degrees wide and high, from 0.1 to 1000.
FrustumPlanes ViewPlanes() {
	return BuildFrustumPlanes(MakePerspectiveFrustum(0.1f, 1000, kPi / 2, Vector2(1, 1), Matrix4::Identity));
}

struct LightSpec {
	LightSpec(Light::Model model = Light::Model_Point, float range = 0, float clip_distance = 250,
	          Vector3 position = Vector3::Zero, Vector3 rotation = Vector3::Zero, bool with_transform = true)
	    : model(model), range(range), clip_distance(clip_distance), position(position), rotation(rotation),
	      with_transform(with_transform) {}

	Light::Model model;
	float range;
	float clip_distance;
	Vector3 position;
	Vector3 rotation;
	bool with_transform;
};

// A light node outside any scene, its Transform (when it has one) placing it by its local matrix.
shared_ptr<Node> MakeLightNode(const LightSpec &spec, const char *name = "lamp") {
	shared_ptr<Node> node(new Node(name));
	if (spec.with_transform)
		node->AddComponent(new Transform(spec.position, spec.rotation));
	Light *light = new Light;
	light->SetModel(spec.model);
	light->SetRange(spec.range);
	light->SetClipDistance(spec.clip_distance);
	node->AddComponent(light);
	return node;
}

Light *LightOf(const Node &node) { return static_cast<Light *>(node.GetCachedComponent(Node::LightSlot)); }

std::vector<std::string> Names(const shared_array_list<Node *> &nodes) {
	std::vector<std::string> names;
	for (Node *node : nodes)
		names.push_back(node->GetName().text());
	return names;
}

TEST(LightSystemTest, CullsEachLightByItsReachOfTheView) {
	struct Case {
		const char *what;
		LightSpec light;
		bool appended;
	};
	const auto point = [](float range, Vector3 at, float clip = 250) {
		return LightSpec{Light::Model_Point, range, clip, at};
	};
	const auto spot = [](float range, Vector3 at, Vector3 rotation) {
		return LightSpec{Light::Model_Spot, range, 250, at, rotation};
	};
	const Case cases[] = {
	    {"unlimited point light far behind", point(0, {0, 0, -10000}), true},
	    {"range 10, 300 units ahead: past range plus clip distance", point(10, {0, 0, 300}), false},
	    {"range 10, 200 units ahead", point(10, {0, 0, 200}), true},
	    {"range 10, 255 units ahead: still within 260", point(10, {0, 0, 255}), true},
	    {"range 10, exactly 260 units ahead", point(10, {0, 0, 260}), false},
	    {"range 10, 200 units behind the view", point(10, {0, 0, -200}), false},
	    {"sphere touching the right plane", point(10, {105, 0, 100}), true},
	    {"sphere beside the right plane", point(10, {120, 0, 100}), false},
	    {"clip distance 0 and the sphere around the eye", point(10, {0, 0, 5}, 0), true},
	    {"clip distance 0, 50 units ahead", point(10, {0, 0, 50}, 0), false},
	    {"linear light behind, whatever its range", {Light::Model_Linear, 10, 0, {0, 0, -10000}}, true},
	    {"spot behind the eye shining into the view", spot(10, {0, 0, -5}, {0, 0, 0}), true},
	    {"spot behind the eye shining away", spot(10, {0, 0, -5}, {0, kPi, 0}), false},
	    {"spot beside the view shining across it", spot(50, {-60, 0, 30}, {0, kPi / 2, 0}), true},
	    {"spot beside the view shining away from it", spot(50, {-60, 0, 30}, {0, -kPi / 2, 0}), false},
	    {"unlimited spot shining away", spot(0, {0, 0, -5}, {0, kPi, 0}), true},
	    {"another model within its distance", {Light::Model_Last, 5, 250, {0, 0, -20}}, true},
	    {"another model past its distance", {Light::Model_Last, 5, 0, {0, 0, -20}}, false},
	    {"no Transform, unlimited", {Light::Model_Point, 0, 250, {}, {}, false}, false},
	    {"no Transform, ranged", {Light::Model_Spot, 10, 250, {}, {}, false}, false},
	};
	const FrustumPlanes planes = ViewPlanes();
	for (const Case &c : cases) {
		shared_ptr<LightSystem> system(new LightSystem);
		shared_ptr<Node> node = MakeLightNode(c.light);
		system->AddComponent(LightOf(*node));
		ASSERT_EQ(system->GetLightNodeCount(), 1u) << c.what;

		shared_array_list<Node *> out;
		system->CullLights(Vector3::Zero, planes, out, 0);
		EXPECT_EQ(out.size(), c.appended ? 1u : 0u) << c.what;
		std::vector<const render::LightSource *> lights;
		system->CullLightsSeenFrom(Vector3::Zero, planes, lights);
		EXPECT_EQ(lights.size(), c.appended ? 1u : 0u) << c.what;
		system->RemoveComponent(LightOf(*node));
	}
}

// Without a view point the render system's plain call keeps lights past their clip distance that
// still reach the planes; with one it drops them as the node list does.
TEST(LightSystemTest, HandsTheRenderSystemTheLightsThemselves) {
	shared_ptr<LightSystem> system(new LightSystem);
	shared_ptr<Node> near = MakeLightNode({Light::Model_Point, 10, 250, {0, 0, 100}}, "near");
	shared_ptr<Node> far = MakeLightNode({Light::Model_Point, 10, 250, {0, 0, 900}}, "far");
	system->AddComponent(LightOf(*near));
	system->AddComponent(LightOf(*far));

	std::vector<const render::LightSource *> lights;
	render::LightSystem &seen_by_render = *system;
	seen_by_render.CullLights(ViewPlanes(), lights);
	ASSERT_EQ(lights.size(), 2u);
	EXPECT_EQ(lights[0], static_cast<const render::LightSource *>(LightOf(*near)));
	EXPECT_EQ(lights[1], static_cast<const render::LightSource *>(LightOf(*far)));
	EXPECT_EQ(lights[1]->GetWorld().GetTranslation(), Vector3(0, 0, 900));

	lights.clear();
	seen_by_render.CullLightsSeenFrom(Vector3::Zero, ViewPlanes(), lights);
	ASSERT_EQ(lights.size(), 1u);
	EXPECT_EQ(lights[0], static_cast<const render::LightSource *>(LightOf(*near)));
	system->RemoveComponent(LightOf(*near));
	system->RemoveComponent(LightOf(*far));
}

// The output grows from what it held and stops when its size reaches the maximum; 0 never stops.
TEST(LightSystemTest, AppendsInListOrderUpToTheMaximum) {
	shared_ptr<LightSystem> system(new LightSystem);
	std::vector<shared_ptr<Node>> nodes;
	for (const char *name : {"a", "b", "c", "d"}) {
		nodes.push_back(MakeLightNode({}, name));
		system->AddComponent(LightOf(*nodes.back()));
	}
	shared_ptr<Node> held(new Node("held"));
	struct Case {
		uint32_t maximum;
		bool prefilled;
		std::vector<std::string> out;
	};
	const Case cases[] = {
	    {0, false, {"a", "b", "c", "d"}}, {2, false, {"a", "b"}},           {1, false, {"a"}},
	    {2, true, {"held", "a"}},         {9, false, {"a", "b", "c", "d"}}, {1, true, {"held", "a", "b", "c", "d"}},
	};
	for (const Case &c : cases) {
		shared_array_list<Node *> out;
		if (c.prefilled)
			out.push_back(held.get());
		system->CullLights(Vector3::Zero, ViewPlanes(), out, c.maximum);
		EXPECT_EQ(Names(out), c.out) << c.maximum << " " << c.prefilled;
	}
	// One reference per appended node, given back with the list.
	{
		shared_array_list<Node *> out;
		system->CullLights(Vector3::Zero, ViewPlanes(), out, 0);
		EXPECT_EQ(nodes[0]->get_refcount(), 3);
	}
	EXPECT_EQ(nodes[0]->get_refcount(), 2);
	for (const shared_ptr<Node> &node : nodes)
		system->RemoveComponent(LightOf(*node));
	EXPECT_EQ(nodes[0]->get_refcount(), 1);
}

TEST(LightSystemTest, TakesOnlyFreeLights) {
	shared_ptr<LightSystem> system(new LightSystem);
	EXPECT_EQ(system->GetAspect(), "Light");
	shared_ptr<Node> node = MakeLightNode({});
	shared_ptr<Node> elsewhere_node = MakeLightNode({});
	shared_ptr<RecordingSystem> elsewhere(new RecordingSystem);
	elsewhere->AddComponent(LightOf(*elsewhere_node));
	// Answering the aspect is not enough: the culling reads a light's values.
	shared_ptr<Node> pretender(new Node("pretender"));
	TestComponent *fake = new TestComponent("Light");
	pretender->AddComponent(fake);
	shared_ptr<Component> camera_like(new TestComponent("Camera"));

	system->AddComponent(LightOf(*node));
	system->AddComponent(LightOf(*elsewhere_node));
	system->AddComponent(fake);
	system->AddComponent(camera_like.get());
	system->AddComponent(nullptr);
	EXPECT_EQ(system->GetLightNodeCount(), 1u);
	EXPECT_EQ(system->GetLightNode(0), node.get());
	EXPECT_EQ(system->GetLightNode(1), nullptr);
	EXPECT_EQ(LightOf(*node)->GetSceneSystem(), system.get());
	EXPECT_EQ(LightOf(*node)->GetCallQueue(), &system->GetCommitQueue());
	EXPECT_EQ(fake->GetSceneSystem(), nullptr);
	EXPECT_EQ(node->get_refcount(), 2) << "the list holds the node";

	system->RemoveComponent(LightOf(*elsewhere_node));
	EXPECT_EQ(LightOf(*elsewhere_node)->GetSceneSystem(), elsewhere.get()) << "not this system's to drop";
	system->RemoveComponent(nullptr);
	system->RemoveComponent(LightOf(*node));
	EXPECT_EQ(system->GetLightNodeCount(), 0u);
	EXPECT_EQ(LightOf(*node)->GetSceneSystem(), nullptr);
	EXPECT_EQ(LightOf(*node)->GetCallQueue(), nullptr);
	EXPECT_EQ(node->get_refcount(), 1);
	elsewhere->RemoveComponent(LightOf(*elsewhere_node));
}

// A node holding two lights is listed twice; removing either light takes every entry of its node.
TEST(LightSystemTest, RemovingALightRemovesEveryEntryOfItsNode) {
	shared_ptr<LightSystem> system(new LightSystem);
	shared_ptr<Node> node = MakeLightNode({}, "twice");
	shared_ptr<Light> second(new Light);
	node->AddComponent(second.get());
	shared_ptr<Node> other = MakeLightNode({}, "other");
	system->AddComponent(node->GetComponents()[1]);
	system->AddComponent(LightOf(*other));
	system->AddComponent(second.get());
	ASSERT_EQ(system->GetLightNodeCount(), 3u);

	shared_array_list<Node *> out;
	system->CullLights(Vector3::Zero, ViewPlanes(), out, 0);
	EXPECT_EQ(Names(out), (std::vector<std::string>{"twice", "other", "twice"}));

	system->RemoveComponent(second.get());
	ASSERT_EQ(system->GetLightNodeCount(), 1u);
	EXPECT_EQ(system->GetLightNode(0), other.get());
	system->RemoveComponent(node->GetComponents()[1]);
	system->RemoveComponent(LightOf(*other));
}

TEST(LightSystemTest, SpotLightFrustumFollowsTheLightAndItsNode) {
	shared_ptr<Node> node = MakeLightNode({Light::Model_Spot, 40, 250, {1, 2, 3}, {0, kPi / 2, 0}});
	Light *light = LightOf(*node);
	light->SetZNear(0.5f);
	light->SetConeAngle(0.25f);
	light->SetEdgeAngle(0.125f);
	const Frustum frustum = ComputeSpotLightFrustum(*node);
	EXPECT_EQ(frustum.type, Frustum::Perspective);
	EXPECT_FLOAT_EQ(frustum.fov, 0.75f);
	EXPECT_EQ(frustum.aspect, Vector2(1, 1));
	EXPECT_EQ(frustum.znear, 0.5f);
	EXPECT_EQ(frustum.zfar, 40.f);
	EXPECT_EQ(frustum.world, node->GetTransform()->GetWorld());

	// Unlimited, it reaches the effective range.
	light->SetRange(0);
	EXPECT_EQ(ComputeSpotLightFrustum(*node).zfar, 500000.f);

	// Without a Transform it stands at the origin; without a light it is empty.
	shared_ptr<Node> bare = MakeLightNode({Light::Model_Spot, 10, 250, {}, {}, false});
	EXPECT_EQ(ComputeSpotLightFrustum(*bare).world, Matrix4::Identity);
	shared_ptr<Node> unlit(new Node("unlit"));
	EXPECT_EQ(ComputeSpotLightFrustum(*unlit).fov, 0.f);
	EXPECT_EQ(ComputeSpotLightFrustum(*unlit).zfar, 0.f);
}

TEST(LightSystemTest, PanelCountsTheLightNodes) {
	shared_ptr<LightSystem> system(new LightSystem);
	EXPECT_TRUE(system->GetDrawSpotFrustum());
	EXPECT_STREQ(system->GetDebugPanelValue().label, "# Lights");
	EXPECT_EQ(system->GetDebugPanelValue().value, "0");
	shared_ptr<Node> node = MakeLightNode({});
	system->AddComponent(LightOf(*node));
	EXPECT_EQ(system->GetDebugPanelValue().value, "1");
	system->RemoveComponent(LightOf(*node));
}

// The core systems join in their order, each once; running the set-up again adds nothing.
TEST(LightSystemTest, IsTheCoreSystemAfterTheCamerasAndBeforeTheInstances) {
	shared_ptr<Scene> scene(new Scene);
	scene->SetupCoreSystemsAndComponents(nullptr);
	scene->SetupCoreSystemsAndComponents(nullptr);
	const shared_vector<SceneSystem *> &systems = scene->GetSystems();
	ASSERT_GE(systems.size(), 3u);
	EXPECT_NE(dynamic_cast<TransformSystem *>(systems[0]), nullptr);
	EXPECT_NE(dynamic_cast<CameraSystem *>(systems[1]), nullptr);
	EXPECT_NE(dynamic_cast<LightSystem *>(systems[2]), nullptr);
	ASSERT_GE(systems.size(), 4u);
	EXPECT_EQ(systems[3]->GetAspect(), "Instance");
	for (uint32_t i = 3; i < systems.size(); ++i)
		EXPECT_NE(systems[i]->GetAspect(), "Light") << "once";
	const uint32_t core_count = systems.size();
	scene->Dispose();

	// A scene that has a light system keeps it.
	shared_ptr<Scene> own(new Scene);
	shared_ptr<LightSystem> lights(new LightSystem);
	own->AddSystem(lights.get());
	own->SetupCoreSystemsAndComponents(nullptr);
	EXPECT_EQ(own->GetSystems()[0], lights.get());
	EXPECT_EQ(own->GetSystemOfType("vx::core::LightSystem"), lights.get());
	EXPECT_EQ(own->GetSystems().size(), core_count);
	own->Dispose();
}

// Lights join and leave as the scene commits: with their node's enabled flag, their own, and the
// node's removal. A light node without a Transform is held but never handed out.
TEST(LightSystemTest, FollowsTheSceneAtItsCommits) {
	shared_ptr<Scene> scene(new Scene);
	scene->SetupCoreSystemsAndComponents(nullptr);
	LightSystem *system = dynamic_cast<LightSystem *>(scene->GetSystemOfType("vx::core::LightSystem"));
	ASSERT_NE(system, nullptr);
	shared_ptr<Node> lamp = MakeLightNode({Light::Model_Point, 5, 250, {0, 0, 10}}, "lamp");
	shared_ptr<Node> loose = MakeLightNode({Light::Model_Point, 0, 250, {}, {}, false}, "loose");
	scene->AddNode(lamp.get());
	scene->AddNode(loose.get());
	EXPECT_EQ(system->GetLightNodeCount(), 0u) << "nothing before the commit";
	CommitNow(*scene);
	EXPECT_EQ(system->GetLightNodeCount(), 2u);

	const auto culled = [&] {
		shared_array_list<Node *> out;
		system->CullLights(Vector3::Zero, ViewPlanes(), out, 0);
		return Names(out);
	};
	EXPECT_EQ(culled(), std::vector<std::string>{"lamp"});

	lamp->SetEnabled(false);
	EXPECT_EQ(culled(), std::vector<std::string>{"lamp"}) << "until the commit";
	CommitNow(*scene);
	EXPECT_EQ(culled(), std::vector<std::string>{});
	lamp->SetEnabled(true);
	CommitNow(*scene);
	EXPECT_EQ(culled(), std::vector<std::string>{"lamp"});

	// The light's own flag waits in the light system's queue; the detach it asks for then waits
	// for the scene's next commit.
	LightOf(*lamp)->SetEnabled(false);
	CommitNow(*scene);
	CommitNow(*scene);
	EXPECT_EQ(culled(), std::vector<std::string>{});
	LightOf(*lamp)->SetEnabled(true);
	CommitNow(*scene);
	EXPECT_EQ(culled(), std::vector<std::string>{"lamp"});

	// A Transform given later places the loose light from the next cull on; the lamp, having
	// joined again, comes after it.
	loose->AddComponent(new Transform(Vector3(0, 0, 20)));
	CommitNow(*scene);
	EXPECT_EQ(culled(), (std::vector<std::string>{"loose", "lamp"}));

	scene->RemoveNode(lamp.get());
	CommitNow(*scene);
	EXPECT_EQ(culled(), std::vector<std::string>{"loose"});
	EXPECT_EQ(lamp->get_refcount(), 1) << "the system let the node go";
	scene->Dispose();
}

// What a light joined with changes later is culled by from the commit that applies it on: its
// range, clip distance, model, cone and the Transform its node holds.
TEST(LightSystemTest, CullsByTheValuesOfTheLastCommit) {
	shared_ptr<Scene> scene(new Scene);
	scene->SetupCoreSystemsAndComponents(nullptr);
	LightSystem *system = dynamic_cast<LightSystem *>(scene->GetSystemOfType("vx::core::LightSystem"));
	ASSERT_NE(system, nullptr);
	// A spot light beside the view shining away from it.
	shared_ptr<Node> lamp = MakeLightNode({Light::Model_Spot, 50, 250, {-60, 0, 30}, {0, -kPi / 2, 0}}, "lamp");
	scene->AddNode(lamp.get());
	CommitNow(*scene);
	Light *light = LightOf(*lamp);
	const auto culled = [&] {
		shared_array_list<Node *> out;
		system->CullLights(Vector3::Zero, ViewPlanes(), out, 0);
		return out.size();
	};
	ASSERT_EQ(culled(), 0u);

	struct Step {
		const char *what;
		std::function<void()> change;
		size_t culled;
	};
	const Step steps[] = {
	    {"a point light whose sphere reaches into the view", [&] { light->SetModel(Light::Model_Point); }, 1},
	    {"a range too short for the sphere to reach", [&] { light->SetRange(10); }, 0},
	    {"the long range again", [&] { light->SetRange(50); }, 1},
	    {"a clip distance too short for the distance", [&] { light->SetClipDistance(0); }, 0},
	    {"a long clip distance again", [&] { light->SetClipDistance(250); }, 1},
	    {"a spot shining away again", [&] { light->SetModel(Light::Model_Spot); }, 0},
	    {"a wide cone from far off the light",
	     [&] {
		     light->SetZNear(24);
		     light->SetConeAngle(1.3f);
	     },
	     1},
	    {"a narrow cone", [&] { light->SetConeAngle(0.1f); }, 0},
	    {"a linear light reaching everywhere", [&] { light->SetModel(Light::Model_Linear); }, 1},
	    {"its Transform gone", [&] { lamp->RemoveComponent(lamp->GetTransform()); }, 0},
	    {"a Transform again", [&] { lamp->AddComponent(new Transform(Vector3(0, 0, 50))); }, 1},
	};
	for (const Step &step : steps) {
		const size_t before = culled();
		step.change();
		EXPECT_EQ(culled(), before) << step.what << ": until the commit";
		CommitNow(*scene);
		EXPECT_EQ(culled(), step.culled) << step.what;
	}
	scene->Dispose();
}

// The light system keeps, for each light, where its Transform's world matrix lies (the transform
// system and slot), refreshed where that changes. After every kind of change the culling must
// follow the light's own world matrix, read the long way through its node and Transform. The
// light's Transform is a child placed behind the view, its parent brings it in front: culled by
// its world matrix it lights the view, by its local one it does not; each step flips that.
TEST(LightSystemTest, CullsFromWhereTheTransformsMatrixIsNowKept) {
	shared_ptr<Scene> scene(new Scene), other(new Scene);
	scene->SetupCoreSystemsAndComponents(nullptr);
	other->SetupCoreSystemsAndComponents(nullptr);
	shared_ptr<Node> parent(new Node("parent")), other_parent(new Node("other parent"));
	parent->AddComponent(new Transform(Vector3(0, 0, 100)));
	other_parent->AddComponent(new Transform(Vector3(0, 0, 100)));
	scene->AddNode(parent.get());
	other->AddNode(other_parent.get());
	CommitNow(*scene);
	CommitNow(*other);

	// The Light before the Transform: the light joins its system before the Transform is held.
	shared_ptr<Node> lamp(new Node("lamp"));
	Light *light = new Light;
	const shared_ptr<Light> held(light);
	light->SetRange(5);
	light->SetClipDistance(250);
	lamp->AddComponent(light);
	Transform *transform = nullptr;
	auto place = [&](Transform *made, Node *above) {
		transform = made;
		lamp->AddComponent(made);
		made->SetParent(above);
	};
	place(new Transform(Vector3(0, 0, -50)), parent.get());
	scene->AddNode(lamp.get());
	CommitNow(*scene);
	shared_ptr<LightSystem> lights(dynamic_cast<LightSystem *>(scene->GetSystemOfType("vx::core::LightSystem")));
	shared_ptr<LightSystem> other_lights(dynamic_cast<LightSystem *>(other->GetSystemOfType("vx::core::LightSystem")));
	ASSERT_TRUE(lights && other_lights);
	std::vector<shared_ptr<Node>> crowd;

	bool lit_before = false;
	auto expect_long_way = [&](LightSystem &system, const char *what) {
		const bool lit = light->GetWorld().GetTranslation().z > 0;
		EXPECT_NE(lit, lit_before) << what << ": the step must move the light across the view";
		lit_before = lit;
		shared_array_list<Node *> out;
		system.CullLights(Vector3::Zero, ViewPlanes(), out, 0);
		EXPECT_EQ(out.size(), lit ? 1u : 0u) << what;
		std::vector<const render::LightSource *> sources;
		system.CullLightsSeenFrom(Vector3::Zero, ViewPlanes(), sources);
		EXPECT_EQ(sources.size(), lit ? 1u : 0u) << what;
	};
	struct Step {
		const char *what;
		LightSystem *system;
		std::function<void()> change;
	};
	const Step steps[] = {
	    {"its Transform disabled: its local matrix", lights.get(),
	     [&] {
		     transform->SetEnabled(false);
		     CommitNow(*scene);
		     CommitNow(*scene);
	     }},
	    {"its Transform enabled again: a new slot", lights.get(),
	     [&] {
		     transform->SetEnabled(true);
		     CommitNow(*scene);
	     }},
	    {"its Transform gone", lights.get(),
	     [&] {
		     lamp->RemoveComponent(transform);
		     CommitNow(*scene);
	     }},
	    {"another Transform, behind many others whose matrices grow elsewhere", lights.get(),
	     [&] {
		     for (int i = 0; i < 300; ++i) {
			     crowd.emplace_back(new Node);
			     crowd.back()->AddComponent(new Transform(Vector3(float(i), 0, 0)));
			     scene->AddNode(crowd.back().get());
		     }
		     place(new Transform(Vector3(0, 0, -60)), parent.get());
		     CommitNow(*scene);
	     }},
	    {"the node disabled", lights.get(),
	     [&] {
		     lamp->SetEnabled(false);
		     CommitNow(*scene);
		     CommitNow(*scene);
		     // Nothing is held: the entry is gone; enabled, the Light joins before the Transform.
		     lamp->SetEnabled(true);
		     transform->SetEnabled(false);
		     CommitNow(*scene);
		     CommitNow(*scene);
	     }},
	    {"in another scene", other_lights.get(),
	     [&] {
		     // Taken by the other scene before this one's commit: the node keeps its components.
		     scene->RemoveNode(lamp.get());
		     other->AddNode(lamp.get());
		     CommitNow(*scene);
		     transform->SetEnabled(true);
		     transform->SetParent(other_parent.get());
		     CommitNow(*other);
	     }},
	    {"that scene's end: the node loses its components", other_lights.get(), [&] { other->Dispose(); }},
	};
	expect_long_way(*lights, "held by the scene's system, placed by its parent");
	for (const Step &step : steps) {
		step.change();
		expect_long_way(*step.system, step.what);
	}
	scene->Dispose();
}

// With task workers the commits run on them: the lights' setters and their joining apply there,
// and culls read the list from several threads at once between commits, as the render system's
// light tasks do during a frame.
TEST(LightSystemTest, CommitsOnWorkersAndCullsFromSeveralThreads) {
	test::RecordedLog log;
	task_system tasks;
	SetTaskSystem(&tasks);
	tasks.CreateWorkers(4);
	{
		shared_ptr<Scene> scene(new Scene);
		scene->SetupCoreSystemsAndComponents(nullptr);
		LightSystem *system = dynamic_cast<LightSystem *>(scene->GetSystemOfType("vx::core::LightSystem"));
		ASSERT_NE(system, nullptr);
		std::vector<shared_ptr<Node>> nodes;
		for (int i = 0; i < 64; ++i) {
			nodes.push_back(MakeLightNode({Light::Model_Point, 5, 250, {0, 0, float(10 + i)}}, "lamp"));
			scene->AddNode(nodes.back().get());
		}
		scene->UpdateAndCommitWaitAll();
		ASSERT_EQ(system->GetLightNodeCount(), 64u);

		for (int frame = 0; frame < 8; ++frame) {
			// Every other light out of reach, then back, through setters waiting for the commit.
			for (int i = 0; i < 64; i += 2)
				LightOf(*nodes[i])->SetRange(frame % 2 ? 5.f : 0.001f);
			scene->Update();
			std::vector<std::thread> culls;
			std::vector<size_t> counts(4);
			for (int t = 0; t < 4; ++t)
				culls.emplace_back([&, t] {
					shared_array_list<Node *> out;
					system->CullLights(Vector3::Zero, ViewPlanes(), out, 0);
					counts[t] = out.size();
				});
			for (std::thread &cull : culls)
				cull.join();
			for (size_t count : counts)
				EXPECT_EQ(count, counts[0]) << "frame " << frame;
			scene->WaitUpdate();
			scene->Commit();
			scene->WaitCommit();
		}
		for (int i = 0; i < 64; i += 2)
			EXPECT_EQ(LightOf(*nodes[i])->GetRange(), 5.f);
		for (const shared_ptr<Node> &node : nodes)
			scene->RemoveNode(node.get());
		scene->UpdateAndCommitWaitAll();
		EXPECT_EQ(system->GetLightNodeCount(), 0u);
		scene->Dispose();
	}
	tasks.DeleteWorkers();
	SetTaskSystem(nullptr);
}

} // namespace
} // namespace vx::core
