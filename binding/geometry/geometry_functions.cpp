// The geometry area's module functions: core geometry documents, merging, polygonising into an
// iso-surface and the float-volume blur. Fields are checked against their sizes with a product that
// cannot wrap.
#include "binding/geometry/geometry_types.h"
#include "binding/io/io_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/errors.h"
#include "binding/runtime/table_conversion.h"
#include "binding/runtime/unchecked_text.h"
#include "binding/runtime/value_conversion.h"
#include "engine/geometry/geometry_document.h"
#include "engine/geometry/geometry_merge.h"

#include <cinttypes>
#include <cstdio>

namespace vx::binding {

// "Invalid BinaryBlob size: ..." for sizes a, b, c whose float count the blob does not hold,
// raised without a position; the product is exact whatever the sizes.
[[noreturn]] void RaiseBlobSize(lua_State *L, const BinaryBlob &blob, uint64_t a, uint64_t b, uint64_t c) {
	unsigned __int128 product = (unsigned __int128)a * b * c;
	char digits[48];
	char *end = digits + sizeof(digits) - 1, *at = end;
	*at = 0;
	do {
		*--at = char('0' + int(product % 10));
		product /= 10;
	} while (product);
	char text[256];
	std::snprintf(text,
	              sizeof(text),
	              "SWIG_ValueError:Invalid BinaryBlob size: %" PRIu64 " does not match %" PRIu64 " * %" PRIu64
	              " * %" PRIu64 " = %s",
	              blob.GetDataSize(),
	              a,
	              b,
	              c,
	              at);
	lua_pushstring(L, text);
	RaiseTop(L);
}

void CheckField(lua_State *L, const BinaryBlob &field, uint32_t w, uint32_t h, uint32_t d) {
	if (!core::IsoSurfaceFieldFits(field, w, h, d))
		RaiseBlobSize(L, field, uint64_t(w) + 2, uint64_t(h) + 2, uint64_t(d) + 2);
}

namespace {

core::Geometry *Load(const char *path) { return path ? core::LoadCoreGeometry(path) : nullptr; }
bool Save(const char *path, core::Geometry *geometry, DocumentFormat format) {
	return path && geometry && core::SaveCoreGeometry(path, geometry, format);
}
bool SaveByExtension(const char *path, core::Geometry *geometry) { return Save(path, geometry, DocumentFormatUnknown); }

// Nil when the two lists differ in length.
core::Geometry *Merge(const char *name, const array<core::Geometry *> &geometries, const array<Matrix4> &transforms) {
	if (geometries.count() != transforms.count())
		return nullptr;
	return core::GeometryMerge(name, geometries.count(), geometries.data(), transforms.data());
}

void Polygonise(lua_State *L,
                uint32_t w,
                uint32_t h,
                uint32_t d,
                const BinaryBlob &field,
                float isolevel,
                core::IsoSurface &surface,
                const Vector3Arg &scale) {
	CheckField(L, field, w, h, d);
	core::PolygoniseIsoSurface(w, h, d, field, isolevel, surface, scale);
}
void PolygoniseUnscaled(lua_State *L,
                        uint32_t w,
                        uint32_t h,
                        uint32_t d,
                        const BinaryBlob &field,
                        float isolevel,
                        core::IsoSurface &surface) {
	CheckField(L, field, w, h, d);
	core::PolygoniseIsoSurface(w, h, d, field, isolevel, surface);
}

// The blur refuses a short blob itself; from a script that is an error.
void Blur(lua_State *L, BinaryBlob &blob, uint32_t nx, uint32_t ny, uint32_t nz) {
	if (FloatVolumeCount(nx, ny, nz) > blob.GetDataSize() / sizeof(float))
		RaiseBlobSize(L, blob, nx, ny, nz);
	BinaryBlobBlur3d(blob, nx, ny, nz);
}

} // namespace

extern const NamespaceRecord geometry_functions_part;
const NamespaceRecord geometry_functions_part{
    .name = "vx",
    .functions = NamespaceMembers<
        Function<"LoadCoreGeometry", &Load, Owned>,
        FunctionOverloads<"SaveCoreGeometry", Form<&Save>, Form<&SaveByExtension>>,
        Function<"GeometryMerge", &Merge, Owned>,
        FunctionOverloads<
            "vx::core::PolygoniseIsoSurface",
            Form<&Polygonise, Spell<1, "uint">, Spell<2, "uint">, Spell<3, "uint">, Spell<7, "vx::Vector3 const &">>,
            Form<&PolygoniseUnscaled, Spell<1, "uint">, Spell<2, "uint">, Spell<3, "uint">>>,
        Function<"vx::core::IsoSurfaceToCoreGeometry", &core::IsoSurfaceToCoreGeometry>,
        Function<"vx::BinaryBlobBlur3d", &Blur, Spell<2, "uint">, Spell<3, "uint">, Spell<4, "uint">>>::functions,
};

} // namespace vx::binding
