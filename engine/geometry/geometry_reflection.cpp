/*
 * Describes the geometry and material structures to a TypeRegistry, so that their fields can be
 * reached by name and carry declared defaults. Registration climbs from element types to the
 * arrays of them, and then to the Geometry that holds those arrays. A second entry point attaches
 * serializers to the Geometry and Material entries, so it has to run after the first.
 */
#include "engine/geometry/geometry_reflection.h"

#include "engine/geometry/geometry_document.h"
#include "engine/geometry/material_document.h"
#include "engine/geometry/uv_set_list_interface.h"
#include "engine/picture/picture_type.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/math_types.h"
#include "engine/reflection/type_registration.h"
#include "engine/renderer/shader_language/shader_type.h"

namespace vx::core {
namespace {

// One weight byte or bone index of a skin, copied out and stored back.
template <class V, V GeometrySkin::*member> struct SkinPart {
	V Get(const GeometrySkin &skin) const { return skin.*member; }
	void Set(GeometrySkin &skin, const V &value) const { skin.*member = value; }
};

using GeometryFlag = BitsetAccessor<Geometry, uint32_t, &Geometry::flags>;

// The default weights are 255, 0, 0, 0, which puts the whole influence on bone0. They are the
// registry's defaults and not the member initializers, which are 0 for all four weights. The bone
// indices are declared without a default.
void RegisterSkin(TypeRegistry &registry) {
	ReflectValue<GeometrySkin>(registry)
	    .AccessorProperty<uint8_t>("w0", SkinPart<uint8_t, &GeometrySkin::w0>{}, uint8_t(255))
	    .AccessorProperty<uint8_t>("w1", SkinPart<uint8_t, &GeometrySkin::w1>{}, uint8_t(0))
	    .AccessorProperty<uint8_t>("w2", SkinPart<uint8_t, &GeometrySkin::w2>{}, uint8_t(0))
	    .AccessorProperty<uint8_t>("w3", SkinPart<uint8_t, &GeometrySkin::w3>{}, uint8_t(0))
	    .AccessorProperty<uint16_t>("bone0", SkinPart<uint16_t, &GeometrySkin::bone0>{})
	    .AccessorProperty<uint16_t>("bone1", SkinPart<uint16_t, &GeometrySkin::bone1>{})
	    .AccessorProperty<uint16_t>("bone2", SkinPart<uint16_t, &GeometrySkin::bone2>{})
	    .AccessorProperty<uint16_t>("bone3", SkinPart<uint16_t, &GeometrySkin::bone3>{});
	RegisterArrayType<GeometrySkin>(registry);
}

void RegisterGeometry(TypeRegistry &registry) {
	// Fields given an empty array or string as default are the optional ones; Vertex, Primitive,
	// PrimitiveBinding and VertexUVSet declare none. Each Hint belongs to the field just before
	// it, so its place in the chain matters. The two Null properties are single bits of
	// Geometry::flags, which a member pointer cannot name, hence the accessor.
	ReflectClass<Geometry>(registry)
	    .Field("Vertex", &Geometry::Vertex)
	    .Field("Primitive", &Geometry::Primitive)
	    .Field("PrimitiveBinding", &Geometry::PrimitiveBinding)
	    .Field("PrimitiveNormal", &Geometry::PrimitiveNormal, array<Vector3>())
	    .Field("PrimitiveTangentFrame", &Geometry::PrimitiveTangentFrame, array<TangentFrame>())
	    .Field("VertexNormal", &Geometry::VertexNormal, array<Vector3>())
	    .Field("VertexTangentFrame", &Geometry::VertexTangentFrame, array<TangentFrame>())
	    .Field("VertexColor", &Geometry::VertexColor, array<Color>())
	    .Field("VertexUVSet", &Geometry::VertexUVSet)
	    .Field("VertexSkin", &Geometry::VertexSkin, array<GeometrySkin>())
	    .Field("BoneName", &Geometry::BoneName, array<string>())
	    .Field("BoneBindPose", &Geometry::BoneBindPose, array<Matrix4>())
	    .Field("LodProxy", &Geometry::LodProxy, string())
	    .Hint("geometry")
	    .Field("LodDistance", &Geometry::LodDistance, 100.f)
	    .AccessorProperty<bool>("LodProxyNull", GeometryFlag{Geometry::LodProxyNull}, false)
	    .Field("ShadowProxy", &Geometry::ShadowProxy, string())
	    .Hint("geometry")
	    .AccessorProperty<bool>("ShadowProxyNull", GeometryFlag{Geometry::ShadowProxyNull}, false);
	RegisterSharedPtrType<Geometry>(registry);
}

} // namespace

void RegisterGeometryTypes(TypeRegistry &registry) {
	ReflectValue<TangentFrame>(registry).Field("T", &TangentFrame::T).Field("B", &TangentFrame::B);
	RegisterArrayType<TangentFrame>(registry);

	RegisterPictureType(registry);

	ReflectClass<Material>(registry).Field("Shader", &Material::shader, string()).Hint("file");

	// Only Size and Material are exposed. The binding offset stays out of reflection, so a polygon
	// filled in through its properties has no binding until one is set elsewhere.
	ReflectValue<Polygon>(registry)
	    .Field("Size", &Polygon::Size, uint8_t(3))
	    .Field("Material", &Polygon::Material, uint8_t(0));
	RegisterArrayType<Polygon>(registry);
	// UVSet derives from array<Vector2>, so the factory is handed that array type for the
	// elements. The lookup happens right here, which means array<Vector2> must already be
	// registered at this point.
	RegisterType<array_list<UVSet>>(registry)->SetContainerInterfaceFactory(
	    new UVSetListInterfaceFactory(registry.GetType(TypeNameOf<array<Vector2>>())));
	RegisterSkin(registry);
	RegisterGeometry(registry);

	RegisterShaderTypes(registry);
}

void RegisterGeometrySerializers(TypeRegistry &registry) {
	// The results of GetType are used without a check, so both types must be in the registry by
	// now.
	registry.GetType(TypeNameOf<Geometry>())->SetSerializer(new GeometryTypeSerializer);
	registry.GetType(TypeNameOf<Material>())->SetSerializer(new MaterialTypeSerializer);
}

} // namespace vx::core
