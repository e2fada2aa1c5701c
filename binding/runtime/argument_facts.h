#pragma once

// What an overload dispatcher learns of a call's arguments, each fact learnt once when first
// asked: the Lua type, and the box the value is (null when it is none of the module's). Several
// forms often test the same argument (every class a constructor takes tests argument 1), so the
// box lookup, a metatable read and a compare or registry read, is paid once; and the form chosen
// takes the boxes already found instead of looking them up again (see Wrapper::Known).

#include "binding/runtime/overload.h"
#include "binding/runtime/userdata_box.h"

#include <cstdint>
#include <lua.hpp>

namespace vx::binding {

template <UserdataBox *(*FindBox)(lua_State *, int)> class ArgumentFacts {
public:
	explicit ArgumentFacts(lua_State *L) : L_(L) {}

	int Type(int idx) {
		if (!Cached(idx))
			return lua_type(L_, idx);
		const uint32_t bit = 1u << idx;
		if (!(typed_ & bit)) {
			types_[idx] = static_cast<signed char>(lua_type(L_, idx));
			typed_ |= bit;
		}
		return types_[idx];
	}

	UserdataBox *Box(int idx) {
		if (!Cached(idx))
			return FindBox(L_, idx);
		const uint32_t bit = 1u << idx;
		if (!(boxed_ & bit)) {
			boxes_[idx] = FindBox(L_, idx);
			boxed_ |= bit;
		}
		return boxes_[idx];
	}

	// The box already found at idx; null when none was looked for there, or the value is no box.
	UserdataBox *KnownBox(int idx) const { return Cached(idx) && (boxed_ & (1u << idx)) ? boxes_[idx] : nullptr; }

	// Lua's number test: numbers, and strings that convert to one.
	bool IsNumber(int idx) {
		const int type = Type(idx);
		return type == LUA_TNUMBER || (type == LUA_TSTRING && lua_isnumber(L_, idx));
	}

	// Inlined: a dispatcher unrolled at compile time passes a constant test, and the switch folds.
	[[gnu::always_inline]] bool Passes(const ArgTest &test) {
		int idx = test.arg;
		switch (test.kind) {
		case ArgTestKind::None: return true;
		case ArgTestKind::ConvertsOrNil:
			if (Type(idx) == LUA_TNIL)
				return true;
			[[fallthrough]];
		case ArgTestKind::Converts: {
			UserdataBox *box = Box(idx);
			return box && FindCast(test.type, box->Type()) != nullptr;
		}
		case ArgTestKind::NumbersFrom:
			for (int top = lua_gettop(L_); idx <= top; ++idx)
				if (!IsNumber(idx))
					return false;
			return true;
		case ArgTestKind::TableOrExactly:
			if (Type(idx) == LUA_TTABLE)
				return true;
			[[fallthrough]];
		case ArgTestKind::Exactly: {
			UserdataBox *box = Box(idx);
			return box && box->Type() == test.type;
		}
		case ArgTestKind::Number: return IsNumber(idx);
		case ArgTestKind::String: return Type(idx) == LUA_TSTRING || Type(idx) == LUA_TNUMBER;
		case ArgTestKind::Text: return Type(idx) == LUA_TSTRING;
		case ArgTestKind::Table: return Type(idx) == LUA_TTABLE;
		case ArgTestKind::Boolean: return Type(idx) == LUA_TBOOLEAN;
		case ArgTestKind::Nil: return Type(idx) == LUA_TNIL;
		case ArgTestKind::NotUserdata: return Type(idx) != LUA_TUSERDATA && Type(idx) != LUA_TLIGHTUSERDATA;
		}
		return false;
	}

	// Every test of a candidate; most slots hold none.
	bool PassesAll(const std::array<ArgTest, kMaxArgTests> &tests) {
		for (const ArgTest &test : tests)
			if (test.kind != ArgTestKind::None && !Passes(test))
				return false;
		return true;
	}

private:
	static constexpr int kCached = 31; // argument positions 1..31 fit the bit sets
	static bool Cached(int idx) { return idx >= 1 && idx <= kCached; }

	lua_State *L_;
	uint32_t typed_ = 0, boxed_ = 0;
	signed char types_[kCached + 1];
	UserdataBox *boxes_[kCached + 1];
};

// The facts of a call that no dispatcher looked at: no box is known.
struct NoArgumentFacts {
	static constexpr UserdataBox *KnownBox(int) { return nullptr; }
};

} // namespace vx::binding
