#include "plugins/physics_bullet/bullet_shapes.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/reflection/type_registry.h"
#include "plugins/physics_bullet/bullet_math.h"

#include <btBulletCollisionCommon.h>
#include <LinearMath/btConvexHullComputer.h>

#include <cmath>

namespace vx::bullet {

namespace {

enum ShapeKind { Box, Capsule, Sphere, Convex, Mesh, NotAShape };

const char *const shape_names[] = {"vx::core::BoxCollision", "vx::core::CapsuleCollision", "vx::core::SphereCollision",
                                   "vx::core::ConvexCollision", "vx::core::MeshCollision"};

ShapeKind KindOf(const core::Component *component) {
	static const Type *const types[] = {
	    GetTypeRegistry().GetType(shape_names[0]), GetTypeRegistry().GetType(shape_names[1]),
	    GetTypeRegistry().GetType(shape_names[2]), GetTypeRegistry().GetType(shape_names[3]),
	    GetTypeRegistry().GetType(shape_names[4])};
	const Type *type = component ? component->GetConcreteType() : nullptr;
	for (int kind = Box; kind < NotAShape; ++kind)
		if (type == types[kind])
			return ShapeKind(kind);
	return NotAShape;
}

bool IsSize(float value) { return std::isfinite(value) && value > 0; }

// The margin the library keeps around hulls; a hull is shrunk by as much first.
constexpr float hull_margin = 0.04f;
// What a triangle mesh keeps: well below what a resting body's height may be off by.
constexpr float mesh_margin = 0.001f;

// The positions of a geometry, or false (with nothing read) when one is not a finite number.
bool ReadPositions(const core::Geometry &geometry, std::vector<btVector3> &out) {
	const uint32_t count = geometry.GetVertexCount();
	out.resize(count);
	for (uint32_t i = 0; i < count; ++i) {
		const Vector3 p = geometry.GetVertex(i);
		if (!IsFinite(p))
			return false;
		out[i] = ToBullet(p);
	}
	return true;
}

std::unique_ptr<btCollisionShape> MakeHull(const std::vector<btVector3> &points) {
	btConvexHullComputer hull;
	std::vector<float> coords;
	coords.reserve(points.size() * 3);
	for (const btVector3 &p : points)
		coords.insert(coords.end(), {float(p.x()), float(p.y()), float(p.z())});
	// Moved in by the margin the library puts back around it; never more than a quarter of the way
	// to the centre.
	const btScalar shrunk = hull.compute(coords.data(), 3 * sizeof(float), int(points.size()), hull_margin, 0.25f);
	auto shape = std::make_unique<btConvexHullShape>();
	if (shrunk >= 0 && hull.vertices.size() >= 4) {
		for (int i = 0; i < hull.vertices.size(); ++i)
			shape->addPoint(hull.vertices[i], false);
		shape->setMargin(shrunk);
	} else {
		// Flat or too small to shrink: the positions as they are, with a margin too small to see.
		for (const btVector3 &p : points)
			shape->addPoint(p, false);
		shape->setMargin(mesh_margin);
	}
	shape->recalcLocalAabb();
	return shape;
}

std::unique_ptr<btCollisionShape> MakeMesh(const core::Geometry &geometry, const std::vector<btVector3> &points,
                                           BulletShapes &out) {
	auto mesh = std::make_unique<btTriangleMesh>(true, false);
	const uint32_t vertices = uint32_t(points.size());
	for (uint32_t p = 0; p < geometry.GetPolygonCount(); ++p) {
		const uint32_t corners = geometry.GetPolygonVertexCount(p);
		const uint32_t *run = geometry.GetPolygonBinding(p);
		if (!run || corners < 3)
			continue;
		bool valid = true;
		for (uint32_t c = 0; c < corners; ++c)
			valid = valid && run[c] < vertices;
		if (!valid)
			continue;
		// A fan over each polygon.
		for (uint32_t c = 1; c + 1 < corners; ++c)
			mesh->addTriangle(points[run[0]], points[run[c]], points[run[c + 1]], false);
	}
	if (mesh->getNumTriangles() == 0)
		return nullptr;
	auto shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
	shape->setMargin(mesh_margin);
	out.meshes.push_back(std::move(mesh));
	return shape;
}

std::unique_ptr<btCollisionShape> MakeShape(const core::Collision &component, ShapeKind kind, bool dynamic,
                                            BulletShapes &out, const char *&why) {
	switch (kind) {
	case Box: {
		const Vector3 d = static_cast<const core::BoxCollision &>(component).GetDimensions();
		if (!IsSize(d.x) || !IsSize(d.y) || !IsSize(d.z))
			return why = "its dimensions are not all positive", nullptr;
		auto box = std::make_unique<btBoxShape>(ToBullet(d * 0.5f));
		// The margin lies inside the box: a thin box needs a thinner one.
		const float thinnest = std::min(d.x, std::min(d.y, d.z)) * 0.5f;
		if (thinnest < 2 * box->getMargin())
			box->setMargin(thinnest * 0.5f);
		return box;
	}
	case Capsule: {
		const auto &capsule = static_cast<const core::CapsuleCollision &>(component);
		const float radius = capsule.GetRadius(), length = capsule.GetLength();
		if (!IsSize(radius) || !std::isfinite(length) || length < 0)
			return why = "its radius is not positive or its length is negative", nullptr;
		return std::make_unique<btCapsuleShape>(radius, length);
	}
	case Sphere: {
		const float radius = static_cast<const core::SphereCollision &>(component).GetRadius();
		if (!IsSize(radius))
			return why = "its radius is not positive", nullptr;
		return std::make_unique<btSphereShape>(radius);
	}
	case Convex:
	case Mesh: {
		const shared_ptr<core::Geometry> geometry =
		    static_cast<const core::GeometryCollision &>(component).GetGeometry();
		if (!geometry || geometry->GetVertexCount() == 0)
			return why = "it has no geometry or the geometry has no vertices", nullptr;
		std::vector<btVector3> points;
		if (!ReadPositions(*geometry, points))
			return why = "a position of its geometry is not a number", nullptr;
		if (kind == Convex || dynamic) {
			if (kind == Mesh)
				warn("A triangle mesh on a dynamic body collides as the hull of its positions");
			return MakeHull(points);
		}
		auto mesh = MakeMesh(*geometry, points, out);
		if (!mesh)
			why = "its geometry has no triangle";
		return mesh;
	}
	case NotAShape: break;
	}
	return why = "it is no collision shape", nullptr;
}

// Inertia of a child of the given mass about the node's origin, kept to its diagonal, which is all
// the library's body takes.
btVector3 ChildInertia(btCollisionShape &shape, float mass, const btTransform &at) {
	btVector3 local(0, 0, 0);
	shape.calculateLocalInertia(mass, local);
	const btMatrix3x3 &r = at.getBasis();
	const btMatrix3x3 rotated = r.scaled(local) * r.transpose();
	const btVector3 &d = at.getOrigin();
	const btScalar d2 = d.length2();
	return {rotated[0][0] + mass * (d2 - d.x() * d.x()), rotated[1][1] + mass * (d2 - d.y() * d.y()),
	        rotated[2][2] + mass * (d2 - d.z() * d.z())};
}

} // namespace

bool IsCollision(const core::Component *component) { return KindOf(component) != NotAShape; }

void BuildShapes(const std::vector<core::Collision *> &components, bool dynamic, const Vector3 &scale,
                 BulletShapes &out) {
	struct Part {
		btCollisionShape *shape;
		btTransform at;
		float mass;
	};
	std::vector<Part> parts;
	for (core::Collision *component : components) {
		const ShapeKind kind = KindOf(component);
		const Matrix4 matrix = component->GetMatrix();
		bool finite = true;
		for (float e : matrix.e)
			finite = finite && std::isfinite(e);
		const char *why = "its matrix is not a number";
		std::unique_ptr<btCollisionShape> shape = finite ? MakeShape(*component, kind, dynamic, out, why) : nullptr;
		if (!shape) {
			warn(format("A %1 is left out of its body: %2")
			         .arg(kind < NotAShape ? shape_names[kind] : "shape")
			         .arg(why)
			         .c_str());
			continue;
		}
		float mass = component->GetMass();
		if (!std::isfinite(mass) || mass < 0) {
			warn("A collision shape's mass is not a positive number: it counts as 0");
			mass = 0;
		}
		parts.push_back({shape.get(), ToBullet(matrix), mass});
		out.owned.push_back(std::move(shape));
	}
	if (parts.empty())
		return;
	const bool scaled = !(scale == Vector3::One) && IsSize(scale.x) && IsSize(scale.y) && IsSize(scale.z);
	// One shape at the node's origin needs no compound around it.
	if (parts.size() == 1 && parts[0].at == btTransform::getIdentity()) {
		out.root = parts[0].shape;
	} else {
		auto compound = std::make_unique<btCompoundShape>(true, int(parts.size()));
		for (const Part &part : parts)
			compound->addChildShape(part.at, part.shape);
		out.root = compound.get();
		out.owned.push_back(std::move(compound));
	}
	if (scaled)
		out.root->setLocalScaling(ToBullet(scale));
	for (const Part &part : parts) {
		out.mass += part.mass;
		// A triangle mesh is never on a body that the simulation turns.
		if (!part.shape->isConcave())
			out.inertia += ChildInertia(*part.shape, part.mass, part.at);
	}
	if (scaled)
		out.inertia *= ToBullet(scale) * ToBullet(scale);
}

} // namespace vx::bullet
