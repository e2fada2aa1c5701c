#pragma once

// A small bound module for the binding tests: a value base class with an operator, a derived
// class, a shared object, overloads, defaults, attributes of a class type, constants, variables
// and an enumeration, declared the way every engine class is: one line per member.

#include "binding/runtime/class_declaration.h"
#include "binding/runtime/module.h"
#include "tests/binding/runtime/run_chunk.h"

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
	Shape(const Shape &other) : x(other.x), y(other.y) { ++shapes_alive; }
	Shape &operator=(const Shape &) = default;
	~Shape() { --shapes_alive; }

	float Sum(float a, float b) const { return x + y + a + b; }
	Shape operator+(const Shape &other) const { return Shape(x + other.x, y + other.y); }
	void Move(float dx, float dy) {
		x += dx;
		y += dy;
	}
	Shape &Self() { return *this; }
	unsigned Repeat(unsigned count) const { return count * 2; }
	bool Split(float &left, Shape &copy) const {
		left = x;
		copy = *this;
		return true;
	}
	float Scaled(float factor = 2, float offset = 0) const { return x * factor + offset; }
	static int Kind() { return 7; }
	static const Shape Unit;
};
inline const Shape Shape::Unit(1, 0);

struct Square : Shape {
	float side = 1;
	Square() = default;
	explicit Square(float s) : side(s) {}
	float Area() const { return side * side; }
};

struct Label {
	std::string text;
	const char *Text() const { return text.empty() ? nullptr : text.c_str(); }
	void Set(const char *value) { text = value ? value : "(null)"; }
	void Set(float value) { text = "number " + std::to_string(static_cast<int>(value)); }
	void Set(const Shape &shape) { text = "shape " + std::to_string(static_cast<int>(shape.x)); }
	void Set() { text.clear(); }
	bool Flag(bool value) { return !value; }
	void Touch(void *pointer) { text = pointer ? "pointer" : "null"; }
};

// Forms whose selection is given rather than derived: two shapes select one form, anything else the
// other, although the number form is listed first.
inline const char *PickNumbers(const Label &, float, float) { return "numbers"; }
inline const char *PickShapes(const Label &, const Shape &, const Shape &) { return "shapes"; }
inline const char *PickText(const Label &, const char *) { return "text"; }
inline const char *PickShape(const Label &, const Shape &) { return "shape"; }
inline Label *NewLabel(const char *text) {
	auto *label = new Label;
	label->Set(text);
	return label;
}
inline float MakeOne(float value) { return value; }
inline float MakeTwo(float a, float b) { return a + b; }

// A class holding objects of a bound class: its attributes read as references into it.
struct Segment {
	Shape from;
	Shape to{1, 1};
	float Length() const { return to.x - from.x; }
};

// A class with a bound type whose own class no module binds.
inline int orphans_alive = 0;
struct Orphan {
	Orphan() { ++orphans_alive; }
	Orphan(const Orphan &) { ++orphans_alive; }
	~Orphan() { --orphans_alive; }
};
inline Orphan MakeOrphan(const Shape &) { return {}; }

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
inline const Shape unit(1, 1);       // an engine constant
inline const Segment unit_segment{}; // a constant with members of a bound class
inline float scale = 2.5f;
inline vx::shared_ptr<Resource> kept_resource;

inline Resource *KeptResource() { return kept_resource.get(); }
inline Resource *NewResource(int value) { return new Resource(value); }
inline Shape *Origin() { return &origin; }
inline Shape *NoShape() { return nullptr; }
inline int UseResource(Resource *resource) { return resource ? resource->value : -1; }

} // namespace fixture

template <> struct vx::binding::Bound<fixture::Shape> : BoundAs<fixture::Shape, "vx::test::Shape", "Shape"> {};
template <>
struct vx::binding::Bound<fixture::Square> : BoundAs<fixture::Square, "vx::test::Square", "Square", fixture::Shape> {};
template <> struct vx::binding::Bound<fixture::Label> : BoundAs<fixture::Label, "vx::test::Label", "Label"> {};
template <> struct vx::binding::Bound<fixture::Segment> : BoundAs<fixture::Segment, "vx::test::Segment", "Segment"> {};
template <>
struct vx::binding::Bound<fixture::Resource> : BoundAs<fixture::Resource, "vx::test::Resource", "Resource"> {};
template <> struct vx::binding::Bound<fixture::Orphan> : BoundAs<fixture::Orphan, "vx::test::Orphan", "Orphan"> {};
template <> struct vx::binding::TypeName<fixture::Corner> : Named<"vx::test::Corner"> {};

namespace fixture {
namespace vb = vx::binding;

// Each class is the list of its members; the texts of every wrapper follow from these lines.
using ShapeClass = vb::Class < Shape, vb::Constructors<vb::Args<>, vb::Args<float, float>>,
      vb::Method<"Sum", &Shape::Sum>, vb::Method<"Move", &Shape::Move>, vb::Method<"Self", &Shape::Self>,
      vb::Method<"Repeat", &Shape::Repeat, vb::Spell<1, "uint">>, // the interface's own spelling
    vb::Method<"Split", &Shape::Split, vb::Outs<1, 2>>, vb::Method<"Orphan", &MakeOrphan>,
      vb::Overloads<"Cut", vb::Form<&Shape::Split, vb::Outs<1, 2>, vb::Spell<1, "float *">>, vb::Form<&Shape::Sum>>,
      vb::Method<"Scaled", &Shape::Scaled, vb::Defaults<2.0f, 0.0f>>,
      vb::Operator<"__add", &Shape::operator+>, vb::Attribute<"x", &Shape::x>,
                   vb::Attribute<"y", &Shape::y, vb::ReadOnly>, vb::Static<"Kind", &Shape::Kind>,
                   vb::StaticValue<"Unit", &Shape::Unit>,
                   vb::StaticOverloads<"Make", vb::Form<&MakeOne>, vb::Form<&MakeTwo>>, vb::Constant<"Corners", 4>>;

using SquareClass = vb::Class<Square, vb::Constructor<float>, vb::Method<"Area", &Square::Area>>;

using LabelClass = vb::Class<
    Label, vb::Constructors<vb::Args<>, vb::Form<&NewLabel, vb::Spell<0, "vx::string const &">>>,
    vb::Overloads<"Pick", vb::Form<&PickNumbers, vb::Otherwise>,
                  vb::Form<&PickShapes, vb::When<vb::Converts<Shape>(2), vb::Converts<Shape>(3)>>,
                  vb::Form<&PickText, vb::When<vb::IsString(2)>>, vb::Form<&PickShape>>,
    vb::Method<"Text", &Label::Text>,
    vb::Overloads<"Set", vb::Form<vb::Pick<void(const Shape &)>(&Label::Set)>,
                  vb::Form<vb::Pick<void(float)>(&Label::Set)>, vb::Form<vb::Pick<void(const char *)>(&Label::Set)>,
                  vb::Form<vb::Pick<void()>(&Label::Set)>>,
    vb::Method<"Flag", &Label::Flag>, vb::Method<"Touch", &Label::Touch>>;

using ResourceClass =
    vb::Class<Resource, vb::Constructors<vb::Form<&vb::Construct<Resource, int>, vb::Defaults<7>>>, // also Resource()
              vb::Attribute<"value", &Resource::value>>;

using SegmentClass = vb::Class<Segment, vb::Constructor<>, vb::Method<"Length", &Segment::Length>,
                               vb::Attribute<"from", &Segment::from>, vb::Attribute<"to", &Segment::to>>;

inline vb::ClassRecord &shape_class = ShapeClass::record;
inline vb::ClassRecord &square_class = SquareClass::record;

// Module functions, variables and constants
using Members = vb::NamespaceMembers<
    vb::Function<"vx::test::KeptResource", &KeptResource>, vb::Function<"vx::test::CornerNumber", &CornerNumber>,
    vb::Function<"vx::test::NewResource", &NewResource>, vb::Function<"vx::test::Origin", &Origin>,
    vb::Function<"vx::test::NoShape", &NoShape>, vb::Function<"vx::test::UseResource", &UseResource>,
    vb::NamespaceVariable<"vx::test::origin", &origin>, vb::NamespaceVariable<"vx::test::unit", &unit>,
    vb::NamespaceVariable<"vx::test::unit_segment", &unit_segment>,
    vb::NamespaceVariable<"vx::test::scale", &scale, vb::Writable>>;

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

inline vb::ClassRecord *classes[] = {&ShapeClass::record, &SquareClass::record, &LabelClass::record,
                                     &ResourceClass::record, &SegmentClass::record};
inline vb::TypeInfo *types[] = {vb::TypeOf<Shape>(), vb::TypeOf<Square>(), vb::TypeOf<Label>(), vb::TypeOf<Resource>(),
                                vb::TypeOf<Segment>()};
inline vb::NamespaceRecord root{.name = "vx",
                                .functions = Members::functions,
                                .variables = Members::variables,
                                .constants = constants,
                                .classes = classes};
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
	std::string Run(const std::string &code) { return vx::test::RunChunk(L, code); }
	// Evaluates one expression and returns tostring of its value.
	std::string Eval(const std::string &expression) {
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
		for (const auto &[code, expected] : cases)
			EXPECT_EQ(Run(code), expected) << code;
	}
	void ExpectValues(std::initializer_list<Case> cases) {
		for (const auto &[expression, expected] : cases)
			EXPECT_EQ(Eval(expression), expected) << expression;
	}

	lua_State *L = nullptr;
};

} // namespace fixture
