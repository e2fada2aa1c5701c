// Where a box keeps its object: plain values (trivially copied and destroyed, bound with the plain
// destructor) inside the userdata, everything else on the heap with its destructor run at
// collection. Both kinds must look the same to scripts: values, references into them, a "__gc"
// called by hand, "__disown", collection and the reuse of their memory.

#include "binding/runtime/class_declaration.h"
#include "binding/runtime/module.h"
#include "tests/binding/runtime/run_chunk.h"
#include "binding/runtime/userdata_box.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace plain {

struct Point {
	float x = 0, y = 0;
	Point() = default;
	Point(float ax, float ay) : x(ax), y(ay) {}
	Point operator+(const Point &other) const { return {x + other.x, y + other.y}; }
	Point Scaled(float factor) const { return {x * factor, y * factor}; }
};

// A plain value holding plain values: its attributes read as references into its box.
struct Line {
	Point from;
	Point to{1, 1};
	float Length() const { return to.x - from.x; }
};

// A value with a destructor of its own: its copies live on the heap and are destroyed.
inline int counted_alive = 0;
struct Counted {
	int value = 0;
	Counted() { ++counted_alive; }
	explicit Counted(int v) : value(v) { ++counted_alive; }
	Counted(const Counted &other) : value(other.value) { ++counted_alive; }
	Counted &operator=(const Counted &) = default;
	~Counted() { --counted_alive; }
	Counted operator+(const Counted &other) const { return Counted(value + other.value); }
};

// A plain value bound with a destructor of its own, which must still run for every copy.
inline int tags_dropped = 0;
struct Tag {
	float weight = 0;
	Tag() = default;
	explicit Tag(float w) : weight(w) {}
	Tag Heavier() const { return Tag(weight + 1); }
};
inline void DropTag(void *tag) {
	++tags_dropped;
	delete static_cast<Tag *>(tag);
}

// An object that takes over what it is given (as an archive takes its driver), and destroys it at
// once.
inline bool TakeOver(lua_State *L) {
	namespace vb = vx::binding;
	const vb::UserdataBox *box = vb::ToBox(L, 1);
	void *object = box ? box->pointer : nullptr;
	if (!vb::SurrenderObject(L, 1))
		return false;
	if (object)
		box->Type()->class_record.load()->destructor(object);
	return true;
}

} // namespace plain

template <> struct vx::binding::Bound<plain::Point> : BoundAs<plain::Point, "vx::test::Point", "Point"> {};
template <> struct vx::binding::Bound<plain::Line> : BoundAs<plain::Line, "vx::test::Line", "Line"> {};
template <> struct vx::binding::Bound<plain::Counted> : BoundAs<plain::Counted, "vx::test::Counted", "Counted"> {};
template <> struct vx::binding::Bound<plain::Tag> : BoundAs<plain::Tag, "vx::test::Tag", "Tag"> {};

namespace plain {
namespace {

namespace vb = vx::binding;

using PointClass = vb::Class < Point, vb::Constructors<vb::Args<>, vb::Args<float, float>>,
      vb::Operator<"__add", &Point::operator+>, vb::Method<"Scaled", &Point::Scaled>, vb::Attribute<"x", &Point::x>,
                   vb::Attribute<"y", &Point::y>>;
using LineClass = vb::Class<Line, vb::Constructor<>, vb::Method<"Length", &Line::Length>,
                            vb::Attribute<"from", &Line::from>, vb::Attribute<"to", &Line::to>>;
using CountedClass = vb::Class < Counted, vb::Constructor<int>,
      vb::Operator<"__add", &Counted::operator+>, vb::Attribute<"value", &Counted::value>>;
using TagClass = vb::Class<Tag, vb::Constructor<float>, vb::Destructor<&DropTag>, vb::Method<"Heavier", &Tag::Heavier>,
                           vb::Attribute<"weight", &Tag::weight>>;

vb::ClassRecord *classes[] = {&PointClass::record, &LineClass::record, &CountedClass::record, &TagClass::record};
vb::TypeInfo *types[] = {vb::TypeOf<Point>(), vb::TypeOf<Line>(), vb::TypeOf<Counted>(), vb::TypeOf<Tag>()};
vb::NamespaceRecord root{.name = "vx", .classes = classes};
vb::ModuleTypes module_types{types};
vb::ModuleDefinition module{module_types, root};

static_assert(vb::InlineValue<Point> && vb::InlineValue<Line> && vb::InlineValue<Tag>);
static_assert(!vb::InlineValue<Counted>);

class ValueBoxes : public ::testing::Test {
protected:
	void SetUp() override {
		L = luaL_newstate();
		luaL_openlibs(L);
		ASSERT_EQ(vb::OpenModule(L, module), 1);
		lua_pushcfunction(L, [](lua_State *state) {
			lua_pushboolean(state, TakeOver(state));
			return 1;
		});
		lua_setglobal(L, "surrender");
		lua_pushcfunction(L, [](lua_State *state) {
			lua_pushinteger(state, counted_alive);
			return 1;
		});
		lua_setglobal(L, "counted_alive");
		lua_settop(L, 0);
	}
	void TearDown() override { lua_close(L); }

	// Runs a chunk named "test"; returns the error text, or "ok".
	std::string Run(const std::string &code) { return vx::test::RunChunk(L, code); }

	// Whether the box the expression gives holds its object inline; "none" when it is no box.
	std::string Where(const std::string &expression) {
		std::string code = "return " + expression;
		if (luaL_loadbuffer(L, code.data(), code.size(), "=test") || lua_pcall(L, 0, 1, 0)) {
			std::string error = lua_tostring(L, -1);
			lua_settop(L, 0);
			return "error: " + error;
		}
		const vb::UserdataBox *box = vb::ToBox(L, -1);
		std::string where = !box ? "none" : box->HoldsInline() ? "inline" : "heap";
		if (box && box->HoldsInline() && !box->Owns())
			where += " unowned";
		lua_settop(L, 0);
		return where;
	}

	void Collect() {
		// A box with "__gc" is finalised in one cycle and freed in the next.
		lua_gc(L, LUA_GCCOLLECT, 0);
		lua_gc(L, LUA_GCCOLLECT, 0);
	}

	lua_State *L = nullptr;
};

TEST_F(ValueBoxes, PlainValuesLiveInTheirBoxesOthersOnTheHeap) {
	const std::pair<const char *, const char *> cases[] = {
	    {"vx.Point()", "inline"},
	    {"vx.Point(1, 2)", "inline"},
	    {"vx.Point(1, 2) + vx.Point(3, 4)", "inline"},
	    {"vx.Point(1, 2):Scaled(2)", "inline"},
	    {"vx.Line()", "inline"},
	    {"vx.Line().from", "heap"}, // a reference into the line's box
	    {"vx.Counted(1)", "heap"},
	    {"vx.Counted(1) + vx.Counted(2)", "heap"},
	    {"vx.Tag(1)", "heap"}, // its destructor must run
	    {"vx.Tag(1):Heavier()", "heap"},
	};
	for (const auto &[expression, where] : cases)
		EXPECT_EQ(Where(expression), where) << expression;
}

TEST_F(ValueBoxes, InlineValuesReadAndWriteLikeAnyObject) {
	EXPECT_EQ(Run(R"(
		local a, b = vx.Point(1, 2), vx.Point(10, 20)
		local c = a + b
		assert(c.x == 11 and c.y == 22)
		c.x = 5
		assert(c.x == 5 and a.x == 1, "a result is a copy of its own")
		local s = c:Scaled(2)
		assert(s.x == 10 and s.y == 44)
		assert(vx.Point().x == 0 and vx.Point().y == 0)
		assert(swig_type(c) == swig_type(vx.Point()))
		assert(getmetatable(c) == getmetatable(vx.Point(0, 0)))
		assert(tostring(c):find('Point'))
		assert(c == c and c ~= s)
	)"),
	          "ok");
}

TEST_F(ValueBoxes, ReferencesIntoAnInlineValueKeepItAlive) {
	EXPECT_EQ(Run(R"(
		local line = vx.Line()
		local to = line.to
		to.x = 4
		assert(line:Length() == 4)
		line = nil
		collectgarbage() collectgarbage()
		-- garbage between: the memory the line used must still be the line's
		for i = 1, 1000 do local p = vx.Point(i, i) end
		collectgarbage() collectgarbage()
		assert(to.x == 4 and to.y == 1)
	)"),
	          "ok");
}

TEST_F(ValueBoxes, GcCalledByHandEmptiesEveryKindOfBox) {
	const std::pair<const char *, const char *> cases[] = {
	    {"local p = vx.Point(1, 2)\ngetmetatable(p).__gc(p)\nlocal x = p.x",
	     "test:3: Error in Point_x_get (arg 1), expected 'vx::test::Point *' got 'vx::test::Point *'"},
	    {"local p = vx.Point(1, 2)\ngetmetatable(p).__gc(p)\nlocal q = p + vx.Point()",
	     "test:3: Error in Point___add (arg 1), expected 'vx::test::Point *' got 'vx::test::Point *'"},
	    {"local p = vx.Point(1, 2)\ngetmetatable(p).__gc(p)\nlocal q = vx.Point() + p",
	     "test:3: Error in Point___add (arg 2), expected 'vx::test::Point *' got 'vx::test::Point *'"},
	    {"local l = vx.Line()\nlocal f = l.from\ngetmetatable(l).__gc(l)\nlocal x = f.x",
	     "test:4: Error in Point_x_get (arg 1), expected 'vx::test::Point *' got 'vx::test::Point *'"},
	    {"local c = vx.Counted(1)\ngetmetatable(c).__gc(c)\nlocal v = c.value",
	     "test:3: Error in Counted_value_get (arg 1), expected 'vx::test::Counted *' got 'vx::test::Counted *'"},
	    // Twice by hand is harmless.
	    {"local p = vx.Point(1, 2)\nlocal gc = getmetatable(p).__gc\ngc(p) gc(p)", "ok"},
	};
	for (const auto &[code, expected] : cases)
		EXPECT_EQ(Run(code), expected) << code;
}

TEST_F(ValueBoxes, DisownedInlineValueOutlivesGcByHand) {
	EXPECT_EQ(Run(R"(
		local p = vx.Point(3, 4)
		p:__disown()
		getmetatable(p).__gc(p)
		assert(p.x == 3 and p.y == 4)
	)"),
	          "ok");
	EXPECT_EQ(Where("(function() local p = vx.Point(3, 4) p:__disown() return p end)()"), "inline unowned");
}

TEST_F(ValueBoxes, AnInlineValueIsNeverHandedOver) {
	// The collector owns the memory: an object taking over what it is given must not get it; a heap
	// copy is handed over and destroyed by its new owner.
	EXPECT_EQ(Run(R"(
		local p = vx.Point(1, 2)
		assert(surrender(p) == false)
		assert(p.x == 1 and p.y == 2)
		local c = vx.Counted(5)
		local alive = counted_alive()
		assert(surrender(c) == true and counted_alive() == alive - 1)
		assert(not pcall(function() return c.value end))
	)"),
	          "ok");
}

TEST_F(ValueBoxes, EveryHeapCopyIsDestroyedAtCollection) {
	const int counted_before = counted_alive;
	const int tags_before = tags_dropped;
	EXPECT_EQ(Run(R"(
		for i = 1, 200 do
			local c = vx.Counted(i) + vx.Counted(1)
			local t = vx.Tag(i):Heavier()
			assert(c.value == i + 1 and t.weight == i + 1)
		end
	)"),
	          "ok");
	Collect();
	EXPECT_EQ(counted_alive, counted_before);
	EXPECT_EQ(tags_dropped - tags_before, 400); // each Tag(i) and its heavier copy
}

TEST_F(ValueBoxes, InlineValuesAreCollectedAndTheirMemoryReused) {
	// Weak keys show each box go; the heap in use after many rounds of garbage stays where one
	// round left it.
	EXPECT_EQ(Run(R"(
		local seen = setmetatable({}, {__mode = 'k'})
		for i = 1, 100 do seen[vx.Point(i, i) + vx.Point(1, 1)] = true end
		collectgarbage() collectgarbage()
		assert(next(seen) == nil, 'every point was collected')

		local function round()
			local a, b = vx.Point(1, 2), vx.Point(3, 4)
			for i = 1, 5000 do local r = a + b local q = vx.Point(i, i):Scaled(2) end
			collectgarbage() collectgarbage()
			return collectgarbage('count')
		end
		local first = round()
		local last
		for i = 1, 10 do last = round() end
		assert(last <= first + 16, ('%.1f KiB after one round, %.1f after eleven'):format(first, last))
	)"),
	          "ok");
}

} // namespace
} // namespace plain
