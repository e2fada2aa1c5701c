// What a class declared as a list of its members gets without spelling it: texts, shorter forms
// for default arguments, overload tests, operators, statics, static values and destructors.

#include "test_module.h"

#include "binding/runtime/lua_value.h"

#include "engine/foundation/array.h"
#include "engine/foundation/array_list.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace fixture {
namespace {

using Declaration = LuaTest;

// The static_asserts settle the texts while compiling, so a wrong one stops the build; only the
// two type records at the end are compared at run time.
TEST(DerivedTexts, FollowFromTheDeclaration) {
	using vb::FixedString;
	// An empty piece adds nothing and no separator appears, so "a", "" and "bc" give exactly
	// "abc".
	static_assert(vb::Join<"a", "", "bc">() == FixedString("abc"));
	// The text after the last "::" is kept; a name without "::", as in the next line, comes back
	// whole.
	static_assert(vb::LastName<"vx::core::LoadPlugins">() == FixedString("LoadPlugins"));
	static_assert(vb::LastName<"Plain">() == FixedString("Plain"));
	// A template's name without its arguments, whose own "::" do not count.
	static_assert(vb::LastName<"vx::vector< vx::input::DeviceDesc >">() == FixedString("vector"));
	// The "::" inside the angle brackets is passed over, but the one after the closing bracket
	// still counts, which leaves "Emit" rather than "Signal1".
	static_assert(vb::LastName<"vx::Signal1< vx::string >::Emit">() == FixedString("Emit"));
	// Unlike LastName, this keeps the namespace and drops only the argument list; a name that has
	// no arguments is unchanged.
	static_assert(vb::TemplateName<"vx::Rect< float >">() == FixedString("vx::Rect"));
	static_assert(vb::TemplateName<"vx::test::Shape">() == FixedString("vx::test::Shape"));
	static_assert(vb::LastName<"vx::list< vx::string >">() == FixedString("list"));
	static_assert(vb::LastName<"vx::bitflag< int >">() == FixedString("bitflag"));
	// The pointer prefix "_p_" comes first and each "::" turns into "__", while the single
	// underscore before "vx" belongs to the prefix.
	static_assert(vb::MangledPointerName<"vx::test::Shape">() == FixedString("_p_vx__test__Shape"));
	// A template argument list is folded into the name: "< float >" becomes "T_float_t", so the
	// result holds no brackets or spaces.
	static_assert(vb::MangledPointerName<"vx::Rect< float >">() == FixedString("_p_vx__RectT_float_t"));
	// The const is written after the type it qualifies, whatever the C++ source order, and error
	// messages quote this same form, as in 'vx::test::Shape const &'.
	static_assert(vb::TypeText<const Shape &>() == FixedString("vx::test::Shape const &"));
	static_assert(vb::TypeText<Shape *>() == FixedString("vx::test::Shape *"));
	static_assert(vb::TypeText<const char *>() == FixedString("char const *"));
	static_assert(vb::TypeText<void *>() == FixedString("void *"));
	static_assert(vb::TypeText<unsigned>() == FixedString("unsigned int"));
	static_assert(vb::TypeText<Corner>() == FixedString("vx::test::Corner"));
	static_assert(vb::TypeText<const float &>() == FixedString("float const &"));
	// A class's type record describes the pointer to it, hence the "_p_" prefix here and the
	// trailing " *" in the display name below.
	EXPECT_STREQ(vb::TypeOf<Square>()->mangled_name, "_p_vx__test__Square");
	EXPECT_STREQ(vb::TypeOf<Square>()->display_name, "vx::test::Square *");
}

// Label::Pick has four forms, two of them taking two arguments and two taking one. The argument
// count narrows the choice first, then the given tests decide, and the fallback takes what they
// turn down.
TEST_F(Declaration, GivenTestsAndFallbacksChooseForms) {
	// Each returned text names the form that ran. The string '1' followed by a number reaches the
	// number form, while 'a' alone reaches the text form, so count matters before type.
	ExpectValues({
	    {"vx.Label():Pick(vx.Shape(), vx.Shape())", "shapes"},
	    {"vx.Label():Pick(1, 2)", "numbers"},
	    {"vx.Label():Pick('1', 2)", "numbers"},
	    {"vx.Label():Pick('a')", "text"},
	    {"vx.Label():Pick(vx.Shape())", "shape"},
	    {"vx.Shape.Make(2)", "2"},
	    {"vx.Shape_Make(2, 3)", "5"},
	    {"vx.Label('hi'):Text()", "hi"},
	});
	// A fallback listed first still runs only when no other form is selected, and refuses with its
	// own texts; the prototypes keep the declared order.
	ExpectErrors({
	    {"vx.Label():Pick(vx.Shape(), 2)",
	     "test:1: Error in vx::test::Label::Pick (arg 2), expected 'float' got 'vx::test::Shape *'"},
	    {"vx.Label():Pick(true)",
	     "test:1: Error in vx::test::Label::Pick (arg 2), expected 'vx::test::Shape const &' got 'boolean'"},
	    {"vx.Label():Pick()",
	     "test:1: Wrong arguments for overloaded function 'Label_Pick'\n  Possible C/C++ prototypes are:\n"
	     "    vx::test::Label::Pick(float,float) const\n"
	     "    vx::test::Label::Pick(vx::test::Shape const &,vx::test::Shape const &) const\n"
	     "    vx::test::Label::Pick(char const *) const\n"
	     "    vx::test::Label::Pick(vx::test::Shape const &) const\n"},
	    {"vx.Shape.Make()",
	     "test:1: Wrong arguments for overloaded function 'Shape_Make'\n  Possible C/C++ prototypes are:\n"
	     "    vx::test::Shape::Make(float)\n    vx::test::Shape::Make(float,float)\n"},
	    {"vx.Label({})", "test:1: Error in vx::test::Label::Label (arg 1), expected 'vx::string const &' got 'table'"},
	});
}

// No class here names its destructor; the function is picked from properties of the C++ type, and
// comparing addresses shows which one was picked.
TEST(DerivedTexts, DestructorsFollowFromTheType) {
	EXPECT_EQ(ShapeClass::record.destructor, &vb::DeleteValue<Shape>);
	// Resource objects are reference counted, so the record gives up a reference instead of
	// deleting the object, which others may still hold.
	EXPECT_EQ(ResourceClass::record.destructor, &vb::ReleaseSharedObject<Resource>);
	// A virtual destructor is all this type has, so nothing else about it can account for the
	// choice of DeleteVirtual.
	struct Polymorphic {
		virtual ~Polymorphic() = default;
	};
	EXPECT_EQ(vb::declaration::DefaultDestructor<Polymorphic>(), &vb::DeleteVirtual<Polymorphic>);
	// Containers get functions of their own, one for arrays and one for lists, even though no
	// class declaration for them is involved.
	EXPECT_EQ(vb::declaration::DefaultDestructor<vx::array<int>>(), &vb::DeleteArray<vx::array<int>>);
	using Resources = vx::shared_array_list<Resource *>;
	EXPECT_EQ(vb::declaration::DefaultDestructor<Resources>(), &vb::DeleteList<Resources>);
}

// The destructors are called directly on heap objects, without Lua, so the effect on the elements
// can be counted exactly.
TEST(Destructors, ArraysAndListsReleaseWhatTheyHold) {
	auto *numbers = new vx::array<int>();
	// Growing to 1000 elements makes the array own a separate buffer, which has to be freed along
	// with the array object itself.
	ASSERT_TRUE(numbers->resize(1000));
	vb::DeleteArray<vx::array<int>>(numbers); // the sanitizers see any leak

	// Counts are taken relative to this value because Resource objects from elsewhere may still be
	// alive when the test starts.
	int before = resources_alive;
	vx::shared_ptr<Resource> kept(new Resource(1));
	auto *list = new vx::shared_array_list<Resource *>();
	// The list takes its own reference to the object that kept already holds, so that object has
	// two owners until the list is deleted.
	list->push_back(kept.get());
	// Nothing else refers to this second Resource, so the list alone decides how long it lives.
	list->push_back(new Resource(2));
	EXPECT_EQ(resources_alive, before + 2);
	vb::DeleteList<vx::shared_array_list<Resource *>>(list);
	EXPECT_EQ(resources_alive, before + 1); // the list's own object is gone, the shared one stays
	// Back to one reference: the list dropped exactly the one it had added. A higher count would
	// mean a leak, a lower one a dangling kept.
	EXPECT_EQ(kept->get_refcount(), 1);
}

// Each trailing default adds a form with one argument fewer, so the two defaults of Scaled give
// three forms, listed from longest to shortest.
TEST_F(Declaration, DefaultArgumentsGiveShorterForms) {
	// With x = 3 the results are 3 * 4 + 1 = 13, then 3 * 4 + 0 = 12 and 3 * 2 + 0 = 6, which fits
	// defaults of 2 for the first argument and 0 for the second.
	ExpectValues({
	    {"vx.Shape(3, 0):Scaled(4, 1)", "13"},
	    {"vx.Shape(3, 0):Scaled(4)", "12"},
	    {"vx.Shape(3, 0):Scaled()", "6"},
	});
	// Three arguments fit no form, so all prototypes are listed. One argument of the wrong type
	// fits a single form by count, so that form names the argument. In the call with a dot the
	// number 1 stands where the object belongs, hence arg 1.
	ExpectErrors({
	    {"vx.Shape():Scaled(1, 2, 3)", "test:1: Wrong arguments for overloaded function 'Shape_Scaled'\n"
	                                   "  Possible C/C++ prototypes are:\n"
	                                   "    vx::test::Shape::Scaled(float,float) const\n"
	                                   "    vx::test::Shape::Scaled(float) const\n"
	                                   "    vx::test::Shape::Scaled() const\n"},
	    {"vx.Shape():Scaled('a')", "test:1: Error in vx::test::Shape::Scaled (arg 2), expected 'float' got 'string'"},
	    {"vx.Shape().Scaled(1)",
	     "test:1: Error in vx::test::Shape::Scaled (arg 1), expected 'vx::test::Shape const *' got 'number'"},
	});
}

// Output parameters come back as extra Lua results, so Cut() needs only its object, and select(2,
// ...) skips the first result to reach an output.
TEST_F(Declaration, SpelledOutputsAreListedInPrototypes) {
	ExpectValues({
	    {"select(2, vx.Shape(3, 4):Cut())", "3"},
	    {"vx.Shape(3, 4):Cut(1, 2)", "10"},
	});
	// The spelled output is listed, the other one is not; neither takes a Lua argument.
	ExpectErrors({
	    {"vx.Shape():Cut(1)", "test:1: Wrong arguments for overloaded function 'Shape_Cut'\n"
	                          "  Possible C/C++ prototypes are:\n"
	                          "    vx::test::Shape::Cut(float *) const\n"
	                          "    vx::test::Shape::Cut(float,float) const\n"},
	});
}

// Shape::Orphan returns an object whose class has no binding in the module, so Lua receives nil in
// place of an object.
TEST_F(Declaration, ResultsOfAClassNoModuleBindsAreNil) {
	// Nothing could free a copy of it, so none is made.
	ExpectValues({{"tostring(vx.Shape():Orphan())", "nil"}});
	// The count is read on the C++ side, where a copy left behind would show even though Lua saw
	// only nil.
	EXPECT_EQ(orphans_alive, 0);
}

// The missing argument is filled in as 7. Constructors have no object in front, so their first
// parameter is reported as arg 1, where a method's first parameter is arg 2.
TEST_F(Declaration, ConstructorsTakeDefaultArgumentsToo) {
	ExpectValues({
	    {"vx.Resource(5).value", "5"},
	    {"vx.Resource().value", "7"},
	});
	ExpectErrors({
	    {"vx.Resource(1, 2)", "test:1: Wrong arguments for overloaded function 'new_Resource'\n"
	                          "  Possible C/C++ prototypes are:\n"
	                          "    vx::test::Resource::Resource(int)\n"
	                          "    vx::test::Resource::Resource()\n"},
	    {"vx.Resource('a')", "test:1: Error in vx::test::Resource::Resource (arg 1), expected 'int' got 'string'"},
	});
}

// The operator can be called by name on an object or fetched from the '.fn' table of the
// metatable; both add by component, 2 + 4 = 6 for y and 1 + 2 = 3 for x.
TEST_F(Declaration, OperatorsAreMethodsToo) {
	ExpectValues({
	    {"vx.Shape(1, 2):__add(vx.Shape(3, 4)).y", "6"},
	    {"getmetatable(vx.Shape())['.fn'].__add(vx.Shape(1, 1), vx.Shape(2, 2)).x", "3"},
	});
}

// A static is reachable in two ways, as a member of the class table and as a module member with
// the class name in front, and both have to lead to the same thing.
TEST_F(Declaration, StaticsAreModuleMembersToo) {
	ExpectValues({
	    {"vx.Shape_Kind()", "7"},
	    {"vx.Shape.Unit.x", "1"},
	    {"vx.Shape_Unit == vx.Shape.Unit", "true"}, // one engine object
	    {"swig_equals(vx.Shape_Unit, vx.Shape.Unit)", "true"},
	    {"vx.Square_Kind", "nil"}, // only a class's own statics
	});
	// Neither changing the object through a method nor assigning over either name is allowed. Kind
	// has a single form, so a wrong count gives the short "expected 0..0 args" text rather than a
	// list of prototypes.
	ExpectErrors({
	    {"vx.Shape_Unit:Move(1, 1)", "test:1: This variable is immutable"},
	    {"vx.Shape.Unit = vx.Shape()", "test:1: This variable is immutable"},
	    {"vx.Shape_Unit = vx.Shape()", "test:1: This variable is immutable"},
	    {"vx.Shape_Kind(1)", "test:1: Error in vx::test::Shape::Kind expected 0..0 args, got 1"},
	});
	// Reading the engine's own variable shows that the refused Move(1, 1) was stopped before it
	// could change x from 1.
	EXPECT_EQ(Shape::Unit.x, 1.0f);
}

TEST_F(Declaration, OverloadsPickedBySignatureDispatchByTheirFirstDifference) {
	// Label::Set: (Shape const &), (float), (char const *), () — the first two tested at argument 2.
	const vb::Candidate *candidates = nullptr;
	using Set =
	    vb::Overloads<"Set", vb::Form<vb::Pick<void(const Shape &)>(&Label::Set)>,
	                  vb::Form<vb::Pick<void(float)>(&Label::Set)>, vb::Form<vb::Pick<void(const char *)>(&Label::Set)>,
	                  vb::Form<vb::Pick<void()>(&Label::Set)>>::For<Label>;
	// The table is inspected directly, in the order the forms are declared, so the indices 0 to 3
	// below match the four Pick signatures above.
	candidates = Set::List::candidates.data();
	EXPECT_EQ(candidates[0].tests[0].kind, vb::ArgTestKind::Converts);
	// Argument positions count from 1 with the object first, so the first declared parameter is
	// argument 2.
	EXPECT_EQ(candidates[0].tests[0].arg, 2);
	EXPECT_EQ(candidates[0].tests[0].type, vb::TypeOf<Shape>());
	EXPECT_EQ(candidates[1].tests[0].kind, vb::ArgTestKind::Number);
	// Three forms take one parameter. Once Shape and number are ruled out, only the text form is
	// left for that count, so it carries no test and would report a bad argument itself.
	EXPECT_EQ(candidates[2].tests[0].kind, vb::ArgTestKind::None); // the last of its count
	// The object is included in the count, so a form without parameters has a count of 1.
	EXPECT_EQ(candidates[3].count, 1);
	EXPECT_EQ(std::string_view(candidates[3].prototype), "vx::test::Label::Set()");
}

} // namespace
} // namespace fixture

namespace fixture {
namespace {

// Members whose Lua name differs from the engine's, a parameter taking any value, and a class
// declared without members.
inline int AddOne(Shape &shape, float value) { return int(shape.x + value); }
// A free function whose first parameter is the object can stand as a method; it supplies the Shape
// overload beside AddOne's number overload.
inline int AddShape(Shape &shape, const Shape &other) { return int(shape.x + other.x); }
// The fixed texts of these two functions tell the test which form was chosen, independent of what
// was passed.
inline const char *OneText(const char *) { return "one"; }
inline const char *TwoTexts(const char *, const char *) { return "two"; }
// LuaValue hands over the state and the stack index unconverted, so the function can look at a
// value of whatever Lua type, nil included.
inline bool IsNil(vb::LuaValue value) { return lua_isnil(value.L, value.index); }

using RenamedShape = vb::Class<Shape, vb::NamedOverloads<"plus", "operator +=", vb::Form<&AddOne, vb::Otherwise>,
                                                         vb::Form<&AddShape, vb::When<vb::Converts<Shape>(2)>>>>;
using RenamedFunctions =
    vb::NamespaceMembers<vb::NamedFunctionOverloads<"say", "vx::test::speak", vb::Form<&TwoTexts>, vb::Form<&OneText>>,
                         vb::Function<"vx::test::is_nil", &IsNil>>;
using Bare = vb::Class<Segment>;

// These declarations are not part of the vx module, so their generated functions are set as Lua
// globals and called from there.
TEST_F(Declaration, RenamedMembersAndAnyValues) {
	// A class without members still forms a valid declaration: its tables are empty and its
	// constructor is null rather than absent.
	static_assert(Bare::methods.empty() && Bare::attributes.empty() && Bare::constructor == nullptr);
	lua_pushcfunction(L, RenamedShape::methods[0].function);
	lua_setglobal(L, "plus");
	lua_pushcfunction(L, RenamedFunctions::functions[0].function);
	lua_setglobal(L, "say");
	// Entries follow the order of the declaration, so is_nil is at index 1, after the two forms of
	// say, which share one entry.
	lua_pushcfunction(L, RenamedFunctions::functions[1].function);
	lua_setglobal(L, "is_nil");
	// AddOne is listed first but marked Otherwise, so a Shape at argument 2 goes to AddShape (1 +
	// 4 = 5) and the number 2 to AddOne (1 + 2 = 3).
	ExpectValues({{"plus(vx.Shape(1, 0), 2)", "3"},
	              {"plus(vx.Shape(1, 0), vx.Shape(4, 0))", "5"},
	              {"say('a')", "one"},
	              {"say('a', 'b')", "two"},
	              {"is_nil(nil)", "true"},
	              {"is_nil({})", "false"}});
	// The heading uses the Lua name, 'Shape_plus', while the prototypes use the engine's,
	// "operator +=". The last case shows that an explicit nil is an argument, but leaving it out
	// is an error of count.
	ExpectErrors({{"plus(vx.Shape(), 'x')",
	               "test:1: Error in vx::test::Shape::operator += (arg 2), expected 'float' got 'string'"},
	              {"plus(vx.Shape())", "test:1: Wrong arguments for overloaded function 'Shape_plus'\n"
	                                   "  Possible C/C++ prototypes are:\n"
	                                   "    vx::test::Shape::operator +=(float)\n"
	                                   "    vx::test::Shape::operator +=(vx::test::Shape const &)\n"},
	              {"say()", "test:1: Wrong arguments for overloaded function 'say'\n"
	                        "  Possible C/C++ prototypes are:\n"
	                        "    vx::test::speak(char const *,char const *)\n"
	                        "    vx::test::speak(char const *)\n"},
	              {"is_nil()", "test:1: Error in vx::test::is_nil expected 1..1 args, got 0"}});
}

// A class declared in families, each a Family list of its own, gets what one flat list gives.
using ShapeNaming = vb::Family<vb::NamedOverloads<"plus", "operator +=", vb::Form<&AddOne, vb::Otherwise>,
                                                  vb::Form<&AddShape, vb::When<vb::Converts<Shape>(2)>>>>;
using SquareFamilies = vb::Family<vb::Constructor<float>>;
using FamilyShape = vb::Class<Shape, ShapeNaming, vb::Family<>>;
using FamilySquare = vb::Class<Square, SquareFamilies, vb::Family<vb::Method<"Area", &Square::Area>>>;

// The families are flattened in the order given and an empty Family adds nothing, so FamilyShape
// has one method although it lists two families.
TEST(Families, JoinAsOneListWould) {
	static_assert(FamilyShape::methods.size() == 1);
	EXPECT_STREQ(FamilyShape::methods[0].name, "plus");
	EXPECT_STREQ(FamilySquare::methods[0].name, "Area");
	static_assert(FamilySquare::methods.size() == 1);
	// Both declarations must yield the very same function, so being wrapped in a Family leaves no
	// trace in the result.
	EXPECT_EQ(FamilySquare::constructor, SquareClass::constructor);
	// Neither family of this class declares a constructor, and joining them must not make one up.
	EXPECT_EQ(FamilyShape::constructor, nullptr);
}

// Prototypes listed for forms no Lua value can reach (an engine overload taking a raw pointer):
// in the error, in their place, and never chosen, whatever the count.
using ListedFunctions = vb::NamespaceMembers<
    vb::FunctionOverloads<"vx::test::echo", vb::Form<&OneText>, vb::Listed<"(float const *)">, vb::Form<&TwoTexts>>>;
using ListedShape =
    vb::Class<Shape, vb::Constructors<vb::Args<>, vb::Listed<"(float const *)">, vb::Args<float, float>>>;

// A Listed entry has a text but no callable function, so selecting it would leave nothing to run;
// it may only appear in the list of prototypes.
TEST_F(Declaration, ListedPrototypesAreNeverChosen) {
	lua_pushcfunction(L, ListedFunctions::functions[0].function);
	lua_setglobal(L, "echo");
	lua_pushcfunction(L, ListedShape::constructor);
	lua_setglobal(L, "new_shape");
	ExpectValues({{"echo('a')", "one"}, {"echo('a', 'b')", "two"}, {"new_shape(2, 3).y", "3"}});
	// By count alone, new_shape(1) and new_shape(nil) would fit the listed (float const *) form,
	// and nil could even pass for a null pointer, yet both are refused. The heading says
	// 'new_Shape' whatever global name the function was given.
	ExpectErrors({{"echo()", "test:1: Wrong arguments for overloaded function 'echo'\n"
	                         "  Possible C/C++ prototypes are:\n"
	                         "    vx::test::echo(char const *)\n"
	                         "    vx::test::echo(float const *)\n"
	                         "    vx::test::echo(char const *,char const *)\n"},
	              {"new_shape(1)", "test:1: Wrong arguments for overloaded function 'new_Shape'\n"
	                               "  Possible C/C++ prototypes are:\n"
	                               "    vx::test::Shape::Shape()\n"
	                               "    vx::test::Shape::Shape(float const *)\n"
	                               "    vx::test::Shape::Shape(float,float)\n"},
	              {"new_shape(nil)", "test:1: Wrong arguments for overloaded function 'new_Shape'\n"
	                                 "  Possible C/C++ prototypes are:\n"
	                                 "    vx::test::Shape::Shape()\n"
	                                 "    vx::test::Shape::Shape(float const *)\n"
	                                 "    vx::test::Shape::Shape(float,float)\n"}});
}

} // namespace
} // namespace fixture

namespace fixture {
namespace {

// A record's tables give, entry for entry, what the declaration lists (names, functions, constant
// values), in its order, by index and by iteration alike.
bool SameEntry(const vb::MethodEntry &a, const vb::MethodEntry &b) {
	// Going through string_view compares the characters; equal names may be stored at different
	// addresses. Functions are compared by address, since the table must lead to the same one.
	return std::string_view(a.name) == b.name && a.function == b.function;
}
bool SameEntry(const vb::AttributeEntry &a, const vb::AttributeEntry &b) {
	return std::string_view(a.name) == b.name && a.getter == b.getter && a.setter == b.setter;
}
bool SameEntry(const vb::ConstantRecord &a, const vb::ConstantRecord &b) {
	// Every value field is compared whatever the kind, so fields that a kind does not use have to
	// agree as well.
	return a.kind == b.kind && std::string_view(a.name) == b.name && a.integer == b.integer && a.number == b.number &&
	       a.pointer == b.pointer && a.type == b.type;
}

// Checks a table as the record presents it against the array the declaration produced; N comes
// from the array, so the declaration sets the expected length.
template <class Entry, std::size_t N>
void ExpectDeclaredEntries(const char *what, const vb::EntryTable<Entry> &table, const std::array<Entry, N> &declared) {
	SCOPED_TRACE(what);
	// A failed ASSERT returns from this helper only: the entries of this table are skipped, since
	// indexing could run out of range, but the caller goes on to the next table.
	ASSERT_EQ(table.size(), N);
	EXPECT_EQ(table.empty(), N == 0);
	std::size_t i = 0;
	for (const Entry &entry : table) {
		// Stops an iteration that yields too many entries before declared[i] is read past its end.
		ASSERT_LT(i, N);
		EXPECT_TRUE(SameEntry(entry, declared[i])) << "entry " << i;
		// The same entry is fetched again by index, because iterating and indexing could disagree
		// even when one of them is right.
		EXPECT_TRUE(SameEntry(table[i], declared[i])) << "entry " << i;
		++i;
	}
	// Catches an iteration that ends early, which the checks inside the loop would never notice.
	EXPECT_EQ(i, N);
}

// The class name and the table name are both traced, so a failure that prints just an entry number
// can still be placed.
template <class C> void ExpectClassTables(const char *name) {
	SCOPED_TRACE(name);
	const vb::ClassRecord &record = C::record;
	ExpectDeclaredEntries("methods", record.methods, C::methods);
	ExpectDeclaredEntries("attributes", record.attributes, C::attributes);
	ExpectDeclaredEntries("metamethods", record.metamethods, C::metamethods);
	// The record groups functions, values and constants under statics, while the declaration keeps
	// them as separate arrays.
	ExpectDeclaredEntries("statics", record.statics.functions, C::statics);
	ExpectDeclaredEntries("static values", record.statics.variables, C::static_variables);
	ExpectDeclaredEntries("constants", record.statics.constants, C::constants);
}

using ManyConstants = vb::Class<Segment, vb::Constant<"A", 1>, vb::Constant<"B", -2>, vb::Constant<"C", 1LL << 40>,
                                vb::Constant<"D", 0>, vb::Constant<"E", 5>, vb::Constant<"F", 6>, vb::Constant<"G", 7>,
                                vb::Constant<"H", 8>, vb::Constant<"I", 9>>;

TEST(RecordTables, GiveTheDeclaredEntriesInOrder) {
	ExpectClassTables<ShapeClass>("Shape");
	ExpectClassTables<SquareClass>("Square");
	ExpectClassTables<LabelClass>("Label");
	ExpectClassTables<ResourceClass>("Resource");
	ExpectClassTables<SegmentClass>("Segment");
	// The tables of a class without members have N == 0, so empty() must be true and the loop must
	// not run even once.
	ExpectClassTables<Bare>("bare class");
	ExpectClassTables<RenamedShape>("renamed members");
	ExpectClassTables<FamilyShape>("families");
	// Nine constants, among them a negative one, a zero and 1LL << 40, which needs more than 32
	// bits, so a lost sign, a dropped entry or a narrowed value would show up.
	ExpectClassTables<ManyConstants>("many constants");
	// Module-level tables are not part of a class record, so they are compared with their declared
	// arrays one at a time.
	ExpectDeclaredEntries("module functions", Members::functions, Members::function_entries);
	ExpectDeclaredEntries("module variables", Members::variables, Members::variable_entries);
	ExpectDeclaredEntries("module constants", Members::constants, Members::constant_entries);
	ExpectDeclaredEntries("renamed functions", RenamedFunctions::functions, RenamedFunctions::function_entries);
}

// Tables written out by hand as arrays, or empty, read the same way.
TEST(RecordTables, HandWrittenArraysReadAlike) {
	// The null function in the first entry is harmless because entries are only compared here,
	// never called.
	static constexpr std::array<vb::MethodEntry, 2> listed{vb::MethodEntry{"one", nullptr},
	                                                       vb::MethodEntry{"two", &vb::SetImmutable}};
	ExpectDeclaredEntries("array", vb::MethodTable(listed), listed);
	ExpectDeclaredEntries("empty", vb::MethodTable(), std::array<vb::MethodEntry, 0>{});
	// The plain list converts to a table without a cast, so hand-written lists can be used where a
	// table is expected.
	const vb::ConstantTable hand_written = constants;
	// This ASSERT stands in the test body, so a mismatch ends the test before the loop can index
	// past the table.
	ASSERT_EQ(hand_written.size(), std::size(constants));
	for (std::size_t i = 0; i < std::size(constants); ++i)
		EXPECT_TRUE(SameEntry(hand_written[i], constants[i])) << "constant " << i;
}

} // namespace
} // namespace fixture
