// Engine lists to and from Lua tables: numbers, strings, value copies and objects, their fixed
// error texts, and the integer arrays of pointer-and-count arguments.

#include "conversion_module.h"

#include <string>

namespace conversions {
namespace {

using Tables = ConversionTest;

// The message gives the binding's name for the element type, then Lua's own name for the
// argument's type, which is why a boxed Vector3 shows up only as userdata. A single vector is not
// taken as a list of one, nil is not taken as an empty list, and a string of comma-separated
// numbers is not parsed.
TEST_F(Tables, AValueThatIsNotATableNamesTheElementAndWhatCame) {
	// Raised as the whole message: no position in front.
	ExpectErrors({
	    {"vx.EchoColors(5)", "Expected a table of Color, got number"},
	    {"vx.EchoMatrix4s('x')", "Expected a table of Matrix4, got string"},
	    {"vx.EchoMinMaxes(nil)", "Expected a table of MinMax, got nil"},
	    {"vx.EchoVector2s(true)", "Expected a table of Vector2, got boolean"},
	    {"vx.EchoVector3s(vx.Vector3(1, 2, 3))", "Expected a table of Vector3, got userdata"},
	    {"vx.EchoChars(1)", "Expected a table of char, got number"},
	    {"vx.EchoFloats(1)", "Expected a table of float, got number"},
	    {"vx.EchoInts(1)", "Expected a table of int, got number"},
	    {"vx.EchoShorts(1)", "Expected a table of short, got number"},
	    {"vx.EchoUChars(1)", "Expected a table of uchar, got number"},
	    {"vx.EchoUInts(1)", "Expected a table of uint, got number"},
	    {"vx.EchoUShorts(1)", "Expected a table of ushort, got number"},
	    {"vx.EchoStrings(print)", "Expected a table of string, got function"},
	    {"vx.EchoEntries(1)", "Expected a table of Entry, got number"},
	    {"vx.EchoPartPointers(1)", "Expected a table of Part, got number"},
	    {"vx.EchoPartList(1)", "Expected a table of Part, got number"},
	    {"vx.StoreFloats('1, 2')", "Expected a table of float, got string"},
	});
}

// Positions count from 1, as in Lua. A box of another bound class and a userdata of another
// library both read as "userdata". Lists of numbers and strings have no case here because their
// elements do not fail: what cannot be converted becomes 0 or an empty string.
TEST_F(Tables, AnElementThatDoesNotConvertNamesItsPosition) {
	ExpectErrors({
	    {"vx.EchoColors({vx.Color(1, 2, 3, 4), vx.Color(1, 2, 3, 4), {}})",
	     "Table element 3 type is not Color but table"},
	    {"vx.EchoVector3s({vx.Vector3(1, 2, 3), vx.Color(1, 2, 3, 4)})",
	     "Table element 2 type is not Vector3 but userdata"},
	    // Inside a table, a vector must be a box.
	    {"vx.EchoVector3s({{1, 2, 3}})", "Table element 1 type is not Vector3 but table"},
	    {"vx.EchoVector2s({vx.Vector2(1, 2), 5})", "Table element 2 type is not Vector2 but number"},
	    {"vx.EchoMinMaxes({'box'})", "Table element 1 type is not MinMax but string"},
	    {"vx.EchoMatrix4s({io.stdout})", "Table element 1 type is not Matrix4 but userdata"},
	    {"vx.EchoEntries({false})", "Table element 1 type is not Entry but boolean"},
	    {"vx.EchoPartPointers({vx.Part(1), vx.Vector3(1, 2, 3)})", "Table element 2 type is not Part but userdata"},
	    {"vx.EchoPartList({vx.Part(1), 'p'})", "Table element 2 type is not Part but string"},
	});
}

// Fractions are cut toward zero, so -2.7 gives -2, and what has no number value gives 0. Narrow
// types keep the low bits: 65541 is 65536 + 5 and comes back as 5, 32768 wraps to -32768 as a
// short, and 200 becomes 200 - 256 = -56 as a char.
TEST_F(Tables, NumbersAreCutToTheirElementWithoutACheck) {
	ExpectValues({
	    {"show(vx.EchoFloats({1, 2.5, '3', 'x', true}))", "{1, 2.5, 3, 0, 0}"},
	    {"show(vx.EchoInts({1.9, -2.7, '7', 'x'}))", "{1, -2, 7, 0}"},
	    {"show(vx.EchoShorts({65541, -1, 32768}))", "{5, -1, -32768}"},
	    {"show(vx.EchoUShorts({-1, 65536}))", "{65535, 0}"},
	    {"show(vx.EchoChars({65, 200, -1}))", "{65, -56, -1}"},
	    {"show(vx.EchoUChars({256, -1, 65}))", "{0, 255, 65}"},
	    // Unsigned values above the signed range come back positive.
	    {"show(vx.EchoUInts({-1, 3000000000}))", "{4294967295, 3000000000}"},
	    {"show(vx.EchoInts({}))", "{}"},
	});
}

// Lua converts 5 to text but not true, so true arrives as an empty string. It still takes its
// slot, which keeps 'b' fifth.
TEST_F(Tables, StringsRoundTripAndEmptyOnesKeepTheirPlace) {
	ExpectValues({
	    {"show(vx.EchoStrings({'a', 5, true, '', 'b'}))", "{a, 5, , , b}"},
	    // An out-parameter list is a further result; its empty string is not a hole.
	    {"show(vx.Names())", "{a, , c}"},
	    {"#vx.Names()", "3"},
	});
}

// A Point3 is accepted as an element of a Vector3 list but comes back as a plain Vector3, because
// the list stores values of its own element type.
TEST_F(Tables, ValuesRoundTripAsNewCopies) {
	ExpectValues({
	    {"show(vx.EchoColors({vx.Color(1, 2, 3, 4), vx.Color(0, 0.5, 1, 1)}))", "{(1, 2, 3, 4), (0, 0.5, 1, 1)}"},
	    {"show(vx.EchoVector2s({vx.Vector2(1, 2)}))", "{(1, 2)}"},
	    {"show(vx.EchoVector3s({vx.Vector3(1, 2, 3), vx.Point3(4, 5, 6)}))", "{(1, 2, 3), (4, 5, 6)}"},
	    {"swig_type(vx.EchoVector3s({vx.Point3(4, 5, 6)})[1])", "vx::Vector3 *"},
	    {"show(vx.EchoMinMaxes({vx.MinMax(vx.Vector3(1, 2, 3), vx.Vector3(4, 5, 6))}))", "{(1, 2, 3)..(4, 5, 6)}"},
	    {"show(vx.Matrix4Floats(vx.EchoMatrix4s({vx.CountingMatrix4(1)})[1]))",
	     "{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}"},
	    {"show(vx.EchoEntries(vx.Entries()))", "{file:1, folder:2}"},
	    {"show(vx.EchoColors({}))", "{}"},
	});
	// The same box is listed twice and changed after the call. Neither result may follow the
	// change, and the two results must be distinct objects.
	EXPECT_EQ(Run("v = vx.Vector3(1, 2, 3)\n"
	              "t = vx.EchoVector3s({v, v})\n"
	              "v.x = 9"),
	          "ok");
	ExpectValues({{"show(t)", "{(1, 2, 3), (1, 2, 3)}"}, {"swig_equals(t[1], t[2])", "false"}});
}

// The null second entry must not shift the third, so Part(3) stays at t[3]. One reference on each
// part means that only its box still holds it, so collecting the table destroys both. The counts
// are absolute: a part left alive by another test would break them.
TEST_F(Tables, PushedObjectsHoldAReferenceAndNullEntriesLeaveHoles) {
	ASSERT_EQ(Run("t = vx.MakeParts()"), "ok");
	ExpectValues({{"show(t)", "{Part(1), nil, Part(3)}"}, {"t[1]:Refs()", "1"}, {"t[3]:Refs()", "1"}});
	EXPECT_EQ(parts_alive, 2);
	ASSERT_EQ(Run("t = nil"), "ok");
	Collect();
	EXPECT_EQ(parts_alive, 0);
}

// After the call a has two references, its box's and the list's. Once the boxes are collected the
// list alone keeps both parts alive.
TEST_F(Tables, ASharedListTakesItsOwnReferences) {
	ASSERT_EQ(Run("a = vx.Part(1)\n"
	              "b = vx.Part(2)\n"
	              "n = vx.KeepParts({a, nil, b})"),
	          "ok");
	// The nil between the parts is read as a null entry and counted, so b keeps its place as the
	// third element.
	EXPECT_EQ(Eval("n"), "3");
	ASSERT_EQ(kept_parts.size(), 3u);
	EXPECT_EQ(kept_parts[0]->value, 1);
	EXPECT_EQ(kept_parts[1], nullptr);
	EXPECT_EQ(kept_parts[2]->value, 2);
	EXPECT_EQ(Eval("a:Refs()"), "2");
	ASSERT_EQ(Run("a = nil; b = nil"), "ok");
	Collect();
	EXPECT_EQ(parts_alive, 2);
	// The list outlives the Lua state, so the test empties it itself; parts left here would still
	// be counted in later tests.
	kept_parts.clear(true);
	EXPECT_EQ(parts_alive, 0);
}

// The first two elements are read before 'x' fails. Had their references been kept, a would report
// 3 instead of the 1 its box holds.
TEST_F(Tables, AFailedReadGivesBackTheReferencesItTook) {
	ASSERT_EQ(Run("a = vx.Part(1)"), "ok");
	ExpectErrors({{"vx.EchoPartList({a, a, 'x'})", "Table element 3 type is not Part but string"}});
	EXPECT_EQ(Eval("a:Refs()"), "1");
}

// The result boxes the same objects, not copies, and each new box takes its own reference: a is
// held by its first box and by t[1], hence 2.
TEST_F(Tables, PointerArraysHoldTheObjectsThemselves) {
	ASSERT_EQ(Run("a = vx.Part(1)\n"
	              "b = vx.Part(2)\n"
	              "t = vx.EchoPartPointers({a, nil, b})"),
	          "ok");
	ExpectValues({{"show(t)", "{Part(1), nil, Part(2)}"},
	              {"swig_equals(t[1], a) and swig_equals(t[3], b)", "true"},
	              {"a:Refs()", "2"}});
}

// Stored by one chunk and read by another, so the floats must not depend on the table they came
// from.
TEST_F(Tables, ListsPassedByValueAndReturnedByReference) {
	ASSERT_EQ(Run("vx.StoreFloats({1, 2, 3})"), "ok");
	EXPECT_EQ(Eval("show(vx.StoredFloats())"), "{1, 2, 3}");
}

TEST_F(Tables, ReadingResizesAFixedArrayAndAppendsToAGrowingList) {
	vx::vector<vx::string> names;
	names.push_back("first");
	ASSERT_EQ(luaL_dostring(L, "return {'a', 'b'}"), 0);
	// The reader gets a relative index and must leave the stack as deep as it found it, with the
	// table still on top.
	const int top = lua_gettop(L);
	EXPECT_TRUE(vb::ReadTableString(L, -1, names));
	EXPECT_EQ(lua_gettop(L), top);
	// One name was already there and two are appended, so "first" stays at 0 and "b" lands at 2.
	ASSERT_EQ(names.size(), 3u);
	EXPECT_EQ(names[0], "first");
	EXPECT_EQ(names[2], "b");

	vx::array<vx::Vector3> points;
	// Starts longer than the table, so that the read has to shrink it from 5 to 1 and leave no old
	// elements behind.
	points.resize(5);
	ASSERT_EQ(luaL_dostring(L, "return {vx.Vector3(1, 2, 3)}"), 0);
	EXPECT_TRUE(vb::ReadTableVector3(L, -1, points));
	ASSERT_EQ(points.count(), 1u);
	EXPECT_EQ(points[0], vx::Vector3(1, 2, 3));

	vb::PushTableVector3(L, points);
	lua_setglobal(L, "pushed");
	EXPECT_EQ(Eval("show(pushed)"), "{(1, 2, 3)}");
}

// Strings that spell numbers count and fractions are cut: '4' and 1.9 add up to 4 + 1 = 5. An
// empty table is an error as an argument, yet an empty result is an ordinary empty table.
TEST_F(Tables, IntegerArrays) {
	ExpectValues({
	    {"vx.SumInts({1, 2, 3})", "6"},
	    // Counted up to the first nil.
	    {"vx.SumInts({1, 2, nil, 4})", "3"},
	    {"vx.SumInts({'4', 1.9})", "5"},
	    {"show(vx.Squares(4))", "{0, 1, 4, 9}"},
	    {"show(vx.Squares(0))", "{}"},
	});
	// Unlike the list errors above, these carry the chunk name and line in front.
	ExpectErrors({
	    {"vx.SumInts(5)", "test:1: expected a table"},
	    {"vx.SumInts({})", "test:1: table appears to be empty"},
	    {"vx.SumInts({1, 'x'})", "test:1: table must contain numbers"},
	});
}

} // namespace
} // namespace conversions
