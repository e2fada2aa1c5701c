/*
 * Moves oriented boxes by a matrix and converts them to and from axis-aligned boxes.
 */
#include "engine/math/oriented_box.h"

#include "engine/math/matrix4.h"

namespace vx {

void OBB::Transform(const Matrix4 &m) {
	const Matrix3 r(m);
	position = position * m;
	// r stands on the left so that it acts after the box's own rotation.
	rotation = r * rotation;
}

OBB OBB::Transformed(const Matrix4 &m) const {
	OBB out(*this);
	out.Transform(m);
	return out;
}

OBB OBBFromMinMax(const MinMax &box) { return OBB((box.mn + box.mx) * 0.5f, box.mx - box.mn); }

MinMax MinMaxFromOBB(const OBB &obb) {
	// Four corner offsets suffice: the other four are their negatives.
	const Vector3 h = obb.scale * 0.5f;
	const Vector3 offsets[4] = {
	    obb.rotation * Vector3(h.x, h.y, h.z),
	    obb.rotation * Vector3(-h.x, h.y, h.z),
	    obb.rotation * Vector3(h.x, -h.y, h.z),
	    obb.rotation * Vector3(h.x, h.y, -h.z),
	};
	Vector3 extent;
	// Absolute values cover the negated corners too: offsets (3, -1, 0) and (-2, 2, 0) give extent
	// (3, 2, 0).
	for (const Vector3 &o : offsets)
		extent = Vector3::Maximum(extent, o.Abs());
	return {obb.position - extent, obb.position + extent};
}

} // namespace vx
