// Cast entries of bound types: a base that starts its derived class is used without a call, any
// other base still goes through its converter and gets its own address.

#include "binding/runtime/bound_type.h"

#include <gtest/gtest.h>

namespace casts {

struct Root {
	float x = 1;
};
struct Leaf : Root {}; // no members of its own: Root starts every Leaf
struct Deeper : Leaf {};
struct First {
	int a = 1;
};
struct Second {
	int b = 2;
};
struct Both : First, Second {}; // Second lies after First
struct Polymorphic {
	virtual ~Polymorphic() = default;
	int value = 3;
};
struct Overriding : Polymorphic {
	int more = 4;
};

} // namespace casts

namespace vb = vx::binding;

template <> struct vx::binding::Bound<casts::Root> : BoundAs<casts::Root, "casts::Root", "Root"> {};
template <> struct vx::binding::Bound<casts::Leaf> : BoundAs<casts::Leaf, "casts::Leaf", "Leaf", casts::Root> {};
template <>
struct vx::binding::Bound<casts::Deeper> : BoundAs<casts::Deeper, "casts::Deeper", "Deeper", casts::Leaf> {};
template <> struct vx::binding::Bound<casts::First> : BoundAs<casts::First, "casts::First", "First"> {};
template <> struct vx::binding::Bound<casts::Second> : BoundAs<casts::Second, "casts::Second", "Second"> {};
template <>
struct vx::binding::Bound<casts::Both> : BoundAs<casts::Both, "casts::Both", "Both", casts::First, casts::Second> {};
template <>
struct vx::binding::Bound<casts::Polymorphic> : BoundAs<casts::Polymorphic, "casts::Polymorphic", "Polymorphic"> {};
template <>
struct vx::binding::Bound<casts::Overriding>
    : BoundAs<casts::Overriding, "casts::Overriding", "Overriding", casts::Polymorphic> {};

namespace casts {
namespace {

// The entry a derived type offers to one ancestor.
template <class Derived, class Ancestor> const vb::CastInfo &EntryFor() {
	for (const vb::UpcastEntry &entry : vb::Bound<Derived>::upcasts)
		if (entry.target == vb::TypeOf<Ancestor>())
			return entry.cast;
	ADD_FAILURE() << "no entry";
	static vb::CastInfo none;
	return none;
}

TEST(BoundTypeTest, UpcastsKeepOrMoveTheAddressAsTheLayoutSays) {
	Deeper deeper;
	Both both;
	Overriding overriding;
	struct Case {
		const char *name;
		const vb::CastInfo &cast;
		void *object;
		void *expected;
		bool same_address;
	};
	const Case cases[] = {
	    {"Leaf to Root", EntryFor<Leaf, Root>(), static_cast<Leaf *>(&deeper), static_cast<Root *>(&deeper), true},
	    {"Deeper to Root", EntryFor<Deeper, Root>(), &deeper, static_cast<Root *>(&deeper), true},
	    {"Deeper to Leaf", EntryFor<Deeper, Leaf>(), &deeper, static_cast<Leaf *>(&deeper), true},
	    {"Both to First", EntryFor<Both, First>(), &both, static_cast<First *>(&both), false},
	    {"Both to Second", EntryFor<Both, Second>(), &both, static_cast<Second *>(&both), false},
	    {"Overriding to Polymorphic", EntryFor<Overriding, Polymorphic>(), &overriding,
	     static_cast<Polymorphic *>(&overriding), false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.cast.same_address, c.same_address);
		ASSERT_NE(c.cast.converter, nullptr); // an upcast is never taken for an alias
		EXPECT_EQ(vb::ApplyCast(&c.cast, c.object), c.expected);
	}
	// The case that matters: a base after the first one must move.
	EXPECT_NE(static_cast<void *>(static_cast<Second *>(&both)), static_cast<void *>(&both));
}

} // namespace
} // namespace casts
