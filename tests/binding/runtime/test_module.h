#pragma once

// A small bound module for the binding tests: a value base class with an operator, a derived
// class, a shared object, overloads, attributes, variables and constants, declared the way the
// engine's wrappers are.

#include "binding/runtime/class_record.h"
#include "binding/runtime/destructors.h"
#include "binding/runtime/module.h"
#include "binding/runtime/overload.h"
#include "binding/runtime/wrapper.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <atomic>
#include <string>
#include <utility>

namespace fixture {

inline std::atomic<int> shapes_alive{0}; // states on several threads create shapes at once

struct Shape {
	float x = 0, y = 0;
	Shape() { ++shapes_alive; }
	Shape(float ax, float ay) : x(ax), y(ay) { ++shapes_alive; }
	Shape(const Shape& other) : x(other.x), y(other.y) { ++shapes_alive; }
	Shape& operator=(const Shape&) = default;
	~Shape() { --shapes_alive; }

	float Sum(float a, float b) const { return x + y + a + b; }
	Shape operator+(const Shape& other) const { return Shape(x + other.x, y + other.y); }
	void Move(float dx, float dy) {
		x += dx;
		y += dy;
	}
	Shape& Self() { return *this; }
	unsigned Repeat(unsigned count) const { return count * 2; }
	bool Split(float& left, Shape& copy) const {
		left = x;
		copy = *this;
		return true;
	}
	static int Kind() { return 7; }
};

struct Square : Shape {
	float side = 1;
	Square() = default;
	explicit Square(float s) : side(s) {}
	float Area() const { return side * side; }
};

struct Label {
	std::string text;
	const char* Text() const { return text.empty() ? nullptr : text.c_str(); }
	void Set(const char* value) { text = value ? value : "(null)"; }
	void SetNumber(float value) { text = "number " + std::to_string(static_cast<int>(value)); }
	void SetShape(const Shape& shape) { text = "shape " + std::to_string(static_cast<int>(shape.x)); }
	void Clear() { text.clear(); }
	bool Flag(bool value) { return !value; }
	void Touch(void* pointer) { text = pointer ? "pointer" : "null"; }
};

// A class holding objects of a bound class: its attributes read as references into it.
struct Segment {
	Shape from;
	Shape to{1, 1};
	float Length() const { return to.x - from.x; }
};

// Numbered without a range of its own: any int is a value of it.
enum class Corner : int { TopLeft = 0, BottomRight = 3 };
inline int CornerNumber(Corner corner) { return static_cast<int>(corner); }

inline std::atomic<int> resources_alive{0};

struct Resource : vx::shared_object {
	int value = 0;
	Resource() { ++resources_alive; }
	explicit Resource(int v) : value(v) { ++resources_alive; }
	~Resource() override { --resources_alive; }
};

// Engine-side objects the wrappers hand out.
inline Shape origin(0, 0);
inline const Shape unit(1, 1);         // an engine constant
inline const Segment unit_segment{};   // a constant with members of a bound class
inline float scale = 2.5f;
inline vx::shared_ptr<Resource> kept_resource;

inline Resource* KeptResource() { return kept_resource.get(); }
inline Resource* NewResource(int value) { return new Resource(value); }
inline Shape* Origin() { return &origin; }
inline Shape* NoShape() { return nullptr; }
inline int UseResource(Resource* resource) { return resource ? resource->value : -1; }

} // namespace fixture

template <>
struct vx::binding::Bound<fixture::Shape> : BoundType<fixture::Shape, "_p_vx__test__Shape", "vx::test::Shape *"> {};
template <>
struct vx::binding::Bound<fixture::Square>
    : BoundType<fixture::Square, "_p_vx__test__Square", "vx::test::Square *", fixture::Shape> {};
template <>
struct vx::binding::Bound<fixture::Label> : BoundType<fixture::Label, "_p_vx__test__Label", "vx::test::Label *"> {};
template <>
struct vx::binding::Bound<fixture::Segment>
    : BoundType<fixture::Segment, "_p_vx__test__Segment", "vx::test::Segment *"> {};
template <>
struct vx::binding::Bound<fixture::Resource>
    : BoundType<fixture::Resource, "_p_vx__test__Resource", "vx::test::Resource *"> {};

namespace fixture {
namespace vb = vx::binding;

// Shape
inline constexpr auto new_Shape0 = vb::Constructor<Shape>("vx::test::Shape::Shape", "new_Shape");
inline constexpr auto new_Shape2 =
    vb::Constructor<Shape, float, float>("vx::test::Shape::Shape", "new_Shape", "float", "float");
inline constexpr vb::OverloadSet new_Shape{
    "new_Shape", vb::Candidate{0, {}, vb::Wrap<new_Shape0>, "vx::test::Shape::Shape()"},
    vb::Candidate{2, {}, vb::Wrap<new_Shape2>, "vx::test::Shape::Shape(float,float)"}};

inline constexpr vb::Fn shape_sum{"vx::test::Shape::Sum", "Shape_Sum", &Shape::Sum, "vx::test::Shape const *", "float",
                                  "float"};
inline constexpr vb::Fn shape_add{"vx::test::Shape::operator +", "Shape___add", &Shape::operator+,
                                  "vx::test::Shape const *", "vx::test::Shape const &"};
inline constexpr vb::Fn shape_move{"vx::test::Shape::Move", "Shape_Move", &Shape::Move, "vx::test::Shape *", "float",
                                   "float"};
inline constexpr vb::Fn shape_self{"vx::test::Shape::Self", "Shape_Self", &Shape::Self, "vx::test::Shape *"};
inline constexpr vb::Fn shape_repeat{"vx::test::Shape::Repeat", "Shape_Repeat", &Shape::Repeat,
                                     "vx::test::Shape const *", "uint"};
inline constexpr vb::Fn shape_split{"vx::test::Shape::Split", "Shape_Split", &Shape::Split, "vx::test::Shape const *",
                                    vb::out, vb::out};
inline constexpr vb::Fn shape_kind{"vx::test::Shape::Kind", "Shape_Kind", &Shape::Kind};
inline constexpr vb::Member shape_x{"vx::test::Shape::x", "Shape_x", &Shape::x, "vx::test::Shape *", "float"};
inline constexpr vb::Member shape_y{"vx::test::Shape::y", "Shape_y", &Shape::y, "vx::test::Shape *", "float"};

inline const vb::MethodEntry shape_methods[] = {
    {"Sum", vb::Wrap<shape_sum>},       {"Move", vb::Wrap<shape_move>},   {"Self", vb::Wrap<shape_self>},
    {"Repeat", vb::Wrap<shape_repeat>}, {"Split", vb::Wrap<shape_split>}};
inline const vb::AttributeEntry shape_attributes[] = {{"x", vb::Getter<shape_x>, vb::Setter<shape_x>},
                                                      {"y", vb::Getter<shape_y>, nullptr}};
inline const vb::MethodEntry shape_metamethods[] = {{"__add", vb::Wrap<shape_add>}};
inline const vb::MethodEntry shape_statics[] = {{"Kind", vb::Wrap<shape_kind>}};
inline const vb::ConstantRecord shape_constants[] = {vb::IntegerConstant("Corners", 4)};

inline vb::ClassRecord shape_class{
    .name = "Shape",
    .qualified_name = "Shape",
    .type = vb::TypeOf<Shape>(),
    .constructor = vb::Dispatch<new_Shape>,
    .destructor = vb::DeleteValue<Shape>,
    .methods = shape_methods,
    .attributes = shape_attributes,
    .statics = {.name = "Shape", .functions = shape_statics, .constants = shape_constants},
    .metamethods = shape_metamethods,
};

// Square
inline constexpr auto new_Square =
    vb::Constructor<Square, float>("vx::test::Square::Square", "new_Square", "float");
inline constexpr vb::Fn square_area{"vx::test::Square::Area", "Square_Area", &Square::Area,
                                    "vx::test::Square const *"};
inline const vb::MethodEntry square_methods[] = {{"Area", vb::Wrap<square_area>}};

inline vb::ClassRecord square_class{
    .name = "Square",
    .qualified_name = "Square",
    .type = vb::TypeOf<Square>(),
    .constructor = vb::Wrap<new_Square>,
    .destructor = vb::DeleteValue<Square>,
    .methods = square_methods,
    .statics = {.name = "Square"},
    .base_names = vb::Bound<Square>::base_names,
};

// Label: overloads and texts
inline constexpr auto new_Label = vb::Constructor<Label>("vx::test::Label::Label", "new_Label");
inline constexpr vb::Fn label_text{"vx::test::Label::Text", "Label_Text", &Label::Text, "vx::test::Label const *"};
inline constexpr vb::Fn label_set_text{"vx::test::Label::Set", "Label_Set", &Label::Set, "vx::test::Label *",
                                       "char const *"};
inline constexpr vb::Fn label_set_number{"vx::test::Label::Set", "Label_Set", &Label::SetNumber, "vx::test::Label *",
                                         "float"};
inline constexpr vb::Fn label_set_shape{"vx::test::Label::Set", "Label_Set", &Label::SetShape, "vx::test::Label *",
                                        "vx::test::Shape const &"};
inline constexpr vb::Fn label_clear{"vx::test::Label::Set", "Label_Set", &Label::Clear, "vx::test::Label *"};
inline constexpr vb::OverloadSet label_set{
    "Label_Set",
    vb::Candidate{2, {vb::Converts<Shape>(2)}, vb::Wrap<label_set_shape>, "vx::test::Label::Set(vx::test::Shape const &)"},
    vb::Candidate{2, {vb::IsNumber(2)}, vb::Wrap<label_set_number>, "vx::test::Label::Set(float)"},
    vb::Candidate{2, {}, vb::Wrap<label_set_text>, "vx::test::Label::Set(char const *)"},
    vb::Candidate{1, {}, vb::Wrap<label_clear>, "vx::test::Label::Set()"}};
inline constexpr vb::Fn label_flag{"vx::test::Label::Flag", "Label_Flag", &Label::Flag, "vx::test::Label *", "bool"};
inline constexpr vb::Fn label_touch{"vx::test::Label::Touch", "Label_Touch", &Label::Touch, "vx::test::Label *",
                                    "void *"};
inline const vb::MethodEntry label_methods[] = {{"Text", vb::Wrap<label_text>},
                                                {"Set", vb::Dispatch<label_set>},
                                                {"Flag", vb::Wrap<label_flag>},
                                                {"Touch", vb::Wrap<label_touch>}};
inline vb::ClassRecord label_class{
    .name = "Label",
    .qualified_name = "Label",
    .type = vb::TypeOf<Label>(),
    .constructor = vb::Wrap<new_Label>,
    .destructor = vb::DeleteValue<Label>,
    .methods = label_methods,
    .statics = {.name = "Label"},
};

// Resource: a shared object
inline constexpr auto new_Resource =
    vb::Constructor<Resource, int>("vx::test::Resource::Resource", "new_Resource", "int");
inline constexpr vb::Member resource_value{"vx::test::Resource::value", "Resource_value", &Resource::value,
                                           "vx::test::Resource *", "int"};
inline const vb::AttributeEntry resource_attributes[] = {
    {"value", vb::Getter<resource_value>, vb::Setter<resource_value>}};
inline vb::ClassRecord resource_class{
    .name = "Resource",
    .qualified_name = "Resource",
    .type = vb::TypeOf<Resource>(),
    .constructor = vb::Wrap<new_Resource>,
    .destructor = vb::ReleaseSharedObject<Resource>,
    .attributes = resource_attributes,
    .statics = {.name = "Resource"},
};

// Segment: attributes of a class type
inline constexpr auto new_Segment = vb::Constructor<Segment>("vx::test::Segment::Segment", "new_Segment");
inline constexpr vb::Member segment_from{"vx::test::Segment::from", "Segment_from", &Segment::from,
                                         "vx::test::Segment *", "vx::test::Shape *"};
inline constexpr vb::Member segment_to{"vx::test::Segment::to", "Segment_to", &Segment::to, "vx::test::Segment *",
                                       "vx::test::Shape *"};
inline constexpr vb::Fn segment_length{"vx::test::Segment::Length", "Segment_Length", &Segment::Length,
                                       "vx::test::Segment const *"};
inline const vb::AttributeEntry segment_attributes[] = {{"from", vb::Getter<segment_from>, vb::Setter<segment_from>},
                                                        {"to", vb::Getter<segment_to>, vb::Setter<segment_to>}};
inline const vb::MethodEntry segment_methods[] = {{"Length", vb::Wrap<segment_length>}};
inline vb::ClassRecord segment_class{
    .name = "Segment",
    .qualified_name = "Segment",
    .type = vb::TypeOf<Segment>(),
    .constructor = vb::Wrap<new_Segment>,
    .destructor = vb::DeleteValue<Segment>,
    .methods = segment_methods,
    .attributes = segment_attributes,
    .statics = {.name = "Segment"},
};

// Module functions, variables and constants
inline constexpr vb::Fn kept_resource_fn{"vx::test::KeptResource", "KeptResource", &KeptResource};
inline constexpr vb::Fn new_resource_fn{"vx::test::NewResource", "NewResource", &NewResource, "int"};
inline constexpr vb::Fn origin_fn{"vx::test::Origin", "Origin", &Origin};
inline constexpr vb::Fn no_shape_fn{"vx::test::NoShape", "NoShape", &NoShape};
inline constexpr vb::Fn use_resource_fn{"vx::test::UseResource", "UseResource", &UseResource,
                                        "vx::test::Resource *"};
inline constexpr vb::Fn corner_number_fn{"vx::test::CornerNumber", "CornerNumber", &CornerNumber,
                                         "vx::test::Corner"};
inline const vb::MethodEntry functions[] = {{"KeptResource", vb::Wrap<kept_resource_fn>},
                                            {"CornerNumber", vb::Wrap<corner_number_fn>},
                                            {"NewResource", vb::Wrap<new_resource_fn>},
                                            {"Origin", vb::Wrap<origin_fn>},
                                            {"NoShape", vb::Wrap<no_shape_fn>},
                                            {"UseResource", vb::Wrap<use_resource_fn>}};

inline constexpr vb::Variable origin_var{"vx::test::origin", "origin", &origin, "vx::test::Shape *"};
inline constexpr vb::Variable scale_var{"vx::test::scale", "scale", &scale, "float"};
inline constexpr vb::Variable unit_var{"vx::test::unit", "unit", &unit, "vx::test::Shape *"};
inline constexpr vb::Variable unit_segment_var{"vx::test::unit_segment", "unit_segment", &unit_segment,
                                               "vx::test::Segment *"};
inline const vb::AttributeEntry variables[] = {{"origin", vb::VariableGetter<origin_var>, vb::SetImmutable},
                                               {"unit", vb::VariableGetter<unit_var>, vb::SetImmutable},
                                               {"unit_segment", vb::VariableGetter<unit_segment_var>, vb::SetImmutable},
                                               {"scale", vb::VariableGetter<scale_var>, vb::VariableSetter<scale_var>}};

inline const char answer_text[] = "forty-two";
inline const unsigned char raw_bytes[] = {1, 2, 3};
inline const vb::ConstantRecord constants[] = {
    vb::IntegerConstant("Answer", 42),
    vb::NumberConstant("Half", 0.5),
    vb::StringConstant("AnswerText", answer_text),
    vb::CharacterConstant("Letter", 'q'),
    {vb::ConstantPointer, "OriginPointer", 0, 0, &origin, vb::TypeOf<Shape>()},
    {vb::ConstantBytes, "Bytes", 3, 0, raw_bytes},
};

inline vb::ClassRecord* classes[] = {&shape_class, &square_class, &label_class, &resource_class, &segment_class};
inline vb::TypeInfo* types[] = {vb::TypeOf<Shape>(), vb::TypeOf<Square>(), vb::TypeOf<Label>(),
                                vb::TypeOf<Resource>(), vb::TypeOf<Segment>()};
inline vb::NamespaceRecord root{
    .name = "vx", .functions = functions, .variables = variables, .constants = constants, .classes = classes};
inline vb::ModuleTypes module_types{types};
inline vb::ModuleDefinition module{module_types, root};

// A Lua state with the standard libraries and the module open.
class LuaTest : public ::testing::Test {
protected:
	void SetUp() override {
		L = luaL_newstate();
		luaL_openlibs(L);
		ASSERT_EQ(vb::OpenModule(L, module), 1);
		lua_settop(L, 0);
	}
	void TearDown() override { lua_close(L); }

	// Runs a chunk named "test"; returns the error text, or "ok".
	std::string Run(const std::string& code) {
		std::string result = "ok";
		if (luaL_loadbuffer(L, code.data(), code.size(), "=test") || lua_pcall(L, 0, 0, 0))
			result = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(error without text)";
		lua_settop(L, 0);
		return result;
	}
	// Evaluates one expression and returns tostring of its value.
	std::string Eval(const std::string& expression) {
		std::string code = "return tostring(" + expression + ")";
		if (luaL_loadbuffer(L, code.data(), code.size(), "=test") || lua_pcall(L, 0, 1, 0)) {
			std::string error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(error)";
			lua_settop(L, 0);
			return "error: " + error;
		}
		std::string value = lua_tostring(L, -1);
		lua_settop(L, 0);
		return value;
	}
	void Collect() { lua_gc(L, LUA_GCCOLLECT, 0); }

	using Case = std::pair<std::string, std::string>;
	void ExpectErrors(std::initializer_list<Case> cases) {
		for (const auto& [code, expected] : cases)
			EXPECT_EQ(Run(code), expected) << code;
	}
	void ExpectValues(std::initializer_list<Case> cases) {
		for (const auto& [expression, expected] : cases)
			EXPECT_EQ(Eval(expression), expected) << expression;
	}

	lua_State* L = nullptr;
};

} // namespace fixture
