#include "binding/runtime/overload.h"

#include "binding/runtime/userdata_box.h"

namespace vx::binding {

namespace {

// The test, with boxes found as FindBox finds them.
template <UserdataBox *(*FindBox)(lua_State *, int)> bool Passes(lua_State *L, const ArgTest &test) {
	int idx = test.arg;
	switch (test.kind) {
	case ArgTestKind::None: return true;
	case ArgTestKind::ConvertsOrNil:
		if (lua_isnil(L, idx))
			return true;
		[[fallthrough]];
	case ArgTestKind::Converts: {
		UserdataBox *box = FindBox(L, idx);
		return box && FindCast(test.type, box->Type()) != nullptr;
	}
	case ArgTestKind::NumbersFrom:
		for (int top = lua_gettop(L); idx <= top; ++idx)
			if (!lua_isnumber(L, idx))
				return false;
		return true;
	case ArgTestKind::TableOrExactly:
		if (lua_istable(L, idx))
			return true;
		[[fallthrough]];
	case ArgTestKind::Exactly: {
		UserdataBox *box = FindBox(L, idx);
		return box && box->Type() == test.type;
	}
	case ArgTestKind::Number: return lua_isnumber(L, idx);
	case ArgTestKind::String: return lua_isstring(L, idx);
	case ArgTestKind::Table: return lua_istable(L, idx);
	case ArgTestKind::Boolean: return lua_isboolean(L, idx);
	case ArgTestKind::Nil: return lua_isnil(L, idx);
	case ArgTestKind::NotUserdata: return !lua_isuserdata(L, idx);
	}
	return false;
}

} // namespace

bool PassesArgTest(lua_State *L, const ArgTest &test) { return Passes<ToBox>(L, test); }

int DispatchOverload(lua_State *L, std::span<const Candidate> candidates, const char *symbol,
                     std::span<const char *const> prototypes) {
	int count = lua_gettop(L);
	const Candidate *fallback = nullptr;
	for (const Candidate &candidate : candidates)
		if (candidate.count == count && candidate.fallback)
			fallback = &candidate;
	for (std::size_t i = 0; i < candidates.size(); ++i) {
		const Candidate &candidate = candidates[i];
		if (candidate.count != count || candidate.fallback)
			continue;
		bool last = fallback == nullptr;
		for (std::size_t j = i + 1; j < candidates.size() && last; ++j)
			last = candidates[j].count != count;
		if (last)
			return candidate.body(L);
		// Most slots hold no test: they are skipped before the dispatch on the kind.
		bool passes = true;
		for (const ArgTest &test : candidate.tests)
			if (test.kind != ArgTestKind::None && !(passes = Passes<ToBoxInCall>(L, test)))
				break;
		if (passes)
			return candidate.body(L);
	}
	if (fallback)
		return fallback->body(L);
	RaiseOverloadError(L, symbol, prototypes);
}

} // namespace vx::binding
