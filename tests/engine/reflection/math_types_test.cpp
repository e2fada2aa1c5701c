/*
 * Checks the registered math types against tables of their sizes, field names, defaults, array
 * types and enumeration names, then sends their values through documents. ExpectRoundTrip writes
 * one value in each document form and reads it back, and SameBytes compares the result bit for
 * bit. The tests share the process registry, which SetUp fills once through RegisterMathTypesOnce.
 * Tests that create objects through a type's factory give them back to the same factory.
 */
#include "engine/reflection/math_types.h"

#include "engine/reflection/container_interface.h"
#include "engine/reflection/serialization.h"
#include "engine/reflection/type.h"
#include "engine/reflection/type_factory.h"
#include "engine/reflection/type_field.h"
#include "engine/reflection/type_method.h"
#include "engine/reflection/type_registry.h"
#include "engine/reflection/type_serializer.h"
#include "tests/engine/document/memory_document.h"
#include "tests/engine/reflection/document_forms.h"
#include "tests/engine/reflection/math_registration.h"
#include "tests/engine/reflection/memory_scope_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vx::test {
namespace {

struct MathTypesTest : ::testing::Test {
	void SetUp() override { RegisterMathTypesOnce(); }
};

// Names come in index order, so comparing the result also fixes the order of the fields, not just
// their presence.
std::vector<std::string> FieldNames(const Type *type) {
	std::vector<std::string> names;
	for (uint32_t i = 0; i < type->GetFieldCount(); ++i)
		names.push_back(type->GetFieldName(i));
	return names;
}

// The names of the fields that have a default.
std::vector<std::string> Defaulted(const Type *type) {
	// A field counts when it has both a default and a comparator; FieldDefaults needs the two
	// together to compare a default with an expected value.
	std::vector<std::string> names;
	for (uint32_t i = 0; i < type->GetFieldCount(); ++i)
		if (type->GetField(i)->HasDefault() && type->GetField(i)->GetComparator() != nullptr)
			names.push_back(type->GetFieldName(i));
	return names;
}

// The first digit is the row and the second the column, with rows running fastest: a 3x4 matrix
// gives m00, m10, m20, m01 and so on to m23, 12 names.
std::vector<std::string> MatrixNames(int rows, int columns) {
	std::vector<std::string> names;
	for (int c = 0; c < columns; ++c)
		for (int r = 0; r < rows; ++r)
			names.push_back("m" + std::to_string(r) + std::to_string(c));
	return names;
}

TEST_F(MathTypesTest, ValueTypes) {
	using Names = std::vector<std::string>;
	// A null array_name says that the type has no registered array; the test then requires the
	// lookup of that array name to fail.
	struct Case {
		const char *name;
		uint64_t size;
		Names fields;
		Names defaulted;
		const char *array_name;
	};
	const Case cases[] = {
	    {"vx::BinaryBlob", sizeof(BinaryBlob), {}, {}, nullptr},
	    {"vx::Color", sizeof(Color), {"r", "g", "b", "a"}, {"a"}, "vx::array<vx::Color>"},
	    {"vx::Vector2", sizeof(Vector2), {"x", "y"}, {}, "vx::array<vx::Vector2>"},
	    {"vx::iVector2", sizeof(iVector2), {"x", "y"}, {}, "vx::array<vx::iVector2>"},
	    {"vx::Vector3", sizeof(Vector3), {"x", "y", "z"}, {}, "vx::array<vx::Vector3>"},
	    {"vx::Vector4", sizeof(Vector4), {"x", "y", "z", "w"}, {"w"}, "vx::array<vx::Vector4>"},
	    {"vx::Matrix3", sizeof(Matrix3), MatrixNames(3, 3), MatrixNames(3, 3), "vx::array<vx::Matrix3>"},
	    {"vx::Matrix4", sizeof(Matrix4), MatrixNames(3, 4), MatrixNames(3, 4), "vx::array<vx::Matrix4>"},
	    {"vx::Matrix44", sizeof(Matrix44), MatrixNames(4, 4), MatrixNames(4, 4), "vx::array<vx::Matrix44>"},
	    {"vx::Quaternion", sizeof(Quaternion), {"x", "y", "z", "w"}, {"w"}, "vx::array<vx::Quaternion>"},
	    {"vx::MinMax", sizeof(MinMax), {"min", "max"}, {"min", "max"}, nullptr},
	    {"vx::OBB", sizeof(OBB), {"position", "rotation", "scale"}, {"position", "rotation", "scale"}, nullptr},
	};
	TypeRegistry &registry = GetTypeRegistry();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const Type *type = registry.FindType(c.name);
		ASSERT_NE(type, nullptr);
		EXPECT_NE(type->GetFactory(), nullptr);
		EXPECT_EQ(type->GetSize(), c.size);
		EXPECT_EQ(FieldNames(type), c.fields);
		EXPECT_EQ(Defaulted(type), c.defaulted);
		if (c.array_name == nullptr) {
			EXPECT_EQ(registry.FindType((std::string("vx::array<") + c.name + ">").c_str()), nullptr);
			continue;
		}
		const Type *array_type = registry.FindType(c.array_name);
		ASSERT_NE(array_type, nullptr);
		// The size of an array object does not depend on its element type, so array<float> serves
		// as the measure for the whole table.
		EXPECT_EQ(array_type->GetSize(), sizeof(array<float>));
		ASSERT_NE(array_type->GetFactory(), nullptr);
		// The object belongs to this test until it is passed to Delete of the same factory.
		void *empty = array_type->GetFactory()->New();
		std::unique_ptr<ContainerReadInterface> elements(array_type->MakeContainerReadInterface(empty));
		ASSERT_TRUE(elements);
		EXPECT_EQ(elements->GetWrappedType(), type);
		EXPECT_EQ(elements->GetSize(), 0u);
		// The view refers to the array, so it goes before the array is deleted.
		elements.reset();
		array_type->GetFactory()->Delete(empty);
	}

	// The template spelling must lead to the very same Type object, not to a second registration;
	// hence the comparison of pointers.
	EXPECT_EQ(registry.FindType("vx::tVector2< float >"), TypeOf<Vector2>());
	EXPECT_EQ(registry.FindType("vx::tVector2< int >"), TypeOf<iVector2>());
	EXPECT_EQ(TypeOf<iVector2>()->GetField("x")->GetType(), TypeOf<int>());
	EXPECT_EQ(TypeOf<OBB>()->GetField("rotation")->GetType(), TypeOf<Matrix3>());
}

TEST_F(MathTypesTest, FieldDefaults) {
	struct Case {
		const Type *type;
		const char *field;
		TypeValue expected;
	};
	// The expected values below are built from the addresses of these constants, so they are
	// declared ahead of the table.
	const float one = 1, zero = 0;
	const Vector3 origin(0, 0, 0), unit(1, 1, 1);
	// In the matrix rows, an element whose two digits are equal lies on the diagonal and defaults
	// to 1, as m11 and m33 do; m03 lies off it and defaults to 0.
	const Case cases[] = {
	    {TypeOf<Color>(), "a", TypeValue(TypeOf<float>(), &one)},
	    {TypeOf<Vector4>(), "w", TypeValue(TypeOf<float>(), &one)},
	    {TypeOf<Quaternion>(), "w", TypeValue(TypeOf<float>(), &one)},
	    {TypeOf<Matrix4>(), "m11", TypeValue(TypeOf<float>(), &one)},
	    {TypeOf<Matrix4>(), "m03", TypeValue(TypeOf<float>(), &zero)},
	    {TypeOf<Matrix44>(), "m33", TypeValue(TypeOf<float>(), &one)},
	    {TypeOf<MinMax>(), "max", TypeValue(TypeOf<Vector3>(), &origin)},
	    {TypeOf<OBB>(), "position", TypeValue(TypeOf<Vector3>(), &origin)},
	    {TypeOf<OBB>(), "scale", TypeValue(TypeOf<Vector3>(), &unit)},
	    {TypeOf<OBB>(), "rotation", TypeValue(TypeOf<Matrix3>(), &Matrix3::Identity)},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.type->GetName() << "." << c.field);
		const TypeField *field = c.type->GetField(c.field);
		ASSERT_NE(field, nullptr);
		ASSERT_NE(field->GetComparator(), nullptr);
		// The types are compared on their own first, so a default of the wrong type is reported as
		// such and not just as an unequal value.
		EXPECT_EQ(field->GetDefault().GetType(), c.expected.GetType());
		EXPECT_TRUE(field->GetComparator()->Equals(field->GetDefault(), c.expected));
	}
}

// Each "mRC" property reads and writes float R*N+C (N the row stride); registration runs column
// by column.
TEST_F(MathTypesTest, MatrixElementProperties) {
	struct Case {
		const Type *type;
		int rows, columns, stride, floats;
	};
	// The stride is the number of floats in a row. Matrix4 has 3 rows of 4, so m12 is float 1*4+2
	// = 6 of its 12.
	const Case cases[] = {
	    {TypeOf<Matrix3>(), 3, 3, 3, 9},
	    {TypeOf<Matrix4>(), 3, 4, 4, 12},
	    {TypeOf<Matrix44>(), 4, 4, 4, 16},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.type->GetName());
		void *matrix = c.type->GetFactory()->New();
		// The matrix is handled as a plain run of floats starting at the object's address, so e[]
		// shows the storage without going through the properties.
		float *e = static_cast<float *>(matrix);
		// Each float holds its own index, so a wrong value read through a property tells which
		// element it came from.
		for (int i = 0; i < c.floats; ++i)
			e[i] = float(i);
		for (int r = 0; r < c.rows; ++r) {
			for (int col = 0; col < c.columns; ++col) {
				const std::string name = "m" + std::to_string(r) + std::to_string(col);
				const TypeField *field = c.type->GetField(name.c_str());
				ASSERT_NE(field, nullptr) << name;
				EXPECT_EQ(field->GetType(), TypeOf<float>());
				EXPECT_EQ(field->GetConstPtr(matrix), nullptr) << "a property, reached through its accessor";
				const TypeValue value = field->Get(matrix);
				EXPECT_EQ(*value.Get<float>(), float(r * c.stride + col)) << name;
				// Adding 100 keeps written values apart from the starting ones, which go no higher
				// than 15: m12 of Matrix4 reads 6 and is then set to 106.
				const float written = 100.f + float(r * c.stride + col);
				EXPECT_TRUE(field->Set(matrix, TypeValue(TypeOf<float>(), &written)));
				EXPECT_EQ(e[r * c.stride + col], written) << name;
				// The default belongs to the field, not to the object, so it is still 1 or 0 after
				// the write just made.
				EXPECT_EQ(*field->GetDefault().Get<float>(), r == col ? 1.f : 0.f) << name;
			}
		}
		c.type->GetFactory()->Delete(matrix);
	}
}

TEST_F(MathTypesTest, BoxFieldsLieAtTheirMembers) {
	// Unlike the matrix elements, these fields are plain members: GetConstPtr gives an address
	// inside the object, which must be that of the member itself.
	OBB box;
	const Type *type = TypeOf<OBB>();
	EXPECT_EQ(type->GetField("position")->GetConstPtr(&box), &box.position);
	EXPECT_EQ(type->GetField("rotation")->GetConstPtr(&box), &box.rotation);
	EXPECT_EQ(type->GetField("scale")->GetConstPtr(&box), &box.scale);
	MinMax bounds;
	// The reflected names differ from the member names: "min" stands for mn and "max" for mx.
	EXPECT_EQ(TypeOf<MinMax>()->GetField("min")->GetConstPtr(&bounds), &bounds.mn);
	EXPECT_EQ(TypeOf<MinMax>()->GetField("max")->GetConstPtr(&bounds), &bounds.mx);
}

TEST_F(MathTypesTest, Enumerations) {
	struct Case {
		const Type *type;
		std::vector<std::pair<std::string, unsigned int>> values;
	};
	// The lists are compared in order, duplicates included. "Default" has to come after "YXZ",
	// since writing 4 picks the first name with that value.
	const Case cases[] = {
	    {TypeOf<math::RotationOrder>(),
	     {{"ZYX", 0}, {"YZX", 1}, {"ZXY", 2}, {"XZY", 3}, {"YXZ", 4}, {"XYZ", 5}, {"XY", 6}, {"Default", 4}}},
	    {TypeOf<math::Axis>(), {{"AxisX", 0}, {"AxisY", 1}, {"AxisZ", 2}, {"AxisNone", 3}}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.type->GetName());
		ASSERT_TRUE(c.type->IsEnum());
		std::vector<std::pair<std::string, unsigned int>> values;
		for (const auto &entry : c.type->GetValues())
			values.emplace_back(entry.key.c_str(), entry.value);
		EXPECT_EQ(values, c.values);
		ASSERT_NE(c.type->GetSerializer(), nullptr);
		EXPECT_EQ(c.type->GetSerializer()->GetSerializedType(), TypeOf<string>());
		EXPECT_NE(c.type->GetEnumCast(), nullptr);
	}
	EXPECT_EQ(TypeOf<math::RotationOrder>()->GetSize(), 1u);
	// The engine's axis enumeration is int-sized: the type's storage follows it.
	EXPECT_EQ(TypeOf<math::Axis>()->GetSize(), sizeof(math::Axis));

	// "Default" reads as 4; 4 writes its first name.
	MemoryScope root;
	root.Set("order", std::string("Default"));
	MemoryDocumentReader reader(root);
	// Starts at ZYX, value 0, so that the 4 found afterwards can only come from the document.
	math::RotationOrder order = math::RotationOrderZYX;
	ASSERT_TRUE(Deserialize(reader, &order, TypeOf<math::RotationOrder>(), nullptr, "order"));
	EXPECT_EQ(order, math::RotationOrderYXZ);
	MemoryDocumentWriter writer;
	ASSERT_TRUE(Serialize(writer, &order, TypeOf<math::RotationOrder>(), nullptr, "order"));
	EXPECT_EQ(*writer.root.Find("order"), MemoryValue(std::string("YXZ")));
}

TEST_F(MathTypesTest, NormalizedMethod) {
	const TypeMethod *method = TypeOf<Vector3>()->GetMethod("Normalized");
	ASSERT_NE(method, nullptr);
	EXPECT_EQ(method->GetReturnType(), TypeOf<Vector3>());
	EXPECT_EQ(method->GetArgumentCount(), 0u);
	// The length is 5, so the result is 3/5 = 0.6 and 4/5 = 0.8.
	const Vector3 v(3, 0, 4);
	TypeValue result;
	// The method takes no arguments, so the argument array is null; the result value starts empty
	// and is filled by the call.
	ASSERT_TRUE(method->Call(&v, 0, nullptr, &result));
	ASSERT_EQ(result.GetType(), TypeOf<Vector3>());
	EXPECT_TRUE(*result.Get<Vector3>() == Vector3(0.6f, 0, 0.8f));
}

TEST_F(MathTypesTest, DefaultComponentsAreLeftOut) {
	struct Case {
		const char *what;
		const Type *type;
		const void *value;
		std::vector<std::string> written;
	};
	const Color red(1, 0, 0, 1);
	// Floats 3, 7 and 11 are the last column of rows 0, 1 and 2, that is m03, m13 and m23. The
	// list of written names holds only if a default-constructed matrix is the identity, since its
	// other nine elements must count as defaults.
	Matrix4 moved;
	moved.e[3] = 5;
	moved.e[7] = -6;
	moved.e[11] = 7;
	const Vector4 point(1, 2, 3, 1);
	// x and z are written although they are 0, because those fields have no default; w is written
	// because 0.75 is not its default of 1.
	const Quaternion turn(0, 0.5f, 0, 0.75f);
	const Case cases[] = {
	    {"red", TypeOf<Color>(), &red, {"r", "g", "b"}},
	    {"identity", TypeOf<Matrix4>(), &Matrix4::Identity, {}},
	    {"translated", TypeOf<Matrix4>(), &moved, {"m03", "m13", "m23"}},
	    {"point", TypeOf<Vector4>(), &point, {"x", "y", "z"}},
	    {"quaternion", TypeOf<Quaternion>(), &turn, {"x", "y", "z", "w"}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		MemoryDocumentWriter writer;
		// With no name given, the fields go straight into the current scope, here the root.
		ASSERT_TRUE(Serialize(writer, c.value, c.type, nullptr, nullptr));
		EXPECT_EQ(ValueNames(writer.root), c.written);
		EXPECT_TRUE(writer.root.children.empty());
	}

	MemoryScope root;
	root.Set("r", 1.f).Set("g", 0.f).Set("b", 0.f);
	MemoryDocumentReader reader(root);
	// The document holds no "a", so the 0.5 set here has to be replaced by the default of 1.
	Color read(0, 0, 0, 0.5f);
	EXPECT_TRUE(Deserialize(reader, &read, TypeOf<Color>(), nullptr, nullptr));
	EXPECT_EQ(read.a, 1.f);
}

// What a typed read starts from: an empty document gives the field defaults.
TEST_F(MathTypesTest, TypedReadsOfAnEmptyScope) {
	MemoryScope root;
	MemoryDocumentReader reader(root);
	const OBB box = TDeserialize<OBB>(reader);
	EXPECT_TRUE(box.position == Vector3(0, 0, 0));
	EXPECT_TRUE(box.scale == Vector3(1, 1, 1));
	EXPECT_TRUE(box.rotation == Matrix3::Identity);
	const MinMax bounds = TDeserialize<MinMax>(reader);
	EXPECT_TRUE(bounds.mn == Vector3(0, 0, 0) && bounds.mx == Vector3(0, 0, 0));
	// x has no registered default, so its 0 comes from the value that TDeserialize starts with,
	// while w does have one.
	const Quaternion q = TDeserialize<Quaternion>(reader);
	EXPECT_EQ(q.w, 1);
	EXPECT_EQ(q.x, 0);
	EXPECT_TRUE(TDeserialize<Matrix3>(reader) == Matrix3::Identity);
}

// Stricter than ==: -0.f and 0.f differ here. It suits types whose bytes are wholly their value,
// with no padding and no pointers.
template <class T> bool SameBytes(const T &a, const T &b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }
// Overload resolution prefers this one for arrays. An array object refers to its elements
// elsewhere, so comparing the object's own bytes would compare addresses; the counts and then the
// elements are compared instead.
template <class T> bool SameBytes(const array<T> &a, const array<T> &b) {
	if (a.count() != b.count())
		return false;
	for (uint32_t i = 0; i < a.count(); ++i)
		if (!SameBytes(a[i], b[i]))
			return false;
	return true;
}

// Writes the value as the content of a scope "held" (or as the value "v" in it, for an
// enumeration) and reads it back into T's start value, in every form. The scope keeps a value at
// its defaults from leaving an empty document, which XML cannot read back.
template <class T> void ExpectRoundTrip(const char *what, const T &value) {
	// A class value writes its fields into the scope and needs no name of its own; an enumeration
	// is a single value and does.
	const char *name = TypeOf<T>()->IsEnum() ? "v" : nullptr;
	for (DocumentForm form : kAllForms) {
		SCOPED_TRACE(testing::Message() << FormName(form) << " " << what);
		DocumentRoundTrip trip(form);
		// A failed ASSERT leaves just this helper, skipping the remaining forms; the calling test
		// goes on with its next value.
		ASSERT_TRUE(trip.Writer().EnterScope("held"));
		ASSERT_TRUE(Serialize(trip.Writer(), &value, TypeOf<T>(), nullptr, name));
		ASSERT_TRUE(trip.Writer().ExitScope());
		IDocumentReader *reader = trip.Reload();
		ASSERT_NE(reader, nullptr);
		ASSERT_TRUE(reader->EnterScope("held"));
		// Reading begins from the type's start value, since parts left out of the document have to
		// come from somewhere.
		T read = SerializationStartValue(TypeTag<T>{});
		EXPECT_TRUE(Deserialize(*reader, &read, TypeOf<T>(), nullptr, name));
		EXPECT_TRUE(SameBytes(read, value));
		// The read must leave the reader in the scope where it began.
		EXPECT_STREQ(reader->GetScopeName().c_str(), "held");
	}
}

// Diagonal elements 0, 5, 10 and 15 become about -0.7, -0.2, 0.3 and 0.8, none of them the default
// of 1, so they are all written. Most tenths have no exact binary form, so the text forms must
// keep enough digits to give back the same bits.
Matrix44 Counting44() {
	Matrix44 m = Matrix44::Identity;
	for (int i = 0; i < 16; ++i)
		m.e[i] = float(i) * 0.1f - 0.7f;
	return m;
}

TEST_F(MathTypesTest, EveryTypeRoundTrips) {
	// Fractions from 1/3 to 1/11, most of them inexact in binary, which puts the same demand on
	// the text forms.
	Matrix3 turned;
	for (int i = 0; i < 9; ++i)
		turned.e[i] = 1.f / float(i + 3);
	Matrix4 placed;
	for (int i = 0; i < 12; ++i)
		placed.e[i] = float(i * i) - 20.5f;
	const OBB box(Vector3(1, 2, 3), Vector3(0.5f, 4, 1), &turned);
	const OBB plain(Vector3(0, 0, 0), Vector3(1, 1, 1));

	ExpectRoundTrip("color", Color(0.1f, 0.2f, 0.3f, 0.4f));
	// Alpha is not given and comes back as the default 1, while red is above 1 and must not be
	// clamped.
	ExpectRoundTrip("opaque color", Color(2, 0, 0));
	ExpectRoundTrip("vector2", Vector2(-1.25f, 1e-7f));
	// The smallest int is spelled as a subtraction because 2147483648 does not fit in an int
	// literal.
	ExpectRoundTrip("ivector2", iVector2(-2147483647 - 1, 2147483647));
	// Covers a value near the top of the float range, a negative zero, whose sign only a byte
	// comparison notices, and a fraction that is inexact in binary.
	ExpectRoundTrip("vector3", Vector3(3.4e38f, -0.f, 1.f / 3));
	ExpectRoundTrip("vector4", Vector4(1, 2, 3, -4));
	ExpectRoundTrip("matrix3", turned);
	ExpectRoundTrip("identity matrix3", Matrix3::Identity);
	ExpectRoundTrip("matrix4", placed);
	ExpectRoundTrip("matrix44", Counting44());
	ExpectRoundTrip("quaternion", Quaternion(0.1f, -0.2f, 0.3f, 0.9f));
	ExpectRoundTrip("minmax", MinMax(Vector3(-1, -2, -3), Vector3(4, 5, 6)));
	ExpectRoundTrip("obb", box);
	ExpectRoundTrip("default obb", plain);
	ExpectRoundTrip("rotation order", math::RotationOrderXY);
	ExpectRoundTrip("axis", math::AxisZ);

	array<Color> colors;
	colors.allocate(2);
	// This element has the default alpha, so its slot leaves "a" out, while the next one writes
	// 0.5. The read has to treat the elements of one array separately.
	colors[0] = Color(1, 0, 0);
	colors[1] = Color(0, 1, 0, 0.5f);
	ExpectRoundTrip("colors", colors);
	array<Vector2> points;
	points.allocate(1);
	points[0] = Vector2(3, 4);
	ExpectRoundTrip("vector2s", points);
	array<iVector2> pixels;
	pixels.allocate(2);
	pixels[1] = iVector2(-5, 6);
	ExpectRoundTrip("ivector2s", pixels);
	array<Vector3> positions;
	positions.allocate(3);
	positions[2] = Vector3(7, 8, 9);
	ExpectRoundTrip("vector3s", positions);
	array<Vector4> planes;
	planes.allocate(1);
	planes[0] = Vector4(1, 0, 0, -2);
	ExpectRoundTrip("vector4s", planes);
	array<Matrix3> rotations;
	rotations.allocate(2);
	rotations[0] = turned;
	ExpectRoundTrip("matrix3s", rotations);
	array<Matrix4> transforms;
	transforms.allocate(2);
	// An element wholly at its defaults writes no fields, but it must still take up its place in
	// the array so that `placed` stays at index 1.
	transforms[0] = Matrix4::Identity;
	transforms[1] = placed;
	ExpectRoundTrip("matrix4s", transforms);
	array<Matrix44> projections;
	projections.allocate(1);
	projections[0] = Counting44();
	ExpectRoundTrip("matrix44s", projections);
	array<Quaternion> turns;
	turns.allocate(2);
	turns[1] = Quaternion(0, 0, 1, 0);
	ExpectRoundTrip("quaternions", turns);
	// An array without elements leaves "held" empty, and reading that must give a count of 0.
	ExpectRoundTrip("empty vector3s", array<Vector3>());
}

// The typed helpers write and read with the registered types, in every form.
TEST_F(MathTypesTest, TypedHelpersRoundTrip) {
	Matrix3 turned;
	turned.e[1] = 0.5f;
	const OBB box(Vector3(1, 2, 3), Vector3(2, 2, 2), &turned);
	for (DocumentForm form : kAllForms) {
		SCOPED_TRACE(FormName(form));
		DocumentRoundTrip trip(form);
		IDocumentWriter &writer = trip.Writer();
		// Each value gets a scope of its own, because the types share field names such as x and y.
		// ASSERT returns without a value, so it needs a lambda that returns nothing; the outcome
		// of the write is checked inside.
		const auto scoped = [&](const char *name, auto write) {
			ASSERT_TRUE(writer.EnterScope(name));
			EXPECT_TRUE(write());
			ASSERT_TRUE(writer.ExitScope());
		};
		scoped("v2", [&] { return TSerialize(writer, Vector2(1, 2)); });
		scoped("v3", [&] { return TSerialize(writer, Vector3(1, 2, 3)); });
		scoped("v4", [&] { return TSerialize(writer, Vector4(1, 2, 3, 4)); });
		scoped("q", [&] { return TSerialize(writer, Quaternion(0, 1, 0, 0)); });
		scoped("m3", [&] { return TSerialize(writer, turned); });
		scoped("m4", [&] { return TSerialize(writer, Matrix4(turned)); });
		scoped("m44", [&] { return TSerialize(writer, Counting44()); });
		scoped("box", [&] { return TSerialize(writer, MinMax(Vector3(-1, -1, -1), Vector3(1, 1, 1))); });
		scoped("obb", [&] { return TSerialize(writer, box); });
		IDocumentReader *reader = trip.Reload();
		ASSERT_NE(reader, nullptr);

		// Scopes are found by name: this order differs from the order of writing, and v4, written
		// third, is read last. Each scope is left before the next is entered, since they are
		// siblings under the root.
		ASSERT_TRUE(reader->EnterScope("q"));
		const Quaternion q = TDeserialize<Quaternion>(*reader);
		EXPECT_TRUE(q.x == 0 && q.y == 1 && q.z == 0 && q.w == 0) << "w is written when it is not 1";
		reader->ExitScope();
		ASSERT_TRUE(reader->EnterScope("m3"));
		EXPECT_TRUE(TDeserialize<Matrix3>(*reader) == turned);
		reader->ExitScope();
		ASSERT_TRUE(reader->EnterScope("box"));
		EXPECT_TRUE(TDeserialize<MinMax>(*reader) == MinMax(Vector3(-1, -1, -1), Vector3(1, 1, 1)));
		reader->ExitScope();
		ASSERT_TRUE(reader->EnterScope("obb"));
		EXPECT_TRUE(SameBytes(TDeserialize<OBB>(*reader), box));
		reader->ExitScope();
		ASSERT_TRUE(reader->EnterScope("m44"));
		EXPECT_TRUE(SameBytes(TDeserialize<Matrix44>(*reader), Counting44()));
		reader->ExitScope();
		ASSERT_TRUE(reader->EnterScope("v4"));
		EXPECT_TRUE(SameBytes(TDeserialize<Vector4>(*reader), Vector4(1, 2, 3, 4)));
		reader->ExitScope();
	}
}

} // namespace
} // namespace vx::test
