#include "engine/scene/rendering/object.h"

#include "engine/math/frustum_planes.h"
#include "engine/math/projection.h"
#include "engine/render_system/render_material.h"
#include "engine/render_system/render_primitive.h"
#include "engine/render_system/surface_shader.h"
#include "engine/scene/nodes/component_factory.h"
#include "engine/scene/nodes/core_components.h"
#include "engine/scene/rendering/object_renderable.h"
#include "engine/scene/transforms/transform.h"
#include "engine/scene/transforms/transform_system.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/scene/scene_doubles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vx::core {
namespace {

using test::CommitNow;

const MinMax kUnitBox(Vector3(-1, -1, -1), Vector3(1, 1, 1));

// A render geometry made by hand: its box, its bones and its load state, no display list.
render::sGeometry MakeGeometry(const MinMax &box, uint32_t bones = 0, bool ready = true) {
	render::sGeometry geometry(new render::Geometry("hand-made"));
	geometry->bounds = box;
	geometry->bone_bind_poses.resize(bones);
	geometry->bone_bounds.resize(bones);
	for (uint32_t i = 0; i < bones; ++i) {
		geometry->bone_bind_poses[i] = Matrix4::TranslationMatrix(Vector3(float(i), 0, 0));
		geometry->bone_bounds[i] = MinMax(Vector3(0, 0, 0), Vector3(1, 1, 1));
	}
	if (ready)
		geometry->SetReady();
	return geometry;
}

void ExpectNear(const MinMax &box, const MinMax &expected, const char *what) {
	const Vector3 got[2] = {box.mn, box.mx}, want[2] = {expected.mn, expected.mx};
	for (int corner = 0; corner < 2; ++corner) {
		EXPECT_NEAR(got[corner].x, want[corner].x, 1e-5) << what << " corner " << corner;
		EXPECT_NEAR(got[corner].y, want[corner].y, 1e-5) << what << " corner " << corner;
		EXPECT_NEAR(got[corner].z, want[corner].z, 1e-5) << what << " corner " << corner;
	}
}

bool AddsPrimitives(render::IRenderable &renderable) {
	render::PrimitiveLists lists;
	const FrustumPlanes planes;
	renderable.GetRenderPrimitives(planes, Matrix4::Identity, planes, Matrix4::Identity, lists,
	                               render::IRenderable::ContextDefault);
	bool any = false;
	for (const auto &list : lists.primitives)
		any = any || !list.empty();
	lists.Clear();
	return any;
}

TEST(ObjectTest, NewObjectIsReadyAndDrawsNothing) {
	shared_ptr<Object> object(new Object);
	EXPECT_EQ(object->GetAspect(), "Object");
	EXPECT_EQ(object->GetState(), Ready);
	EXPECT_EQ(object->GetGeometry(), nullptr);
	EXPECT_FALSE(object->HasSkeleton());
	EXPECT_EQ(object->GetBoneCount(), 0u);
	EXPECT_EQ(object->GetLocalMinMax(), MinMax());
	ASSERT_NE(object->GetRenderable(), nullptr);
	EXPECT_EQ(object->GetRenderable(), object->renderable.get());
	EXPECT_EQ(object->renderable->GetObject(), object.get());
	EXPECT_FALSE(AddsPrimitives(*object->GetRenderable()));
	Matrix4 bind;
	EXPECT_FALSE(object->GetBindMatrix(0, bind));
	EXPECT_TRUE(object->GetEnabled());
	EXPECT_TRUE(object->GetShowInEditor());
	EXPECT_FALSE(object->GetDoNotSerialize());
}

// Objects come from a pool of their own, one object per chunk.
TEST(ObjectTest, ObjectsComeFromTheirPool) {
	EXPECT_GE(Object::GetPoolChunkSize(), sizeof(Object));
	EXPECT_EQ(Object::operator new(Object::GetPoolChunkSize() + 1), nullptr);
	std::vector<shared_ptr<Object>> many;
	for (int i = 0; i < 5000; ++i)
		many.emplace_back(new Object);
	EXPECT_NE(many.front().get(), many.back().get());
	many.clear();

	// Made by the factory under the renderable aspect, with a Transform required.
	ComponentFactory factory;
	RegisterCoreComponents(factory);
	shared_ptr<Component> made(factory.Make("vx::core::Object"));
	ASSERT_NE(made, nullptr);
	EXPECT_EQ(made->GetAspect(), "Object");
	for (const char *name : {"vx::core::Camera", "vx::core::Environment"}) {
		shared_ptr<Component> other(factory.Make(name));
		ASSERT_NE(other, nullptr) << name;
	}
}

TEST(ObjectTest, SkeletonsFollowTheArrayRule) {
	shared_ptr<Object> object(new Object);
	shared_ptr<Node> a(new Node("a")), b(new Node("b")), c(new Node("c"));
	ASSERT_TRUE(object->AllocateSkeleton(3));
	EXPECT_TRUE(object->HasSkeleton());
	ASSERT_EQ(object->GetBoneCount(), 3u);
	for (uint32_t i = 0; i < 3; ++i) {
		EXPECT_EQ(object->GetBone(i), nullptr);
		ASSERT_NE(object->GetBoneMatrix(i), nullptr);
		EXPECT_EQ(*object->GetBoneMatrix(i), Matrix4::Identity);
	}
	// Indices past the count: null, false, and nothing changes.
	for (const uint32_t index : {3u, 5u, 0xFFFFFFFFu}) {
		EXPECT_EQ(object->GetBone(index), nullptr) << index;
		EXPECT_FALSE(object->BindBone(index, a.get())) << index;
		EXPECT_EQ(object->GetBoneMatrix(index), nullptr) << index;
	}
	EXPECT_EQ(a->get_refcount(), 1);

	EXPECT_TRUE(object->BindBone(0, a.get()));
	EXPECT_TRUE(object->BindBone(1, b.get()));
	EXPECT_TRUE(object->BindBone(2, c.get()));
	EXPECT_EQ(object->GetBone(1), b.get());
	EXPECT_EQ(b->get_refcount(), 2) << "a bound bone is held";
	EXPECT_TRUE(object->BindBone(1, a.get()));
	EXPECT_EQ(b->get_refcount(), 1) << "the old bone is released";
	EXPECT_TRUE(object->BindBone(1, nullptr));
	EXPECT_EQ(object->GetBone(1), nullptr);
	object->bone_matrices[2] = Matrix4::TranslationMatrix(Vector3(1, 2, 3));

	// Shrinking by less than 1024 keeps the three bones and resets only the first two.
	ASSERT_TRUE(object->AllocateSkeleton(2));
	EXPECT_EQ(object->GetBoneCount(), 3u);
	EXPECT_EQ(object->GetBone(0), nullptr);
	EXPECT_EQ(object->GetBone(2), c.get());
	EXPECT_EQ(*object->GetBoneMatrix(2), Matrix4::TranslationMatrix(Vector3(1, 2, 3)));
	EXPECT_EQ(a->get_refcount(), 1);

	// Growing replaces every entry; shrinking by 1024 or more does too.
	ASSERT_TRUE(object->AllocateSkeleton(2000));
	EXPECT_EQ(object->GetBoneCount(), 2000u);
	EXPECT_EQ(c->get_refcount(), 1);
	EXPECT_TRUE(object->BindBone(1999, c.get()));
	ASSERT_TRUE(object->AllocateSkeleton(977));
	EXPECT_EQ(object->GetBoneCount(), 2000u) << "1023 fewer is still kept";
	ASSERT_TRUE(object->AllocateSkeleton(976));
	EXPECT_EQ(object->GetBoneCount(), 976u);
	EXPECT_EQ(c->get_refcount(), 1);

	object->BindBone(0, a.get());
	object->FreeSkeleton();
	EXPECT_FALSE(object->HasSkeleton());
	EXPECT_EQ(object->GetBoneCount(), 0u);
	EXPECT_EQ(object->GetBoneMatrix(0), nullptr);
	EXPECT_EQ(a->get_refcount(), 1);

	// The end of an object releases its bones.
	object->AllocateSkeleton(1);
	object->BindBone(0, a.get());
	object.reset();
	EXPECT_EQ(a->get_refcount(), 1);
}

// Counts past the bone limit (a script may ask for 2^32 - 1) are refused as a failed allocation
// would be, before any memory is asked for; the limit itself is granted.
TEST(ObjectTest, ASkeletonPastTheBoneLimitIsRefused) {
	vx::test::RecordedLog log;
	shared_ptr<Object> object(new Object);
	shared_ptr<Node> bone(new Node("bone"));
	for (const uint32_t count : {Object::max_bone_count + 1, 0xFFFFFFFFu}) {
		ASSERT_TRUE(object->AllocateSkeleton(3));
		ASSERT_TRUE(object->BindBone(2, bone.get()));
		EXPECT_FALSE(object->AllocateSkeleton(count)) << count;
		EXPECT_FALSE(object->HasSkeleton());
		EXPECT_EQ(bone->get_refcount(), 1) << "the bound bone is released";
		EXPECT_EQ(log.Take("error|"), std::vector<std::string>{"error|Failed to allocate skeleton"}) << count;
	}
	ASSERT_TRUE(object->AllocateSkeleton(Object::max_bone_count));
	EXPECT_EQ(object->GetBoneCount(), Object::max_bone_count);
	EXPECT_TRUE(object->BindBone(Object::max_bone_count - 1, bone.get()));
	EXPECT_FALSE(object->BindBone(Object::max_bone_count, bone.get()));
}

TEST(ObjectTest, GeometrySetsReadinessBoundsAndBindPoses) {
	shared_ptr<Object> object(new Object);
	object->AllocateSkeleton(2);
	object->SetGeometry(render::sGeometry());
	EXPECT_EQ(object->GetBoneCount(), 2u) << "a null geometry keeps the skeleton";

	render::sGeometry loading = MakeGeometry(kUnitBox, 2, false);
	object->SetGeometry(loading);
	EXPECT_EQ(object->GetGeometry(), loading);
	EXPECT_EQ(object->GetBoneCount(), 0u) << "a geometry frees the skeleton";
	EXPECT_EQ(object->GetState(), NotReady);
	EXPECT_FALSE(AddsPrimitives(*object->GetRenderable())) << "a loading geometry draws nothing";
	loading->SetFailed();
	EXPECT_EQ(object->GetState(), Ready) << "a failed load has ended";

	// A material still loading holds the object back; finishing, also by failing, releases it.
	render::sGeometry ready = MakeGeometry(kUnitBox, 2);
	shared_ptr<render::Material> material(new render::Material("m"));
	ready->materials.resize(1);
	ready->materials[0] = material;
	object->SetGeometry(ready.get());
	EXPECT_EQ(object->GetState(), NotReady);
	material->SetFailed();
	EXPECT_EQ(object->GetState(), Ready);

	Matrix4 bind;
	ASSERT_TRUE(object->GetBindMatrix(1, bind));
	EXPECT_EQ(bind, Matrix4::TranslationMatrix(Vector3(1, 0, 0)));
	EXPECT_FALSE(object->GetBindMatrix(2, bind));
	EXPECT_FALSE(object->GetBindMatrix(0xFFFFFFFFu, bind));
}

// The geometry's box, or the union of its bone boxes placed by the bone matrices when the
// skeleton matches the ready geometry's bones.
TEST(ObjectTest, LocalBoundsFromGeometryOrBones) {
	struct Case {
		const char *what;
		uint32_t geometry_bones, skeleton_bones;
		bool ready;
		MinMax expected;
	};
	// Bone 0's unit box stays, bone 1's is moved by (2, 0, 0) and turned a quarter about Y.
	const Case cases[] = {
	    {"no skeleton", 2, 0, true, kUnitBox},
	    {"matching skeleton", 2, 2, true, MinMax(Vector3(0, 0, -1), Vector3(3, 1, 1))},
	    {"other bone count", 2, 3, true, kUnitBox},
	    {"not loaded", 2, 2, false, MinMax()},
	};
	for (const Case &c : cases) {
		shared_ptr<Object> object(new Object);
		render::sGeometry geometry = MakeGeometry(kUnitBox, c.geometry_bones, c.ready);
		if (!c.ready)
			geometry->bounds = MinMax(); // as a render geometry before its load
		object->SetGeometry(geometry);
		ASSERT_TRUE(object->AllocateSkeleton(c.skeleton_bones));
		if (c.skeleton_bones >= 2)
			object->bone_matrices[1] =
			    Matrix4::TransformationMatrix(Vector3(2, 0, 0), Vector3(0, 1.5707964f, 0), Vector3::One);
		ExpectNear(object->GetLocalMinMax(), c.expected, c.what);
	}
}

// World bounds and visibility follow the node's Transform; without a Transform, or without a
// node, the object stands at the origin.
TEST(ObjectTest, RenderableBoundsAndVisibility) {
	const FrustumPlanes view =
	    BuildFrustumPlanesFromMatrix(ComputePerspectiveProjectionMatrix(0.1f, 100, 1, Vector2(1, 1)));
	shared_ptr<Node> node(new Node);
	auto *transform = static_cast<Transform *>(node->AddComponent(new Transform(Vector3(0, 0, 5))));
	shared_ptr<Object> object(new Object);
	node->AddComponent(object.get());
	object->SetGeometry(MakeGeometry(kUnitBox));
	render::IRenderable &renderable = *object->GetRenderable();
	EXPECT_EQ(renderable.GetMinMax(), MinMax(Vector3(-1, -1, 4), Vector3(1, 1, 6)));
	EXPECT_TRUE(renderable.IsVisible(view));

	transform->SetPosition(Vector3(0, 0, -5));
	EXPECT_FALSE(renderable.IsVisible(view)) << "behind the camera";
	transform->SetPosition(Vector3(0, 0, 100));
	EXPECT_TRUE(renderable.IsVisible(view)) << "clipped by the far plane";

	node->RemoveComponent(transform);
	EXPECT_EQ(renderable.GetMinMax(), kUnitBox) << "no Transform: the identity";
	EXPECT_TRUE(renderable.IsVisible(view)) << "clipped by the near plane";
	EXPECT_FALSE(AddsPrimitives(renderable)) << "no display list, nothing to draw";

	shared_ptr<Object> lone(new Object);
	lone->SetGeometry(MakeGeometry(kUnitBox));
	EXPECT_EQ(lone->GetRenderable()->GetMinMax(), kUnitBox) << "no node";

	// A renderable kept past its object answers a zero box and draws nothing.
	shared_ptr<render::IRenderable> kept(lone->GetRenderable());
	lone.reset();
	EXPECT_EQ(kept->GetMinMax(), MinMax());
	EXPECT_FALSE(kept->IsVisible(view));
	EXPECT_FALSE(AddsPrimitives(*kept));
}

// In a scene, a new geometry waits for the scene's commit, and the queued call holds it; the
// skeleton operations still act at once.
TEST(ObjectTest, GeometryWaitsForTheSceneCommit) {
	shared_ptr<Scene> scene(new Scene);
	scene->SetupCoreSystemsAndComponents(nullptr);
	shared_ptr<Node> node(new Node);
	node->AddComponent(new Transform);
	shared_ptr<Object> object(new Object);
	node->AddComponent(object.get());
	scene->AddNode(node.get());
	CommitNow(*scene);
	EXPECT_EQ(object->GetSceneSystem(), nullptr) << "no system holds an object";

	render::sGeometry first = MakeGeometry(kUnitBox), second = MakeGeometry(kUnitBox);
	render::Geometry *second_raw = second.get();
	ASSERT_TRUE(object->AllocateSkeleton(4));
	object->SetGeometry(first);
	object->SetGeometry(second);
	second.reset();
	EXPECT_EQ(second_raw->get_refcount(), 1) << "held by the queued call";
	EXPECT_EQ(object->GetGeometry(), nullptr);
	EXPECT_EQ(object->GetBoneCount(), 4u);
	ASSERT_TRUE(object->AllocateSkeleton(3000));
	EXPECT_EQ(object->GetBoneCount(), 3000u) << "at once";

	scene->Update();
	scene->WaitUpdate();
	CommitNow(*scene);
	EXPECT_EQ(object->GetGeometry().get(), second_raw) << "the last one queued wins";
	EXPECT_EQ(object->GetBoneCount(), 0u);

	// A node queued for adding belongs to the scene already.
	shared_ptr<Node> later(new Node);
	shared_ptr<Object> other(new Object);
	later->AddComponent(other.get());
	scene->AddNode(later.get());
	other->SetGeometry(first);
	EXPECT_EQ(other->GetGeometry(), nullptr);
	CommitNow(*scene);
	EXPECT_EQ(other->GetGeometry(), first);

	// Off the scene, at once again.
	scene->RemoveNode(node.get());
	CommitNow(*scene);
	object->SetGeometry(render::sGeometry());
	EXPECT_EQ(object->GetGeometry(), nullptr);
	scene->Dispose();
}

// A ready geometry of one display list drawn in the opaque pass, made without a renderer: the
// record points at no buffer, which gathering never reads.
render::sGeometry MakeDrawnGeometry(const MinMax &box, uint32_t bones = 0) {
	shared_ptr<render::SurfaceShader> surface(new render::SurfaceShader(string("surface")));
	surface->SetReady();
	shared_ptr<render::Material> material(new render::Material(string("material")));
	material->SetSurfaceShader(surface);
	render::sGeometry geometry = MakeGeometry(box, bones, false);
	geometry->materials.resize(1);
	geometry->materials[0] = material;
	geometry->display_lists.resize(1);
	geometry->display_lists[0].index_count = 3;
	geometry->display_lists[0].bounds = box;
	geometry->display_lists[0].material = material;
	geometry->SetReady();
	return geometry;
}

// The renderable keeps copies of where its answers come from (the node, the transform system and
// slot of the node's Transform, the geometry, the skeleton), refreshed where they change. After
// every kind of change its answers must be those of the long way: the object's own local bounds
// placed by Object::GetWorld, which walks node, Transform and system. Each step moves the object,
// so a copy left stale fails it.
TEST(ObjectTest, RenderableFollowsEveryChangeOfWhereItsAnswersComeFrom) {
	shared_ptr<Scene> scene(new Scene), other(new Scene);
	scene->SetupCoreSystemsAndComponents(nullptr);
	other->SetupCoreSystemsAndComponents(nullptr);
	shared_ptr<Node> parent(new Node("parent")), other_parent(new Node("other parent"));
	parent->AddComponent(new Transform(Vector3(100, 0, 0)));
	other_parent->AddComponent(new Transform(Vector3(0, 200, 0)));
	scene->AddNode(parent.get());
	other->AddNode(other_parent.get());
	CommitNow(*scene);
	CommitNow(*other);

	shared_ptr<Node> node(new Node("object"));
	shared_ptr<Object> object(new Object);
	render::IRenderable &renderable = *object->GetRenderable();
	Transform *transform = nullptr;
	std::vector<shared_ptr<Node>> crowd;

	MinMax last_box(Vector3(-9, -9, -9), Vector3(-8, -8, -8));
	auto expect_long_way = [&](const char *what) {
		const MinMax expected = object->GetLocalMinMax().Transformed(object->GetWorld());
		EXPECT_EQ(renderable.GetMinMax(), expected) << what;
		EXPECT_NE(expected, last_box) << what << ": the step must move the object";
		last_box = expected;
		render::PrimitiveLists lists;
		const FrustumPlanes planes;
		renderable.GetRenderPrimitives(planes, Matrix4::Identity, planes, Matrix4::Identity, lists,
		                               render::IRenderable::ContextDefault);
		const auto &drawn = lists.primitives[render::RenderPass::Opaque];
		EXPECT_EQ(drawn.size(), object->GetGeometry() ? 1u : 0u) << what;
		if (drawn.size() == 1) {
			EXPECT_EQ(drawn[0].world, object->GetWorld()) << what;
			EXPECT_EQ(drawn[0].picking_id, object->GetNode() ? object->GetNode()->GetUid() : 0u) << what;
		}
		lists.Clear();
	};
	auto place = [&](Transform *made) {
		transform = made;
		node->AddComponent(made);
	};

	struct Step {
		const char *what;
		std::function<void()> change;
	};
	const Step steps[] = {
	    {"a geometry, no node", [&] { object->SetGeometry(MakeDrawnGeometry(kUnitBox, 2)); }},
	    {"on a node without a Transform",
	     [&] {
		     object->SetGeometry(MakeDrawnGeometry(MinMax(Vector3(0, 0, 0), Vector3(2, 2, 2)), 2));
		     node->AddComponent(object.get());
	     }},
	    {"a Transform after the object, outside a scene: its local matrix",
	     [&] {
		     place(new Transform(Vector3(1, 2, 3)));
		     transform->SetParent(parent.get());
	     }},
	    {"held by the scene's system",
	     [&] {
		     scene->AddNode(node.get());
		     CommitNow(*scene);
	     }},
	    {"moved",
	     [&] {
		     transform->SetPosition(Vector3(4, 5, 6));
		     CommitNow(*scene);
	     }},
	    {"many Transforms after it: the matrices grow elsewhere",
	     [&] {
		     for (int i = 0; i < 300; ++i) {
			     crowd.emplace_back(new Node);
			     crowd.back()->AddComponent(new Transform(Vector3(float(i), 0, 0)));
			     scene->AddNode(crowd.back().get());
		     }
		     transform->SetPosition(Vector3(7, 8, 9));
		     CommitNow(*scene);
	     }},
	    {"its Transform disabled",
	     [&] {
		     transform->SetEnabled(false);
		     CommitNow(*scene);
		     CommitNow(*scene);
	     }},
	    {"enabled again: a new slot",
	     [&] {
		     transform->SetEnabled(true);
		     CommitNow(*scene);
		     CommitNow(*scene);
	     }},
	    {"its Transform gone",
	     [&] {
		     node->RemoveComponent(transform);
		     CommitNow(*scene);
	     }},
	    {"another Transform",
	     [&] {
		     place(new Transform(Vector3(-1, -2, -3)));
		     transform->SetParent(parent.get());
		     CommitNow(*scene);
	     }},
	    {"the node disabled",
	     [&] {
		     node->SetEnabled(false);
		     CommitNow(*scene);
		     CommitNow(*scene);
	     }},
	    {"the node enabled",
	     [&] {
		     node->SetEnabled(true);
		     CommitNow(*scene);
		     CommitNow(*scene);
	     }},
	    {"moved into another scene's system",
	     [&] {
		     // Taken by the other scene before this one's commit: the node keeps its components.
		     transform->SetParent(other_parent.get());
		     scene->RemoveNode(node.get());
		     other->AddNode(node.get());
		     CommitNow(*scene);
		     CommitNow(*other);
	     }},
	    {"a skeleton", [&] { ASSERT_TRUE(object->AllocateSkeleton(2)); }},
	    {"a bone moved", [&] { object->bone_matrices[1] = Matrix4::TranslationMatrix(Vector3(0, 0, 7)); }},
	    {"no skeleton", [&] { object->FreeSkeleton(); }},
	    {"another geometry",
	     [&] {
		     object->SetGeometry(MakeDrawnGeometry(MinMax(Vector3(-3, -3, -3), Vector3(3, 3, 3))));
		     CommitNow(*other);
	     }},
	    {"no geometry",
	     [&] {
		     object->SetGeometry(render::sGeometry());
		     transform->SetPosition(Vector3(0, 0, 1));
		     CommitNow(*other);
	     }},
	    {"a geometry again",
	     [&] {
		     object->SetGeometry(MakeDrawnGeometry(kUnitBox));
		     CommitNow(*other);
	     }},
	    {"the object off its node",
	     [&] {
		     node->RemoveComponent(object.get());
		     CommitNow(*other);
	     }},
	    {"the object on its node again",
	     [&] {
		     node->AddComponent(object.get());
		     CommitNow(*other);
	     }},
	    {"the scene's end: no system holds the Transform", [&] { other->Dispose(); }},
	};
	expect_long_way("a new object");
	for (const Step &step : steps) {
		step.change();
		expect_long_way(step.what);
	}
	scene->Dispose();
}

} // namespace
} // namespace vx::core
