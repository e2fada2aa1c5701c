/*
 * Checks what the type registry reports about the geometry types: field names and order, sizes,
 * defaults, containers, enum values and serializers. The fixture registers the types once, and the
 * tests then look them up by their registered name strings and act on real Geometry objects
 * through the Type, TypeField and container interfaces. Writes made through reflection are read
 * back from the C++ members, and the other way round, so a wrong offset or a wrong element type
 * shows up as a mismatch. Types are compared by pointer, which relies on the registry handing out
 * one Type object per name.
 */
#include "engine/geometry/geometry_reflection.h"
#include "engine/reflection/container_interface.h"
#include "engine/reflection/enum_cast.h"
#include "engine/reflection/serialization.h"
#include "engine/reflection/shared_ptr_accessor.h"
#include "engine/reflection/type.h"
#include "engine/reflection/type_field.h"
#include "engine/reflection/type_serializer.h"
#include "engine/reflection/type_value.h"

#include "tests/engine/document/memory_document.h"
#include "tests/engine/geometry/geometry_document_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vx::Type;
using vx::TypeValue;
using vx::Vector2;
using vx::Vector3;
using vx::core::Geometry;

class GeometryReflection : public ::testing::Test {
protected:
	// GoogleTest runs this once before the first test of the suite, so the lookups in the test
	// bodies find the types registered whichever test is run alone.
	static void SetUpTestSuite() { vx::test::RegisterCoreDocumentTypesOnce(); }

	static const Type *Named(const char *name) { return vx::GetTypeRegistry().GetType(name); }
	static std::vector<std::string> FieldNames(const Type *type) {
		std::vector<std::string> names;
		for (uint32_t i = 0; i < type->GetFieldCount(); ++i)
			names.push_back(type->GetFieldName(i));
		return names;
	}
	// A missing field or a missing default records a failure and yields T(), so the test goes on
	// to its other checks instead of dereferencing null. T has to be the field's own C++ type,
	// since the stored default is read as that type.
	template <class T> static T DefaultOf(const char *type, const char *field) {
		const vx::TypeField *f = Named(type)->GetField(field);
		EXPECT_NE(f, nullptr) << field;
		EXPECT_TRUE(f && f->HasDefault()) << field;
		return f && f->HasDefault() ? *f->GetDefault().Get<const T>() : T();
	}
};

TEST_F(GeometryReflection, TypesCarryTheirFieldsInOrder) {
	// Vector equality also compares positions, so adding, renaming or moving a reflected field
	// must be matched here.
	EXPECT_EQ(FieldNames(Named("vx::core::Geometry")),
	          (std::vector<std::string>{"Vertex", "Primitive", "PrimitiveBinding", "PrimitiveNormal",
	                                    "PrimitiveTangentFrame", "VertexNormal", "VertexTangentFrame", "VertexColor",
	                                    "VertexUVSet", "VertexSkin", "BoneName", "BoneBindPose", "LodProxy",
	                                    "LodDistance", "LodProxyNull", "ShadowProxy", "ShadowProxyNull"}));
	EXPECT_EQ(FieldNames(Named("vx::core::Polygon")), (std::vector<std::string>{"Size", "Material"}));
	EXPECT_EQ(FieldNames(Named("vx::core::TangentFrame")), (std::vector<std::string>{"T", "B"}));
	EXPECT_EQ(FieldNames(Named("vx::core::GeometrySkin")),
	          (std::vector<std::string>{"w0", "w1", "w2", "w3", "bone0", "bone1", "bone2", "bone3"}));
	EXPECT_EQ(FieldNames(Named("vx::core::Material")), std::vector<std::string>{"Shader"});
	EXPECT_STREQ(Named("vx::core::Material")->GetField("Shader")->GetHint(), "file");
	EXPECT_STREQ(Named("vx::core::Geometry")->GetField("LodProxy")->GetHint(), "geometry");
	EXPECT_STREQ(Named("vx::core::Geometry")->GetField("Vertex")->GetTypeName(), "vx::array<vx::Vector3>");

	// The sizes follow from the layouts. A TangentFrame is two vectors of three floats, 2 * 12 =
	// 24, and a GeometrySkin is four one-byte weights and four two-byte bone indices, 4 + 8 = 12.
	// The arrays are 16 bytes whatever their element, because the elements live outside the array
	// object.
	struct Size {
		const char *type;
		uint64_t size;
	};
	for (const Size &s : {Size{"vx::core::TangentFrame", 24}, Size{"vx::array<vx::core::TangentFrame>", 16},
	                      Size{"vx::core::Polygon", 16}, Size{"vx::array<vx::core::Polygon>", 16},
	                      Size{"vx::array_list<vx::core::UVSet>", 32}, Size{"vx::core::GeometrySkin", 12},
	                      Size{"vx::array<vx::core::GeometrySkin>", 16}, Size{"vx::core::sGeometry", 8},
	                      Size{"vx::core::ShaderType", 1}})
		EXPECT_EQ(Named(s.type)->GetSize(), s.size) << s.type;
	EXPECT_EQ(Named("vx::core::Geometry")->GetFactory(), nullptr);
	EXPECT_EQ(Named("vx::core::Material")->GetFactory(), nullptr);
	EXPECT_TRUE(Named("vx::Picture")->Inherits(Named("vx::shared_object")));
	EXPECT_EQ(Named("vx::core::sGeometry")->GetSharedPtrAccessor()->GetType(), Named("vx::core::Geometry"));
}

TEST_F(GeometryReflection, DefaultsAndComparators) {
	EXPECT_EQ((DefaultOf<uint8_t>("vx::core::Polygon", "Size")), 3);
	EXPECT_EQ((DefaultOf<uint8_t>("vx::core::Polygon", "Material")), 0);
	// By default the first weight holds the full byte range and the last holds nothing, while the
	// bone index has no default at all.
	EXPECT_EQ((DefaultOf<uint8_t>("vx::core::GeometrySkin", "w0")), 255);
	EXPECT_EQ((DefaultOf<uint8_t>("vx::core::GeometrySkin", "w3")), 0);
	EXPECT_FALSE(Named("vx::core::GeometrySkin")->GetField("bone0")->HasDefault());
	EXPECT_EQ((DefaultOf<float>("vx::core::Geometry", "LodDistance")), 100.f);
	EXPECT_FALSE(Named("vx::core::Geometry")->GetField("Vertex")->HasDefault());

	// An array equals its empty default only while it owns no storage.
	const vx::TypeField *normals = Named("vx::core::Geometry")->GetField("VertexNormal");
	Geometry g;
	EXPECT_TRUE(normals->IsDefault(&g));
	g.AllocateVertexNormal(1);
	EXPECT_FALSE(normals->IsDefault(&g));
	const vx::TypeField *distance = Named("vx::core::Geometry")->GetField("LodDistance");
	// This holds only while a newly made Geometry starts with the same LodDistance as the
	// reflected default of 100. If one is changed without the other, an untouched object would no
	// longer count as default.
	EXPECT_TRUE(distance->IsDefault(&g));
	g.LodDistance = 50;
	EXPECT_FALSE(distance->IsDefault(&g));
}

TEST_F(GeometryReflection, FlagPropertiesReadAndWriteOneBit) {
	const Type *type = Named("vx::core::Geometry");
	const Type *boolean = Named("bool");
	struct Case {
		uint32_t flags;
		bool lod, shadow;
	};
	// The two properties are views of single bits in flags: 2 for LodProxyNull and 4 for
	// ShadowProxyNull. With 6 both bits are set, so both read true.
	for (const Case &c : {Case{0, false, false}, Case{2, true, false}, Case{4, false, true}, Case{6, true, true}}) {
		Geometry g;
		g.flags = c.flags;
		EXPECT_EQ(*type->GetField("LodProxyNull")->Get(&g).Get<bool>(), c.lod) << c.flags;
		EXPECT_EQ(*type->GetField("ShadowProxyNull")->Get(&g).Get<bool>(), c.shadow) << c.flags;
	}
	Geometry g;
	// Bit 8 belongs to neither property and must survive both writes. The value goes from 10 to 14
	// when the shadow bit is set, then to 12 when the LOD bit is cleared.
	g.flags = 2 | 8;
	const bool yes = true, no = false;
	ASSERT_TRUE(type->GetField("ShadowProxyNull")->Set(&g, TypeValue(boolean, &yes)));
	EXPECT_EQ(g.flags, 2u | 4u | 8u);
	ASSERT_TRUE(type->GetField("LodProxyNull")->Set(&g, TypeValue(boolean, &no)));
	EXPECT_EQ(g.flags, 4u | 8u);
	// A property computed from a bit has no bool in memory to point at, so it gives null, while a
	// plain member gives its address. Callers must use Get and Set for such properties.
	EXPECT_EQ(type->GetField("LodProxyNull")->GetPtr(&g), nullptr);
	EXPECT_EQ(type->GetField("Vertex")->GetPtr(&g), &g.Vertex);

	// The initialiser fills the four weights first and then the four bones, so bone2 is 30.
	vx::core::GeometrySkin skin{1, 2, 3, 4, 10, 20, 30, 40};
	const vx::TypeField *bone2 = Named("vx::core::GeometrySkin")->GetField("bone2");
	EXPECT_EQ(*bone2->Get(&skin).Get<uint16_t>(), 30);
	// The largest 16-bit value shows that the setter keeps both bytes, and bone1 still being 20
	// shows that the neighbour below was not touched.
	const uint16_t bone = 65535;
	ASSERT_TRUE(bone2->Set(&skin, TypeValue(Named("unsigned short"), &bone)));
	EXPECT_EQ(skin.bone2, 65535);
	EXPECT_EQ(skin.bone1, 20);
}

TEST_F(GeometryReflection, ArrayInterfacesCheckIndexAndType) {
	Geometry g;
	const Type *polygons = Named("vx::array<vx::core::Polygon>");
	std::unique_ptr<vx::ContainerWriteInterface> write(polygons->MakeContainerWriteInterface(&g.Primitive));
	ASSERT_NE(write, nullptr);
	// Reserve on this interface changes the element count, not just the capacity. The new polygons
	// are zeroed and do not take the reflected defaults, so Size is 0 here and not 3.
	ASSERT_TRUE(write->Reserve(3));
	ASSERT_EQ(g.Primitive.count(), 3u);
	for (const vx::core::Polygon &p : g.Primitive) {
		EXPECT_EQ(p.Size, 0);
		EXPECT_EQ(p.Material, 0);
		EXPECT_FALSE(p.HasBinding());
	}
	vx::core::Polygon quad;
	quad.Size = 4;
	quad.Material = 2;
	EXPECT_TRUE(write->Set(2, TypeValue(Named("vx::core::Polygon"), &quad)));
	EXPECT_EQ(g.Primitive[2].Size, 4);
	// The index equals the count, so it is the first one out of range. The value has the right
	// type, which leaves the index as the sole reason for the refusal.
	EXPECT_FALSE(write->Set(3, TypeValue(Named("vx::core::Polygon"), &quad)));
	const Vector3 v(1, 2, 3);
	// Here the index is valid and the type is wrong. The refused write must leave the element as
	// it was, hence the check of Size afterwards.
	EXPECT_FALSE(write->Set(0, TypeValue(Named("vx::Vector3"), &v)));
	EXPECT_EQ(g.Primitive[0].Size, 0);
	EXPECT_EQ(write->GetPtr(3), nullptr);

	std::unique_ptr<vx::ContainerReadInterface> read(polygons->MakeContainerReadInterface(&g.Primitive));
	EXPECT_EQ(read->GetSize(), 3u);
	EXPECT_EQ(read->Get(2).Get<vx::core::Polygon>()->Material, 2);
	EXPECT_TRUE(read->Get(3).IsEmpty());
	// The largest 32-bit index must also be refused, which would catch a bounds check that adds
	// one to the index and wraps to 0.
	EXPECT_EQ(read->GetPtr(0xFFFFFFFFu), nullptr);

	for (const char *name : {"vx::array<vx::core::TangentFrame>", "vx::array<vx::core::GeometrySkin>"}) {
		EXPECT_TRUE(Named(name)->IsContainer()) << name;
	}
}

TEST_F(GeometryReflection, UVSetsAreReachedByIndex) {
	Geometry g;
	const Type *list_type = Named("vx::array_list<vx::core::UVSet>");
	ASSERT_TRUE(list_type->IsContainer());
	std::unique_ptr<vx::ContainerWriteInterface> write(list_type->MakeContainerWriteInterface(&g.VertexUVSet));
	// The list holds UVSet objects, but the interface presents each as its base, the plain Vector2
	// array. Values passed to Set, and pointers taken from GetPtr, are therefore of that array
	// type.
	EXPECT_EQ(write->GetWrappedType(), Named("vx::array<vx::Vector2>"));
	ASSERT_TRUE(write->Reserve(3));
	EXPECT_EQ(g.GetUVCount(), 3u);
	vx::array<Vector2> uvs;
	uvs.allocate(2);
	uvs[0] = Vector2(1, 2);
	uvs[1] = Vector2(3, 4);
	EXPECT_TRUE(write->Set(1, TypeValue(Named("vx::array<vx::Vector2>"), &uvs)));
	EXPECT_EQ(g.GetUV(1, 1), Vector2(3, 4));
	EXPECT_FALSE(write->Set(3, TypeValue(Named("vx::array<vx::Vector2>"), &uvs)));
	// A single Vector2 is the element of a channel, one level too deep for this list, so it is
	// refused even at a valid index.
	const Vector2 one(5, 6);
	EXPECT_FALSE(write->Set(0, TypeValue(Named("vx::Vector2"), &one)));
	EXPECT_EQ(write->GetPtr(1), static_cast<vx::array<Vector2> *>(&g.VertexUVSet[1]));
	EXPECT_EQ(write->GetPtr(3), nullptr);

	std::unique_ptr<vx::ContainerReadInterface> read(list_type->MakeContainerReadInterface(&g.VertexUVSet));
	EXPECT_EQ(read->GetSize(), 3u);
	TypeValue copy = read->Get(1);
	ASSERT_EQ(copy.GetType(), Named("vx::array<vx::Vector2>"));
	EXPECT_EQ(copy.Get<vx::array<Vector2>>()->count(), 2u);
	// Different storage shows that Get hands out a deep copy. Changing it leaves the geometry
	// alone, whereas GetPtr above reaches the live channel.
	EXPECT_NE(copy.Get<vx::array<Vector2>>()->data(), g.VertexUVSet[1].data());
	EXPECT_TRUE(read->Get(3).IsEmpty());

	// Shrinking keeps the first sets.
	ASSERT_TRUE(write->Reserve(2));
	EXPECT_EQ(g.GetUVCount(), 2u);
	// The first argument is the channel and the second the entry, so this reads the first
	// coordinate of the channel written earlier.
	EXPECT_EQ(g.GetUV(1, 0), Vector2(1, 2));
	ASSERT_TRUE(write->Reserve(0));
	EXPECT_EQ(g.GetUVCount(), 0u);

	// The list type copies deeply.
	g.AllocateUVChannels(2, 4);
	TypeValue whole(list_type, &g.VertexUVSet);
	const auto &copied = *whole.Get<vx::array_list<vx::core::UVSet>>();
	ASSERT_EQ(copied.size(), 2u);
	EXPECT_EQ(copied[1].count(), 4u);
	EXPECT_NE(copied[1].data(), g.VertexUVSet[1].data());
}

TEST_F(GeometryReflection, ShaderTypeNamesItsValues) {
	const Type *type = Named("vx::core::ShaderType");
	ASSERT_TRUE(type->IsEnum());
	// The position in this list is the numeric value, so tex2D is 9 and texShadow is 12.
	// Reordering it changes what the integer casts give, and renaming an entry changes the text
	// written to documents.
	const char *names[] = {"none", "int",  "uint",  "float", "vec2",    "vec3",     "vec4",
	                       "mat3", "mat4", "tex2D", "tex3D", "texCube", "texShadow"};
	EXPECT_EQ(type->GetValues().size(), 13u);
	for (unsigned int i = 0; i < 13; ++i) {
		EXPECT_STREQ(type->GetValues().at(i).key.c_str(), names[i]);
		EXPECT_EQ(type->GetValues().at(i).value, i);
	}
	vx::test::MemoryDocumentWriter writer;
	const vx::core::ShaderType texture = vx::core::ShaderTexture2D;
	ASSERT_TRUE(vx::Serialize(writer, &texture, type, nullptr, "t"));
	EXPECT_EQ(std::get<std::string>(*writer.root.Find("t")), "tex2D");
	EXPECT_EQ(type->GetSerializer()->GetSerializedType(), Named("vx::string"));
	const TypeValue cast = type->GetEnumCast()->FromInt(12);
	ASSERT_EQ(cast.GetType(), type);
	EXPECT_EQ(*cast.Get<vx::core::ShaderType>(), vx::core::ShaderTextureShadow);
	EXPECT_EQ(type->GetEnumCast()->ToInt(TypeValue(type, &texture)), 9);
	// 13 is the first value past the last name. With no name to write, serialization must fail and
	// leave no entry behind.
	const uint8_t outside = 13;
	EXPECT_FALSE(vx::Serialize(writer, &outside, type, nullptr, "u"));
	EXPECT_EQ(writer.root.Find("u"), nullptr);
}

TEST_F(GeometryReflection, WholeGeometriesGoToTheDocumentSerializer) {
	Geometry g;
	g.AllocateVertex(1);
	g.LodDistance = 3;
	vx::test::MemoryDocumentWriter writer;
	// The geometry's own serializer takes over here: the root gets one child named "Geometry" and
	// no loose values, although no name was passed.
	ASSERT_TRUE(vx::Serialize(writer, &g, Named("vx::core::Geometry"), nullptr, nullptr));
	ASSERT_EQ(writer.root.children.size(), 1u);
	EXPECT_EQ(writer.root.children[0]->name, "Geometry");
	EXPECT_TRUE(writer.root.values.empty());
	EXPECT_NE(Named("vx::core::Material")->GetSerializer(), nullptr);
	// Unlike the enum, which reports a string as its stored form, a geometry has no single type
	// that stands for it in a document.
	EXPECT_EQ(Named("vx::core::Geometry")->GetSerializer()->GetSerializedType(), nullptr);
}

} // namespace
