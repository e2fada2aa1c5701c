// Shapes and joints on the engine's side: deferred setters that put their body or joint on the
// system's change lists once, the limit record, the reflected types, and how a node's script sees
// the pairs of the last step.
#include "engine/reflection/basic_types.h"
#include "engine/reflection/math_types.h"
#include "engine/reflection/type.h"
#include "engine/reflection/type_field.h"
#include "engine/reflection/type_registry.h"
#include "engine/scene/physics/collision_delivery.h"
#include "engine/scene/scene_types.h"
#include "tests/engine/scene/physics/physics_doubles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vx::test {
namespace {

// Exercises shapes, joints and collision delivery against a recording system whose queue and
// change lists the tests read directly. A setter on a component that no system holds takes effect
// at once; after Bind it waits for RunQueue, and the body or joint is listed as dirty at that same
// point. The type tests compare the registry's fields, bases and defaults with the engine's
// classes. The last part writes pairs to the next buffer, switches it, and reads what each node is
// told as text.
class CollisionJointTest : public ::testing::Test {
protected:
	// Runs when the test's local pointers are already gone, so each entry left in `bound` must
	// still be alive through another owner. The tests meet this by also adding the component to
	// the fixture's `node`.
	void TearDown() override {
		for (core::Component *component : bound)
			system->RemoveComponent(component);
	}
	// Takes the component as the system does at commit time: its setters then wait in the queue.
	template <class C> C *Bind(C *component) {
		// The plain pointer is handed back so that a setter can be chained onto the call, as in
		// Bind(first.get())->SetRadius(1).
		system->AddComponent(component);
		bound.push_back(component);
		return component;
	}

	// Declared ahead of the nodes so that the fixture's reference to the system is released after
	// theirs: members are destroyed in reverse order.
	shared_ptr<RecordingPhysicSystem> system{new RecordingPhysicSystem};
	shared_ptr<core::Node> node{new core::Node("node")}, other{new core::Node("other")};
	// Plain pointers that keep nothing alive. A test that lets a bound component go early must
	// remove it from the system and from this list itself.
	std::vector<core::Component *> bound;
};

// One property of one shape: `make` returns a new shape that the caller must take over, `set`
// changes the property, and `changed` tells whether the new value has arrived. `changed` must be
// false for a fresh shape, or the test could not tell a waiting setter from an applied one.
struct ShapeCase {
	const char *name;
	std::function<core::Collision *()> make;
	std::function<void(core::Collision &)> set;
	std::function<bool(const core::Collision &)> changed;
};

// Each `set` and `changed` casts down to the type made in its own row, and static_cast checks
// nothing at run time, so the three entries of a row must be kept in step. The capsule radius of
// -1 is expected back as given, without clamping.
const ShapeCase shape_cases[] = {
    {"mass", [] { return new TestBoxCollision; }, [](core::Collision &c) { c.SetMass(3); },
     [](const core::Collision &c) { return c.GetMass() == 3; }},
    {"matrix", [] { return new TestSphereCollision; },
     [](core::Collision &c) {
	     c.SetMatrix(Matrix4::TranslationMatrix({0, 2, 0}));
     },
     [](const core::Collision &c) {
	     return c.GetMatrix() == Matrix4::TranslationMatrix({0, 2, 0});
     }},
    {"box dimensions", [] { return new TestBoxCollision; },
     [](core::Collision &c) {
	     static_cast<core::BoxCollision &>(c).SetDimensions({2, 3, 4});
     },
     [](const core::Collision &c) {
	     return static_cast<const core::BoxCollision &>(c).GetDimensions() == Vector3(2, 3, 4);
     }},
    {"capsule length", [] { return new TestCapsuleCollision; },
     [](core::Collision &c) { static_cast<core::CapsuleCollision &>(c).SetLength(5); },
     [](const core::Collision &c) { return static_cast<const core::CapsuleCollision &>(c).GetLength() == 5; }},
    {"capsule radius", [] { return new TestCapsuleCollision; },
     [](core::Collision &c) { static_cast<core::CapsuleCollision &>(c).SetRadius(-1); },
     [](const core::Collision &c) { return static_cast<const core::CapsuleCollision &>(c).GetRadius() == -1; }},
    {"sphere radius", [] { return new TestSphereCollision; },
     [](core::Collision &c) { static_cast<core::SphereCollision &>(c).SetRadius(2); },
     [](const core::Collision &c) { return static_cast<const core::SphereCollision &>(c).GetRadius() == 2; }},
    {"hull geometry", [] { return new TestConvexCollision; },
     [](core::Collision &c) { static_cast<core::GeometryCollision &>(c).SetGeometry(new core::Geometry); },
     [](const core::Collision &c) { return !!static_cast<const core::GeometryCollision &>(c).GetGeometry(); }},
    {"mesh geometry", [] { return new TestMeshCollision; },
     [](core::Collision &c) { static_cast<core::GeometryCollision &>(c).SetGeometry(new core::Geometry); },
     [](const core::Collision &c) { return !!static_cast<const core::GeometryCollision &>(c).GetGeometry(); }},
};

// Each row runs twice, on a loose shape and on one the system holds, because the same setter takes
// a different path in the two cases.
TEST_F(CollisionJointTest, ShapeSettersApplyAtOnceOutsideASystemAndAtItsCommitInside) {
	for (const ShapeCase &c : shape_cases) {
		SCOPED_TRACE(c.name);
		shared_ptr<core::Collision> loose(c.make());
		c.set(*loose);
		EXPECT_TRUE(c.changed(*loose));
		EXPECT_EQ(system->DirtyRigidBodies().size(), 0u);

		shared_ptr<core::Node> holder(new core::Node("holder"));
		shared_ptr<TestRigidBody> body(new TestRigidBody);
		shared_ptr<core::Collision> shape(c.make());
		// Shape and body share a node because that is how the body of a changed shape is found;
		// the shape has no direct link to it here.
		holder->AddComponent(body.get());
		holder->AddComponent(shape.get());
		Bind(shape.get());
		c.set(*shape);
		EXPECT_FALSE(c.changed(*shape));
		// The listing has to wait together with the value: a body listed now would lead a reader
		// of the list to a shape that still has its old values.
		EXPECT_EQ(system->DirtyRigidBodies().size(), 0u);
		system->RunQueue();
		EXPECT_TRUE(c.changed(*shape));
		ASSERT_EQ(system->DirtyRigidBodies().size(), 1u);
		EXPECT_EQ(system->DirtyRigidBodies()[0], body.get());
		// The system lives on through all rows. Without emptying its list here, the check for no
		// dirty bodies on the next loose shape would fail, and the count of one further down would
		// no longer prove anything about that row.
		shared_vector<core::RigidBody *> taken;
		system->TakeDirtyRigidBodies(taken);
		// Shape and holder end with this row, so the shape leaves the system and `bound` now;
		// otherwise TearDown would pass on a pointer that nothing here keeps alive.
		system->RemoveComponent(shape.get());
		bound.pop_back();
	}
}

TEST_F(CollisionJointTest, TwoShapesOfOneNodeChangedInOneFrameListTheBodyOnce) {
	shared_ptr<TestRigidBody> body(new TestRigidBody);
	shared_ptr<TestSphereCollision> first(new TestSphereCollision), second(new TestSphereCollision);
	// One shape goes in ahead of the body and one behind it, so the body must be found whatever
	// the order of the components.
	node->AddComponent(first.get());
	node->AddComponent(body.get());
	node->AddComponent(second.get());
	Bind(first.get())->SetRadius(1);
	Bind(second.get())->SetRadius(2);
	// Both queued setters run here. The first one lists the body and the second adds no further
	// entry, while both radii are stored.
	system->RunQueue();
	EXPECT_EQ(first->GetRadius(), 1.f);
	EXPECT_EQ(second->GetRadius(), 2.f);
	ASSERT_EQ(system->DirtyRigidBodies().size(), 1u);
	EXPECT_EQ(system->DirtyRigidBodies()[0], body.get());
}

// A missing body is no error: the queued setter still stores the dimensions, and there is simply
// nothing to put on the list.
TEST_F(CollisionJointTest, AShapeOnANodeWithoutABodyAcceptsChangesAndListsNothing) {
	shared_ptr<TestBoxCollision> shape(new TestBoxCollision);
	node->AddComponent(shape.get());
	Bind(shape.get())->SetDimensions({1, 2, 3});
	system->RunQueue();
	EXPECT_EQ(shape->GetDimensions(), Vector3(1, 2, 3));
	EXPECT_EQ(system->DirtyRigidBodies().size(), 0u);
}

TEST_F(CollisionJointTest, GeometryThroughAPlainPointerTakesAReferenceAndNullEmpties) {
	shared_ptr<TestConvexCollision> shape(new TestConvexCollision);
	shared_ptr<core::Geometry> geometry(new core::Geometry);
	// The shape is in no system, so the geometry is taken at once and the counts below can be read
	// without running a queue.
	shape->SetGeometry(geometry.get());
	EXPECT_EQ(shape->GetGeometry().get(), geometry.get());
	// One reference belongs to the local pointer and one to the shape.
	EXPECT_EQ(geometry->get_refcount(), 2);
	// The cast gives the null a plain pointer type, so this call takes the same form of the setter
	// as the one above instead of leaving the choice to a bare nullptr.
	shape->SetGeometry(static_cast<core::Geometry *>(nullptr));
	EXPECT_FALSE(shape->GetGeometry());
	EXPECT_EQ(geometry->get_refcount(), 1);
}

TEST(JointLimitTest, ConstructorsAndComparison) {
	EXPECT_EQ(core::JointLimit(), core::JointLimit(0, 0));
	// A single argument fills min and leaves max at 0. The result here has min 0.5 above max 0,
	// and the constructor neither swaps nor rejects it.
	const core::JointLimit one(0.5f);
	EXPECT_EQ(one.min, 0.5f);
	EXPECT_EQ(one.max, 0.f);
	EXPECT_EQ(core::JointLimit(-1, 2), core::JointLimit(-1, 2));
	// Members are compared in place, so the same two numbers in swapped order make a different
	// limit.
	EXPECT_FALSE(core::JointLimit(-1, 2) == core::JointLimit(2, -1));
}

// There is no Bind in this test, so each getter may be read straight after the setters, and no
// joint is listed because the joint has no system to tell.
TEST_F(CollisionJointTest, JointSettersApplyAtOnceOutsideASystem) {
	shared_ptr<TestD6Joint> joint(new TestD6Joint);
	joint->SetPivot({1, 2, 3});
	joint->SetOtherBody(other);
	joint->SetOtherPivot({4, 5, 6});
	joint->SetAxisLock(0x3F);
	joint->SetXAxisLimit({-1, 1});
	joint->SetRotZAxisLimit(core::JointLimit(0.5f));
	EXPECT_EQ(joint->GetPivot(), Vector3(1, 2, 3));
	EXPECT_EQ(joint->GetOtherBody().get(), other.get());
	EXPECT_EQ(joint->GetOtherPivot(), Vector3(4, 5, 6));
	EXPECT_EQ(joint->GetAxisLock(), 0x3F);
	EXPECT_EQ(joint->GetXAxisLimit(), core::JointLimit(-1, 1));
	EXPECT_EQ(joint->GetRotZAxisLimit(), core::JointLimit(0.5f, 0));
	EXPECT_EQ(system->DirtyJoints().size(), 0u);
	// The joint holds the other node until it gets another.
	weak_ptr<core::Node> watch(other.get());
	// This drops the fixture's own reference, which leaves the joint as the one owner; the lock
	// below succeeds through the joint alone.
	other.reset();
	ASSERT_TRUE(watch.lock());
	// Setting an empty pointer releases the old node during the call, since nothing is queued for
	// a loose joint.
	joint->SetOtherBody(shared_ptr<core::Node>());
	EXPECT_FALSE(watch.lock());
}

TEST_F(CollisionJointTest, ThreeLimitsSetInOneFrameListTheJointOnce) {
	shared_ptr<TestD6Joint> joint(new TestD6Joint);
	node->AddComponent(joint.get());
	Bind(joint.get());
	// The order must match the index that GetLimit takes: 0 to 2 for X, Y and Z, then 3 to 5 for
	// the rotations about them.
	const std::vector<void (core::D6Joint::*)(const core::JointLimit &)> setters = {
	    &core::D6Joint::SetXAxisLimit,    &core::D6Joint::SetYAxisLimit,    &core::D6Joint::SetZAxisLimit,
	    &core::D6Joint::SetRotXAxisLimit, &core::D6Joint::SetRotYAxisLimit, &core::D6Joint::SetRotZAxisLimit};
	// Every axis gets a range of its own, so a setter that wrote to the wrong axis would show. The
	// setter for rotation about X has i = 3 and passes 3 to 4.
	for (size_t i = 0; i < setters.size(); ++i)
		(joint.get()->*setters[i])(core::JointLimit(float(i), float(i) + 1));
	// Y was given 1 to 2 in the loop, yet it still reads as the default because the call is
	// waiting in the queue.
	EXPECT_EQ(joint->GetYAxisLimit(), core::JointLimit());
	system->RunQueue();
	for (uint32_t i = 0; i < setters.size(); ++i)
		EXPECT_EQ(joint->GetLimit(i), core::JointLimit(float(i), float(i) + 1)) << i;
	// Six is one past the last axis, and GetLimit answers it with a default limit.
	EXPECT_EQ(joint->GetLimit(6), core::JointLimit());
	// Six setters ran from the queue, but the joint is on the list a single time.
	ASSERT_EQ(system->DirtyJoints().size(), 1u);
	EXPECT_EQ(system->DirtyJoints()[0], joint.get());
}

TEST(PhysicsComponentTypesTest, ReflectedPropertiesInOrderWithTheirBases) {
	TypeRegistry registry;
	RegisterBasicTypes(registry);
	RegisterMathTypes(registry);
	core::RegisterSceneTypes(registry);
	// A null `base` skips the base check. `fields` holds just the type's own fields in the order
	// the type reports them, without inherited ones: BoxCollision lists Dimensions but not Mass or
	// Matrix.
	struct Case {
		const char *type, *base;
		std::vector<std::string> fields;
	};
	const Case cases[] = {
	    {"vx::core::Collision", "vx::core::Component", {"Mass", "Matrix"}},
	    {"vx::core::BoxCollision", "vx::core::Collision", {"Dimensions"}},
	    {"vx::core::CapsuleCollision", "vx::core::Collision", {"Length", "Radius"}},
	    {"vx::core::SphereCollision", "vx::core::Collision", {"Radius"}},
	    {"vx::core::ConvexCollision", "vx::core::Collision", {"Geometry"}},
	    {"vx::core::MeshCollision", "vx::core::Collision", {"Geometry"}},
	    {"vx::core::Joint", "vx::core::Component", {"Pivot", "OtherBody", "OtherPivot"}},
	    {"vx::core::SphericalJoint", "vx::core::Joint", {}},
	    {"vx::core::D6Joint",
	     "vx::core::Joint",
	     {"AxisLock", "XAxisLimit", "YAxisLimit", "ZAxisLimit", "RotXAxisLimit", "RotYAxisLimit", "RotZAxisLimit"}},
	    {"vx::core::JointLimit", nullptr, {"Min", "Max"}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.type);
		const Type *type = registry.FindType(c.type);
		// Ends the whole test on failure, because the checks below call through `type`.
		ASSERT_NE(type, nullptr);
		if (c.base) {
			ASSERT_EQ(type->GetBaseTypeCount(), 1u);
			EXPECT_STREQ(type->GetBaseType(0)->GetName(), c.base);
		}
		std::vector<std::string> names;
		for (uint32_t i = 0; i < type->GetFieldCount(); ++i)
			names.push_back(type->GetFieldName(i));
		// Comparing whole vectors fixes the number and the order of the fields as well as their
		// names.
		EXPECT_EQ(names, c.fields);
	}
	// A field that refers to another object has a type of its own in the registry, named
	// differently from the class it points to.
	EXPECT_STREQ(registry.FindType("vx::core::ConvexCollision")->GetField("Geometry")->GetType()->GetName(),
	             "vx::core::sGeometry");
	EXPECT_STREQ(registry.FindType("vx::core::Joint")->GetField("OtherBody")->GetType()->GetName(), "vx::core::sNode");

	// The engine's values equal the registered defaults where there are some, so they are not written.
	shared_ptr<TestCapsuleCollision> capsule(new TestCapsuleCollision);
	const Type *capsule_type = registry.FindType("vx::core::CapsuleCollision");
	EXPECT_TRUE(capsule_type->GetField("Length")->IsDefault(capsule.get()));
	EXPECT_TRUE(capsule_type->GetField("Radius")->IsDefault(capsule.get()));
	// Mass and Matrix are fields of the base type and are looked up there, while the capsule still
	// serves as the object to read.
	const Type *collision_type = registry.FindType("vx::core::Collision");
	EXPECT_TRUE(collision_type->GetField("Mass")->IsDefault(capsule.get()));
	EXPECT_TRUE(collision_type->GetField("Matrix")->IsDefault(capsule.get()));
	shared_ptr<TestD6Joint> joint(new TestD6Joint);
	const Type *d6_type = registry.FindType("vx::core::D6Joint");
	for (const char *name : {"AxisLock", "XAxisLimit", "RotZAxisLimit"})
		EXPECT_TRUE(d6_type->GetField(name)->IsDefault(joint.get())) << name;
	// One differing member is enough to make the field count as changed: min stays 0 and max
	// becomes 1.
	joint->SetYAxisLimit({0, 1});
	EXPECT_FALSE(d6_type->GetField("YAxisLimit")->IsDefault(joint.get()));
	// The limit record is a value the registry can make.
	EXPECT_EQ(registry.FindType("vx::core::JointLimit")->GetSize(), sizeof(core::JointLimit));
}

// What the script of a node receives, as text: "other: position normal; ...".
std::vector<std::string> Seen(const core::IPhysicSystem &system, const core::Node *node) {
	std::vector<std::string> seen;
	// The callback appends to a local vector by reference, which works because the calls are made
	// before DeliverCollisions returns.
	core::DeliverCollisions(system, node, [&seen](const core::CollisionSeen &s) {
		std::string text = std::string(s.other->GetName().c_str()) + ":";
		// Adding Vector3::Zero turns a component of -0 into +0. Negating the normal 0 1 0 for the
		// other node gives -0 in x and z, which could otherwise print as -0.0000 and break the
		// text comparison.
		for (uint32_t i = 0; i < s.contact_count; ++i)
			text += " " + Text(s.positions[i]) + " / " + Text(s.normals[i] + Vector3::Zero) + ";";
		seen.push_back(text);
	});
	return seen;
}

TEST_F(CollisionJointTest, EachNodeSeesTheNormalFromTheOtherNodeTowardsItself) {
	shared_ptr<core::Node> third(new core::Node("third"));
	vector<core::CollisionPair> &next = system->GetNextCollisionPairs();
	// The normal is stored from the view of the first node. It reaches `node` as 0 1 0 and is
	// negated to 0 -1 0 for `other`, while the positions stay the same for both.
	core::CollisionPair touching(node.get(), other.get());
	touching.AddContact({0, 0, 0}, {0, 1, 0});
	touching.AddContact({1, 0, 0}, {0, 1, 0});
	// Here both sides are the same node. The pair is delivered to it once with the stored normal,
	// not a second time with the normal turned round.
	core::CollisionPair itself(node.get(), node.get());
	itself.AddContact({2, 0, 0}, {1, 0, 0});
	next.push_back(touching);
	next.push_back(core::CollisionPair(node.get(), third.get())); // no contact: not delivered
	next.push_back(itself);
	system->SwitchCollisionPairs();

	EXPECT_EQ(Seen(*system, node.get()),
	          (std::vector<std::string>{
	              "other: 0.0000 0.0000 0.0000 / 0.0000 1.0000 0.0000; 1.0000 0.0000 0.0000 / 0.0000 1.0000 0.0000;",
	              "node: 2.0000 0.0000 0.0000 / 1.0000 0.0000 0.0000;"}));
	EXPECT_EQ(
	    Seen(*system, other.get()),
	    (std::vector<std::string>{
	        "node: 0.0000 0.0000 0.0000 / 0.0000 -1.0000 0.0000; 1.0000 0.0000 0.0000 / 0.0000 -1.0000 0.0000;"}));
	// The one pair that names `third` has no contact, so nothing arrives; a null node gets an
	// empty result as well.
	EXPECT_TRUE(Seen(*system, third.get()).empty());
	EXPECT_TRUE(Seen(*system, nullptr).empty());

	// All nodes in one pass: the same views, each side once.
	std::vector<std::string> all;
	// Pairs come in buffer order, and within a pair the first node is told before the second. That
	// gives node, then other, then the single call for the pair of `node` with itself.
	core::DeliverAllCollisions(*system, [&all](core::Node *to, const core::CollisionSeen &s) {
		// Reading normals[0] without looking at the count relies on pairs without a contact being
		// skipped.
		all.push_back(std::string(to->GetName().c_str()) + "<" + s.other->GetName().c_str() + " " +
		              Text(s.normals[0] + Vector3::Zero));
	});
	EXPECT_EQ(all, (std::vector<std::string>{"node<other 0.0000 1.0000 0.0000", "other<node 0.0000 -1.0000 0.0000",
	                                         "node<node 1.0000 0.0000 0.0000"}));
}

} // namespace
} // namespace vx::test
