/*
 * Runs Geometry::Validate on small meshes and compares its result and its exact log lines with
 * what is expected. The first test spoils a valid triangle in one way per case and checks that
 * validation leaves the binding untouched. The second raises the number of faulty polygons to find
 * where validation gives up. Both drain the recorded log just before validating, so the lines
 * compared come from Validate alone.
 */
#include "engine/geometry/geometry.h"

#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/geometry/mesh_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using vx::core::Geometry;
using vx::test::RecordedLog;
using Lines = std::vector<std::string>;

// The name set here appears in the expected messages. Passing {} gives an empty material table and
// does not fall back to the default list.
void BuildTriangle(Geometry &g, std::initializer_list<const char *> materials = {"m"}) {
	vx::test::BuildMesh(g, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}}}, materials);
	g.SetName("tri");
}

TEST(GeometryValidation, EachCheckLogsItsMessage) {
	RecordedLog log;
	// The spoil member is a plain function pointer, so its lambdas cannot capture. An empty
	// expected list also means that Validate must return true.
	struct Case {
		const char *what;
		void (*spoil)(Geometry &);
		Lines expected;
	};
	const Case cases[] = {
	    {"valid", [](Geometry &) {}, {}},
	    {"empty colour, normal and tangent arrays", [](Geometry &) {}, {}},
	    {"empty material table",
	     [](Geometry &g) {
		     // The polygon still refers to material 0, and an index must be below the count, so 0
		     // fails against a table of 0.
		     Geometry bare;
		     BuildTriangle(bare, {});
		     g = bare;
	     },
	     {"error|Geometry 'tri' error: polygon 0 is referencing material 0 but only 0 materials exist"}},
	    {"material past the table",
	     [](Geometry &g) { g.SetPolygonMaterialIndex(0, 1); },
	     {"error|Geometry 'tri' error: polygon 0 is referencing material 1 but only 1 materials exist"}},
	    {"vertex index equal to the count",
	     [](Geometry &g) { g.PrimitiveBinding[2] = 3; },
	     {"error|Geometry 'tri' error: polygon 0 is referencing vertex 3 but only 3 vertices exist"}},
	    {"binding never allocated",
	     [](Geometry &g) { g.PrimitiveBinding = vx::array<uint32_t>(); },
	     {"error|Geometry 'tri' error: AllocatePolygonBinding() was either not called, or called before the "
	      "geometry polygons were configured"}},
	    {"short arrays",
	     [](Geometry &g) {
		     // The triangle has 3 vertices and 3 corners. Both too few and too many entries are
		     // errors, and one failed check does not stop the next, so all three lines appear in
		     // this order.
		     g.AllocateRgb(2);
		     g.AllocateVertexNormal(4);
		     g.AllocateVertexTangent(1);
	     },
	     {"error|Geometry 'tri' error: expected 3 vertex colors, 2 found",
	      "error|Geometry 'tri' error: expected 3 vertex normals, 4 found",
	      "error|Geometry 'tri' error: expected 3 vertex tangent frames, 1 found"}},
	    {"an empty and a short UV channel",
	     [](Geometry &g) {
		     // Channel 0 keeps its 3 entries and is not reported, so the messages start at channel
		     // 1.
		     g.AllocateUVChannels(3, 3);
		     g.VertexUVSet[1] = vx::core::UVSet();
		     g.VertexUVSet[2].resize(2);
	     },
	     {"error|Geometry 'tri' error: expected 3 UV coordinates in channel 1, 0 found",
	      "error|Geometry 'tri' error: expected 3 UV coordinates in channel 2, 2 found"}},
	    {"a binding longer than the corners is not reported", [](Geometry &g) { g.PrimitiveBinding.resize(5); }, {}},
	};
	for (const Case &c : cases) {
		Geometry g;
		BuildTriangle(g);
		c.spoil(g);
		log.Take();
		Geometry before(g);
		EXPECT_EQ(g.Validate(), c.expected.empty()) << c.what;
		EXPECT_EQ(log.Take(), c.expected) << c.what;
		// Never modified.
		EXPECT_EQ(g.PrimitiveBinding.count(), before.PrimitiveBinding.count()) << c.what;
		// An unallocated binding may have a null data pointer, which memcmp must not be given even
		// for a length of 0.
		if (!g.PrimitiveBinding.empty()) {
			EXPECT_EQ(0, std::memcmp(g.PrimitiveBinding.data(), before.PrimitiveBinding.data(),
			                         g.PrimitiveBinding.count() * sizeof(uint32_t)))
			    << c.what;
		}
	}
}

// The 32nd failed check ends the validation; the 31st does not.
TEST(GeometryValidation, StopsAtTheThirtySecondError) {
	RecordedLog log;
	for (uint32_t polygons : {31u, 32u, 40u}) {
		Geometry g;
		g.SetName("many");
		g.AllocateVertex(3);
		// No material is added, so each polygon gives exactly one error and the polygon count is
		// the error count.
		g.AllocatePolygon(polygons);
		for (uint32_t p = 0; p < polygons; ++p)
			g.SetPolygon(p, 3, 0);
		// The binding is sized from the polygons, so this has to come after their corner counts
		// are set.
		g.AllocatePolygonBinding();
		log.Take();
		EXPECT_FALSE(g.Validate());
		Lines lines = log.Take();
		bool stopped = polygons >= 32;
		// At 32 polygons there are 32 errors plus the closing line, 33 in all, and at 40 the last
		// 8 polygons go unreported. The assertion also guards the access to lines[30] below.
		ASSERT_EQ(lines.size(), stopped ? 33u : 31u) << polygons;
		EXPECT_EQ(lines[30],
		          "error|Geometry 'many' error: polygon 30 is referencing material 0 but only 0 materials exist");
		if (stopped) {
			EXPECT_EQ(lines.back(), "error|Too many errors in geometry 'many', aborting validation");
		}
	}
}

} // namespace
