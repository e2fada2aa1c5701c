// Lua values to engine type values and back.

#include "binding/runtime/type_value_conversion.h"

#include "binding/runtime/bound_type.h"
#include "binding/runtime/class_record.h"
#include "binding/runtime/destructors.h"
#include "binding/runtime/module.h"
#include "binding/runtime/most_derived_type.h"
#include "binding/runtime/userdata_box.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/enum_cast.h"
#include "engine/reflection/type.h"
#include "engine/reflection/type_registration.h"
#include "engine/reflection/type_registry.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace conversion {

// Goes up with each constructed Point and down with each destroyed one, so a test can tell whether
// Lua's copies were freed by comparing it with an earlier reading.
inline int points_alive = 0;
struct Point {
	float x = 0, y = 0;
	Point() { ++points_alive; }
	// The copy constructor has to count as well: the destructor counts down for copies too, and
	// the balance would drift below the real number.
	Point(const Point &other) : x(other.x), y(other.y) { ++points_alive; }
	Point &operator=(const Point &) = default;
	~Point() { --points_alive; }
};
struct Point3 : Point {
	float z = 0;
};
// Reference counted, so it covers the path where a conversion shares the object, while Point and
// Point3 cover the path where it is copied.
struct Lamp : vx::shared_object {
	float power = 1;
};
// Registered, but without a bound class.
struct Hidden {
	int value = 0;
};
enum class Mode : uint8_t { Off = 0, Dim = 5 };

} // namespace conversion

// The second name is what swig_type answers in the tests below. It is the name given to the type
// registry with " *" added.
template <>
struct vx::binding::Bound<conversion::Point> : BoundType<conversion::Point, "_p_vx__test__Point", "vx::test::Point *"> {
};
template <>
struct vx::binding::Bound<conversion::Point3>
    : BoundType<conversion::Point3, "_p_vx__test__Point3", "vx::test::Point3 *", conversion::Point> {};
// Lamp names shared_object as its base, so that type needs a binding of its own and a place in the
// module's types, although it has no class record.
template <>
struct vx::binding::Bound<vx::shared_object>
    : BoundType<vx::shared_object, "_p_vx__shared_object", "vx::shared_object *"> {};
template <>
struct vx::binding::Bound<conversion::Lamp>
    : BoundType<conversion::Lamp, "_p_vx__test__Lamp", "vx::test::Lamp *", vx::shared_object> {};

namespace conversion {
namespace {

namespace vb = vx::binding;

vb::ClassRecord point_class{.name = "Point",
                            .qualified_name = "Point",
                            .type = vb::TypeOf<Point>(),
                            .destructor = vb::DeleteValue<Point>,
                            .statics = {.name = "Point"}};
vb::ClassRecord point3_class{.name = "Point3",
                             .qualified_name = "Point3",
                             .type = vb::TypeOf<Point3>(),
                             .destructor = vb::DeleteValue<Point3>,
                             .statics = {.name = "Point3"}};
// Releases a reference instead of deleting, since engine code may still hold the same Lamp when
// its box is collected.
vb::ClassRecord lamp_class{.name = "Lamp",
                           .qualified_name = "Lamp",
                           .type = vb::TypeOf<Lamp>(),
                           .destructor = vb::ReleaseSharedObject<Lamp>,
                           .statics = {.name = "Lamp"}};
vb::ClassRecord *classes[] = {&point_class, &point3_class, &lamp_class};
vb::TypeInfo *types[] = {vb::TypeOf<Point>(), vb::TypeOf<Point3>(), vb::TypeOf<vx::shared_object>(),
                         vb::TypeOf<Lamp>()};
vb::NamespaceRecord root{.name = "vx", .classes = classes};
vb::ModuleTypes module_types{types};
vb::ModuleDefinition module{module_types, root};

// Lamp has to be registered before the shared pointer type, whose accessor looks it up by name.
// Hidden is registered here but gets no binding, and Mode gets an enum cast so that its value can
// be read as a number.
void RegisterTypes() {
	vx::TypeRegistry &registry = vx::GetTypeRegistry();
	vx::RegisterBasicTypes(registry);
	vx::RegisterType<Point>(registry, "vx::test::Point");
	vx::ClassRegistration<Point3>(vx::RegisterType<Point3>(registry, "vx::test::Point3"))
	    .Base<Point>("vx::test::Point");
	vx::ClassRegistration<Lamp>(vx::RegisterType<Lamp>(registry, "vx::test::Lamp"))
	    .Base<vx::shared_object>("vx::shared_object");
	vx::Type *lamp_pointer = vx::RegisterType<vx::shared_ptr<Lamp>>(registry, "vx::test::sLamp");
	lamp_pointer->SetSharedPtrAccessor(new vx::ConcreteSharedPtrAccessor<Lamp>(registry.GetType("vx::test::Lamp")));
	vx::RegisterType<Hidden>(registry, "vx::test::Hidden");
	vx::Type *mode = vx::RegisterType<Mode>(registry, "vx::test::Mode");
	mode->AddEnumValue("Off", 0)->AddEnumValue("Dim", 5);
	mode->SetEnumCast(new vx::ConcreteEnumCast<Mode>(mode));
}

const vx::Type *Registered(const char *name) { return vx::GetTypeRegistry().FindType(name); }

class TypeValueConversion : public ::testing::Test {
protected:
	// The type registry is shared by the whole process, so the types are registered once for the
	// suite, while each test gets a fresh Lua state.
	static void SetUpTestSuite() { RegisterTypes(); }
	void SetUp() override {
		L = luaL_newstate();
		luaL_openlibs(L);
		ASSERT_EQ(vb::OpenModule(L, module), 1);
		// The stack has to start empty, because Push below takes a depth of zero as proof that
		// nothing was pushed.
		lua_settop(L, 0);
	}
	void TearDown() override { lua_close(L); }

	// Converts the value of a Lua expression.
	bool Convert(const std::string &expression, vx::TypeValue &value, const char *type_name = nullptr) {
		const std::string code = "return " + expression;
		EXPECT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1);
		const bool converted = vx::script::LuaToTypeValue(L, value, -1, type_name);
		// Drops the Lua value before the caller looks at the result, so the converted value cannot
		// count on the stack to keep its source alive.
		lua_settop(L, 0);
		return converted;
	}

	// Pushes the value and answers the Lua text of what arrived ("nothing" when nothing was pushed).
	std::string Push(const vx::TypeValue &value) {
		// A refused value must also leave the stack untouched; anything left on it gives a text
		// that no test expects.
		if (!vx::script::TypeValueToLua(L, value))
			return lua_gettop(L) == 0 ? "nothing" : "pushed despite failing";
		lua_setglobal(L, "pushed");
		// Userdata answers with its bound type name, anything else with its type and text, such as
		// "number 42".
		luaL_dostring(L, "return type(pushed) == 'userdata' and swig_type(pushed) or type(pushed) .. ' ' .. "
		                 "tostring(pushed)");
		std::string text = lua_tostring(L, -1);
		lua_settop(L, 0);
		// Clears the global so that the box has no Lua reference left and the next full collection
		// can free it.
		lua_pushnil(L);
		lua_setglobal(L, "pushed");
		return text;
	}

	lua_State *L = nullptr;
};

TEST_F(TypeValueConversion, PlainLuaValuesBecomeBasicTypes) {
	struct Case {
		const char *expression;
		const char *type;
		std::string text; // the value pushed back to Lua
	} cases[] = {
	    {"42", "int", "number 42"},
	    {"-7", "int", "number -7"},
	    {"'7'", "int", "number 7"},
	    {"0.1", "float", "number 0.10000000149012"},
	    {"2.5", "float", "number 2.5"},
	    {"2^24 + 1", "int", "number 16777216"},
	    {"3e9", "float", "number 3000000000"},
	    {"-1/0", "float", "number -inf"},
	    {"0/0", "float", "number nan"},
	    {"'abc'", "vx::string", "string abc"},
	    {"''", "vx::string", "string "},
	    {"true", "bool", "boolean true"},
	    {"false", "bool", "boolean false"},
	    {"nil", "none", "nil nil"},
	};
	for (const Case &c : cases) {
		vx::TypeValue value;
		ASSERT_TRUE(Convert(c.expression, value)) << c.expression;
		ASSERT_NE(value.GetType(), nullptr) << c.expression;
		EXPECT_STREQ(value.GetType()->GetName(), c.type) << c.expression;
		std::string pushed = Push(value);
		// Whether 0/0 prints with a minus sign depends on the platform, so both spellings are
		// accepted.
		if (pushed == "number -nan")
			pushed = "number nan";
		EXPECT_EQ(pushed, c.text) << c.expression;
	}
}

// io.stdout and newproxy(true) are full userdata that the module did not create, so being userdata
// is not enough to be converted.
TEST_F(TypeValueConversion, OnlyTheModulesObjectsConvert) {
	const char *refused[] = {"{}", "print", "coroutine.create(print)", "io.stdout", "newproxy(true)"};
	for (const char *expression : refused) {
		vx::TypeValue value;
		EXPECT_FALSE(Convert(expression, value)) << expression;
	}
	// No Lua expression yields a light userdata, so this one is pushed by hand and converted
	// without the helper.
	lua_pushlightuserdata(L, &points_alive);
	vx::TypeValue value;
	EXPECT_FALSE(vx::script::LuaToTypeValue(L, value, -1));
	lua_settop(L, 0);
	// An empty value pushes nothing at all, whereas the "none" value made from nil pushes a nil.
	EXPECT_EQ(Push(vx::TypeValue()), "nothing");
}

TEST_F(TypeValueConversion, ObjectsAreCopiedOrReferencedByTheirRegisteredType) {
	Point3 point;
	point.x = 3;
	// The object is a local variable, so its box must not own it; an owning box would delete stack
	// memory when collected.
	vb::PushPointer(L, &point, vb::TypeOf<Point3>(), 0);
	lua_setglobal(L, "point");

	vx::TypeValue copy;
	ASSERT_TRUE(Convert("point", copy));
	EXPECT_EQ(copy.GetType(), Registered("vx::test::Point3"));
	// Changed after the conversion to tell a copy from a reference: the copy still reads 3, and
	// the next conversion sees 4.
	point.x = 4;
	EXPECT_EQ(copy.Get<Point3>()->x, 3);

	// With a type name, the object as that type, or nothing when it does not convert.
	vx::TypeValue as_base;
	ASSERT_TRUE(Convert("point", as_base, "vx::test::Point"));
	EXPECT_EQ(as_base.GetType(), Registered("vx::test::Point"));
	EXPECT_EQ(as_base.Get<Point>()->x, 4);
	vx::TypeValue refused;
	// Lamp is bound but unrelated to Point3, and the next name belongs to no registered type; both
	// are refused.
	EXPECT_FALSE(Convert("point", refused, "vx::test::Lamp"));
	EXPECT_FALSE(Convert("point", refused, "vx::test::NotBound"));

	vx::shared_ptr<Lamp> lamp(new Lamp);
	vb::PushPointer(L, lamp.get(), vb::TypeOf<Lamp>(), 0);
	lua_setglobal(L, "lamp");
	vx::TypeValue held;
	ASSERT_TRUE(Convert("lamp", held));
	// A shared object is not copied: the value points at the same Lamp and adds one reference to
	// the one held by the shared pointer here.
	EXPECT_EQ(held.GetData(), lamp.get());
	EXPECT_EQ(lamp->get_refcount(), 2);
}

TEST_F(TypeValueConversion, PushedObjectsAreOwnedByLua) {
	// Read before the block, so the final comparison covers the local point, the value and both
	// boxes made from it.
	const int alive = points_alive;
	{
		Point point;
		point.y = 9;
		vx::TypeValue value(Registered("vx::test::Point"), &point);
		EXPECT_EQ(Push(value), "vx::test::Point *");
		// Pushed a second time because the helper returns only text, and the box itself has to be
		// inspected while it is on the stack.
		ASSERT_TRUE(vx::script::TypeValueToLua(L, value));
		auto *box = static_cast<vb::UserdataBox *>(lua_touserdata(L, -1));
		EXPECT_TRUE(box->Owns());
		EXPECT_NE(box->pointer, &point);
		EXPECT_EQ(static_cast<Point *>(box->pointer)->y, 9);
		lua_settop(L, 0);
	}
	// Collected after the block has destroyed its own points, so that only copies still owned by
	// Lua could keep the count up.
	lua_gc(L, LUA_GCCOLLECT, 0);
	EXPECT_EQ(points_alive, alive);

	// A shared object gets one more reference, which the collector drops.
	vx::shared_ptr<Lamp> lamp(new Lamp);
	vx::TypeValue value(Registered("vx::test::Lamp"), lamp.get());
	ASSERT_TRUE(vx::script::TypeValueToLua(L, value));
	EXPECT_EQ(static_cast<vb::UserdataBox *>(lua_touserdata(L, -1))->pointer, lamp.get());
	// The three holders are the local shared pointer, the value and the box; collecting the box
	// leaves two.
	EXPECT_EQ(lamp->get_refcount(), 3);
	lua_settop(L, 0);
	lua_gc(L, LUA_GCCOLLECT, 0);
	EXPECT_EQ(lamp->get_refcount(), 2);

	// Through a shared pointer, the object it holds.
	vx::shared_ptr<Lamp> pointer = lamp;
	// The data is the address of the shared pointer, not of the Lamp, so the push has to go
	// through the registered accessor to reach the object.
	vx::TypeValue through(Registered("vx::test::sLamp"), &pointer);
	EXPECT_EQ(Push(through), "vx::test::Lamp *");
}

TEST_F(TypeValueConversion, EnumerationsAreNumbersAndUnboundTypesAreRefused) {
	const Mode dim = Mode::Dim;
	EXPECT_EQ(Push(vx::TypeValue(Registered("vx::test::Mode"), &dim)), "number 5");
	// Its type is in the registry, but with no bound class there is no box to put it in, so
	// nothing is pushed.
	const Hidden hidden;
	EXPECT_EQ(Push(vx::TypeValue(Registered("vx::test::Hidden"), &hidden)), "nothing");
}

// An object held through its base reaches Lua as its own bound class; an unbound one as the base.
TEST_F(TypeValueConversion, ObjectsKnownByTheirBaseArePushedAsTheirOwnClass) {
	Point3 point;
	const vx::Type *base = Registered("vx::test::Point");
	vb::TypeInfo *bound = nullptr;
	// Given a base pointer and the object's own registered type, the call returns the object's
	// address and reports the bound class through the last argument.
	EXPECT_EQ(vb::MostDerivedType(static_cast<Point *>(&point), Registered("vx::test::Point3"), base, &bound), &point);
	EXPECT_EQ(bound, vb::TypeOf<Point3>());

	struct Case {
		const char *own_type;
		const char *pushed;
	} cases[] = {{"vx::test::Point3", "vx::test::Point3 *"}, {"vx::test::Hidden", "vx::test::Point *"}};
	for (const Case &c : cases) {
		ASSERT_TRUE(vb::PushMostDerived(L, &point, Registered(c.own_type), base, vb::TypeOf<Point>(), 0));
		lua_setglobal(L, "pushed");
		luaL_dostring(L, "return swig_type(pushed)");
		EXPECT_STREQ(lua_tostring(L, -1), c.pushed) << c.own_type;
		lua_settop(L, 0);
	}
	// A null object answers false but still leaves a nil on the stack, unlike a refused
	// TypeValueToLua, which leaves nothing.
	EXPECT_FALSE(vb::PushMostDerived(L, nullptr, base, base, vb::TypeOf<Point>(), 0));
	EXPECT_TRUE(lua_isnil(L, -1));
}

} // namespace
} // namespace conversion
