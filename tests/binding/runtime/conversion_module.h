/*
 * Builds a Lua module out of C++ descriptions. The Bound specialisations tie each class to its
 * type record, the vb::Fn and vb::Member constants describe functions and fields, and vb::Wrap,
 * vb::Getter and vb::Setter turn these into entries of the class records and of `functions`.
 * `module` joins them, and ConversionTest opens it in SetUp. A test script then sends a value
 * through a function such as EchoFloats and turns the result into text with `show`. parts_alive,
 * stored_floats and kept_parts live outside the Lua state, so they last from one test to the next
 * unless reset.
 */
#pragma once

// A small module binding the engine's value classes and a few fixture classes, with functions
// that take and give values, vectors given as tables, and lists as tables: enough to run the
// conversions from Lua. It is opened over the binding fixture's state, replacing its `vx`.

#include "binding/runtime/int_array_conversion.h"
#include "binding/runtime/table_conversion.h"
#include "binding/runtime/value_conversion.h"
#include "test_module.h"

#include <cstring>

namespace conversions {

// Raised by the constructor and lowered by the destructor of Part, so a part left over or
// destroyed twice shows when TearDown expects 0.
inline int parts_alive = 0;

// A shared object, as nodes and geometries are.
struct Part : vx::shared_object {
	int value = 0;
	explicit Part(int v) : value(v) { ++parts_alive; }
	~Part() override { --parts_alive; }
	int Refs() const { return get_refcount(); }
};

// A class deriving from a value class: converts to Vector3 without being exactly it.
struct Point3 : vx::Vector3 {
	Point3(float x, float y, float z) : vx::Vector3(x, y, z) {}
};

// A bound value class that the conversions know only through its Bound declaration.
struct Entry {
	int kind = 0;
	vx::string name;
};

// Declared bound, but no module registers its class.
struct Loose {
	int value = 0;
};

} // namespace conversions

namespace vb = vx::binding;

// Two spellings of the same type, separated by |: the alias and the template behind it. As with
// the other explicit specialisations here, it has to stand before the first use of TypeOf or a
// wrapper for the class, or the program is ill-formed.
template <>
struct vx::binding::Bound<vx::Vector2>
    : BoundType<vx::Vector2, "_p_vx__tVector2T_float_t", "vx::Vector2 *|vx::tVector2< float > *"> {};
template <> struct vx::binding::Bound<vx::Vector3> : BoundType<vx::Vector3, "_p_vx__Vector3", "vx::Vector3 *"> {};
template <> struct vx::binding::Bound<vx::Vector4> : BoundType<vx::Vector4, "_p_vx__Vector4", "vx::Vector4 *"> {};
template <> struct vx::binding::Bound<vx::Color> : BoundType<vx::Color, "_p_vx__Color", "vx::Color *"> {};
template <> struct vx::binding::Bound<vx::MinMax> : BoundType<vx::MinMax, "_p_vx__MinMax", "vx::MinMax *"> {};
template <> struct vx::binding::Bound<vx::Matrix3> : BoundType<vx::Matrix3, "_p_vx__Matrix3", "vx::Matrix3 *"> {};
template <> struct vx::binding::Bound<vx::Matrix4> : BoundType<vx::Matrix4, "_p_vx__Matrix4", "vx::Matrix4 *"> {};
template <> struct vx::binding::Bound<vx::Matrix44> : BoundType<vx::Matrix44, "_p_vx__Matrix44", "vx::Matrix44 *"> {};
template <>
struct vx::binding::Bound<vx::FrustumPlanes>
    : BoundType<vx::FrustumPlanes, "_p_vx__FrustumPlanes", "vx::FrustumPlanes *"> {};
template <>
struct vx::binding::Bound<vx::BinaryBlob> : BoundType<vx::BinaryBlob, "_p_vx__BinaryBlob", "vx::BinaryBlob *"> {};
// The type text says vx::test although the C++ namespace is conversions; `show` recognises Part,
// Point3 and Entry by exactly that prefix.
template <>
struct vx::binding::Bound<conversions::Part> : BoundType<conversions::Part, "_p_vx__test__Part", "vx::test::Part *"> {};
// Naming Vector3 as base gives Point3 an upcast, so a Point3 box can stand where a Vector3 is
// taken while its own type stays different.
template <>
struct vx::binding::Bound<conversions::Point3>
    : BoundType<conversions::Point3, "_p_vx__test__Point3", "vx::test::Point3 *", vx::Vector3> {};
template <>
struct vx::binding::Bound<conversions::Entry>
    : BoundType<conversions::Entry, "_p_vx__test__Entry", "vx::test::Entry *"> {};
template <>
struct vx::binding::Bound<conversions::Loose>
    : BoundType<conversions::Loose, "_p_vx__test__Loose", "vx::test::Loose *"> {};

namespace conversions {

// Fills the record of a class whose objects are deleted when an owning box dies. A null
// constructor leaves scripts unable to make one themselves, so they get such objects from
// functions. The spans do not copy what they are given, so attributes and base names must be
// arrays that live as long as the record. The designated initializers have to follow the order of
// the members in ClassRecord.
template <class T>
vb::ClassRecord ValueRecord(const char *name, lua_CFunction constructor,
                            std::span<const vb::AttributeEntry> attributes = {},
                            std::span<const char *const> base_names = {}) {
	return {.name = name,
	        .qualified_name = name,
	        .type = vb::TypeOf<T>(),
	        .constructor = constructor,
	        .destructor = vb::DeleteValue<T>,
	        .attributes = attributes,
	        .statics = {.name = name},
	        .base_names = base_names};
}

// Value classes, constructed from numbers, with their components as attributes.
inline constexpr auto new_Vector2 =
    vb::ConstructorFn<vx::Vector2, float, float>("vx::tVector2< float >::tVector2", "new_Vector2", "float", "float");
// The template arguments are the class and its parameter types, with one text following for each
// parameter. The first name goes into count and kind errors; the second, the Lua symbol, into
// conversion errors.
inline constexpr auto new_Vector3 = vb::ConstructorFn<vx::Vector3, float, float, float>(
    "vx::Vector3::Vector3", "new_Vector3", "float", "float", "float");
inline constexpr auto new_Vector4 = vb::ConstructorFn<vx::Vector4, float, float, float, float>(
    "vx::Vector4::Vector4", "new_Vector4", "float", "float", "float", "float");
inline constexpr auto new_Color = vb::ConstructorFn<vx::Color, float, float, float, float>(
    "vx::Color::Color", "new_Color", "float", "float", "float", "float");
inline constexpr auto new_MinMax = vb::ConstructorFn<vx::MinMax, const vx::Vector3 &, const vx::Vector3 &>(
    "vx::MinMax::MinMax", "new_MinMax", "vx::Vector3 const &", "vx::Vector3 const &");
inline constexpr auto new_Point3 =
    vb::ConstructorFn<Point3, float, float, float>("vx::test::Point3::Point3", "new_Point3", "float", "float", "float");
inline constexpr auto new_Part = vb::ConstructorFn<Part, int>("vx::test::Part::Part", "new_Part", "int");

// Builds the names from class and member: Vector3 and x give "vx::Vector3::x" for errors and
// "Vector3_x" as symbol. Text is the type of the object argument. Only float members fit, since
// the value type is fixed.
#define CONVERSIONS_MEMBER(Class, Text, member)                                                                        \
	vb::Member { "vx::" #Class "::" #member, #Class "_" #member, &vx::Class::member, Text, "float" }
// Written out because the error texts name the template tVector2< float >, which the macro cannot
// build from the word Vector2.
inline constexpr vb::Member v2_x{"vx::tVector2< float >::x", "Vector2_x", &vx::Vector2::x, "vx::Vector2 *", "float"};
inline constexpr vb::Member v2_y{"vx::tVector2< float >::y", "Vector2_y", &vx::Vector2::y, "vx::Vector2 *", "float"};
inline constexpr auto v3_x = CONVERSIONS_MEMBER(Vector3, "vx::Vector3 *", x);
inline constexpr auto v3_y = CONVERSIONS_MEMBER(Vector3, "vx::Vector3 *", y);
inline constexpr auto v3_z = CONVERSIONS_MEMBER(Vector3, "vx::Vector3 *", z);
inline constexpr auto v4_x = CONVERSIONS_MEMBER(Vector4, "vx::Vector4 *", x);
inline constexpr auto v4_y = CONVERSIONS_MEMBER(Vector4, "vx::Vector4 *", y);
inline constexpr auto v4_z = CONVERSIONS_MEMBER(Vector4, "vx::Vector4 *", z);
inline constexpr auto v4_w = CONVERSIONS_MEMBER(Vector4, "vx::Vector4 *", w);
inline constexpr auto color_r = CONVERSIONS_MEMBER(Color, "vx::Color *", r);
inline constexpr auto color_g = CONVERSIONS_MEMBER(Color, "vx::Color *", g);
inline constexpr auto color_b = CONVERSIONS_MEMBER(Color, "vx::Color *", b);
inline constexpr auto color_a = CONVERSIONS_MEMBER(Color, "vx::Color *", a);
#undef CONVERSIONS_MEMBER
// The field is itself a bound class, so its type is given as a pointer, and a script reads on
// through it, as in v.mn.x.
inline constexpr vb::Member minmax_mn{"vx::MinMax::mn", "MinMax_mn", &vx::MinMax::mn, "vx::MinMax *", "vx::Vector3 *"};
inline constexpr vb::Member minmax_mx{"vx::MinMax::mx", "MinMax_mx", &vx::MinMax::mx, "vx::MinMax *", "vx::Vector3 *"};
inline constexpr vb::Member part_value{"vx::test::Part::value", "Part_value", &Part::value, "vx::test::Part *", "int"};
inline constexpr vb::Member entry_kind{"vx::test::Entry::kind", "Entry_kind", &Entry::kind, "vx::test::Entry *", "int"};
inline constexpr vb::Member entry_name{"vx::test::Entry::name", "Entry_name", &Entry::name, "vx::test::Entry *",
                                       "vx::string"};

inline const vb::AttributeEntry v2_attributes[] = {{"x", vb::Getter<v2_x>, nullptr}, {"y", vb::Getter<v2_y>, nullptr}};
// x alone has a setter, so a script can change one vector and look whether another box shows the
// change.
inline const vb::AttributeEntry v3_attributes[] = {
    {"x", vb::Getter<v3_x>, vb::Setter<v3_x>}, {"y", vb::Getter<v3_y>, nullptr}, {"z", vb::Getter<v3_z>, nullptr}};
inline const vb::AttributeEntry v4_attributes[] = {{"x", vb::Getter<v4_x>, nullptr},
                                                   {"y", vb::Getter<v4_y>, nullptr},
                                                   {"z", vb::Getter<v4_z>, nullptr},
                                                   {"w", vb::Getter<v4_w>, nullptr}};
inline const vb::AttributeEntry color_attributes[] = {{"r", vb::Getter<color_r>, nullptr},
                                                      {"g", vb::Getter<color_g>, nullptr},
                                                      {"b", vb::Getter<color_b>, nullptr},
                                                      {"a", vb::Getter<color_a>, nullptr}};
inline const vb::AttributeEntry minmax_attributes[] = {{"mn", vb::Getter<minmax_mn>, nullptr},
                                                       {"mx", vb::Getter<minmax_mx>, nullptr}};
inline const vb::AttributeEntry part_attributes[] = {{"value", vb::Getter<part_value>, nullptr}};
inline const vb::AttributeEntry entry_attributes[] = {{"kind", vb::Getter<entry_kind>, nullptr},
                                                      {"name", vb::Getter<entry_name>, nullptr}};

inline constexpr vb::Fn part_refs{"vx::test::Part::Refs", "Part_Refs", &Part::Refs, "vx::test::Part const *"};
inline const vb::MethodEntry part_methods[] = {{"Refs", vb::Wrap<part_refs>}};

inline vb::ClassRecord vector2_class = ValueRecord<vx::Vector2>("Vector2", vb::Wrap<new_Vector2>, v2_attributes);
inline vb::ClassRecord vector3_class = ValueRecord<vx::Vector3>("Vector3", vb::Wrap<new_Vector3>, v3_attributes);
inline vb::ClassRecord vector4_class = ValueRecord<vx::Vector4>("Vector4", vb::Wrap<new_Vector4>, v4_attributes);
inline vb::ClassRecord color_class = ValueRecord<vx::Color>("Color", vb::Wrap<new_Color>, color_attributes);
inline vb::ClassRecord minmax_class = ValueRecord<vx::MinMax>("MinMax", vb::Wrap<new_MinMax>, minmax_attributes);
// The matrices have no constructor and no attributes; scripts get them from CountingMatrix4 and
// the Push functions and read them back as lists through the Floats functions.
inline vb::ClassRecord matrix3_class = ValueRecord<vx::Matrix3>("Matrix3", nullptr);
inline vb::ClassRecord matrix4_class = ValueRecord<vx::Matrix4>("Matrix4", nullptr);
inline vb::ClassRecord matrix44_class = ValueRecord<vx::Matrix44>("Matrix44", nullptr);
inline vb::ClassRecord frustum_planes_class = ValueRecord<vx::FrustumPlanes>("FrustumPlanes", nullptr);
inline vb::ClassRecord blob_class = ValueRecord<vx::BinaryBlob>("BinaryBlob", nullptr);
inline vb::ClassRecord entry_class = ValueRecord<Entry>("Entry", nullptr, entry_attributes);
// Reuses the attributes of Vector3, whose getters expect a Vector3 object, so reading x from a
// Point3 goes through the upcast declared with its base.
inline vb::ClassRecord point3_class =
    ValueRecord<Point3>("Point3", vb::Wrap<new_Point3>, v3_attributes, vb::Bound<Point3>::base_names);
// Written out instead of using ValueRecord, since it needs methods and another destructor: a
// collected box gives back one reference, and the part lives on while a C++ list such as
// kept_parts still holds it.
inline vb::ClassRecord part_class{.name = "Part",
                                  .qualified_name = "Part",
                                  .type = vb::TypeOf<Part>(),
                                  .constructor = vb::Wrap<new_Part>,
                                  .destructor = vb::ReleaseSharedObject<Part>,
                                  .methods = part_methods,
                                  .attributes = part_attributes,
                                  .statics = {.name = "Part"}};

// Engine functions
template <class T> T Echo(const T &value) { return value; }

// A matrix (or other float block) with the values first, first + 1, ...
template <class M> M Counting(float first) {
	M m;
	// Treats the object as a flat run of floats, so M may contain nothing else, no padding and no
	// virtual functions. With first = 5 a class of three floats becomes 5, 6, 7.
	float *values = reinterpret_cast<float *>(&m);
	for (size_t i = 0; i < sizeof(M) / sizeof(float); ++i)
		values[i] = first + static_cast<float>(i);
	return m;
}
// Copies the values out in memory order, so a test can tell whether a conversion put each number
// in the right place. For Counting(1) the list starts 1, 2, 3.
template <class M> vx::array<float> Floats(const M &m) {
	vx::array<float> values;
	values.resize(sizeof(M) / sizeof(float));
	std::memcpy(values.data(), &m, sizeof(M));
	return values;
}
inline vx::array<char> BlobBytes(const vx::BinaryBlob &blob) {
	vx::array<char> bytes;
	bytes.resize(static_cast<uint32_t>(blob.GetDataSize()));
	// memcpy requires valid pointers even for zero bytes, so an empty blob skips it.
	if (bytes.count())
		std::memcpy(bytes.data(), blob.GetData(), bytes.count());
	return bytes;
}

// StoreFloats replaces this and StoredFloats returns a reference to it; TearDown does not clear
// it, so a test has to store before it reads.
inline vx::array<float> stored_floats;
inline vx::shared_array_list<Part *> kept_parts;

// The null in the middle becomes a hole in the table, which `show` prints as {Part(1), nil,
// Part(3)}; it walks up to table.maxn, because the length operator may stop at a hole.
inline vx::shared_array_list<Part *> MakeParts() {
	vx::shared_array_list<Part *> parts;
	parts.push_back(new Part(1));
	parts.push_back(nullptr);
	parts.push_back(new Part(3));
	return parts;
}
// Moves the elements out of the list the wrapper built from the script's table, hence the
// non-const reference. The size is read from kept_parts, as `parts` is spent after the move.
inline int KeepParts(vx::shared_array_list<Part *> &parts) {
	kept_parts = std::move(parts);
	return static_cast<int>(kept_parts.size());
}
inline vx::vector<Entry> Entries() {
	vx::vector<Entry> entries;
	entries.push_back({1, "file"});
	entries.push_back({2, "folder"});
	return entries;
}
// Appends to a list it does not clear. The middle name is a default-constructed string, so the
// conversion meets an entry without text between two with one.
inline void Names(vx::vector<vx::string> &names) {
	names.push_back("a");
	names.push_back(vx::string());
	names.push_back("c");
}
// The loop is bound by count, so with a count of 0 `values` is not touched and the sum is 0.
inline int SumInts(const vb::IntArray &values) {
	int sum = 0;
	for (int i = 0; i < values.count; ++i)
		sum += values.values[i];
	return sum;
}
// Pushes its result itself and returns {1} to tell the wrapper how many values it left; the debug
// check of the stack compares against that. PushIntArray gets the count separately, since a
// pointer carries none. A count of 4 gives {0, 1, 4, 9}.
inline vb::Pushed Squares(lua_State *L, int count) {
	vx::array<int> values;
	values.resize(static_cast<uint32_t>(count));
	for (int i = 0; i < count; ++i)
		values[i] = i * i;
	vb::PushIntArray(L, values.data(), count);
	return {1};
}
// A plain Lua function, entered in the table without vb::Wrap, so no count or kind check runs
// before it and a script can hand it anything at all.
inline int IsVector3(lua_State *L) {
	lua_pushboolean(L, vb::IsVector3(L, 1));
	return 1;
}

// Pushes each value class through its own push function.
template <class M, bool (*Push)(lua_State *, const M &)> vb::Pushed PushCounting(lua_State *L, float first) {
	// Push is a template argument, so each push function gets its own instance with the plain
	// signature that vb::Fn describes: the state and one float.
	Push(L, Counting<M>(first));
	return {1};
}
inline vb::Pushed PushBlob(lua_State *L, const char *text) {
	vx::BinaryBlob blob;
	// strlen counts up to the first zero byte and leaves the terminator out, so "ab" writes two
	// bytes.
	blob.Write(text, std::strlen(text));
	vb::PushBinaryBlob(L, blob);
	return {1};
}

// Returning the argument as a plain Color lets a script see exactly what the conversion made of a
// table or an object.
inline constexpr vb::Fn echo_color_arg{"vx::test::EchoColorArg", "EchoColorArg",
                                       [](const vb::ColorArg &c) -> vx::Color { return c; }, "vx::Color const &"};
inline constexpr vb::Fn echo_vector3_arg{"vx::test::EchoVector3Arg", "EchoVector3Arg",
                                         [](const vb::Vector3Arg &v) -> vx::Vector3 { return v; },
                                         "vx::Vector3 const &"};
inline constexpr vb::Fn echo_vector4_arg{"vx::test::EchoVector4Arg", "EchoVector4Arg",
                                         [](const vb::Vector4Arg &v) -> vx::Vector4 { return v; },
                                         "vx::Vector4 const &"};
inline constexpr vb::Fn emit_vector3{"vx::test::EmitVector3", "EmitVector3",
                                     [](vb::Vector3ArgOf<"vx::Vector3 &"> &v) -> vx::Vector3 { return v; },
                                     "vx::Vector3 &"};
// A vector argument followed by a number, so both conversions run in one call: {1, 2, 3} and 2
// give (2, 4, 6).
inline constexpr vb::Fn scale_vector3{"vx::test::ScaleVector3", "ScaleVector3",
                                      [](const vb::Vector3Arg &v, float k) -> vx::Vector3 { return v * k; },
                                      "vx::Vector3 const &", "float"};

// Echo takes the list by const reference and returns a copy, so each call runs the element type
// through both directions: from table to array and from array to table.
inline constexpr vb::Fn echo_floats{"vx::test::EchoFloats", "EchoFloats", &Echo<vx::array<float>>,
                                    "vx::array< float > const &"};
inline constexpr vb::Fn echo_ints{"vx::test::EchoInts", "EchoInts", &Echo<vx::array<int>>, "vx::array< int > const &"};
inline constexpr vb::Fn echo_shorts{"vx::test::EchoShorts", "EchoShorts", &Echo<vx::array<short>>,
                                    "vx::array< short > const &"};
inline constexpr vb::Fn echo_chars{"vx::test::EchoChars", "EchoChars", &Echo<vx::array<char>>,
                                   "vx::array< char > const &"};
// unsigned char holds 0 to 255 everywhere, while the range of plain char depends on the platform.
inline constexpr vb::Fn echo_uchars{"vx::test::EchoUChars", "EchoUChars", &Echo<vx::array<unsigned char>>,
                                    "vx::array< uchar > const &"};
inline constexpr vb::Fn echo_uints{"vx::test::EchoUInts", "EchoUInts", &Echo<vx::array<unsigned int>>,
                                   "vx::array< uint > const &"};
inline constexpr vb::Fn echo_ushorts{"vx::test::EchoUShorts", "EchoUShorts", &Echo<vx::array<unsigned short>>,
                                     "vx::array< ushort > const &"};
inline constexpr vb::Fn echo_strings{"vx::test::EchoStrings", "EchoStrings", &Echo<vx::vector<vx::string>>,
                                     "vx::vector< vx::string > const &"};
inline constexpr vb::Fn echo_colors{"vx::test::EchoColors", "EchoColors", &Echo<vx::array<vx::Color>>,
                                    "vx::array< vx::Color > const &"};
inline constexpr vb::Fn echo_vector2s{"vx::test::EchoVector2s", "EchoVector2s", &Echo<vx::array<vx::Vector2>>,
                                      "vx::array< vx::Vector2 > const &"};
inline constexpr vb::Fn echo_vector3s{"vx::test::EchoVector3s", "EchoVector3s", &Echo<vx::array<vx::Vector3>>,
                                      "vx::array< vx::Vector3 > const &"};
inline constexpr vb::Fn echo_minmaxes{"vx::test::EchoMinMaxes", "EchoMinMaxes", &Echo<vx::array<vx::MinMax>>,
                                      "vx::array< vx::MinMax > const &"};
inline constexpr vb::Fn echo_matrix4s{"vx::test::EchoMatrix4s", "EchoMatrix4s", &Echo<vx::array<vx::Matrix4>>,
                                      "vx::array< vx::Matrix4 > const &"};
inline constexpr vb::Fn echo_entries{"vx::test::EchoEntries", "EchoEntries", &Echo<vx::array<Entry>>,
                                     "vx::array< vx::test::Entry > const &"};
inline constexpr vb::Fn echo_part_pointers{"vx::test::EchoPartPointers", "EchoPartPointers", &Echo<vx::array<Part *>>,
                                           "vx::array< vx::test::Part * > const &"};
inline constexpr vb::Fn echo_part_list{"vx::test::EchoPartList", "EchoPartList", &Echo<vx::shared_array_list<Part *>>,
                                       "vx::shared_array_list< vx::test::Part * > const &"};

// Takes the array by value and moves it on, so stored_floats owns its elements after the table is
// gone.
inline constexpr vb::Fn store_floats{"vx::test::StoreFloats", "StoreFloats",
                                     [](vx::array<float> values) { stored_floats = std::move(values); },
                                     "vx::array< float >"};
inline constexpr vb::Fn stored_floats_fn{"vx::test::StoredFloats", "StoredFloats",
                                         []() -> const vx::array<float> & { return stored_floats; }};
inline constexpr vb::Fn make_parts{"vx::test::MakeParts", "MakeParts", &MakeParts};
inline constexpr vb::Fn keep_parts{"vx::test::KeepParts", "KeepParts", &KeepParts,
                                   "vx::shared_array_list< vx::test::Part * > &"};
inline constexpr vb::Fn entries_fn{"vx::test::Entries", "Entries", &Entries};
// vb::out stands where a type text would and marks the parameter as a result: a script calls
// Names() with no argument and receives the list.
inline constexpr vb::Fn names_fn{"vx::test::Names", "Names", &Names, vb::out};
// One Lua argument fills both the pointer and the count of IntArray, so a single type text is
// given.
inline constexpr vb::Fn sum_ints{"vx::test::SumInts", "SumInts", &SumInts, "int *"};
inline constexpr vb::Fn squares{"vx::test::Squares", "Squares", &Squares, "int"};

inline constexpr vb::Fn matrix3_floats{"vx::test::Matrix3Floats", "Matrix3Floats", &Floats<vx::Matrix3>,
                                       "vx::Matrix3 const &"};
inline constexpr vb::Fn matrix4_floats{"vx::test::Matrix4Floats", "Matrix4Floats", &Floats<vx::Matrix4>,
                                       "vx::Matrix4 const &"};
inline constexpr vb::Fn matrix44_floats{"vx::test::Matrix44Floats", "Matrix44Floats", &Floats<vx::Matrix44>,
                                        "vx::Matrix44 const &"};
inline constexpr vb::Fn planes_floats{"vx::test::PlanesFloats", "PlanesFloats", &Floats<vx::FrustumPlanes>,
                                      "vx::FrustumPlanes const &"};
inline constexpr vb::Fn blob_bytes{"vx::test::BlobBytes", "BlobBytes", &BlobBytes, "vx::BinaryBlob const &"};
// Returned by value, so Matrix4 goes through the general result conversion, whereas the classes
// below are pushed by their own functions.
inline constexpr vb::Fn counting_matrix4{"vx::test::CountingMatrix4", "CountingMatrix4", &Counting<vx::Matrix4>,
                                         "float"};
inline constexpr vb::Fn push_matrix3{"vx::test::PushMatrix3", "PushMatrix3",
                                     &PushCounting<vx::Matrix3, vb::PushMatrix3>, "float"};
inline constexpr vb::Fn push_matrix44{"vx::test::PushMatrix44", "PushMatrix44",
                                      &PushCounting<vx::Matrix44, vb::PushMatrix44>, "float"};
inline constexpr vb::Fn push_planes{"vx::test::PushFrustumPlanes", "PushFrustumPlanes",
                                    &PushCounting<vx::FrustumPlanes, vb::PushFrustumPlanes>, "float"};
inline constexpr vb::Fn push_vector2{"vx::test::PushVector2", "PushVector2",
                                     &PushCounting<vx::Vector2, vb::PushVector2>, "float"};
inline constexpr vb::Fn push_vector3{"vx::test::PushVector3", "PushVector3",
                                     &PushCounting<vx::Vector3, vb::PushVector3>, "float"};
inline constexpr vb::Fn push_vector4{"vx::test::PushVector4", "PushVector4",
                                     &PushCounting<vx::Vector4, vb::PushVector4>, "float"};
inline constexpr vb::Fn push_blob{"vx::test::PushBlob", "PushBlob", &PushBlob, "char const *"};

// The name here is the one scripts call, while the names inside each Fn appear in errors; a new
// function needs its Fn above and a row here.
inline const vb::MethodEntry functions[] = {
    {"EchoColorArg", vb::Wrap<echo_color_arg>},
    {"EchoVector3Arg", vb::Wrap<echo_vector3_arg>},
    {"EchoVector4Arg", vb::Wrap<echo_vector4_arg>},
    {"EmitVector3", vb::Wrap<emit_vector3>},
    {"ScaleVector3", vb::Wrap<scale_vector3>},
    {"IsVector3", IsVector3},
    {"EchoFloats", vb::Wrap<echo_floats>},
    {"EchoInts", vb::Wrap<echo_ints>},
    {"EchoShorts", vb::Wrap<echo_shorts>},
    {"EchoChars", vb::Wrap<echo_chars>},
    {"EchoUChars", vb::Wrap<echo_uchars>},
    {"EchoUInts", vb::Wrap<echo_uints>},
    {"EchoUShorts", vb::Wrap<echo_ushorts>},
    {"EchoStrings", vb::Wrap<echo_strings>},
    {"EchoColors", vb::Wrap<echo_colors>},
    {"EchoVector2s", vb::Wrap<echo_vector2s>},
    {"EchoVector3s", vb::Wrap<echo_vector3s>},
    {"EchoMinMaxes", vb::Wrap<echo_minmaxes>},
    {"EchoMatrix4s", vb::Wrap<echo_matrix4s>},
    {"EchoEntries", vb::Wrap<echo_entries>},
    {"EchoPartPointers", vb::Wrap<echo_part_pointers>},
    {"EchoPartList", vb::Wrap<echo_part_list>},
    {"StoreFloats", vb::Wrap<store_floats>},
    {"StoredFloats", vb::Wrap<stored_floats_fn>},
    {"MakeParts", vb::Wrap<make_parts>},
    {"KeepParts", vb::Wrap<keep_parts>},
    {"Entries", vb::Wrap<entries_fn>},
    {"Names", vb::Wrap<names_fn>},
    {"SumInts", vb::Wrap<sum_ints>},
    {"Squares", vb::Wrap<squares>},
    {"Matrix3Floats", vb::Wrap<matrix3_floats>},
    {"Matrix4Floats", vb::Wrap<matrix4_floats>},
    {"Matrix44Floats", vb::Wrap<matrix44_floats>},
    {"PlanesFloats", vb::Wrap<planes_floats>},
    {"BlobBytes", vb::Wrap<blob_bytes>},
    {"CountingMatrix4", vb::Wrap<counting_matrix4>},
    {"PushMatrix3", vb::Wrap<push_matrix3>},
    {"PushMatrix44", vb::Wrap<push_matrix44>},
    {"PushFrustumPlanes", vb::Wrap<push_planes>},
    {"PushVector2", vb::Wrap<push_vector2>},
    {"PushVector3", vb::Wrap<push_vector3>},
    {"PushVector4", vb::Wrap<push_vector4>},
    {"PushBlob", vb::Wrap<push_blob>},
};

// Lists the same thirteen classes as `types`, in the same order, and a class added to one belongs
// in the other. Loose is in neither.
inline vb::ClassRecord *classes[] = {
    &vector2_class,  &vector3_class, &vector4_class,        &color_class, &minmax_class, &matrix3_class, &matrix4_class,
    &matrix44_class, &blob_class,    &frustum_planes_class, &entry_class, &point3_class, &part_class};
inline vb::TypeInfo *types[] = {vb::TypeOf<vx::Vector2>(),
                                vb::TypeOf<vx::Vector3>(),
                                vb::TypeOf<vx::Vector4>(),
                                vb::TypeOf<vx::Color>(),
                                vb::TypeOf<vx::MinMax>(),
                                vb::TypeOf<vx::Matrix3>(),
                                vb::TypeOf<vx::Matrix4>(),
                                vb::TypeOf<vx::Matrix44>(),
                                vb::TypeOf<vx::BinaryBlob>(),
                                vb::TypeOf<vx::FrustumPlanes>(),
                                vb::TypeOf<Entry>(),
                                vb::TypeOf<Point3>(),
                                vb::TypeOf<Part>()};
inline vb::NamespaceRecord root{.name = "vx", .functions = functions, .classes = classes};
inline vb::ModuleTypes module_types{types};
// Initialised from the two variables above it, so it has to stay below them.
inline vb::ModuleDefinition module{module_types, root};

// `show(v)` gives a value's text: numbers and strings as tostring, tables as {a, b}, holes as
// nil, vectors and colours as (x, y, z), boxes of parts as Part(value).
inline const char kShowSource[] = R"(
local fields = {Vector2 = {'x', 'y'}, Vector3 = {'x', 'y', 'z'}, Point3 = {'x', 'y', 'z'},
                Vector4 = {'x', 'y', 'z', 'w'}, Color = {'r', 'g', 'b', 'a'}}
function show(v)
	if type(v) == 'table' then
		local parts = {}
		for i = 1, table.maxn(v) do parts[i] = show(v[i]) end
		return '{' .. table.concat(parts, ', ') .. '}'
	end
	if type(v) ~= 'userdata' then return tostring(v) end
	local class = swig_type(v):match('^vx::(%w+) %*') or swig_type(v):match('^vx::test::(%w+) %*')
	if fields[class] then
		local parts = {}
		for i, name in ipairs(fields[class]) do parts[i] = tostring(v[name]) end
		return '(' .. table.concat(parts, ', ') .. ')'
	end
	if class == 'MinMax' then return show(v.mn) .. '..' .. show(v.mx) end
	if class == 'Part' then return 'Part(' .. v.value .. ')' end
	if class == 'Entry' then return v.name .. ':' .. v.kind end
	return swig_type(v)
end
)";

// Opens the module over the state made by the base fixture, so a test finds the functions under
// `vx` and `show` as a global.
class ConversionTest : public fixture::LuaTest {
protected:
	void SetUp() override {
		fixture::LuaTest::SetUp();
		ASSERT_EQ(vb::OpenModule(L, module), 1);
		// Drops the one value OpenModule reported, so tests start with an empty stack.
		lua_settop(L, 0);
		ASSERT_EQ(Run(kShowSource), "ok");
	}
	void TearDown() override {
		// The base teardown comes first, so that the parts held by script boxes are released; then
		// kept_parts lets go of the rest, and only after both can the count be expected to reach
		// 0.
		fixture::LuaTest::TearDown();
		kept_parts.clear(true);
		EXPECT_EQ(parts_alive, 0);
	}
};

} // namespace conversions
