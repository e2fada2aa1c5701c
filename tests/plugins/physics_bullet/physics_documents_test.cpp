// Physics components in scene documents, with the Bullet plug-in: each key of each type is written
// only when it differs from its registered default and reads back into the plug-in's component of a
// fresh scene; a loaded scene moves as the saved one, frame for frame, with and without task
// workers; documents naming unknown nodes, giving values of the wrong kind or read without a
// plug-in load what they can, never crash, and the scene still runs.
#include "engine/document/binary_document_reader.h"
#include "engine/document/json_document_reader.h"
#include "engine/geometry/geometry_reflection.h"
#include "engine/reflection/type.h"
#include "engine/scene/nodes/core_components.h"
#include "engine/scene/physics/collision.h"
#include "engine/scene/physics/joint.h"
#include "engine/scene/documents/scene_deserialization_context.h"
#include "engine/scene/documents/scene_serialization_context.h"
#include "tests/engine/io/memory_files.h"
#include "tests/engine/scene/scene_documents.h"
#include "tests/plugins/physics_bullet/bullet_scene.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vx::test {
namespace {

using core::Component;

// Whether the entered scope holds the key, whatever its kind.
bool Has(IDocumentReader &reader, const char *key) {
	// Each typed read is tried in turn and its value thrown away, since only the answer matters.
	// The plain reads leave the reader in the scope it stands in, so the caller can go on reading
	// from there.
	string text;
	float number = 0;
	unsigned int count = 0;
	int value = 0;
	bool flag = false;
	if (reader.ReadFloat(key, number) || reader.ReadUnsignedInt(key, count) || reader.ReadInt(key, value) ||
	    reader.ReadBool(key, flag) || reader.ReadString(key, text))
		return true;
	// A key holding a group of values, such as a D6 limit with its Min and Max, answers to no
	// plain read and is looked for as a scope.
	if (!reader.EnterScope(key))
		return false;
	// Leaves the scope again, so a check that found the key does not move the caller deeper into
	// the document.
	reader.ExitScope();
	return true;
}

// The ending picks the format: ".json" is read as text, any other ending as binary. The caller
// owns the reader, which starts at the document's root.
std::unique_ptr<IDocumentReader> Open(const char *path) {
	std::unique_ptr<IDocumentReader> reader;
	if (std::string(path).ends_with(".json"))
		reader.reset(new JSONDocumentReader);
	else
		reader.reset(new BinaryDocumentReader);
	// EXPECT and not ASSERT, because ASSERT can only be used in functions that return nothing.
	// After a failed load the reader is still returned, and the caller's own scope checks then
	// stop the test.
	EXPECT_TRUE(reader->Load(path)) << path;
	return reader;
}

// Keeps the scenes that a test makes or loads alive until TearDown, so the references handed out
// by NewScene and Load and the nodes found in them can be used throughout the test.
class PhysicsDocumentTest : public BulletSceneTest {
protected:
	void SetUp() override {
		BulletSceneTest::SetUp();
		// The geometry types, as the program registers them: the shapes' "Geometry" is one.
		static std::once_flag once;
		// SetUp runs for each test and each worker count, while the static flag lasts for the
		// whole process, so the types are registered a single time.
		std::call_once(once, [] { core::RegisterGeometryTypes(GetTypeRegistry()); });
		// Unlike the geometry types, this is repeated for each test: the factory belongs to a
		// fixture member, and GoogleTest builds a new fixture for each test.
		core::RegisterPhysicComponents(installed.factory);
	}
	void TearDown() override {
		// Disposed and released before the base fixture is torn down. Left to the vector's own
		// destructor, the scenes would go only after the base TearDown had run.
		for (const shared_ptr<core::Scene> &each : scenes)
			each->Dispose();
		scenes.clear();
		BulletSceneTest::TearDown();
	}

	// A scene with a transform system, and a physic system of its own when asked.
	core::Scene &NewScene(bool with_physics) {
		// The vector may move its pointers when it grows, but the scenes themselves stay where
		// they are. A reference returned earlier therefore stays valid when further scenes are
		// made.
		scenes.emplace_back(new core::Scene);
		core::Scene &made = *scenes.back();
		made.AddSystem(new core::TransformSystem);
		if (with_physics) {
			core::IPhysicSystem *system = core::MakePhysicSystem();
			// Load calls this function before it reads the document, so the system, its timestep
			// and its gravity are in place before any node arrives.
			made.AddSystem(system);
			system->SetTimestep(dt);
			system->SetGravity({0, -g, 0});
		}
		// Waits for the commit, so the systems are part of the scene before the caller adds nodes
		// or loads a document.
		made.Commit();
		made.WaitCommit();
		return made;
	}
	// The transform goes in first, so it is component 0 and the first component given here is
	// component 1. The key test finds its copy by that index. Nothing is committed here; Save does
	// that.
	static core::Node *Add(core::Scene &into, const char *name, const Vector3 &at,
	                       std::initializer_list<Component *> components) {
		auto *node = new core::Node(name);
		node->AddComponent(new core::Transform(at));
		for (Component *component : components)
			node->AddComponent(component);
		into.AddNode(node);
		return node;
	}
	// Commits first, so a node added just before the call is in the document. A failed ASSERT
	// leaves only this function and not the test that called it.
	static void Save(core::Scene &from, const char *path) {
		from.Commit();
		from.WaitCommit();
		core::SceneSerializationContext context(nullptr);
		ASSERT_TRUE(from.Save(path, &context)) << path;
	}
	// Loads into a fresh scene and commits; the reader's answer goes to read.
	core::Scene &Load(const char *path, bool with_physics, bool *read = nullptr) {
		core::Scene &loaded = NewScene(with_physics);
		core::SceneDeserializationContext context(nullptr);
		const bool answer = loaded.Load(path, &context);
		// With read given, the answer is handed over and not judged here. Either way the scene is
		// committed and returned, so a test can look at what a partly readable document gave.
		if (read)
			*read = answer;
		else
			EXPECT_TRUE(answer) << path;
		loaded.Commit();
		loaded.WaitCommit();
		return loaded;
	}
	// Returns the first node of that name, or null when there is none; the tests therefore give
	// the nodes of a scene different names.
	static core::Node *Named(const core::Scene &in, const char *name) {
		for (core::Node *node : in.GetNodes())
			if (node->GetName() == name)
				return node;
		return nullptr;
	}

	MemoryFiles files;
	InstalledSceneReader installed;
	std::vector<shared_ptr<core::Scene>> scenes;
};

// One key of one type: what a new component writes, the value a row gives it and how its loaded
// copy shows that value.
struct KeyCase {
	// The full type name serves three times: the factory makes the component from it, the loaded
	// copy's concrete type is compared with it, and it begins the scope path.
	const char *kind;
	// The scope of the type that declares the key, inside the component's own scope.
	const char *scope;
	const char *key;
	// True when a component fresh from the factory already writes the key. The pass that changes
	// nothing expects the key exactly when this is true.
	bool new_writes;
	// Null for rows that test only what a new component holds; those rows have no changed pass.
	std::function<void(Component *)> set;
	// Asked after the changed pass, or after the single pass of a row without a setter. In the
	// unchanged pass of other rows the copy does not hold the row's value, so it is not asked.
	std::function<bool(const Component *)> loaded;
};

// Lets a row be written against its own type although KeyCase stores functions on Component. The
// cast is unchecked, so C must fit the row's kind. C is named at each use because it cannot be
// deduced from a lambda.
template <class C> std::function<void(Component *)> Setting(std::function<void(C &)> set) {
	return [set](Component *component) { set(static_cast<C &>(*component)); };
}
template <class C> std::function<bool(const Component *)> Showing(std::function<bool(const C &)> show) {
	return [show](const Component *component) { return show(static_cast<const C &>(*component)); };
}

// A row's value must differ from the registered default, or the changed pass would wait for a key
// that is rightly left out. The fractions used, such as 0.25 and 0.375, are exact in binary, so
// the rows can compare with == and need no tolerance.
std::vector<KeyCase> KeyCases() {
	using core::BoxCollision;
	using core::CapsuleCollision;
	using core::D6Joint;
	using core::JointLimit;
	using core::RigidBody;
	using core::SphereCollision;
	using core::SphericalJoint;
	// For a key the type declares itself, kind and scope are the same name. An inherited key lies
	// one scope deeper, as in "vx::core::CapsuleCollision/vx::core::Collision" for Mass.
	const char *body = "vx::core::RigidBody";
	const char *d6 = "vx::core::D6Joint";
	std::vector<KeyCase> cases = {
	    {body, body, "IsSleeping", false, Setting<RigidBody>([](RigidBody &b) { b.SetIsSleeping(true); }),
	     Showing<RigidBody>([](const RigidBody &b) { return b.GetIsSleeping(); })},
	    {body, body, "StaticFriction", false, Setting<RigidBody>([](RigidBody &b) { b.SetStaticFriction(0.25f); }),
	     Showing<RigidBody>([](const RigidBody &b) { return b.GetStaticFriction() == 0.25f; })},
	    {body, body, "DynamicFriction", false, Setting<RigidBody>([](RigidBody &b) { b.SetDynamicFriction(0.75f); }),
	     Showing<RigidBody>([](const RigidBody &b) { return b.GetDynamicFriction() == 0.75f; })},
	    // A new body's 0.5 differs from the registered 0, so it is written; 0 is not.
	    {body, body, "Restitution", true, nullptr,
	     Showing<RigidBody>([](const RigidBody &b) { return b.GetRestitution() == 0.5f; })},
	    {body, body, "LinearDamping", false, Setting<RigidBody>([](RigidBody &b) { b.SetLinearDamping(0.125f); }),
	     Showing<RigidBody>([](const RigidBody &b) { return b.GetLinearDamping() == 0.125f; })},
	    {body, body, "AngularDamping", false, Setting<RigidBody>([](RigidBody &b) { b.SetAngularDamping(0.375f); }),
	     Showing<RigidBody>([](const RigidBody &b) { return b.GetAngularDamping() == 0.375f; })},
	    {body, body, "CollisionLayer", false, Setting<RigidBody>([](RigidBody &b) { b.SetCollisionLayer(5); }),
	     Showing<RigidBody>([](const RigidBody &b) { return b.GetCollisionLayer() == 5; })},
	    {body, body, "Type", false, Setting<RigidBody>([](RigidBody &b) { b.SetType(core::RigidBodyStatic); }),
	     Showing<RigidBody>([](const RigidBody &b) { return b.GetType() == core::RigidBodyStatic; })},
	    {body, body, "AxisLock", false, Setting<RigidBody>([](RigidBody &b) { b.SetAxisLock(0x2A); }),
	     Showing<RigidBody>([](const RigidBody &b) { return b.GetAxisLock() == 0x2A; })},
	    {"vx::core::CapsuleCollision", "vx::core::CapsuleCollision/vx::core::Collision", "Mass", false,
	     Setting<CapsuleCollision>([](CapsuleCollision &c) { c.SetMass(3); }),
	     Showing<CapsuleCollision>([](const CapsuleCollision &c) { return c.GetMass() == 3; })},
	    {"vx::core::CapsuleCollision", "vx::core::CapsuleCollision/vx::core::Collision", "Matrix", false,
	     Setting<CapsuleCollision>([](CapsuleCollision &c) {
		     // Three different offsets, so a transposed matrix or two swapped axes would not
		     // compare equal.
		     c.SetMatrix(Matrix4::TranslationMatrix({1, 2, 3}));
	     }),
	     Showing<CapsuleCollision>([](const CapsuleCollision &c) {
		     return c.GetMatrix() == Matrix4::TranslationMatrix({1, 2, 3});
	     })},
	    {"vx::core::CapsuleCollision", "vx::core::CapsuleCollision", "Length", false,
	     Setting<CapsuleCollision>([](CapsuleCollision &c) { c.SetLength(2); }),
	     Showing<CapsuleCollision>([](const CapsuleCollision &c) { return c.GetLength() == 2; })},
	    {"vx::core::CapsuleCollision", "vx::core::CapsuleCollision", "Radius", false,
	     Setting<CapsuleCollision>([](CapsuleCollision &c) { c.SetRadius(0.5f); }),
	     Showing<CapsuleCollision>([](const CapsuleCollision &c) { return c.GetRadius() == 0.5f; })},
	    {"vx::core::BoxCollision", "vx::core::BoxCollision", "Dimensions", true,
	     Setting<BoxCollision>([](BoxCollision &c) {
		     c.SetDimensions({2, 3, 4});
	     }),
	     Showing<BoxCollision>([](const BoxCollision &c) { return c.GetDimensions() == Vector3(2, 3, 4); })},
	    {"vx::core::SphereCollision", "vx::core::SphereCollision", "Radius", true,
	     Setting<SphereCollision>([](SphereCollision &c) { c.SetRadius(1.5f); }),
	     Showing<SphereCollision>([](const SphereCollision &c) { return c.GetRadius() == 1.5f; })},
	    {"vx::core::ConvexCollision", "vx::core::ConvexCollision", "Geometry", true, nullptr,
	     [](const Component *c) { return !static_cast<const core::ConvexCollision *>(c)->GetGeometry(); }},
	    {"vx::core::MeshCollision", "vx::core::MeshCollision", "Geometry", true, nullptr,
	     [](const Component *c) { return !static_cast<const core::MeshCollision *>(c)->GetGeometry(); }},
	    {"vx::core::SphericalJoint", "vx::core::SphericalJoint/vx::core::Joint", "Pivot", false,
	     Setting<SphericalJoint>([](SphericalJoint &j) {
		     j.SetPivot({1, 0, 0});
	     }),
	     Showing<SphericalJoint>([](const SphericalJoint &j) { return j.GetPivot() == Vector3(1, 0, 0); })},
	    {"vx::core::SphericalJoint", "vx::core::SphericalJoint/vx::core::Joint", "OtherPivot", false,
	     Setting<SphericalJoint>([](SphericalJoint &j) {
		     j.SetOtherPivot({0, 1, 0});
	     }),
	     Showing<SphericalJoint>([](const SphericalJoint &j) { return j.GetOtherPivot() == Vector3(0, 1, 0); })},
	    // Written also without a node: as no node.
	    {"vx::core::SphericalJoint", "vx::core::SphericalJoint/vx::core::Joint", "OtherBody", true, nullptr,
	     Showing<SphericalJoint>([](const SphericalJoint &j) { return !j.GetOtherBody(); })},
	    {d6, d6, "AxisLock", false, Setting<D6Joint>([](D6Joint &j) { j.SetAxisLock(0x3F); }),
	     Showing<D6Joint>([](const D6Joint &j) { return j.GetAxisLock() == 0x3F; })},
	};
	// The order must match that of sets below and the index GetLimit takes: the loop uses one axis
	// number for the key, the setter and the getter.
	const char *limits[] = {"XAxisLimit",    "YAxisLimit",    "ZAxisLimit",
	                        "RotXAxisLimit", "RotYAxisLimit", "RotZAxisLimit"};
	for (uint32_t axis = 0; axis < D6Joint::AxisCount; ++axis) {
		using Set = void (D6Joint::*)(const JointLimit &);
		// Static, so the lambdas can use the table without capturing it and it still exists when
		// they run, after KeyCases has returned.
		static const Set sets[] = {&D6Joint::SetXAxisLimit,    &D6Joint::SetYAxisLimit,    &D6Joint::SetZAxisLimit,
		                           &D6Joint::SetRotXAxisLimit, &D6Joint::SetRotYAxisLimit, &D6Joint::SetRotZAxisLimit};
		// Each axis gets its own range, from (-1, 1) for axis 0 to (-6, 6) for axis 5, so a limit
		// stored under another axis's key or setter fails the comparison.
		const JointLimit limit(-float(axis + 1), float(axis + 1));
		// The axis and the limit are captured by value, because both are gone by the time the test
		// calls the lambdas.
		cases.push_back({d6, d6, limits[axis], false,
		                 Setting<D6Joint>([axis, limit](D6Joint &j) { (j.*sets[axis])(limit); }),
		                 Showing<D6Joint>([axis, limit](const D6Joint &j) { return j.GetLimit(axis) == limit; })});
	}
	return cases;
}

// Each pass looks at the document twice: first raw through a reader, to see whether the key was
// written, then through a full load, to see what the component made from it holds. The first look
// catches defaults written needlessly, which a load alone would not show.
TEST_P(PhysicsDocumentTest, EachKeyIsWrittenWhenItDiffersAndReadsBack) {
	for (const char *path : {"keys.json", "keys.bin"}) {
		for (const KeyCase &c : KeyCases()) {
			SCOPED_TRACE(std::string(path) + " " + c.kind + " " + c.key);
			for (const bool changed : {false, true}) {
				// Without a setter there is nothing to change, so only the pass on the new
				// component runs.
				if (changed && !c.set)
					continue;
				// No physic system and no frames: nothing can alter the component between setting
				// the value and saving it.
				core::Scene &original = NewScene(false);
				Component *component = installed.factory.Make(c.kind);
				ASSERT_NE(component, nullptr);
				if (changed)
					c.set(component);
				Add(original, "holder", Vector3::Zero, {component});
				Save(original, path);

				std::unique_ptr<IDocumentReader> reader = Open(path);
				ASSERT_TRUE(reader->EnterScopeMultiple("Scene/Nodes/Node/Components"));
				// Not asserted, because a missing scope simply means the key was not written. That
				// is a right outcome for a row such as the Mass of a new capsule.
				const bool scope = reader->EnterScopeMultiple(c.scope);
				// StaticFriction, for example, must be absent in the first pass and present in the
				// second, while the Radius of a sphere must be present in both.
				EXPECT_EQ(scope && Has(*reader, c.key), changed || c.new_writes);

				core::Node *holder = Named(Load(path, false), "holder");
				ASSERT_NE(holder, nullptr);
				// The transform and the one component under test. The count is checked in the
				// unchanged pass too, so a component whose key was left out must still come back.
				ASSERT_EQ(holder->GetComponents().size(), 2u);
				const Component *copy = holder->GetComponents()[1];
				EXPECT_STREQ(copy->GetConcreteType()->GetName(), c.kind);
				if (changed || !c.set)
					EXPECT_TRUE(c.loaded(copy));
			}
		}
	}
}

// The unit box on the ground beside a pendulum, saved before its first frame: loaded into a fresh
// scene with a fresh physic system, it moves as the saved scene does.
TEST_P(PhysicsDocumentTest, ALoadedSceneMovesTheSameFrameForFrame) {
	core::RigidBody *ground = AddBody("ground", Vector3::Zero);
	ground->SetType(core::RigidBodyStatic);
	core::BoxCollision *floor = core::MakeBoxCollision();
	// The slab is 1 high and its centre is moved down by 0.5, so its top face lies at y = 0. The
	// unit box comes to rest on it with its centre at y = 0.5.
	floor->SetDimensions({20, 1, 20});
	floor->SetMatrix(Matrix4::TranslationMatrix({0, -0.5f, 0}));
	ground->GetNode()->AddComponent(floor);
	core::RigidBody *box = AddBody("box", {0, 3, 0});
	box->GetNode()->AddComponent(core::MakeBoxCollision());
	core::RigidBody *anchor = AddBody("anchor", {-10, 5, 0});
	anchor->SetType(core::RigidBodyStatic);
	core::RigidBody *ball = AddBody("ball", {-8, 5, 0});
	core::SphereCollision *ball_shape = core::MakeSphereCollision();
	ball_shape->SetRadius(0.25f);
	ball->GetNode()->AddComponent(ball_shape);
	core::SphericalJoint *joint = core::MakeSphericalJoint();
	// The ball starts at (-8, 5, 0), so a pivot of (-2, 0, 0) lies at (-10, 5, 0), where the
	// anchor is. The ball swings down from the side on a radius of 2 and at its lowest, y = 3,
	// stays clear of the ground.
	joint->SetPivot({-2, 0, 0});
	joint->SetOtherBody(shared_ptr<core::Node>(anchor->GetNode()));
	ball->GetNode()->AddComponent(joint);
	Commit();
	// Both formats are written now, because the frames below move this same scene and a later save
	// would hold other start positions.
	for (const char *path : {"moves.json", "moves.bin"})
		Save(*scene, path);

	std::vector<float> heights, swings;
	for (int i = 0; i < 200; ++i) {
		Frame();
		heights.push_back(World(box).y);
		// The sideways position shows that the joint works: a ball falling freely would keep x =
		// -8.
		swings.push_back(World(ball).x);
	}
	// Makes sure the recorded run is worth comparing with: the box has fallen from 3 and landed.
	// Two scenes in which nothing moved would agree as well.
	EXPECT_NEAR(heights.back(), 0.5f, 0.01f);

	for (const char *path : {"moves.json", "moves.bin"}) {
		SCOPED_TRACE(path);
		core::Scene &loaded = Load(path, true);
		core::Node *copy = Named(loaded, "box"), *copy_ball = Named(loaded, "ball");
		ASSERT_NE(copy, nullptr);
		ASSERT_NE(copy_ball, nullptr);
		auto *copy_joint = static_cast<core::Joint *>(copy_ball->GetComponent("Joint"));
		ASSERT_NE(copy_joint, nullptr);
		// The node must be the loaded scene's own anchor. The saved scene is still alive, so a
		// joint tied to its anchor would also give a node, but the wrong one.
		EXPECT_EQ(copy_joint->GetOtherBody().get(), Named(loaded, "anchor"));
		for (int i = 0; i < 200; ++i) {
			// Frames are compared by index with those recorded through Frame(), so both loops must
			// advance by the same time per step.
			loaded.UpdateAndCommitWaitAll(time(0, 15625000));
			// ASSERT ends the run at the first frame that differs and prints its number; the
			// frames after it would mostly repeat the same failure.
			ASSERT_NEAR(copy->GetTransform()->GetWorld().GetTranslation().y, heights[size_t(i)], 1e-5f) << i;
			ASSERT_NEAR(copy_ball->GetTransform()->GetWorld().GetTranslation().x, swings[size_t(i)], 1e-5f) << i;
		}
	}
}

// Documents written by hand with what a careless tool or a damaged file gives: each loads, the
// scene then runs its frames, and a value that could not be read counts as missing (a plain value
// takes its registered default, a scope leaves the component's own value).
TEST_P(PhysicsDocumentTest, DamagedDocumentsLoadWhatTheyCan) {
	struct Case {
		const char *name;
		// A piece of JSON placed after the transform inside the node's Components. It must close
		// every brace it opens, since the text around it closes only its own five.
		const char *components;
		std::function<void(core::Node *)> check;
	};
	const Case cases[] = {
	    {"a joint naming an unknown uid", R"("vx::core::SphericalJoint": {"vx::core::Joint": {"OtherBody": 99}})",
	     [](core::Node *node) {
		     // The document's only node has uid 1, so 99 leads nowhere. The joint must still be
		     // loaded, only without another body.
		     auto *joint = static_cast<core::Joint *>(node->GetComponent("Joint"));
		     ASSERT_NE(joint, nullptr);
		     EXPECT_FALSE(joint->GetOtherBody());
	     }},
	    {"a joint naming its own node", R"("vx::core::SphericalJoint": {"vx::core::Joint": {"OtherBody": 1}})",
	     [](core::Node *node) {
		     // The uid is the holder's own, so the joint names the node it sits on. The frames run
		     // after this check then simulate that joint.
		     auto *joint = static_cast<core::Joint *>(node->GetComponent("Joint"));
		     ASSERT_NE(joint, nullptr);
		     EXPECT_EQ(joint->GetOtherBody().get(), node);
	     }},
	    {"a limit given as a number", R"("vx::core::D6Joint": {"YAxisLimit": 5, "AxisLock": 3})",
	     [](core::Node *node) {
		     // A limit is a scope with Min and Max, so the plain 5 cannot be entered and the joint
		     // keeps the limit it was made with.
		     auto *joint = static_cast<core::D6Joint *>(node->GetComponent("Joint"));
		     ASSERT_NE(joint, nullptr);
		     EXPECT_EQ(joint->GetYAxisLimit(), core::JointLimit());
	     }},
	    {"a limit with a text member", R"("vx::core::D6Joint": {"XAxisLimit": {"Min": "low", "Max": 2.0}})",
	     [](core::Node *node) {
		     // Only Max is compared: the text in Min must not keep the readable member beside it
		     // from arriving.
		     auto *joint = static_cast<core::D6Joint *>(node->GetComponent("Joint"));
		     ASSERT_NE(joint, nullptr);
		     EXPECT_EQ(joint->GetXAxisLimit().max, 2.f);
	     }},
	    {"an unknown body type", R"("vx::core::RigidBody": {"Type": "Floating"})",
	     [](core::Node *node) {
		     auto *body = static_cast<core::RigidBody *>(node->GetComponent("Dynamics"));
		     ASSERT_NE(body, nullptr);
		     EXPECT_EQ(body->GetType(), core::RigidBodyDynamic);
	     }},
	    {"a body type as a number", R"("vx::core::RigidBody": {"Type": 2})",
	     [](core::Node *node) { EXPECT_NE(node->GetComponent("Dynamics"), nullptr); }},
	    {"a negative layer", R"("vx::core::RigidBody": {"CollisionLayer": -1})",
	     [](core::Node *node) { EXPECT_NE(node->GetComponent("Dynamics"), nullptr); }},
	    {"shapes of no size and no mass",
	     R"("vx::core::RigidBody": {}, "vx::core::BoxCollision": {"Dimensions": {"x": 0.0, "y": -1.0, "z": 1e38},
	        "vx::core::Collision": {"Mass": -1.0}}, "vx::core::SphereCollision": {"Radius": -2.0},
	        "vx::core::CapsuleCollision": {"Length": -1.0, "Radius": 0.0})",
	     [](core::Node *node) { EXPECT_NE(node->GetComponent("Dynamics"), nullptr); }},
	    {"a matrix scope of texts",
	     R"("vx::core::RigidBody": {}, "vx::core::BoxCollision": {"Dimensions": {"x": 1.0, "y": 1.0, "z": 1.0},
	        "vx::core::Collision": {"Matrix": {"m00": "x", "m13": 1e39}}})",
	     [](core::Node *node) { EXPECT_NE(node->GetComponent("Collision"), nullptr); }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const std::string text = R"({"Scene": {"Nodes": {"Node": {"Uid": 1, "Name": "holder", "Components": {)"
		                         R"("vx::core::Transform": {"Position": {"x": 0.0, "y": 2.0, "z": 0.0}}, )" +
		                         std::string(c.components) + "}}}}}";
		// Each case overwrites the same file, which is loaded before the next case is written.
		files.Put("damaged.json", text);
		// Handing over read keeps Load from judging the answer itself; it is checked below.
		bool read = false;
		core::Scene &loaded = Load("damaged.json", true, &read);
		// A value that cannot be read is passed over as a missing one: the reader's quiet outcome.
		EXPECT_TRUE(read);
		core::Node *holder = Named(loaded, "holder");
		ASSERT_NE(holder, nullptr);
		// The transform is well formed in each case, so damage in a neighbouring component must
		// not cost the node its transform.
		EXPECT_NE(holder->GetTransform(), nullptr);
		c.check(holder);
		// Nothing is checked after these frames. They pass when the simulation gets through the
		// odd values, such as a radius of -2 or a joint from a node to itself.
		for (int i = 0; i < 8; ++i)
			loaded.UpdateAndCommitWaitAll(time(0, 15625000));
	}
}

// A script may give a body a type no simulation knows: the plug-in simulates it as dynamic, and
// the document says so by leaving the key out.
TEST_P(PhysicsDocumentTest, AnUnknownBodyTypeIsSavedAsDynamic) {
	core::Scene &original = NewScene(false);
	core::RigidBody *body = core::MakeRigidBody();
	body->SetType(static_cast<core::RigidBodyType>(7));
	Add(original, "odd", Vector3::Zero, {body});
	for (const char *path : {"odd.json", "odd.bin"}) {
		SCOPED_TRACE(path);
		Save(original, path);
		std::unique_ptr<IDocumentReader> reader = Open(path);
		// The scope can be asserted here, unlike in the key test: a new body writes its
		// Restitution of 0.5, so the scope is there even when Type is left out.
		ASSERT_TRUE(reader->EnterScopeMultiple("Scene/Nodes/Node/Components/vx::core::RigidBody"));
		EXPECT_FALSE(Has(*reader, "Type"));
		core::Node *odd = Named(Load(path, false), "odd");
		ASSERT_NE(odd, nullptr);
		EXPECT_EQ(static_cast<core::RigidBody *>(odd->GetComponent("Dynamics"))->GetType(), core::RigidBodyDynamic);
	}
}

// Without a plug-in the physics components are passed over without a word, and everything else
// loads.
TEST_P(PhysicsDocumentTest, WithoutAPlugInThePhysicsIsLeftOut) {
	// Built and saved while the plug-in is still set, so the documents really do contain a body, a
	// shape and a joint for the later loads to pass over.
	core::Scene &original = NewScene(false);
	core::Node *anchor = Add(original, "anchor", Vector3::Zero, {core::MakeRigidBody()});
	core::SphericalJoint *joint = core::MakeSphericalJoint();
	joint->SetOtherBody(shared_ptr<core::Node>(anchor));
	Add(original, "ball", {1, 2, 3}, {core::MakeRigidBody(), core::MakeSphereCollision(), joint});
	for (const char *path : {"plain.json", "plain.bin"})
		Save(original, path);
	core::SetPhysicSystemPlugin(nullptr);
	for (const char *path : {"plain.json", "plain.bin"}) {
		SCOPED_TRACE(path);
		// Empties the log, so the lines taken after the load come from this load and not from the
		// saves or the previous format.
		log.Take();
		core::Scene &loaded = Load(path, false);
		ASSERT_EQ(loaded.GetNodes().size(), 2u);
		core::Node *ball = Named(loaded, "ball");
		ASSERT_NE(ball, nullptr);
		// The ball was saved with four components: transform, body, sphere and joint. Only the
		// transform may be left.
		ASSERT_EQ(ball->GetComponents().size(), 1u);
		EXPECT_EQ(ball->GetTransform()->GetPosition(), Vector3(1, 2, 3));
		// Debug lines are allowed, and so is the warning about the camera, because the scene has
		// none. Any other line would be a complaint about the components passed over.
		for (const std::string &line : log.Take())
			EXPECT_TRUE(line.starts_with("debug|") || line == "warn|No camera in scene") << line;
	}
}

// The values are the numbers of task workers, so each test above runs once without workers and
// once with four.
INSTANTIATE_TEST_SUITE_P(Workers, PhysicsDocumentTest, ::testing::Values(0, 4));

} // namespace
} // namespace vx::test
