#include "engine/scene/rendering/render_layout_stamp.h"
#include "engine/scene/rendering/object.h"

#include "engine/foundation/log.h"
#include "engine/math/oriented_box.h"
#include "engine/scene/deferred_setter.h"
#include "engine/scene/nodes/fixed_block_pool.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/rendering/object_renderable.h"
#include "engine/scene/scene.h"
#include "engine/scene/transforms/transform.h"

namespace vx::core {

namespace {

// Made on first use and kept to the end of the process, so that an object released during the
// process's own teardown still finds its pool.
fixed_block_pool &ObjectPool() {
	static fixed_block_pool *const pool = new fixed_block_pool(sizeof(Object));
	return *pool;
}

// The first block exists before the first object is made.
[[maybe_unused]] const fixed_block_pool &object_pool_made = ObjectPool();

const string object_aspect("Object");

} // namespace

void *Object::operator new(size_t size) noexcept { return ObjectPool().Allocate(size); }
void Object::operator delete(void *memory) { ObjectPool().Free(memory); }
size_t Object::GetPoolChunkSize() { return ObjectPool().GetChunkSize(); }

Object::Object() : Component("vx::core::Object"), renderable(new ObjectRenderable(this)) {}

Object::~Object() {
	// Lists of the render side may still hold the renderable for a moment.
	renderable->Detach();
}

const string &Object::GetAspect() const { return object_aspect; }

render::IRenderable *Object::GetRenderable() { return renderable.get(); }

void Object::PlaceChanged() { renderable->Refresh(); }

ComponentState Object::GetState() const { return !geometry || geometry->IsReady() ? Ready : NotReady; }

void Object::SetGeometry(const render::sGeometry &value) { DeferInScene(&Object::CommitSetGeometry, value); }

void Object::CommitSetGeometry(render::sGeometry value) {
	ChangeRenderLayoutStamp();
	geometry = value;
	if (geometry)
		FreeSkeleton();
	renderable->Refresh();
}

MinMax Object::GetSkeletonMinMax() const {
	const render::Geometry *shape = geometry.get();
	const uint32_t count = bones.count();
	if (shape->IsReady() && shape->bone_bind_poses.count() == count && shape->bone_bounds.count() == count &&
	    bone_matrices.count() == count) {
		MinMax box;
		for (uint32_t i = 0; i < count; ++i) {
			const MinMax bone_box = MinMaxFromOBB(OBBFromMinMax(shape->bone_bounds[i]).Transformed(bone_matrices[i]));
			if (i == 0)
				box = bone_box;
			else
				box.Grow(bone_box);
		}
		return box;
	}
	return shape->GetMinMax();
}

bool Object::GetBindMatrix(uint32_t index, Matrix4 &out) const {
	if (!geometry || index >= geometry->bone_bind_poses.count())
		return false;
	out = geometry->bone_bind_poses[index];
	return true;
}

bool Object::AllocateSkeleton(uint32_t count) {
	// The bounds of an object with bones come from its skeleton from now on.
	ChangeRenderLayoutStamp();
	if (count > max_bone_count || !bones.allocate(count) || !bone_matrices.allocate(count)) {
		FreeSkeleton();
		error("Failed to allocate skeleton");
		return false;
	}
	for (uint32_t i = 0; i < count; ++i) {
		bones[i].reset();
		bone_matrices[i] = Matrix4::Identity;
	}
	renderable->Refresh();
	return true;
}

void Object::FreeSkeleton() {
	ChangeRenderLayoutStamp();
	bones.resize(0);
	bone_matrices.resize(0);
	renderable->Refresh();
}

bool Object::BindBone(uint32_t index, Node *bone) {
	if (index >= bones.count())
		return false;
	bones[index] = shared_ptr<Node>(bone);
	return true;
}

Node *Object::GetBone(uint32_t index) const { return index < bones.count() ? bones[index].get() : nullptr; }

const Matrix4 *Object::GetBoneMatrix(uint32_t index) const {
	return index < bone_matrices.count() ? &bone_matrices[index] : nullptr;
}

} // namespace vx::core
