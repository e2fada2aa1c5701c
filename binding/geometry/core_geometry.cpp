// The Lua class CoreGeometry: an editable mesh built, inspected and edited from scripts. Reads past
// an array's end give nil rather than a made-up value.
#include "binding/geometry/geometry_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/table_conversion.h"
#include "binding/runtime/value_conversion.h"

namespace vx::binding {
namespace {

using G = core::Geometry;

// Returns a new copy, which the Owned mark in the class below hands to the script. Changing that
// copy leaves the mesh as it was; SetVertex writes a position back. Indices start at 0, so with
// three vertices 2 is the last valid index and 3 gives nil.
Vector3 *VertexAt(const G &geometry, uint32_t index) {
	return index < geometry.Vertex.count() ? new Vector3(geometry.Vertex[index]) : nullptr;
}
// Tested against the normals' own count, not the vertex count: a mesh can have vertices and no
// normals yet, and then each index gives nil.
Vector3 *VertexNormalAt(const G &geometry, uint32_t index) {
	return index < geometry.VertexNormal.count() ? new Vector3(geometry.VertexNormal[index]) : nullptr;
}
// Colours have their own count too, so a valid vertex index can still give nil here.
Color *RgbAt(const G &geometry, uint32_t index) {
	return index < geometry.VertexColor.count() ? new Color(geometry.VertexColor[index]) : nullptr;
}
// Nil for a slot out of range or never named.
const char *MaterialAt(const G &geometry, int slot) {
	// The null test has to come first, since the second test reads the first character.
	const char *path = geometry.GetMaterial(slot);
	return path && *path ? path : nullptr;
}
// Counts whose storage would pass 2 GiB are refused (false) before they reach the allocator: a
// script's count alone must not be able to exhaust the process.
constexpr uint64_t kMaxArrayBytes = uint64_t(1) << 31;
// The allocator is a template argument, so each instantiation is a plain function that Method can
// bind. Element is only used for its size and is not checked against the array: it must be named
// to match what Allocate stores, or the limit is measured wrongly. For an element of 12 bytes the
// largest count let through is 178,956,970.
template <bool (G::*Allocate)(uint32_t), class Element> bool Bounded(G &geometry, uint32_t count) {
	// The count is widened before the multiplication. In 32 bits, 400,000,000 elements of 12 bytes
	// would wrap from 4,800,000,000 to 505,032,704 and pass the test. A false result can mean
	// either a refused count or a failed allocation.
	return uint64_t(count) * sizeof(Element) <= kMaxArrayBytes && (geometry.*Allocate)(count);
}
bool BoundedUVChannels(G &geometry, uint32_t channels, uint32_t count) {
	// The limit applies to all channels together: with 8-byte elements, 8 channels of 40,000,000
	// come to 2,560,000,000 bytes and are refused, though one such channel would fit.
	return uint64_t(channels) * count * sizeof(Vector2) <= kMaxArrayBytes &&
	       geometry.AllocateUVChannels(channels, count);
}
// The script passes no count: the size comes from the geometry as it stands at the time of the
// call.
bool BoundedPolygonBinding(G &geometry) {
	return uint64_t(geometry.ComputePolygonBindingCount()) * sizeof(uint32_t) <= kMaxArrayBytes &&
	       geometry.AllocatePolygonBinding();
}

// The position from a Vector3 or a table of three numbers.
bool SetVertexFrom(G &geometry, uint32_t index, const Vector3Arg &position) {
	// The index is not tested here; the result of the engine's SetVertex goes back to the script
	// as it is. The other form of the overload takes three numbers and binds the engine's method
	// directly.
	return geometry.SetVertex(index, position);
}
bool SetVertexNormalFrom(G &geometry, uint32_t index, const Vector3Arg &normal) {
	return geometry.SetVertexNormal(index, normal);
}
// The same count that BoundedPolygonBinding measures, so a script can learn the size before it
// allocates.
uint32_t PolygonBindingCount(const G &geometry) { return geometry.ComputePolygonBindingCount(); }

using U1 = Spell<1, "uint">;
using U2 = Spell<2, "uint">;
using Position = Spell<2, "vx::Vector3 const &">;

using CoreGeometryClass =
    Class<G,
          Constructors<Args<>>,
          Method<"SetName", &G::SetName>,
          Method<"AllocateVertex", &Bounded<&G::AllocateVertex, Vector3>, U1>,
          Method<"AllocateVertexNormal", &Bounded<&G::AllocateVertexNormal, Vector3>, U1>,
          Method<"AllocateVertexTangent", &Bounded<&G::AllocateVertexTangent, core::TangentFrame>, U1>,
          Method<"AllocateRgb", &Bounded<&G::AllocateRgb, Color>, U1>,
          Method<"AllocatePolygon", &Bounded<&G::AllocatePolygon, core::Polygon>, U1>,
          Method<"AllocateMaterialTable", &Bounded<&G::AllocateMaterialTable, string>, U1>,
          Method<"AllocateUVChannels", &BoundedUVChannels, U1, U2>,
          Method<"AllocatePolygonBinding", &BoundedPolygonBinding>,
          Method<"ComputePolygonBindingCount", &PolygonBindingCount>,
          Method<"ComputeVertexNormal", &G::ComputeVertexNormal, Defaults<G::DefaultCreaseAngle, false>>,
          Method<"ComputeVertexTangent", &G::ComputeVertexTangent, Defaults<false, false, false>>,
          Method<"ReverseTangentFrame", &G::ReverseTangentFrame>,
          Method<"GetVertexCount", &G::GetVertexCount>,
          Method<"GetPolygonCount", &G::GetPolygonCount>,
          Method<"GetVertexNormalCount", &G::GetVertexNormalCount>,
          Method<"GetVertexTangentCount", &G::GetVertexTangentCount>,
          Method<"GetRgbCount", &G::GetRgbCount, Spell<0, "vx::core::Geometry *">>,
          Method<"GetUVCount", &G::GetUVCount, Spell<0, "vx::core::Geometry *">>,
          Method<"GetVertex", &VertexAt, Owned, U1>,
          Method<"GetVertexNormal", &VertexNormalAt, Owned, U1>,
          Method<"SetRgb", Pick<bool(uint32_t, const array<Color> &)>(&G::SetRgb), U1>,
          Method<"GetRgb", &RgbAt, Owned, U1>,
          Method<"SetUV", Pick<bool(uint32_t, uint32_t, const array<Vector2> &)>(&G::SetUV), U1, U2>,
          Method<"GetUV", &G::GetUV, U1, U2>,
          Method<"SetPolygonVertexCount", &G::SetPolygonVertexCount, U1>,
          Method<"SetPolygonMaterialIndex", &G::SetPolygonMaterialIndex, U1>,
          Method<"SetPolygon", &G::SetPolygon, U1>,
          Method<"GetPolygonVertexCount", &G::GetPolygonVertexCount, U1>,
          Method<"GetPolygonMaterialIndex", &G::GetPolygonMaterialIndex, U1>,
          Method<"SetPolygonBinding", Pick<bool(uint32_t, const array<int> &)>(&G::SetPolygonBinding), U1>,
          Method<"Validate", &G::Validate>,
          Method<"GetMaterialCount", &G::GetMaterialCount>,
          Method<"SetMaterial", &G::SetMaterial, Defaults<false>>,
          Method<"GetMaterial", &MaterialAt>,
          Overloads<"SetVertex",
                    Form<&SetVertexFrom, U1, Position>,
                    Form<Pick<bool(uint32_t, float, float, float)>(&G::SetVertex),
                         U1,
                         Spell<2, "float const">,
                         Spell<3, "float const">,
                         Spell<4, "float const">>>,
          Overloads<"SetVertexNormal",
                    Form<&SetVertexNormalFrom, U1, Position>,
                    Form<Pick<bool(uint32_t, float, float, float)>(&G::SetVertexNormal),
                         U1,
                         Spell<2, "float const">,
                         Spell<3, "float const">,
                         Spell<4, "float const">>>>;

} // namespace

// The only name here that other code can link to; the class and its helpers stay in the unnamed
// namespace.
ClassRecord &core_geometry_class = CoreGeometryClass::record;

} // namespace vx::binding
