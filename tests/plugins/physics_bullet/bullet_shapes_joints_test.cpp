// Shapes, joints and contacts in the Bullet simulation: bodies rest on the ground at their true
// size, hang from joints, meet or miss by layer, are found by rays, and each node's script sees its
// contacts from its own side.
#include "engine/scene/physics/collision_delivery.h"
#include "tests/plugins/physics_bullet/bullet_scene.h"

#include <gmock/gmock.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace vx::test {
namespace {

using ::testing::IsEmpty;
using ::testing::Not;

// Metres of slack allowed between a resting height and the exact one, since the solver settles
// bodies close to contact and not exactly on it.
constexpr float rest_tolerance = 0.01f;

// Each test starts from the base fixture's committed, empty scene with gravity 9.81 downwards and
// the worker count of its parameter. The helpers only add nodes and components, so a test calls
// Commit() and then Frames() before it reads the simulation.
class BulletShapesTest : public BulletSceneTest {
public:
	// Public for the tables of cases.
	using BulletSceneTest::AddBody;

	// A static 20 x 1 x 20 box whose top face is the plane y = 0.
	core::RigidBody *AddGround() {
		core::RigidBody *ground = AddBody("ground", Vector3::Zero);
		ground->SetType(core::RigidBodyStatic);
		core::BoxCollision *box = Add(ground, core::MakeBoxCollision());
		box->SetDimensions({20, 1, 20});
		// A box is centred on its node, so the slab of height 1 is moved down by half of it: its
		// top is at -0.5 + 0.5 = 0. A body's resting height is then simply the distance from its
		// node to its lowest point.
		box->SetMatrix(Matrix4::TranslationMatrix({0, -0.5f, 0}));
		return ground;
	}
	// Returns the component with its concrete type, so a caller can set dimensions, mass or pivots
	// in the same expression. The body must already have a node, which AddBody() gives it.
	template <class C> C *Add(core::RigidBody *body, C *component) {
		body->GetNode()->AddComponent(component);
		return component;
	}
	// The mass is left at the shape's default, which the first test reads back as a body mass of
	// 1.
	core::RigidBody *AddBox(const char *name, const Vector3 &at, const Vector3 &dimensions = Vector3::One) {
		core::RigidBody *body = AddBody(name, at);
		Add(body, core::MakeBoxCollision())->SetDimensions(dimensions);
		return body;
	}
	core::RigidBody *AddSphere(const char *name, const Vector3 &at, float radius) {
		core::RigidBody *body = AddBody(name, at);
		Add(body, core::MakeSphereCollision())->SetRadius(radius);
		return body;
	}
	// A frame is one timestep of 1/64 s, so the tests write Frames(3 * 64) for three simulated
	// seconds.
	void Frames(int n) {
		for (int i = 0; i < n; ++i)
			Frame();
	}
	// Linear speed only: a body spinning in place counts as still here.
	static float Speed(const core::RigidBody *body) { return body->GetLinearVelocity().Len(); }
};

// A regular tetrahedron of edge 1 lying on a face, its centre of mass at the origin: resting, the
// centre is a quarter of its height above the ground.
const float tetra_height = std::sqrt(2.f / 3.f);
shared_ptr<core::Geometry> Tetrahedron() {
	shared_ptr<core::Geometry> g(new core::Geometry);
	// The base corners lie r = 0.577 from the axis, which makes the edges r * sqrt(3) = 1. The
	// base is at -0.204 and the tip at 0.612, together the height 0.816, with the origin a quarter
	// of the way up.
	const float r = 1 / std::sqrt(3.f), base = -tetra_height / 4;
	// Only positions are filled in, no polygons. That is enough for a hull, and a later case
	// relies on it to get a mesh that has nothing to collide with.
	g->AllocateVertex(4);
	for (uint32_t i = 0; i < 3; ++i) {
		const float angle = 2.f * 3.14159265f * float(i) / 3;
		g->SetVertex(i, {r * std::cos(angle), base, r * std::sin(angle)});
	}
	g->SetVertex(3, {0, tetra_height * 0.75f, 0});
	return g;
}

// A square of side 20 in the plane y = 0, as one polygon.
shared_ptr<core::Geometry> Floor() {
	shared_ptr<core::Geometry> g(new core::Geometry);
	g->AllocateVertex(4);
	// The corners run so that the right-hand rule gives a normal along +Y: the first edge is (0,
	// 0, 20), the second (20, 0, 0), and their cross product points up.
	g->SetVertex(0, {-10, 0, -10});
	g->SetVertex(1, {-10, 0, 10});
	g->SetVertex(2, {10, 0, 10});
	g->SetVertex(3, {10, 0, -10});
	g->AllocatePolygon(1);
	g->SetPolygon(0, 4, 0);
	g->AllocatePolygonBinding();
	const int corners[] = {0, 1, 2, 3};
	g->SetPolygonBinding(0, 4, corners);
	return g;
}

TEST_P(BulletShapesTest, ABoxFallsRestsSleepsAndTouchesTheGround) {
	core::RigidBody *ground = AddGround();
	core::RigidBody *box = AddBox("box", {0, 3, 0});
	Commit();
	Frame();
	EXPECT_TRUE(physics->HasShape(box));
	EXPECT_FLOAT_EQ(physics->GetBodyMass(box), 1.f);
	// From 3 to 0.5 the box falls 2.5 units in about 0.7 s, so three seconds leave ample time to
	// settle.
	Frames(3 * 64);
	EXPECT_NEAR(World(box).y, 0.5f, rest_tolerance);
	EXPECT_LT(Speed(box), 1e-3f);
	// How soon a still body is put to sleep is left open: up to ten more seconds are allowed, and
	// the loop ends as soon as it happens.
	for (int i = 0; i < 10 * 64 && !box->GetIsSleeping(); ++i)
		Frame();
	EXPECT_TRUE(box->GetIsSleeping());

	// One more frame with the box already asleep, so the pairs read below show that a sleeping
	// body still reports its contact.
	Frame();
	const vector<core::CollisionPair> &pairs = physics->GetCollisionPairs();
	ASSERT_EQ(pairs.size(), 1u);
	const core::CollisionPair &pair = pairs[0];
	EXPECT_TRUE(pair.Involves(box->GetNode()) && pair.Involves(ground->GetNode()));
	ASSERT_GE(pair.GetContactCount(), 1);
	// Bullet keeps at most four points in a contact manifold, enough for a box lying on a face.
	ASSERT_LE(pair.GetContactCount(), 4);
	// The normal points from B towards A.
	const float up = pair.GetNodeA() == box->GetNode() ? 1.f : -1.f;
	for (uint32_t i = 0; i < pair.GetContactCount(); ++i) {
		EXPECT_NEAR(pair.GetContactPosition(i).y, 0, rest_tolerance) << i;
		EXPECT_NEAR(pair.GetContactNormal(i).x, 0, 1e-4f);
		EXPECT_NEAR(pair.GetContactNormal(i).y, up, 1e-4f);
		EXPECT_NEAR(pair.GetContactNormal(i).z, 0, 1e-4f);
	}
	// The overload taking a node gives only the pairs that node is in; with a single contact in
	// the scene it must find the same one.
	vector<core::CollisionPair> mine;
	physics->GetCollisionPairs(box->GetNode(), mine);
	EXPECT_EQ(mine.size(), 1u);
}

// Either body may be stored as A of the pair, so a script needs the other node and the normal
// turned to its own side. The same contact is delivered here once for the box and once for the
// ground.
TEST_P(BulletShapesTest, EachNodeSeesItsContactsFromItsOwnSide) {
	core::RigidBody *ground = AddGround();
	core::RigidBody *box = AddBox("box", {0, 1, 0});
	Commit();
	Frames(2 * 64);
	struct Side {
		core::RigidBody *body, *other;
		// Expected Y of the normal as this body sees it: it points from the other body towards
		// this one, so up for the box and down for the ground.
		float up;
	};
	for (const Side &side : {Side{box, ground, 1.f}, Side{ground, box, -1.f}}) {
		int delivered = 0;
		// The callback has finished by the time the call returns, since it writes a local counter
		// that is checked right after.
		core::DeliverCollisions(*physics, side.body->GetNode(), [&](const core::CollisionSeen &seen) {
			++delivered;
			EXPECT_EQ(seen.other, side.other->GetNode());
			// A failed ASSERT in a lambda leaves only the lambda. The delivery has been counted by
			// then, and the check of the count still runs.
			ASSERT_GE(seen.contact_count, 1u);
			for (uint32_t i = 0; i < seen.contact_count; ++i) {
				EXPECT_NEAR(seen.positions[i].y, 0, rest_tolerance);
				EXPECT_NEAR(seen.normals[i].y, side.up, 1e-4f);
			}
		});
		EXPECT_EQ(delivered, 1) << side.body->GetNode()->GetName().c_str();
	}
}

// Every shape is dropped on the same ground, and its node must stop where the shape's dimensions
// say. A size passed on as a half size, or a margin added outside the shape, would show up as a
// wrong height.
TEST_P(BulletShapesTest, ShapesRestAtTheirTrueSize) {
	struct Case {
		const char *name;
		std::function<core::RigidBody *(BulletShapesTest &)> add;
		// Height of the node at rest, not of the shape; the two differ when the shape has a matrix
		// of its own.
		float height;
	};
	const Case cases[] = {
	    {"sphere",
	     [](BulletShapesTest &t) {
		     return t.AddSphere("sphere", {0, 2, 0}, 0.5f);
	     },
	     0.5f},
	    {"flat box",
	     [](BulletShapesTest &t) {
		     return t.AddBox("flat", {0, 2, 0}, {2, 0.2f, 2});
	     },
	     0.1f},
	    {"capsule standing on a cap",
	     [](BulletShapesTest &t) {
		     core::RigidBody *body = t.AddBody("capsule", {0, 2, 0});
		     // Bits 3 to 5 lock the three rotations and leave the moves free, so the capsule can
		     // fall but cannot tip over onto its side.
		     body->SetAxisLock(0x38); // kept upright
		     core::CapsuleCollision *capsule = t.Add(body, core::MakeCapsuleCollision());
		     // The length excludes the caps: half of 1 plus the radius 0.25 gives the resting
		     // height 0.75.
		     capsule->SetLength(1);
		     capsule->SetRadius(0.25f);
		     return body;
	     },
	     0.75f},
	    {"tetrahedron hull",
	     [](BulletShapesTest &t) {
		     core::RigidBody *body = t.AddBody("hull", {0, 1, 0});
		     t.Add(body, core::MakeConvexCollision())->SetGeometry(Tetrahedron());
		     return body;
	     },
	     tetra_height / 4},
	    {"shape placed above its node",
	     [](BulletShapesTest &t) {
		     core::RigidBody *body = t.AddBody("placed", {0, 2, 0});
		     core::SphereCollision *sphere = t.Add(body, core::MakeSphereCollision());
		     sphere->SetRadius(0.5f);
		     // The sphere's centre is one unit above the node and rests at 0.5, so the node itself
		     // ends below the ground at -0.5.
		     sphere->SetMatrix(Matrix4::TranslationMatrix({0, 1, 0}));
		     return body;
	     },
	     -0.5f},
	};
	AddGround();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		core::RigidBody *body = c.add(*this);
		Commit();
		Frames(3 * 64);
		EXPECT_NEAR(World(body).y, c.height, rest_tolerance);
		EXPECT_LT(Speed(body), 1e-2f);
		// Each body leaves before the next is added, because they are all dropped on the same spot
		// and would otherwise land on each other.
		scene->RemoveNode(body->GetNode());
		Commit();
	}
}

TEST_P(BulletShapesTest, AShapeChangedInTheSceneRebuildsTheBody) {
	AddGround();
	core::RigidBody *ball = AddSphere("ball", {0, 2, 0}, 0.5f);
	Commit();
	Frames(3 * 64);
	EXPECT_NEAR(World(ball).y, 0.5f, rest_tolerance);
	// The cast holds because AddSphere() put a sphere on this node and no other collision.
	auto *sphere = static_cast<core::SphereCollision *>(ball->GetNode()->GetComponent("Collision"));
	ASSERT_NE(sphere, nullptr);
	sphere->SetRadius(1);
	sphere->SetMass(4);
	// A change to a shape already in the scene waits for the next commit, so the old radius is
	// still read here. The frames below commit it.
	EXPECT_EQ(sphere->GetRadius(), 0.5f);
	Frames(3 * 64);
	EXPECT_EQ(sphere->GetRadius(), 1.f);
	// The ball was resting with its centre at 0.5, so with radius 1 it starts half a unit deep in
	// the ground and has to be pushed up to 1.
	EXPECT_NEAR(World(ball).y, 1.f, rest_tolerance);
	EXPECT_FLOAT_EQ(physics->GetBodyMass(ball), 4.f);
}

// Removing the shapes one by one must bring the mass from 2 + 3 = 5 to 2, and then to the default
// of 1 for a body without shapes.
TEST_P(BulletShapesTest, TheMassIsTheSumOfTheShapes) {
	core::RigidBody *body = AddBody("two", {0, 10, 0});
	core::BoxCollision *first = Add(body, core::MakeBoxCollision());
	first->SetMass(2);
	core::SphereCollision *second = Add(body, core::MakeSphereCollision());
	second->SetMass(3);
	second->SetMatrix(Matrix4::TranslationMatrix({0, 1, 0}));
	core::RigidBody *weightless = AddBody("weightless", {5, 10, 0});
	Add(weightless, core::MakeBoxCollision())->SetMass(0);
	core::RigidBody *shapeless = AddBody("shapeless", {10, 10, 0});
	Commit();
	Frame();
	EXPECT_FLOAT_EQ(physics->GetBodyMass(body), 5.f);
	// Shapes that weigh nothing make a body that holds still; without shapes it has the default.
	EXPECT_FLOAT_EQ(physics->GetBodyMass(weightless), 0.f);
	EXPECT_FLOAT_EQ(physics->GetBodyMass(shapeless), 1.f);
	EXPECT_FALSE(physics->HasShape(shapeless));

	body->GetNode()->RemoveComponent(second);
	Commit();
	Frame();
	EXPECT_FLOAT_EQ(physics->GetBodyMass(body), 2.f);
	// With its last shape gone the body goes back to the default mass, not to 0, which would make
	// it hold still.
	body->GetNode()->RemoveComponent(first);
	Commit();
	Frame();
	EXPECT_FALSE(physics->HasShape(body));
	EXPECT_FLOAT_EQ(physics->GetBodyMass(body), 1.f);
}

// A dynamic ground of mass 0, as scripts make one, holds still: a cube, a sphere and a stack of two
// cubes dropped on it come to rest on its top face, and it stays where it was put. Shapes that weigh
// something later make it fall like any body.
TEST_P(BulletShapesTest, ADynamicBodyOfMassZeroHoldsStill) {
	core::RigidBody *ground = AddBody("ground", Vector3::Zero);
	core::BoxCollision *slab = Add(ground, core::MakeBoxCollision());
	slab->SetDimensions({1000, 1, 1000});
	slab->SetMatrix(Matrix4::TranslationMatrix({0, -0.5f, 0}));
	slab->SetMass(0);
	core::RigidBody *cube = AddBox("cube", {0, 5, 0});
	core::RigidBody *ball = AddSphere("ball", {5, 5, 0}, 0.5f);
	// The lower cube's top starts at 3.5 and the upper one's bottom at 4.5, so they land one after
	// the other and end stacked at 0.5 and 1.5.
	core::RigidBody *lower = AddBox("lower", {-5, 3, 0});
	core::RigidBody *upper = AddBox("upper", {-5, 5, 0});
	Commit();
	Frames(5 * 64);
	EXPECT_EQ(ground->GetType(), core::RigidBodyDynamic);
	EXPECT_FLOAT_EQ(physics->GetBodyMass(ground), 0.f);
	// Compared exactly, without tolerance: the ground must not have moved at all, even with four
	// bodies landing on it.
	EXPECT_EQ(World(ground), Vector3::Zero);
	EXPECT_NEAR(World(cube).y, 0.5f, rest_tolerance);
	EXPECT_NEAR(World(ball).y, 0.5f, rest_tolerance);
	EXPECT_NEAR(World(lower).y, 0.5f, rest_tolerance);
	EXPECT_NEAR(World(upper).y, 1.5f, rest_tolerance);

	// Only the shape's mass changes, yet the body must turn from a fixed one into a falling one.
	// In one second free fall covers about 5 units, well past the -1 asked for.
	slab->SetMass(2);
	Frames(64);
	EXPECT_FLOAT_EQ(physics->GetBodyMass(ground), 2.f);
	EXPECT_LT(World(ground).y, -1.f);
}

// A body's sleep is kept when its shapes arrive after it joined, as they do from a document or a
// script that adds the body first: set on the body, or from the system's default.
TEST_P(BulletShapesTest, ASleepingBodyStaysAsleepWhenItsShapesArrive) {
	core::RigidBody *own = AddBody("own", {0, 10, 0});
	own->SetIsSleeping(true);
	Commit();
	// The body has already joined the scene asleep and without shapes, so this addition changes a
	// body the simulation knows.
	Add(own, core::MakeBoxCollision());
	// Set after "own" was made and before "by default" is, so each body gets its sleep from a
	// different source.
	physics->SetDefaultRigidBodyStateIsSleeping(true);
	Commit();
	core::RigidBody *by_default = AddBox("by default", {10, 10, 0});
	Commit();
	// In 20 frames an awake body would fall 9.81 * 210 / 4096, about 0.5. An exact height of 10
	// therefore shows that it was never moved.
	Frames(20);
	for (core::RigidBody *body : {own, by_default}) {
		SCOPED_TRACE(body->GetNode()->GetName().text());
		EXPECT_TRUE(physics->HasShape(body));
		EXPECT_TRUE(body->GetIsSleeping());
		EXPECT_EQ(World(body).y, 10.f);
	}
	// Waking one body must not wake the other, which still stands at exactly 10 after the same
	// frames.
	own->SetIsSleeping(false);
	Frames(20);
	EXPECT_LT(World(own).y, 9.9f);
	EXPECT_EQ(World(by_default).y, 10.f);
}

TEST_P(BulletShapesTest, ABoxRestsOnATriangleMesh) {
	core::RigidBody *floor = AddBody("floor", Vector3::Zero);
	// Set to static so that the triangles are used as they are; the second half of the test shows
	// what a dynamic body gets.
	floor->SetType(core::RigidBodyStatic);
	Add(floor, core::MakeMeshCollision())->SetGeometry(Floor());
	core::RigidBody *box = AddBox("box", {0, 2, 0});
	Commit();
	Frames(3 * 64);
	EXPECT_TRUE(physics->HasShape(floor));
	EXPECT_NEAR(World(box).y, 0.5f, rest_tolerance);
	// No such warning may exist yet, so the one found at the end comes from the dynamic body.
	EXPECT_THAT(log.Take("warn|A "), IsEmpty());

	// On a dynamic body a triangle mesh collides as its hull.
	core::RigidBody *falling = AddBody("falling mesh", {5, 3, 0});
	Add(falling, core::MakeMeshCollision())->SetGeometry(Floor());
	Commit();
	Frame();
	EXPECT_TRUE(physics->HasShape(falling));
	EXPECT_THAT(log.Take("warn|A triangle mesh"), Not(IsEmpty()));
}

TEST_P(BulletShapesTest, AHullOfMorePositionsThanSixteenBitsCount) {
	// The corners of a unit cube, then points inside it past what 16 bits count.
	const uint32_t count = 70000;
	shared_ptr<core::Geometry> g(new core::Geometry);
	ASSERT_TRUE(g->AllocateVertex(count));
	for (uint32_t i = 0; i < count; ++i) {
		const float t = float(i) / float(count);
		const Vector3 inside(0.4f * std::sin(t * 977), 0.4f * std::cos(t * 613), 0.8f * t - 0.4f);
		// The three low bits of i choose the signs of a corner: i = 5, binary 101, gives (0.5,
		// -0.5, 0.5). From 8 on the points stay within 0.4 of the centre on each axis, inside the
		// cube.
		g->SetVertex(i, i < 8 ? Vector3(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f) : inside);
	}
	AddGround();
	core::RigidBody *cube = AddBody("cube", {0, 2, 0});
	Add(cube, core::MakeConvexCollision())->SetGeometry(g);
	Commit();
	Frames(3 * 64);
	EXPECT_TRUE(physics->HasShape(cube));
	// The inner points reach only 0.4 from the centre, so a height of 0.5 shows that the corners
	// are part of the hull.
	EXPECT_NEAR(World(cube).y, 0.5f, rest_tolerance);
}

// Each case breaks one value of a shape, and the body must then stay without a shape and a warning
// be logged. NaN has its own cases because every ordered comparison with it is false, so a test
// such as "size <= 0" does not catch it.
TEST_P(BulletShapesTest, ShapesThatCannotBeBuiltAreLeftOutWithAWarning) {
	const float nan = std::nanf("");
	struct Case {
		const char *name;
		std::function<core::Collision *()> make;
	};
	const Case cases[] = {
	    {"negative box",
	     [] {
		     auto *c = core::MakeBoxCollision();
		     c->SetDimensions({1, -1, 1});
		     return c;
	     }},
	    {"flat box",
	     [] {
		     auto *c = core::MakeBoxCollision();
		     c->SetDimensions({1, 0, 1});
		     return c;
	     }},
	    {"NaN box",
	     [nan] {
		     auto *c = core::MakeBoxCollision();
		     c->SetDimensions({1, nan, 1});
		     return c;
	     }},
	    {"zero sphere",
	     [] {
		     auto *c = core::MakeSphereCollision();
		     c->SetRadius(0);
		     return c;
	     }},
	    {"NaN sphere",
	     [nan] {
		     auto *c = core::MakeSphereCollision();
		     c->SetRadius(nan);
		     return c;
	     }},
	    {"negative capsule",
	     [] {
		     auto *c = core::MakeCapsuleCollision();
		     c->SetLength(-1);
		     return c;
	     }},
	    {"capsule without radius",
	     [] {
		     auto *c = core::MakeCapsuleCollision();
		     c->SetRadius(0);
		     return c;
	     }},
	    {"hull without geometry", [] { return core::MakeConvexCollision(); }},
	    {"hull of an empty geometry",
	     [] {
		     auto *c = core::MakeConvexCollision();
		     c->SetGeometry(new core::Geometry);
		     return c;
	     }},
	    {"hull of a NaN position",
	     [nan] {
		     auto *c = core::MakeConvexCollision();
		     shared_ptr<core::Geometry> g = Tetrahedron();
		     // One bad position among four otherwise good ones is enough to have the whole hull
		     // refused.
		     g->SetVertex(2, {nan, 0, 0});
		     c->SetGeometry(g);
		     return c;
	     }},
	    {"mesh without polygons",
	     [] {
		     auto *c = core::MakeMeshCollision();
		     // The tetrahedron has positions but no polygons, so it would do for a hull but gives
		     // a mesh no triangles.
		     c->SetGeometry(Tetrahedron());
		     return c;
	     }},
	    {"NaN matrix",
	     [nan] {
		     auto *c = core::MakeSphereCollision();
		     // The sphere keeps its default size, so only the placement can be the reason for
		     // leaving it out.
		     c->SetMatrix(Matrix4::TranslationMatrix({nan, 0, 0}));
		     return c;
	     }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		core::RigidBody *body = AddBody(c.name, {0, 10, 0});
		// A mesh is kept as a mesh only on a body the simulation does not push.
		if (std::string(c.name).starts_with("mesh"))
			body->SetType(core::RigidBodyKinematic);
		Add(body, c.make());
		Commit();
		Frame();
		EXPECT_FALSE(physics->HasShape(body));
		EXPECT_THAT(log.Take("warn|A "), Not(IsEmpty()));
		scene->RemoveNode(body->GetNode());
		Commit();
	}
}

TEST_P(BulletShapesTest, RaysHitTheGroundUnlessItsLayerIsMasked) {
	core::RigidBody *ground = AddGround();
	// Bit 3 of a ray's mask now decides whether the ground is seen: 0xFF includes it, and the mask
	// 0xF7 used further down leaves out just this layer.
	ground->SetCollisionLayer(3);
	Commit();
	Frame();
	core::PhysicTrace trace;
	ASSERT_TRUE(physics->Raycast({0, 10, 0}, {0, -1, 0}, trace, 0xFF, -1));
	EXPECT_NEAR(trace.GetPosition().x, 0, 1e-3f);
	EXPECT_NEAR(trace.GetPosition().y, 0, 1e-3f);
	EXPECT_NEAR(trace.GetPosition().z, 0, 1e-3f);
	EXPECT_NEAR(trace.GetNormal().y, 1, 1e-3f);
	EXPECT_EQ(trace.GetNode(), ground->GetNode());
	// Limited rays stop short; a ray along any length of direction is the same ray.
	EXPECT_FALSE(physics->Raycast({0, 10, 0}, {0, -5, 0}, trace, 0xFF, 9.5f));
	// The ground is 10 away. The limit is in world units and not in lengths of the direction: were
	// it multiplied by the direction's length of 5, the ray limited to 9.5 would have reached the
	// ground too.
	EXPECT_TRUE(physics->Raycast({0, 10, 0}, {0, -5, 0}, trace, 0xFF, 10.5f));

	// A fresh trace, since the other one still holds the ground hit; a miss must leave no node,
	// position or normal in it.
	core::PhysicTrace missed;
	EXPECT_FALSE(physics->Raycast({0, 10, 0}, {0, -1, 0}, missed, uint8_t(~(1u << 3)), -1));
	EXPECT_EQ(missed.GetNode(), nullptr);
	EXPECT_EQ(missed.GetPosition(), Vector3::Zero);
	EXPECT_EQ(missed.GetNormal(), Vector3::Zero);
}

// The shelf's top is at 1.5, so a box that meets it rests at 2. With no ground in this scene, one
// that passes through has fallen nearly 20 units after two seconds. Both rounds use the same
// system, so the second also checks that a pair can be switched off again.
TEST_P(BulletShapesTest, BodiesOfLayersThatDoNotMeetFallThroughEachOther) {
	for (const bool meet : {true, false}) {
		SCOPED_TRACE(meet);
		core::RigidBody *shelf = AddBox("shelf", {0, 1, 0});
		shelf->SetType(core::RigidBodyStatic);
		shelf->SetCollisionLayer(1);
		core::RigidBody *box = AddBox("box", {0, 3, 0});
		box->SetCollisionLayer(2);
		// From any thread, applied before the next step.
		std::thread([this, meet] { physics->SetCollisionLayerPairState(1, 2, meet); }).join();
		Commit();
		Frames(2 * 64);
		if (meet)
			EXPECT_NEAR(World(box).y, 2.f, rest_tolerance);
		else
			EXPECT_LT(World(box).y, 0.f);
		scene->RemoveNode(shelf->GetNode());
		scene->RemoveNode(box->GetNode());
		Commit();
	}
}

TEST_P(BulletShapesTest, ASphereOnASphericalJointSwingsAtItsDistance) {
	const Vector3 pivot(0, 5, 0);
	core::RigidBody *anchor = AddBody("anchor", pivot);
	anchor->SetType(core::RigidBodyStatic);
	core::RigidBody *ball = AddSphere("ball", {2, 5, 0}, 0.25f);
	core::SphericalJoint *joint = Add(ball, core::MakeSphericalJoint());
	// The pivot is in the ball's own space: 2 - 2 = 0 puts it at (0, 5, 0), right on the anchor,
	// so the joint starts without any error to correct.
	joint->SetPivot({-2, 0, 0});
	joint->SetOtherBody(shared_ptr<core::Node>(anchor->GetNode()));
	Commit();
	Frame();
	EXPECT_TRUE(physics->IsJointBuilt(joint));
	float lowest = 5, farthest = 0;
	for (int i = 0; i < 300; ++i) {
		Frame();
		const Vector3 at = World(ball);
		// Holds the largest error of the distance from 2 in either direction, not the largest
		// distance.
		farthest = std::max(farthest, std::fabs((at - pivot).Len() - 2.f));
		lowest = std::min(lowest, at.y);
	}
	EXPECT_LT(farthest, 0.02f);
	// Released level with the pivot, the ball would reach 5 - 2 = 3 at the bottom. Coming below
	// 3.2 shows that it swings and is not merely held in place.
	EXPECT_LT(lowest, 3.2f);
}

TEST_P(BulletShapesTest, SixAxisJoints) {
	const float nan = std::nanf("");
	struct Case {
		const char *name;
		// One bit per axis: the low three for the moves, the high three for the rotations. 0x3F
		// locks all six, and 0x38 only the rotations.
		uint8_t lock;
		// The same minimum and maximum for all six axes. Equal values leave no play, while a
		// minimum above the maximum, or NaN, leaves the axis free.
		core::JointLimit limit;
		bool holds;
	};
	const Case cases[] = {
	    {"every axis locked", 0x3F, {}, true},           {"limited to nothing", 0, {0, 0}, true},
	    {"free: min above max", 0, {1, -1}, false},      {"free: NaN limits", 0, {nan, nan}, false},
	    {"only rotations locked", 0x38, {1, -1}, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const Vector3 start(0, 5, 0);
		core::RigidBody *body = AddBox(c.name, start);
		core::D6Joint *joint = Add(body, core::MakeD6Joint());
		// No other body: the other pivot is a point of the world.
		joint->SetOtherPivot(start);
		joint->SetAxisLock(c.lock);
		// The six setters share one signature, so a list of member pointers gives every axis the
		// same limit.
		for (auto set :
		     {&core::D6Joint::SetXAxisLimit, &core::D6Joint::SetYAxisLimit, &core::D6Joint::SetZAxisLimit,
		      &core::D6Joint::SetRotXAxisLimit, &core::D6Joint::SetRotYAxisLimit, &core::D6Joint::SetRotZAxisLimit})
			(joint->*set)(c.limit);
		Commit();
		Frames(300);
		// A joint that leaves its axes free is still built; only the movement tells the cases
		// apart.
		EXPECT_TRUE(physics->IsJointBuilt(joint));
		if (c.holds)
			EXPECT_LT((World(body) - start).Len(), 0.02f);
		else
			EXPECT_LT(World(body).y, 0.f);
		scene->RemoveNode(body->GetNode());
		Commit();
	}
}

// A second body can be lacking in three ways: no other node named, the body's own node named, or a
// node that has no body. In each the other pivot is read as a point of the world, set here to
// where the body starts, so the body must stay there.
TEST_P(BulletShapesTest, JointsWithoutASecondBodyLinkTheWorld) {
	core::RigidBody *lone = AddBody("lone", {0, 5, 0});
	core::RigidBody *self = AddBody("self", {3, 5, 0});
	core::RigidBody *to_bodiless = AddBody("to bodiless", {6, 5, 0});
	shared_ptr<core::Node> bodiless(new core::Node("bodiless"));
	scene->AddNode(bodiless.get());
	core::D6Joint *lone_joint = Add(lone, core::MakeD6Joint());
	lone_joint->SetAxisLock(0x3F);
	lone_joint->SetOtherPivot({0, 5, 0});
	core::SphericalJoint *self_joint = Add(self, core::MakeSphericalJoint());
	self_joint->SetOtherBody(shared_ptr<core::Node>(self->GetNode()));
	self_joint->SetOtherPivot({3, 5, 0});
	core::SphericalJoint *bodiless_joint = Add(to_bodiless, core::MakeSphericalJoint());
	bodiless_joint->SetOtherBody(bodiless);
	bodiless_joint->SetOtherPivot({6, 5, 0});
	Commit();
	// Without a working joint a body would fall about 5 units in this second, so staying within
	// 0.02 shows that each joint holds.
	Frames(64);
	for (core::RigidBody *body : {lone, self, to_bodiless})
		EXPECT_NEAR(World(body).y, 5.f, 0.02f) << body->GetNode()->GetName().c_str();
	EXPECT_THAT(log.Take("warn|A joint names its own node"), Not(IsEmpty()));

	// A joint on a node without a body links nothing until the body comes.
	shared_ptr<core::Node> later(new core::Node("later"));
	later->AddComponent(new core::Transform(Vector3(9, 5, 0)));
	core::D6Joint *waiting = core::MakeD6Joint();
	waiting->SetAxisLock(0x3F);
	waiting->SetOtherPivot({9, 5, 0});
	later->AddComponent(waiting);
	scene->AddNode(later.get());
	Commit();
	Frame();
	EXPECT_FALSE(physics->IsJointBuilt(waiting));
	core::RigidBody *late_body = core::MakeRigidBody();
	// The joint was added first, so the arrival of the body has to make the system build the joint
	// that waited for it.
	later->AddComponent(late_body);
	Commit();
	Frames(64);
	EXPECT_TRUE(physics->IsJointBuilt(waiting));
	EXPECT_NEAR(World(late_body).y, 5.f, 0.02f);

	// The other body leaving unlinks its joints; the body leaving takes its own.
	scene->RemoveNode(lone->GetNode());
	Commit();
	Frame();
	EXPECT_FALSE(physics->IsJointBuilt(lone_joint));
}

TEST_P(BulletShapesTest, ShapesAndJointsChangedFromAnotherThreadWhileFramesRun) {
	AddGround();
	core::RigidBody *ball = AddSphere("ball", {0, 2, 0}, 0.5f);
	core::RigidBody *anchor = AddBody("anchor", {3, 3, 0});
	anchor->SetType(core::RigidBodyStatic);
	core::SphericalJoint *joint = Add(ball, core::MakeSphericalJoint());
	joint->SetOtherBody(shared_ptr<core::Node>(anchor->GetNode()));
	Commit();
	auto *sphere = static_cast<core::SphereCollision *>(ball->GetNode()->GetComponent("Collision"));
	std::atomic<bool> done{false};
	// The lambda uses locals by reference, so the thread must be joined before the test returns.
	// No ASSERT stands between here and the join: leaving early would destroy a running thread and
	// end the program.
	std::thread changer([&] {
		for (int i = 0; !done.load(); ++i) {
			// The radius steps through 0.25, 0.5, 0.75 and 1, and the pivot through 0, 1 and 2, so
			// successive changes always differ and give the commits something to rebuild.
			sphere->SetRadius(0.25f + float(i % 4) * 0.25f);
			joint->SetPivot({float(i % 3), 0, 0});
			std::this_thread::yield();
		}
	});
	Frames(64);
	done.store(true);
	changer.join();
	// With the thread joined, this frame commits the last changes undisturbed, so the checks below
	// read a settled state.
	Frame();
	EXPECT_TRUE(physics->HasShape(ball));
	EXPECT_TRUE(physics->IsJointBuilt(joint));
	// Mid-work shut-down: the scene ends with shapes and joints held.
}

// Each test runs twice, with no task workers and with four, so the results must not depend on how
// the work is spread over threads.
INSTANTIATE_TEST_SUITE_P(Workers, BulletShapesTest, ::testing::Values(0, 4));

} // namespace
} // namespace vx::test
