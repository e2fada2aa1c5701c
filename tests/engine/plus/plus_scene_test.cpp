// The Plus object's simple scenes: the systems NewScene gives and the fronts its Lua system gets,
// the nodes each helper builds and when they join the scene, the physics helpers over a recording
// plug-in, render geometries shared through the cache or absent without a render system, and the
// audio set-up keeping one mixer.
#include "engine/mixer/mixer.h"
#include "engine/render_system/render_geometry.h"
#include "engine/plus/plus.h"
#include "engine/reflection/type.h"
#include "engine/scene/cameras_and_lights/camera.h"
#include "engine/scene/cameras_and_lights/camera_system.h"
#include "engine/scene/cameras_and_lights/environment.h"
#include "engine/scene/documents/instance_system.h"
#include "engine/scene/cameras_and_lights/light_system.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/rendering/object.h"
#include "engine/scene/rendering/renderable_system.h"
#include "engine/scene/scene.h"
#include "engine/scene_script/lua_system.h"
#include "engine/scene/transforms/transform.h"
#include "engine/scene/transforms/transform_system.h"
#include "tests/engine/plus/plus_fixture.h"
#include "tests/engine/scene/physics/physics_doubles.h"

#include <cstdlib>
#include <initializer_list>
#include <typeinfo>

namespace vx::test {
namespace {

// Makes sphere shapes too, which the recording plug-in does not.
class ShapingPhysicSystemPlugin : public RecordingPhysicSystemPlugin {
public:
	core::SphereCollision *MakeSphereCollision() override { return new TestSphereCollision; }
};

// Adds two things to the fixture: the scenes a test holds, and the removal of its physics plug-in.
// The scenes in held outlive TearDown, because members are destroyed only with the fixture object.
// A test that needs them gone earlier clears held as its last step, as the two tests that bring up
// a render system do.
class PlusSceneTest : public PlusFixture {
protected:
	void TearDown() override {
		// The plug-ins are locals of the test bodies and are already destroyed when this runs, so
		// the process-wide pointer to them is reset first, before the base tear-down and before
		// another test can make a scene.
		core::SetPhysicSystemPlugin(nullptr);
		PlusFixture::TearDown();
	}

	// A scene held here, as a script's box would hold it.
	core::Scene &Held(core::Scene *scene) {
		// NewScene returns a raw pointer. The reference taken here keeps the scene alive, so the
		// returned C++ reference is good until held is cleared or the fixture is destroyed.
		held.push_back(shared_ptr<core::Scene>(scene));
		return *scene;
	}

	// Lists the reflected names of the node's components in the order the node holds them, so one
	// comparison checks kind, count and order together.
	static std::vector<std::string> ComponentTypes(const core::Node &node) {
		std::vector<std::string> types;
		for (core::Component *component : node.GetComponents())
			types.push_back(component->GetConcreteType()->GetName());
		return types;
	}

	std::vector<shared_ptr<core::Scene>> held;
};

// Builds the engine's array from a literal list. The array is sized first and then filled by
// index: Floats({1, 2}) has size 2 with out[0] = 1 and out[1] = 2.
array<float> Floats(std::initializer_list<float> values) {
	array<float> out;
	out.resize(uint32_t(values.size()));
	uint32_t i = 0;
	for (float v : values)
		out[i++] = v;
	return out;
}

// True for T and for classes derived from it, so an interface such as IPhysicSystem matches
// whichever implementation a plug-in made. A null system gives false.
template <class T> bool Is(core::SceneSystem *system) { return dynamic_cast<T *>(system) != nullptr; }

// The systems are checked by index because their order is part of what NewScene promises: five
// core ones at 0 to 4, then physics if there is any, then Lua last. The first flag asks for
// physics and the second for Lua.
TEST_F(PlusSceneTest, NewSceneHasTheCoreSystemsThenPhysicsThenTheLuaSystem) {
	core::Scene &bare = Held(plus.NewScene(false, false));
	ASSERT_EQ(bare.GetSystems().size(), 5u);
	EXPECT_TRUE(Is<core::TransformSystem>(bare.GetSystems()[0]));
	EXPECT_TRUE(Is<core::CameraSystem>(bare.GetSystems()[1]));
	EXPECT_TRUE(Is<core::LightSystem>(bare.GetSystems()[2]));
	EXPECT_TRUE(Is<core::InstanceSystem>(bare.GetSystems()[3]));
	EXPECT_TRUE(Is<core::RenderableSystem>(bare.GetSystems()[4]));

	// No physics plug-in: physics is asked for and silently left out.
	core::Scene &scripted = Held(plus.NewScene());
	ASSERT_EQ(scripted.GetSystems().size(), 6u);
	// Lua takes index 5 here because physics is absent; with a plug-in installed it moves to 6, as
	// checked further down.
	auto *lua = dynamic_cast<script::LuaSystem *>(scripted.GetSystems()[5]);
	ASSERT_NE(lua, nullptr);
	EXPECT_EQ(lua->GetExecutionContext(), core::ScriptContextStandalone);
	// Nothing exists yet to make fronts over.
	ASSERT_NE(lua->GetEngineEnv(), nullptr);
	EXPECT_EQ(lua->GetEngineEnv()->GetRenderSystemAsync(), nullptr);
	EXPECT_EQ(lua->GetEngineEnv()->GetRendererAsync(), nullptr);
	EXPECT_EQ(lua->GetEngineEnv()->GetMixerAsync(), nullptr);

	ShapingPhysicSystemPlugin physics;
	// Has to come before NewScene, which picks up the plug-in while it builds the scene; the two
	// scenes made earlier stay without physics.
	core::SetPhysicSystemPlugin(&physics);
	core::Scene &simulated = Held(plus.NewScene());
	ASSERT_EQ(simulated.GetSystems().size(), 7u);
	EXPECT_TRUE(Is<core::IPhysicSystem>(simulated.GetSystems()[5]));
	EXPECT_TRUE(Is<script::LuaSystem>(simulated.GetSystems()[6]));
	// Five core systems and physics, with Lua declined: 6.
	EXPECT_EQ(Held(plus.NewScene(true, false)).GetSystems().size(), 6u);
}

// The Lua system's environment must carry its own asynchronous fronts, distinct from those of the
// Plus object, while both mixer fronts drive the same mixer underneath.
TEST_F(PlusSceneTest, TheLuaSystemGetsFrontsOfItsOwnAndMovesTheMixerToWorkerOne) {
	// OpenAL Soft chooses its output from this variable. The null driver plays to nothing, so the
	// test runs on machines without a sound device. It must be set before AudioInit opens the
	// device.
	setenv("ALSOFT_DRIVERS", "null", 1);
	ASSERT_TRUE(Init());
	ASSERT_TRUE(plus.AudioInit());
	// A script's front moved the mixer elsewhere; the scene's front moves it back.
	plus.GetMixer()->affinity.store(2);
	core::Scene &scene = Held(plus.NewScene(false, true));
	auto *lua = dynamic_cast<script::LuaSystem *>(scene.GetSystems().back());
	ASSERT_NE(lua, nullptr);
	core::ScriptEngineEnv *env = lua->GetEngineEnv();
	ASSERT_NE(env->GetRenderSystemAsync(), nullptr);
	ASSERT_NE(env->GetRendererAsync(), nullptr);
	ASSERT_NE(env->GetMixerAsync(), nullptr);
	EXPECT_NE(env->GetRenderSystemAsync(), plus.GetRenderSystemAsync());
	EXPECT_NE(env->GetRendererAsync(), plus.GetRendererAsync());
	EXPECT_NE(env->GetMixerAsync(), plus.GetMixerAsync());
	EXPECT_EQ(env->GetMixerAsync()->GetMixer(), plus.GetMixer());
	EXPECT_EQ(plus.GetMixer()->affinity.load(), 1);
	// Making the scene's fronts moves only the mixer; the renderer stays bound to worker 0.
	EXPECT_EQ(plus.GetRenderer()->GetWorkerAffinity(), 0);
	// Drops the scene before the fixture's tear-down begins. Left in held, it would live on until
	// the fixture is destroyed.
	held.clear();
}

// A helper returns a complete node that already knows its scene, yet the scene's own list does not
// show it until UpdateScene commits the insertion.
TEST_F(PlusSceneTest, NodesAreBuiltFreeAndJoinAtTheNextUpdate) {
	core::Scene &scene = Held(plus.NewScene(false, false));
	const Matrix4 world = Matrix4::TranslationMatrix(Vector3(1, 2, 3));
	struct Case {
		core::Node *node;
		const char *name;
		std::vector<std::string> types;
	};
	// A 2 by 2 heightmap needs 2 * 2 = 4 heights. The three in too_few are refused as a mesh, but
	// the node and its object are still made.
	const array<float> heights = Floats({0, 1, 2, 3});
	const array<float> too_few = Floats({0, 1, 2});
	// The helpers run while this table is initialised, so all the nodes exist before the first
	// check below. In the camera's row the two flags ask for an orthographic camera that is not
	// made current.
	const Case cases[] = {
	    {plus.AddDummy(&scene, world), "Dummy", {"vx::core::Transform"}},
	    {plus.AddCamera(&scene, world, true, false), "Camera", {"vx::core::Transform", "vx::core::Camera"}},
	    {plus.AddLight(&scene, world), "Light", {"vx::core::Transform", "vx::core::Light"}},
	    {plus.AddObject(&scene, nullptr, world), "Object", {"vx::core::Transform", "vx::core::Object"}},
	    {plus.AddGeometry(&scene, "nosuch.geo", world), "Object", {"vx::core::Transform", "vx::core::Object"}},
	    {plus.AddPlane(&scene, world), "Plane", {"vx::core::Transform", "vx::core::Object"}},
	    {plus.AddCube(&scene, world), "Cube", {"vx::core::Transform", "vx::core::Object"}},
	    {plus.AddSphere(&scene, world), "Sphere", {"vx::core::Transform", "vx::core::Object"}},
	    {plus.AddGeometryFromHeightmap(&scene, world, 2, 2, heights),
	     "GeoFromHeightmap",
	     {"vx::core::Transform", "vx::core::Object"}},
	    {plus.AddGeometryFromHeightmap(&scene, world, 2, 2, too_few),
	     "GeoFromHeightmap",
	     {"vx::core::Transform", "vx::core::Object"}},
	};
	EXPECT_EQ(scene.GetNodes().size(), 0u);
	for (const Case &c : cases) {
		ASSERT_NE(c.node, nullptr) << c.name;
		EXPECT_EQ(c.node->GetScene(), &scene) << c.name;
		EXPECT_STREQ(c.node->GetName().c_str(), c.name);
		EXPECT_EQ(ComponentTypes(*c.node), c.types) << c.name;
		EXPECT_EQ(c.node->GetTransform()->GetPosition(), Vector3(1, 2, 3)) << c.name;
		// Without a render system the generated meshes are dropped: the objects hold no geometry.
		if (auto *object = static_cast<core::Object *>(c.node->GetComponent("Object")))
			EXPECT_EQ(object->GetGeometry(), nullptr) << c.name;
	}
	// A step of zero time is enough to commit the queued insertions.
	plus.UpdateScene(&scene, time(0));
	EXPECT_EQ(scene.GetNodes().size(), std::size(cases));
	EXPECT_EQ(scene.GetCurrentCamera(), nullptr) << "not made current";
	EXPECT_TRUE(static_cast<core::Camera *>(cases[1].node->GetComponent("Camera"))->GetOrthographic());

	// A new current camera replaces the one before, from the commit that inserts it.
	core::Node *first = plus.AddCamera(&scene);
	// Both cameras are queued as current. They are committed in order, so the later one wins, and
	// until then the scene still has none.
	core::Node *second = plus.AddCamera(&scene);
	EXPECT_EQ(scene.GetCurrentCamera(), nullptr);
	plus.UpdateScene(&scene, time(0));
	EXPECT_EQ(scene.GetCurrentCamera(), second);
	EXPECT_NE(first, second);

	// Nothing for a null scene.
	EXPECT_EQ(plus.AddCube(nullptr), nullptr);
	EXPECT_EQ(plus.AddEnvironment(nullptr), nullptr);
	// Nothing to compare: the call only has to return for a null scene.
	plus.UpdateScene(nullptr, time(1));
}

// Checks what the helpers store, including the values they change: a negative range is kept as 0,
// and the shadow flag becomes Shadow_Map or Shadow_None.
TEST_F(PlusSceneTest, LightsAndEnvironmentsHoldTheirArguments) {
	core::Scene &scene = Held(plus.NewScene(false, false));
	struct Case {
		core::Light::Model model;
		float range;
		bool shadow;
		Color diffuse, specular;
		// What the light should hold afterwards. The stored range serves for the light's range and
		// its shadow range alike, so -4 in the last case must read back as 0 from both.
		float stored_range;
		core::Light::Shadow stored_shadow;
	};
	const Color grey8(0.8f, 0.8f, 0.8f, 1), grey5(0.5f, 0.5f, 0.5f, 1);
	const Case cases[] = {
	    {core::Light::Model_Point, 0, true, grey8, grey5, 0, core::Light::Shadow_Map},
	    {core::Light::Model_Spot, 12, false, Color::Red, Color::Green, 12, core::Light::Shadow_None},
	    {core::Light::Model_Point, -4, true, grey8, grey5, 0, core::Light::Shadow_Map},
	};
	for (const Case &c : cases) {
		core::Node *node = plus.AddLight(&scene, Matrix4::Identity, c.model, c.range, c.shadow, c.diffuse, c.specular);
		auto *light = static_cast<core::Light *>(node->GetComponent("Light"));
		EXPECT_EQ(light->GetModel(), c.model);
		EXPECT_EQ(light->GetRange(), c.stored_range);
		EXPECT_EQ(light->GetShadowRange(), c.stored_range);
		EXPECT_EQ(light->GetShadow(), c.stored_shadow);
		EXPECT_EQ(light->GetDiffuseColor(), c.diffuse);
		EXPECT_EQ(light->GetSpecularColor(), c.specular);
		EXPECT_EQ(light->GetSpecularIntensity(), 1.f);
	}
	// With no colours passed, the diffuse colour falls back to the same grey of 0.8.
	core::Node *defaults = plus.AddLight(&scene);
	EXPECT_EQ(static_cast<core::Light *>(defaults->GetComponent("Light"))->GetDiffuseColor(), grey8);

	core::Environment *environment = plus.AddEnvironment(&scene, Color::Red, Color::Green, Color::Blue, 2, 9);
	EXPECT_EQ(environment->GetBackgroundColor(), Color::Red);
	EXPECT_EQ(environment->GetAmbientColor(), Color::Green);
	EXPECT_EQ(environment->GetFogColor(), Color::Blue);
	EXPECT_EQ(environment->GetFogNear(), 2.f);
	EXPECT_EQ(environment->GetFogFar(), 9.f);
	EXPECT_EQ(scene.GetComponents().size(), 0u) << "queued until the commit";
	plus.UpdateScene(&scene, time(0));
	// The environment belongs to the scene itself and not to a node, so it is looked for among the
	// scene's components, where it appears only after the commit.
	ASSERT_EQ(scene.GetComponents().size(), 1u);
	EXPECT_EQ(scene.GetComponents()[0], environment);
}

// Each physics helper makes the visible node, then a body, then a shape. The body is handed back
// through the first argument at once, before the commit has put it on the node.
TEST_F(PlusSceneTest, PhysicsHelpersQueueABodyAndAShapeBehindTheNode) {
	ShapingPhysicSystemPlugin physics;
	core::SetPhysicSystemPlugin(&physics);
	core::Scene &scene = Held(plus.NewScene(true, false));
	core::Component *cube_body = nullptr, *plane_body = nullptr, *sphere_body = nullptr;
	core::Node *cube = plus.AddPhysicCube(&cube_body, &scene, Matrix4::Identity, 2, 3, 4);
	core::Node *plane = plus.AddPhysicPlane(&plane_body, &scene, Matrix4::Identity, 10, 20);
	core::Node *sphere = plus.AddPhysicSphere(&sphere_body, &scene, Matrix4::Identity, 0.75f, 6, 16, 5);
	ASSERT_NE(cube_body, nullptr);
	ASSERT_NE(plane_body, nullptr);
	ASSERT_NE(sphere_body, nullptr);
	// The node was already bound: body and shape wait for the commit, behind its insertion.
	EXPECT_EQ(ComponentTypes(*cube), (std::vector<std::string>{"vx::core::Transform", "vx::core::Object"}));
	plus.UpdateScene(&scene, time(0));
	const std::vector<std::string> box_types{"vx::core::Transform", "vx::core::Object", "vx::core::RigidBody",
	                                         "vx::core::BoxCollision"};
	EXPECT_EQ(ComponentTypes(*cube), box_types);
	EXPECT_EQ(ComponentTypes(*plane), box_types);
	EXPECT_EQ(ComponentTypes(*sphere), (std::vector<std::string>{"vx::core::Transform", "vx::core::Object",
	                                                             "vx::core::RigidBody", "vx::core::SphereCollision"}));
	// After the commit the body sits at index 2 and the shape at index 3, behind the transform and
	// the object; the casts below rely on that order.
	EXPECT_EQ(cube->GetComponents()[2], cube_body);

	auto *cube_box = static_cast<core::BoxCollision *>(cube->GetComponents()[3]);
	// No mass was passed for the cube, so this is the default of 1, unlike the plane's.
	EXPECT_EQ(cube_box->GetMass(), 1.f);
	EXPECT_EQ(cube_box->GetDimensions(), Vector3(2, 3, 4));
	EXPECT_EQ(cube_box->GetMatrix(), Matrix4::Identity);
	// The plane's box is one unit thick, its top face in the plane; its mass defaults to 0.
	auto *plane_box = static_cast<core::BoxCollision *>(plane->GetComponents()[3]);
	EXPECT_EQ(plane_box->GetMass(), 0.f);
	EXPECT_EQ(plane_box->GetDimensions(), Vector3(10, 1, 20));
	// A box of height 1 centred at y = -0.5 reaches from -1 to 0, which leaves its top level with
	// the visible plane.
	EXPECT_EQ(plane_box->GetMatrix(), Matrix4::TranslationMatrix(Vector3(0, -0.5f, 0)));
	auto *ball = static_cast<core::SphereCollision *>(sphere->GetComponents()[3]);
	EXPECT_EQ(ball->GetMass(), 5.f);
	EXPECT_EQ(ball->GetRadius(), 0.75f);

	// A plug-in without sphere shapes leaves the body alone on the node.
	RecordingPhysicSystemPlugin bodies_only;
	// Swapped while the scene already exists: the helper takes its shapes from the plug-in
	// installed at the time of the call, not from the one present when the scene was made.
	core::SetPhysicSystemPlugin(&bodies_only);
	core::Component *lone = nullptr;
	core::Node *bare = plus.AddPhysicSphere(&lone, &scene);
	plus.UpdateScene(&scene, time(0));
	ASSERT_NE(lone, nullptr);
	EXPECT_EQ(ComponentTypes(*bare),
	          (std::vector<std::string>{"vx::core::Transform", "vx::core::Object", "vx::core::RigidBody"}));

	// Without a plug-in: the visible node alone and a null body; a null scene writes nothing.
	core::SetPhysicSystemPlugin(nullptr);
	// Starts as a non-null pointer so that the helper's writing of null can be seen.
	core::Component *none = cube_body;
	core::Node *visible = plus.AddPhysicCube(&none, &scene);
	EXPECT_EQ(none, nullptr);
	plus.UpdateScene(&scene, time(0));
	EXPECT_EQ(ComponentTypes(*visible), (std::vector<std::string>{"vx::core::Transform", "vx::core::Object"}));
	core::Component *untouched = cube_body;
	EXPECT_EQ(plus.AddPhysicPlane(&untouched, nullptr), nullptr);
	EXPECT_EQ(untouched, cube_body);
	// The body pointer is optional: with null there, the helper still builds and returns the node.
	EXPECT_NE(plus.AddPhysicCube(nullptr, &scene), nullptr) << "no place for the body asked";
}

// Generated meshes are cached under a name built from their parameters and material, so equal
// arguments must give the very same render geometry and not merely an equal one.
TEST_F(PlusSceneTest, EqualPrimitivesShareOneRenderGeometry) {
	ASSERT_TRUE(Init());
	core::Scene &scene = Held(plus.NewScene(false, false));
	// Gives the raw pointer so that identity can be compared. It needs a node with an Object
	// component, since the result of the lookup is used unchecked.
	auto geometry_of = [](core::Node *node) {
		return static_cast<core::Object *>(node->GetComponent("Object"))->GetGeometry().get();
	};
	core::Node *a = plus.AddSphere(&scene, Matrix4::Identity, 1, 4, 8);
	core::Node *b = plus.AddSphere(&scene, Matrix4::Identity, 1, 4, 8);
	// Only the last count differs, 9 against 8, which is enough to change the name and so the
	// geometry.
	core::Node *c = plus.AddSphere(&scene, Matrix4::Identity, 1, 4, 9);
	ASSERT_NE(geometry_of(a), nullptr);
	EXPECT_EQ(geometry_of(a), geometry_of(b));
	EXPECT_NE(geometry_of(a), geometry_of(c));
	EXPECT_STREQ(geometry_of(a)->GetName().c_str(), "@gen/sphere_1.0000_4_8_@core/materials/default.mat");
	EXPECT_EQ(geometry_of(plus.AddCube(&scene)), geometry_of(plus.AddCube(&scene)));
	// The material is part of the name as well: my.mat takes the place of the default one, so the
	// same plane in two materials makes two entries.
	EXPECT_EQ(geometry_of(plus.AddPlane(&scene, Matrix4::Identity, 4, 4, "my.mat"))->GetName(),
	          "@gen/plane_4.0000_4.0000_1_my.mat");
	// Heights of the wrong count: the node is made, its object has no geometry.
	core::Node *flat = plus.AddGeometryFromHeightmap(&scene, Matrix4::Identity, 2, 3, Floats({1, 2}));
	EXPECT_EQ(geometry_of(flat), nullptr);
	EXPECT_EQ(Lines("debug|Can't create geometry, heightmap size").size(), 1u);
	plus.UpdateScene(&scene, time(0));
	// The scene and its references to the render geometries go before the fixture's tear-down.
	held.clear();
}

// Repeated AudioInit calls must keep the same mixer and front, since others may hold pointers to
// them, among them the process-wide g_mixer.
TEST_F(PlusSceneTest, AudioInitKeepsOneMixer) {
	setenv("ALSOFT_DRIVERS", "null", 1);
	EXPECT_EQ(plus.GetMixer(), nullptr);
	EXPECT_EQ(plus.GetMixerAsync(), nullptr);
	ASSERT_TRUE(plus.AudioInit());
	audio::Mixer *mixer = plus.GetMixer();
	audio::MixerAsync *front = plus.GetMixerAsync();
	ASSERT_NE(mixer, nullptr);
	EXPECT_EQ(audio::g_mixer.load(), mixer);
	EXPECT_EQ(front->GetMixer(), mixer);
	EXPECT_EQ(mixer->affinity.load(), 1);
	EXPECT_TRUE(plus.AudioInit()) << "already open";
	// Closed directly, behind the Plus object's back: the next AudioInit has to notice and reopen
	// this mixer instead of making another.
	mixer->Close();
	EXPECT_TRUE(plus.AudioInit()) << "opened again";
	EXPECT_EQ(plus.GetMixer(), mixer);
	EXPECT_EQ(plus.GetMixerAsync(), front);
	EXPECT_EQ(audio::g_mixer.load(), mixer);
}

TEST_F(PlusSceneTest, AudioInitWithoutADeviceKeepsTheMixer) {
	// No OpenAL Soft driver has this name, so opening the device fails. The final 1 overwrites the
	// value an earlier test in the same process may have set.
	setenv("ALSOFT_DRIVERS", "nosuch", 1);
	EXPECT_FALSE(plus.AudioInit());
	// The failure concerns the device only: the mixer and its front were created and stay, so a
	// later AudioInit can try again with them.
	EXPECT_NE(plus.GetMixer(), nullptr);
	EXPECT_NE(plus.GetMixerAsync(), nullptr);
	EXPECT_FALSE(plus.AudioInit());
	EXPECT_EQ(audio::g_mixer.load(), plus.GetMixer());
	// One error for each of the two attempts, so the second call really tried to open the device.
	EXPECT_EQ(Lines("error|OpenAL intialization failed").size(), 2u);
}

} // namespace
} // namespace vx::test
