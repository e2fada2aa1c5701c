/*
 * Sends a call on an overloaded Lua function to one candidate's body by following the compile-time
 * plan for its argument count.
 */
#include "binding/runtime/overload.h"

#include "binding/runtime/argument_facts.h"
#include "binding/runtime/userdata_box.h"

namespace vx::binding {

bool PassesArgTest(lua_State *L, const ArgTest &test) { return ArgumentFacts<ToBox>(L).Passes(test); }

int DispatchOverload(lua_State *L, const Candidate *candidates, std::span<const CountPlan> by_count,
                     const PlannedForm *order, const char *symbol, const char *prototypes,
                     std::size_t prototype_count) {
	const int count = lua_gettop(L);
	if (static_cast<std::size_t>(count) < by_count.size()) {
		const CountPlan &plan = by_count[static_cast<std::size_t>(count)];
		if (plan.tested) {
			ArgumentFacts<ToBoxInCall> facts(L);
			for (const PlannedForm *form = order + plan.first, *end = form + plan.tested; form != end; ++form) {
				// A nonzero mask rejects by Lua type, a zero one by the lack of a box; passing
				// only admits the form to its full tests.
				if (form->arg &&
				    (form->types ? !(form->types & TypeBit(facts.Type(form->arg))) : facts.Box(form->arg) == nullptr))
					continue;
				const Candidate &candidate = candidates[form->candidate];
				if (facts.PassesAll(candidate.tests))
					return candidate.body(L);
			}
		}
		// In the header's Foo_Set, one argument gives tested 0 and untested 2, so foo_reset runs
		// at once.
		if (plan.untested >= 0)
			return candidates[plan.untested].body(L);
	}
	// Reached when the count is past the table or in a gap, where untested is -1.
	RaiseOverloadError(L, symbol, prototypes, prototype_count);
}

} // namespace vx::binding
