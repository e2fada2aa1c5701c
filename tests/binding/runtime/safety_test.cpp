// What no script may break: engine constants, references into collected objects, runtime
// functions called by hand with anything, edited class tables, and the positions of errors.

#include "test_module.h"

#include "binding/runtime/userdata_box.h"

#include <climits>
#include <string>

namespace fixture {
namespace {

using Safety = LuaTest;

constexpr const char *kImmutable = "This variable is immutable";

TEST_F(Safety, ConstantsKeepTheirIdentityButRefuseChanges) {
	EXPECT_EQ(Run(R"(
		assert(vx.unit == vx.unit and swig_equals(vx.unit, vx.unit))
		assert(vx.unit:Sum(0, 0) == 2)               -- const members work
		assert(vx.unit.x == 1)
		local copy = vx.unit + vx.unit               -- a result by value is an ordinary object
		copy:Move(1, 1); copy.x = 7
		local l = vx.Label(); l:Set(vx.unit)         -- a const reference argument takes it
		local s = vx.Segment(); s.from = vx.unit     -- so does a setter's value (it is copied)
		assert(s.from.x == 1)
		assert(vx.unit_segment.from:Sum(0, 0) == 0)  -- a member of a constant reads
	)"),
	          "ok");
	ExpectErrors({
	    {"vx.unit:Move(1, 1)", std::string("test:1: ") + kImmutable},
	    {"vx.unit.x = 5", std::string("test:1: ") + kImmutable},
	    {"getmetatable(vx.Shape())['.fn'].Move(vx.unit, 1, 1)", std::string("test:1: ") + kImmutable},
	    {"vx.unit:Self()", std::string("test:1: ") + kImmutable},
	    {"vx.OriginPointer:Move(1, 1)", std::string("test:1: ") + kImmutable},     // a pointer constant
	    {"vx.unit_segment.from:Move(1, 1)", std::string("test:1: ") + kImmutable}, // its members too
	    {"vx.unit_segment.from = vx.Shape()", std::string("test:1: ") + kImmutable},
	    {"vx.unit = vx.Shape()", std::string("test:1: ") + kImmutable},
	});
	EXPECT_EQ(unit.x, 1.0f);
	EXPECT_EQ(unit_segment.from.x, 0.0f);
}

TEST_F(Safety, MemberReferencesKeepTheirOwnerAlive) {
	Collect();
	int before = shapes_alive;
	EXPECT_EQ(Run(R"(
		local function to_of_new_segment() return vx.Segment().to end
		local to = to_of_new_segment()
		collectgarbage(); collectgarbage()
		assert(to.x == 1)
		to:Move(2, 0)                                 -- writes into the living segment
		assert(to.x == 3)
		local s = vx.Segment()
		local from = s.from
		from.x = 5
		assert(s.from.x == 5 and s:Length() == -4)   -- a reference, not a copy
		s.to = from                                  -- attribute writes copy
		from.x = 6
		assert(s.to.x == 5)
	)"),
	          "ok");
	// An owner destroyed by hand takes its references' objects with it: they are refused.
	ExpectErrors({
	    {"local s = vx.Segment()\nlocal f = s.from\ngetmetatable(s).__gc(s)\nlocal x = f.x",
	     "test:4: Error in Shape_x_get (arg 1), expected 'vx::test::Shape *' got 'vx::test::Shape *'"},
	    {"local s = vx.Segment()\nlocal f = s.from\ngetmetatable(s).__gc(s)\nf:Move(1, 1)",
	     "test:4: Error in Shape_Move (arg 1), expected 'vx::test::Shape *' got 'vx::test::Shape *'"},
	    {"local s = vx.Segment()\nlocal f = s.from\ngetmetatable(s).__gc(s)\nvx.Label():Set(f)",
	     "test:4: Error in Label_Set (arg 2), expected 'vx::test::Shape *' got 'vx::test::Shape *'"},
	});
	Collect();
	EXPECT_EQ(shapes_alive, before);
}

TEST_F(Safety, RuntimeFunctionsRefuseWhatTheyAreGiven) {
	// Scripts reach every runtime function through getmetatable; each one answers with a Lua
	// error or a harmless result, never a crash.
	ExpectErrors({
	    {"getmetatable(vx).__newindex(1, 'k', 2)",
	     "test:1: Error in __newindex (arg 1), expected 'table' got 'number'"},
	    {"getmetatable(vx).__newindex()", "test:1: Error in __newindex (arg 1), expected 'table' got 'nil'"},
	    {"getmetatable(vx)['.set'].origin()", std::string("test:1: ") + kImmutable},
	    {"getmetatable(vx)['.set'].origin(1, 2, 3)", std::string("test:1: ") + kImmutable},
	    // An instance "__newindex" called by hand checks its object as the setter does.
	    {"getmetatable(vx.Square(1)).__newindex(vx.Label(), 'x', 1)",
	     "test:1: Error in Shape_x_set (arg 1), expected 'vx::test::Shape *' got 'vx::test::Label *'"},
	    {"getmetatable(vx.Square(1)).__newindex(vx.unit, 'x', 1)", std::string("test:1: ") + kImmutable},
	});
	EXPECT_EQ(Run(R"(
		local mt = getmetatable(vx.Square(1))
		for _, args in ipairs{{}, {1}, {1, 'x'}, {nil, 'x', 3}, {io.stdout, 'Sum'}, {vx.Label(), 'Area'},
		                      {io.stdout, 'x', 1}, {vx.Label(), 'x', 2}, {newproxy(), 'side', 3}, {vx.Square(1), 'x'}} do
			pcall(mt.__index, unpack(args, 1, 3))
			pcall(mt.__newindex, unpack(args, 1, 3))
			pcall(mt.__add, unpack(args, 1, 3))
			pcall(mt.__tostring, unpack(args, 1, 3))
			pcall(mt.__eq, unpack(args, 1, 3))
			pcall(mt.__gc, unpack(args, 1, 3))
			pcall(getmetatable(vx).__index, unpack(args, 1, 3))
			pcall(getmetatable(vx.Shape).__call, unpack(args, 1, 3))
			pcall(swig_type, unpack(args, 1, 3))
			pcall(swig_equals, unpack(args, 1, 3))
		end
	)"),
	          "ok");
}

// A class's functions know its objects by their metatable; a foreign userdata given every field
// of that metatable is still no object, and objects of a base or derived class still are.
TEST_F(Safety, UserdataDressedAsAClassIsNoObject) {
	EXPECT_EQ(Run(R"(
		local square = getmetatable(vx.Square(1))
		local proxy = newproxy(true)
		for _, u in ipairs{proxy, io.stdout} do
			for k, v in pairs(square) do getmetatable(u)[k] = v end
			assert(not pcall(function() return u:Area() end))
			assert(not pcall(function() return u:Move(1, 1) end))
			assert(not pcall(function() return u.x end))
			assert(not pcall(function() u.x = 1 end))
			assert(not pcall(function() return u + u end))
			assert(not pcall(square['.fn'].Area, u))
			assert(not pcall(vx.Square(1).Move, u, 1, 1))
			assert(not pcall(vx.Shape, u))
			getmetatable(u).__gc(u)
		end
		local s, shape = vx.Square(2), vx.Shape()
		s.Move(shape, 1, 2)                           -- the square's copy takes a base object
		shape.Move(s, 3, 4)                           -- and the base's function a square
		assert(shape.x == 1 and shape.y == 2 and s.x == 3 and s.y == 4)
		assert(s:Area() == 4 and (s + shape).x == 4)
	)"),
	          "ok");
}

TEST_F(Safety, EditedBaseTablesCannotMakeSearchesLoop) {
	EXPECT_EQ(Run(R"(
		local mt = getmetatable(vx.Square(1))
		local bases = mt['.bases']
		bases[1] = mt; bases[2] = mt; bases[3] = getmetatable(vx.Shape()); bases[4] = 'x'
		getmetatable(vx.Shape())['.bases'][1] = mt
		local s = vx.Square(2)
		assert(s.nothing == nil)
		assert(not pcall(function() s.nothing = 1 end))
		assert(s:Area() == 4 and s.x == 0)            -- the class's own bases are unchanged
		s:Move(1, 1)
		assert((s + s).x == 2)
	)"),
	          "ok");
}

TEST_F(Safety, EnumerationsTakeAnyNumberOfTheirType) {
	ExpectValues({
	    {"vx.CornerNumber(3)", "3"},
	    {"vx.CornerNumber(99)", "99"},
	    {"vx.CornerNumber(-7.9)", "-7"},
	    {"vx.CornerNumber(1e300)", std::to_string(INT_MAX)},
	    {"vx.CornerNumber(0/0)", "0"},
	});
	EXPECT_EQ(Run("vx.CornerNumber('x')"),
	          "test:1: Error in vx::test::CornerNumber (arg 1), expected 'vx::test::Corner' got 'string'");
}

// The position in front of a message is that of the code calling the wrapper, looking through
// the binding's own frames; a wrapper called by a C function (pcall) has none.
TEST_F(Safety, ErrorPositionsNameTheCallingCode) {
	const std::string kind = "Error in vx::test::Shape::Sum (arg 2), expected 'float' got 'string'";
	ExpectErrors({
	    {"local s = vx.Shape()\ns:Sum('a', 1)", "test:2: " + kind},
	    {"local s = vx.Square(1)\n\ns:Sum('a', 1)", "test:3: " + kind},                     // inherited
	    {"local s = vx.Shape()\nlocal ok, e = pcall(s.Sum, s, 'a', 1)\nerror(e, 0)", kind}, // through pcall
	    {"local s = vx.Shape()\nlocal ok, e = pcall(function() local r = s:Sum('a', 1) return r end)\nerror(e, 0)",
	     "test:2: " + kind},
	    // A tail call leaves no frame of its own: its caller (here pcall) is the one seen.
	    {"local s = vx.Shape()\nlocal ok, e = pcall(function() return s:Sum('a', 1) end)\nerror(e, 0)", kind},
	    {"local s = vx.Square(1)\ns.x = 'w'",
	     "test:2: Error in vx::test::Shape::x (arg 2), expected 'float' got 'string'"}, // inherited setter
	    {"local s = vx.Square(1)\nlocal t = s + {}",
	     "test:2: Error in vx::test::Shape::operator + (arg 2), expected 'vx::test::Shape const &' got 'table'"},
	    {"\nvx.Square('x')", "test:2: Error in vx::test::Square::Square (arg 1), expected 'float' got 'string'"},
	    {"local ok, e = pcall(vx.Square, 'x')\nerror(e, 0)",
	     "Error in vx::test::Square::Square (arg 1), expected 'float' got 'string'"},
	});
}

// A second module binding a class the first already binds leaves the first module's states
// working, and its own states find the class by name.
inline vb::TypeInfo other_shape_type{"_p_vx__test__Shape", "vx::test::Shape *"};
inline vb::ClassRecord other_shape_class{
    .name = "Shape", .qualified_name = "Shape", .type = &other_shape_type, .methods = ShapeClass::methods};
inline vb::ClassRecord *other_classes[] = {&other_shape_class};
inline vb::TypeInfo *other_types[] = {&other_shape_type};
inline vb::NamespaceRecord other_root{.name = "other", .functions = Members::functions, .classes = other_classes};
inline vb::ModuleTypes other_module_types{other_types};
inline vb::ModuleDefinition other_module{other_module_types, other_root};

TEST_F(Safety, ALaterModuleBindingAKnownClassLeavesEarlierStatesWorking) {
	lua_State *other = luaL_newstate();
	luaL_openlibs(other);
	vb::OpenModule(other, other_module);
	lua_settop(other, 0);
	ASSERT_EQ(luaL_dostring(other, "return other.Origin():Sum(1, 2)"), 0) << lua_tostring(other, -1);
	EXPECT_EQ(lua_tonumber(other, -1), 3);
	lua_close(other);
	EXPECT_EQ(Run("local s = vx.Origin(); assert(s:Sum(1, 2) == 3 and s.x == 0); s = vx.Shape(1, 2) + vx.Shape()"),
	          "ok");
	EXPECT_EQ(Eval("swig_type(vx.Origin())"), "vx::test::Shape *");
}

} // namespace
} // namespace fixture
