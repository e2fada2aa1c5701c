// Values read from boxes, vectors and colours given as boxes or tables of numbers, and copies
// pushed to Lua.

#include "conversion_module.h"

#include <string>

namespace conversions {
namespace {

using Values = ConversionTest;

// "{first, first + 1, ...}" with count numbers.
std::string CountingText(int count, int first = 1) {
	std::string text = "{";
	// The comma goes in front of each number but the first, so CountingText(3) gives "{1, 2, 3}",
	// the form in which the tables returned by the script helpers are shown.
	for (int i = 0; i < count; ++i)
		text += (i ? ", " : "") + std::to_string(first + i);
	return text + "}";
}

// A table needs at least three numbers, and strings that Lua can turn into numbers count, so '3.5'
// is read as 3.5. Colours and four-part vectors fill a missing fourth number with 1, and entries
// past the last one needed are ignored. A three-part vector also accepts a Point3 box.
TEST_F(Values, VectorsAndColoursComeAsBoxesOrTablesOfNumbers) {
	ExpectValues({
	    {"show(vx.EchoColorArg({1, 2, 3}))", "(1, 2, 3, 1)"},
	    {"show(vx.EchoColorArg({1, 2, 3, 4, 5}))", "(1, 2, 3, 4)"},
	    {"show(vx.EchoColorArg({'1', 2, '3.5'}))", "(1, 2, 3.5, 1)"},
	    {"show(vx.EchoColorArg(vx.Color(1, 2, 3, 0.5)))", "(1, 2, 3, 0.5)"},
	    {"show(vx.EchoVector3Arg({1, 2, 3, 'not looked at'}))", "(1, 2, 3)"},
	    {"show(vx.EchoVector3Arg(vx.Vector3(4, 5, 6)))", "(4, 5, 6)"},
	    {"show(vx.EchoVector3Arg(vx.Point3(7, 8, 9)))", "(7, 8, 9)"},
	    {"show(vx.EchoVector4Arg({1, 2, 3}))", "(1, 2, 3, 1)"},
	    {"show(vx.EchoVector4Arg({1, 2, 3, 4, 5}))", "(1, 2, 3, 4)"},
	    {"show(vx.EchoVector4Arg(vx.Vector4(1, 2, 3, 0)))", "(1, 2, 3, 0)"},
	    {"show(vx.EmitVector3({1, 2, 3}))", "(1, 2, 3)"},
	    {"show(vx.ScaleVector3({1, 2, 3}, 2))", "(2, 4, 6)"},
	});
}

// The echoed box is made before v.x is overwritten, so a result sharing memory with v would show 9
// as its first number.
TEST_F(Values, AValueReadFromABoxIsACopy) {
	EXPECT_EQ(Run("v = vx.Vector3(1, 2, 3)\n"
	              "w = vx.EchoVector3Arg(v)\n"
	              "v.x = 9"),
	          "ok");
	ExpectValues({{"show(w)", "(1, 2, 3)"}, {"swig_equals(v, w)", "false"}});
}

// Each message names the parameter type as declared, with its reference, and then what was given:
// the Lua type for plain values, the bound class for boxes. The emptied Vector3 box is refused
// although its class fits. {1, nil, 3} yields just two numbers, too few for a vector.
TEST_F(Values, UnsuitableVectorsAndColoursNameTheDeclaredType) {
	const std::string color = "test:1: Error in EchoColorArg (arg 1), expected 'vx::Color const &' got ";
	const std::string vector3 = "test:1: Error in EchoVector3Arg (arg 1), expected 'vx::Vector3 const &' got ";
	ExpectErrors({
	    {"vx.EchoColorArg({1, 2})", color + "'table'"},
	    {"vx.EchoColorArg({})", color + "'table'"},
	    {"vx.EchoColorArg({1, 'x', 3})", color + "'table'"},
	    {"vx.EchoColorArg(5)", color + "'number'"},
	    {"vx.EchoColorArg(nil)", color + "'nil'"},
	    {"vx.EchoColorArg(vx.Vector4(1, 2, 3, 4))", color + "'vx::Vector4 *'"},
	    {"vx.EchoColorArg(io.stdout)", color + "'userdata (unknown type)'"},
	    {"vx.EchoVector3Arg({1, 2})", vector3 + "'table'"},
	    // The walk goes by traversal order, which skips the hole.
	    {"vx.EchoVector3Arg({1, nil, 3})", vector3 + "'table'"},
	    {"vx.EchoVector3Arg(vx.Color(1, 2, 3, 4))", vector3 + "'vx::Color *'"},
	    // A box whose object was collected by hand.
	    {"local v = vx.Vector3(1, 2, 3); getmetatable(v).__gc(v); vx.EchoVector3Arg(v)", vector3 + "'vx::Vector3 *'"},
	    {"vx.EchoVector4Arg({1, 2})",
	     "test:1: Error in EchoVector4Arg (arg 1), expected 'vx::Vector4 const &' got 'table'"},
	    {"vx.EmitVector3({})", "test:1: Error in EmitVector3 (arg 1), expected 'vx::Vector3 &' got 'table'"},
	    // Every plain argument's kind is tested before the vector is read.
	    {"vx.ScaleVector3({1}, 'x')", "test:1: Error in vx::test::ScaleVector3 (arg 2), expected 'float' got 'string'"},
	});
}

// The test is stricter than the argument conversion above: a Point3 box and a table of three
// numbers pass as a Vector3 argument there, yet both answer false here.
TEST_F(Values, IsVector3WantsExactlyTheVector3Class) {
	ExpectValues({
	    {"vx.IsVector3(vx.Vector3(1, 2, 3))", "true"},
	    {"vx.IsVector3(vx.Point3(1, 2, 3))", "false"},
	    {"vx.IsVector3(vx.Vector4(1, 2, 3, 4))", "false"},
	    {"vx.IsVector3({1, 2, 3})", "false"},
	    {"vx.IsVector3(io.stdout)", "false"},
	    {"vx.IsVector3(nil)", "false"},
	});
}

// The numeric values are filled with consecutive numbers from 1, so a float lost or moved in the
// copy shows up as a gap or a wrong order. The blob comes back as byte values, 65 and 66 for 'AB'.
TEST_F(Values, EachValueClassIsPushedAsACopyOfItself) {
	ExpectValues({
	    {"swig_type(vx.PushMatrix3(1))", "vx::Matrix3 *"},
	    {"show(vx.Matrix3Floats(vx.PushMatrix3(1)))", CountingText(9)},
	    {"swig_type(vx.PushMatrix44(1))", "vx::Matrix44 *"},
	    {"show(vx.Matrix44Floats(vx.PushMatrix44(1)))", CountingText(16)},
	    {"swig_type(vx.PushFrustumPlanes(1))", "vx::FrustumPlanes *"},
	    {"show(vx.PlanesFloats(vx.PushFrustumPlanes(1)))", CountingText(24)},
	    {"show(vx.PushVector2(1))", "(1, 2)"},
	    {"show(vx.PushVector3(1))", "(1, 2, 3)"},
	    {"show(vx.PushVector4(1))", "(1, 2, 3, 4)"},
	    {"swig_type(vx.PushBlob('AB'))", "vx::BinaryBlob *"},
	    {"show(vx.BlobBytes(vx.PushBlob('AB')))", "{65, 66}"},
	});
}

TEST_F(Values, PushedCopiesAreOwnedByTheirBox) {
	vx::Matrix44 original = Counting<vx::Matrix44>(1);
	ASSERT_TRUE(vb::PushMatrix44(L, original));
	vb::UserdataBox *box = vb::ToBox(L, -1);
	ASSERT_NE(box, nullptr);
	EXPECT_TRUE(box->Owns());
	EXPECT_NE(box->pointer, &original);
	// Changed after the push on purpose: a box pointing at the original would now show 100 in
	// place of 1.
	original.e[0] = 100;
	// The global takes the box off the stack and keeps it reachable while the script reads it.
	lua_setglobal(L, "m");
	EXPECT_EQ(Eval("show(vx.Matrix44Floats(m))"), CountingText(16));
	// The copy is freed at collection (the leak checker would report it otherwise).
	EXPECT_EQ(Run("m = nil"), "ok");
	Collect();
}

// The refusal still leaves a nil on the stack, so a caller finds one value there whether or not
// the push succeeded.
TEST_F(Values, ACopyOfAClassThatNoModuleBindsIsNotPushed) {
	EXPECT_FALSE(vb::PushValueCopy(L, Loose{}));
	EXPECT_TRUE(lua_isnil(L, -1));
}

// The stack slots 1 to 5 hold the values in the order pushed. A number passes because Lua can give
// its text; a table and a boolean do not.
TEST_F(Values, TextArgumentsThatMayBeNull) {
	lua_pushstring(L, "text");
	lua_pushnumber(L, 5);
	lua_pushnil(L);
	lua_newtable(L);
	lua_pushboolean(L, 1);
	EXPECT_TRUE(vb::IsStringOrNil(L, 1));
	EXPECT_TRUE(vb::IsStringOrNil(L, 2));
	EXPECT_TRUE(vb::IsStringOrNil(L, 3));
	EXPECT_FALSE(vb::IsStringOrNil(L, 4));
	EXPECT_FALSE(vb::IsStringOrNil(L, 5));
}

} // namespace
} // namespace conversions
