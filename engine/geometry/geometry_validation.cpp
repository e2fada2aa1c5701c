/*
 * Checks that a geometry's arrays agree in length and that its material and vertex references stay
 * in range. Validate changes nothing in the geometry and logs each mismatch instead of stopping at
 * the first, so one run can show several problems. ValidationLog counts the failures and tells
 * Validate when to give up.
 */
#include "engine/geometry/geometry.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"

namespace vx::core {

namespace {

// Counts the failed checks of one validation and stops it at the 32nd.
class ValidationLog {
public:
	explicit ValidationLog(const string &name) : name(name) {}

	// Logs one failed check; false once the validation must stop.
	bool Fail(const format &message) {
		error(message.c_str());
		// Failures 1 to 31 return true and let the checks go on; the 32nd logs the closing message
		// and returns false.
		if (++errors < 32)
			return true;
		error(format("Too many errors in geometry '%1', aborting validation").arg(name).c_str());
		return false;
	}
	bool Passed() const { return errors == 0; }

private:
	// Held by reference, so the name must outlive the log.
	const string &name;
	uint32_t errors = 0;
};

} // namespace

bool Geometry::Validate() const {
	ValidationLog log(name);
	uint32_t corners = ComputePolygonBindingCount();

	// In this and the later checks, && makes Fail run only once a mismatch is found, and the
	// return is taken only when Fail asks to stop.
	if (corners && PrimitiveBinding.empty() &&
	    !log.Fail(format("Geometry '%1' error: AllocatePolygonBinding() was either not called, or called before the "
	                     "geometry polygons were configured")
	                  .arg(name)))
		return false;

	struct CornerArray {
		uint32_t count;
		const char *what;
	};
	const CornerArray arrays[] = {
	    {VertexColor.count(), "vertex colors"},
	    {VertexNormal.count(), "vertex normals"},
	    {VertexTangentFrame.count(), "vertex tangent frames"},
	};
	// An empty array counts as absent and passes; a filled one needs exactly one entry per corner.
	for (const CornerArray &a : arrays)
		if (a.count && a.count != corners &&
		    !log.Fail(format("Geometry '%1' error: expected %2 %3, %4 found")
		                  .arg(name)
		                  .arg(corners)
		                  .arg(a.what)
		                  .arg(a.count)))
			return false;

	// Unlike the arrays above, a channel that exists but is empty fails as soon as there are
	// corners.
	for (uint32_t c = 0; c < VertexUVSet.size(); ++c) {
		uint32_t count = VertexUVSet[c].count();
		if (count != corners &&
		    !log.Fail(format("Geometry '%1' error: expected %2 UV coordinates in channel %4, %3 found")
		                  .arg(name)
		                  .arg(corners)
		                  .arg(count)
		                  .arg(c)))
			return false;
	}

	for (uint32_t p = 0; p < Primitive.count(); ++p) {
		uint8_t material = Primitive[p].Material;
		// Indices start at 0, so two materials allow 0 and 1, and an empty table fails every
		// polygon.
		if (material >= materials.count() &&
		    !log.Fail(format("Geometry '%1' error: polygon %2 is referencing material %3 but only %4 materials exist")
		                  .arg(name)
		                  .arg(p)
		                  .arg(material)
		                  .arg(materials.count())))
			return false;
	}

	for (uint32_t p = 0; p < Primitive.count(); ++p) {
		const uint32_t *run = GetPolygonBinding(p);
		if (!run)
			continue;
		// Counted per corner: a bad index used by two corners is reported twice.
		for (uint32_t c = 0; c < Primitive[p].Size; ++c)
			if (run[c] >= Vertex.count() &&
			    !log.Fail(format("Geometry '%1' error: polygon %2 is referencing vertex %3 but only %4 vertices exist")
			                  .arg(name)
			                  .arg(p)
			                  .arg(run[c])
			                  .arg(Vertex.count())))
				return false;
	}
	return log.Passed();
}

} // namespace vx::core
