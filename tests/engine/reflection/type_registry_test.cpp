/*
 * Checks how names lead to types and what a type then carries: aliases, base chains with casters,
 * fields, methods, enum values and attached factories. Look-ups are compared with a plain std::map
 * kept beside the registry, so the rule that the first entry of a name wins is tested apart from
 * the way the registry stores names. Other tests call it from several threads, or defer
 * registrations and check that these run in order before a look-up is answered. Apart from the
 * TypeOf test, which uses the process-wide registry, each test builds its own, so names do not
 * leak between them.
 */
#include "engine/reflection/type_registry.h"

#include "engine/reflection/array_interface.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/class_field.h"
#include "engine/reflection/type.h"
#include "engine/reflection/type_caster.h"
#include "engine/reflection/type_factory.h"
#include "engine/reflection/type_method.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vx {
namespace {

TEST(TypeRegistry, UnknownNameGivesOneEmptyType) {
	TypeRegistry registry;
	EXPECT_EQ(registry.FindType("test::Unknown"), nullptr);
	// Asked twice so that the first miss is shown to leave no entry behind.
	EXPECT_EQ(registry.FindType("test::Unknown"), nullptr) << "FindType creates nothing";

	Type *type = registry.GetType("test::Unknown");
	ASSERT_NE(type, nullptr);
	EXPECT_STREQ(type->GetName(), "test::Unknown");
	EXPECT_EQ(type->GetRegistry(), &registry);
	EXPECT_EQ(type->GetSize(), 0u);
	EXPECT_EQ(type->GetFactory(), nullptr);
	EXPECT_EQ(type->GetFieldCount(), 0u);
	EXPECT_EQ(type->GetBaseTypeCount(), 0u);
	EXPECT_FALSE(type->IsEnum());
	EXPECT_FALSE(type->IsContainer());
	EXPECT_FALSE(type->IsDictionary());
	// Any valid address will do: without the interface factories the type returns null whatever
	// the object is.
	int container = 0;
	EXPECT_EQ(type->MakeContainerReadInterface(&container), nullptr);
	EXPECT_EQ(type->MakeContainerWriteInterface(&container), nullptr);
	EXPECT_EQ(type->MakeDictionaryReadInterface(&container), nullptr);

	EXPECT_EQ(registry.GetType("test::Unknown"), type);
	EXPECT_EQ(registry.FindType("test::Unknown"), type);
}

TEST(TypeRegistry, AliasesNameTheSameTypeAndNeverReplace) {
	TypeRegistry registry;
	Type *vector = registry.GetType("vx::Vector2");
	Type *other = registry.GetType("vx::iVector2");
	EXPECT_EQ(registry.AddAlias("vx::tVector2< float >", vector), vector);
	EXPECT_EQ(registry.FindType("vx::tVector2< float >"), vector);
	EXPECT_EQ(registry.GetType("vx::tVector2< float >"), vector);

	EXPECT_EQ(registry.AddAlias("vx::tVector2< float >", other), other) << "returns the type passed in";
	EXPECT_EQ(registry.FindType("vx::tVector2< float >"), vector) << "an existing name is left as it is";
	// A name that a type was created under is as fixed as an alias, so this call changes nothing
	// and still returns its argument.
	EXPECT_EQ(registry.AddAlias("vx::Vector2", other), other);
	EXPECT_EQ(registry.FindType("vx::Vector2"), vector);
}

// "aa" and "b<" have the same 32-bit name hash; they must still be two types.
TEST(TypeRegistry, NamesWithEqualHashesAreDistinctTypes) {
	// Going up one in the first letter cancels going down 37 in the second: 'a' is 97 and '<' is
	// 60. If the hash function changes, this stops the test, which would otherwise no longer cover
	// a collision.
	ASSERT_EQ(string("aa").get_hash(), string("b<").get_hash());
	TypeRegistry registry;
	Type *a = registry.GetType("aa");
	Type *b = registry.GetType("b<");
	ASSERT_NE(a, b);
	EXPECT_STREQ(b->GetName(), "b<");
	EXPECT_EQ(registry.FindType("b<"), b);
	// Identity, inheritance and casting must tell the two apart as well; comparing types by hash
	// alone would pass the look-ups above and fail here.
	EXPECT_FALSE(a->IsSame(b));
	EXPECT_FALSE(*a == *b);
	EXPECT_FALSE(a->Inherits(b));
	int object = 0;
	EXPECT_EQ(a->Cast(&object, b), nullptr);
}

// Thousands of names, aliases among them, and groups of names whose hashes are equal, checked
// against a plain map kept beside the registry: every name finds the type it was first given,
// and a name never given finds nothing, while the registry grows past several sizes.
TEST(TypeRegistry, ManyNamesFindTheTypesFirstGivenThem) {
	TypeRegistry registry;
	std::map<std::string, Type *> expected;
	std::vector<std::string> names;
	size_t made = 0;
	for (int i = 0; i < 3000; ++i) {
		names.push_back("test::Many" + std::to_string(i));
		// "a" followed by a byte and "b" followed by that byte less 37 hash alike.
		const char tail = static_cast<char>('A' + i % 50);
		// The tail runs from 65 to 114, so the byte less 37 stays between 28 and 77. It is never
		// zero, which would cut the name short when it is passed as a C string.
		names.push_back(std::string("x") + std::to_string(i) + "a" + tail);
		names.push_back(std::string("x") + std::to_string(i) + "b" + static_cast<char>(tail - 37));
	}
	ASSERT_EQ(string(names[1].c_str()).get_hash(), string(names[2].c_str()).get_hash());
	for (size_t i = 0; i < names.size(); ++i) {
		// First true at i = 3, when three types exist already. The map's first key stays
		// "test::Many0", so all these aliases lead to that one type.
		if (i % 7 == 3 && !expected.empty()) {
			// An alias of a type made earlier.
			Type *earlier = expected.begin()->second;
			EXPECT_EQ(registry.AddAlias(names[i].c_str(), earlier), earlier);
			expected.emplace(names[i], earlier);
		} else {
			Type *type = registry.GetType(names[i].c_str());
			ASSERT_NE(type, nullptr);
			expected.emplace(names[i], type);
			++made;
		}
		// Rechecks the names so far at intervals, to catch entries lost while the table grows;
		// doing so at each step would make the test quadratic.
		if (i % 500 == 0) {
			for (const auto &[name, type] : expected)
				ASSERT_EQ(registry.FindType(name.c_str()), type) << name;
		}
	}
	for (const auto &[name, type] : expected) {
		ASSERT_EQ(registry.FindType(name.c_str()), type) << name;
		ASSERT_EQ(registry.GetType(name.c_str()), type) << name;
	}
	// Near misses of stored names: the empty text, a bare prefix, the number one past the last,
	// another final letter and another letter case.
	for (const char *unknown : {"", "test::Many", "test::Many3000", "x0c", "test::many1"})
		EXPECT_EQ(registry.FindType(unknown), nullptr) << unknown;
	std::set<Type *> distinct;
	for (const auto &entry : expected)
		distinct.insert(entry.second);
	// Of the 9000 names 1286 have an index with i % 7 == 3 and become aliases, which leaves 7714
	// created types. A smaller set would mean that two names were given one type.
	EXPECT_EQ(distinct.size(), made) << "each name not aliased has a type of its own";
}

TEST(TypeRegistry, ConcurrentGetTypeMakesOneTypePerName) {
	TypeRegistry registry;
	constexpr int names = 300, threads = 8;
	// Sized in full before the threads start, and each thread writes only its own row, so the
	// results need no lock.
	std::vector<std::vector<Type *>> seen(threads, std::vector<Type *>(names));
	std::vector<std::thread> workers;
	for (int t = 0; t < threads; ++t) {
		workers.emplace_back([&, t] {
			for (int i = 0; i < names; ++i) {
				// Half the threads walk the names backwards so that creations collide.
				int n = t % 2 ? names - 1 - i : i;
				string name = string::printf("test::Threaded%d", n);
				seen[t][n] = registry.GetType(name.c_str());
				// Whichever thread created the type, the name must be visible to this one as soon
				// as its own GetType has returned.
				EXPECT_NE(registry.FindType(name.c_str()), nullptr);
			}
		});
	}
	for (std::thread &worker : workers)
		worker.join();
	// Read only after the joins, when no thread writes to the rows any more. Rows 1 to 7 are
	// compared with row 0, so a second type made for a name in a race shows up as a different
	// pointer.
	for (int n = 0; n < names; ++n) {
		for (int t = 1; t < threads; ++t)
			ASSERT_EQ(seen[t][n], seen[0][n]) << n;
		string name = string::printf("test::Threaded%d", n);
		EXPECT_STREQ(seen[0][n]->GetName(), name.c_str());
	}
}

// Bases that do not lie at the start of the object show that each caster really runs, in order.
struct Root {
	int root = 1;
};
struct Padding {
	double pad[3] = {};
};
struct MorePadding {
	double pad[2] = {};
};
// Padding comes first, so Root lies behind three doubles inside a Middle.
struct Middle : Padding, Root {
	int middle = 2;
};
// Adds a second shift: with 8-byte doubles and the usual layout, Middle starts 16 bytes into a
// Leaf and Root 24 bytes further, at 40.
struct Leaf : MorePadding, Middle {
	int leaf = 3;
};

TEST(Type, CastWalksTheBaseChainMostDerivedFirst) {
	TypeRegistry registry;
	Type *leaf = registry.GetType("test::Leaf");
	leaf->SetBase("test::Middle", new Type::ConcreteTypeCaster<Leaf, Middle>());
	Type *middle = registry.FindType("test::Middle");
	ASSERT_NE(middle, nullptr) << "SetBase creates a base that is not registered yet";
	middle->SetBase("test::Root", new Type::ConcreteTypeCaster<Middle, Root>());
	Type *root = registry.GetType("test::Root");
	Type *unrelated = registry.GetType("test::Unrelated");

	EXPECT_EQ(leaf->GetBaseTypeCount(), 1u);
	EXPECT_EQ(leaf->GetBaseType(0), middle);
	// An index past the last base gives null.
	EXPECT_EQ(leaf->GetBaseType(1), nullptr);
	EXPECT_TRUE(leaf->Inherits(leaf));
	EXPECT_TRUE(leaf->Inherits(root));
	EXPECT_FALSE(root->Inherits(leaf));
	EXPECT_FALSE(leaf->Inherits(unrelated));

	Leaf object;
	EXPECT_EQ(leaf->Cast(&object, leaf), &object);
	EXPECT_EQ(leaf->Cast(&object, middle), static_cast<Middle *>(&object));
	// Needs two casters in turn, Leaf to Middle and then Middle to Root. Skipping either one, or
	// swapping them, gives a wrong address.
	EXPECT_EQ(leaf->Cast(&object, root), static_cast<Root *>(&object));
	// Guards the test itself: if both addresses were equal, a Cast that returned its argument
	// unchanged would pass too.
	EXPECT_NE(static_cast<void *>(static_cast<Root *>(&object)), static_cast<void *>(&object));
	EXPECT_EQ(static_cast<Root *>(leaf->Cast(&object, root))->root, 1);
	EXPECT_EQ(leaf->CastForScript(&object, root), static_cast<Root *>(&object));
	EXPECT_EQ(leaf->Cast(&object, unrelated), nullptr);
	EXPECT_EQ(leaf->Cast(&object, nullptr), nullptr);
	const Leaf &constant = object;
	EXPECT_EQ(leaf->Cast(static_cast<const void *>(&constant), middle), static_cast<const Middle *>(&constant));
}

// Each caster converts both ways with the compiler's own conversion, whichever offset the base
// lies at, and keeps null; deleting casters of every kind through the base type frees them.
TEST(Type, CastersConvertBothWaysAndKeepNull) {
	Leaf leaf;
	Middle middle;
	struct Case {
		const char *name;
		Type::TypeCaster *caster;
		void *derived;
		void *base;
	};
	// The expected base addresses come from static_cast on the real objects, so the test holds for
	// any layout the compiler picks. "leaf to root" covers a caster that spans two levels in one
	// conversion.
	const Case cases[] = {
	    {"leaf to middle", new Type::ConcreteTypeCaster<Leaf, Middle>(), &leaf, static_cast<Middle *>(&leaf)},
	    {"leaf to padding", new Type::ConcreteTypeCaster<Leaf, MorePadding>(), &leaf,
	     static_cast<MorePadding *>(&leaf)},
	    {"middle to root", new Type::ConcreteTypeCaster<Middle, Root>(), &middle, static_cast<Root *>(&middle)},
	    {"leaf to root", new Type::ConcreteTypeCaster<Leaf, Root>(), &leaf, static_cast<Root *>(&leaf)},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.caster->ToBase(c.derived), c.base);
		EXPECT_EQ(c.caster->ToBaseForScript(c.derived), c.base);
		EXPECT_EQ(c.caster->ToDerived(c.base), c.derived);
		EXPECT_EQ(c.caster->ToDerivedForScript(c.base), c.derived);
		// The converters take void pointers, so null needs its own check: adding the base's offset
		// to it would give a small non-null address.
		EXPECT_EQ(c.caster->ToBase(nullptr), nullptr);
		EXPECT_EQ(c.caster->ToDerived(nullptr), nullptr);
		delete c.caster;
	}
	EXPECT_NE(static_cast<void *>(static_cast<Root *>(&leaf)), static_cast<void *>(&leaf));
}

TEST(Type, ABaseWithoutCasterCannotBeReached) {
	TypeRegistry registry;
	Type *derived = registry.GetType("test::Derived");
	// The relation is recorded without a way to convert, so Inherits says yes while Cast has to
	// give null and not the unconverted address.
	derived->SetBase("test::Base", nullptr);
	int object = 0;
	EXPECT_TRUE(derived->Inherits(registry.GetType("test::Base")));
	EXPECT_EQ(derived->Cast(&object, registry.GetType("test::Base")), nullptr);
}

struct Pair {
	int first = 0;
	float second = 0;
	int Sum() const { return first + static_cast<int>(second); }
};

TEST(Type, FirstRegistrationOfANameStays) {
	TypeRegistry registry;
	RegisterBasicTypes(registry);
	Type *pair = registry.GetType("test::Pair");
	pair->AddField("first", new ClassField<Pair, int>(&Pair::first));
	pair->AddField("second", new ClassField<Pair, float>(&Pair::second));
	pair->AddField("first", new ClassField<Pair, float>(&Pair::second)); // destroyed, not added

	ASSERT_EQ(pair->GetFieldCount(), 2u);
	EXPECT_STREQ(pair->GetFieldName(0), "first");
	EXPECT_STREQ(pair->GetFieldName(1), "second");
	// Past the end a name is the empty string, while a field is null.
	EXPECT_STREQ(pair->GetFieldName(2), "");
	EXPECT_EQ(pair->GetField(2u), nullptr);
	// The u suffix marks the literal as an index: a plain 0 is also a null pointer constant and
	// could match the look-up by name.
	EXPECT_EQ(pair->GetField(0u), pair->GetField("first"));
	// Still int, though the dropped registration of the same name was a float field.
	EXPECT_EQ(pair->GetField("first")->GetType(), registry.FindType("int"));
	EXPECT_EQ(pair->GetField("third"), nullptr);

	const Type *int_type = registry.FindType("int");
	TypeMethod *sum = new ClassConstMethod<Pair, int>(int_type, &Pair::Sum);
	pair->AddMethod("Sum", sum);
	// Given a null return type so that the check below can tell which of the two methods stayed.
	pair->AddMethod("Sum", new ClassConstMethod<Pair, int>(nullptr, &Pair::Sum));
	EXPECT_EQ(pair->GetMethodCount(), 1u);
	EXPECT_EQ(pair->GetMethod("Sum"), sum);
	EXPECT_EQ(pair->GetMethod("Sum")->GetReturnType(), int_type);

	// Names must be unique but values need not be. A stays 1 and ignores the 5, while Alias is a
	// new name for the value 1, which gives three entries: A, B and Alias.
	pair->AddEnumValue("A", 1)->AddEnumValue("B", 2)->AddEnumValue("A", 5)->AddEnumValue("Alias", 1);
	ASSERT_EQ(pair->GetValues().size(), 3u);
	EXPECT_EQ(pair->GetValues().find(string("A"))->value, 1u);
	// Having enum values is what counts here; the fields and the method added above do not prevent
	// it.
	EXPECT_TRUE(pair->IsEnum());
}

// Counts how many of its kind are alive, to see what the type destroys.
template <int Kind> struct Counted : ITypeFactory {
	// Each Kind gets a counter of its own, so another test can use a different number without
	// disturbing this count.
	static inline int alive = 0;
	Counted() { ++alive; }
	~Counted() override { --alive; }
	void *New() const override { return nullptr; }
	void Delete(void *) const override {}
	void Copy(void *, const void *) const override {}
};

TEST(Type, AttachedObjectsAreReplacedAndOwned) {
	{
		// The registry lives in an inner scope so that its destruction comes before the last check
		// of the counter.
		TypeRegistry registry;
		Type *type = registry.GetType("test::Owned");
		auto *first = new Counted<0>();
		type->SetFactory(first, 4);
		EXPECT_EQ(type->GetSize(), 4u);
		// Destroying the old factory without comparing the pointers would leave the type holding a
		// deleted object.
		type->SetFactory(first, 4);
		EXPECT_EQ(Counted<0>::alive, 1) << "installing the same object again keeps it";
		EXPECT_EQ(type->GetFactory(), first);
		type->SetFactory(new Counted<0>(), 8);
		EXPECT_EQ(Counted<0>::alive, 1) << "the replaced factory is destroyed";
		EXPECT_EQ(type->GetSize(), 8u);

		type->SetContainerInterfaceFactory(new ArrayInterfaceFactory<int>(nullptr));
		EXPECT_TRUE(type->IsContainer());
	}
	EXPECT_EQ(Counted<0>::alive, 0) << "a registry destroys its types and what they own";
}

TEST(TypeOf, IsTheProcessRegistrysTypeOfTheName) {
	// Taken before the basic types are registered below, so the pointer must stay valid when
	// registration fills the type in. Callers can therefore keep the result of TypeOf.
	const Type *int_type = TypeOf<int>();
	EXPECT_EQ(int_type, GetTypeRegistry().FindType("int")) << "made on first use when not registered yet";
	RegisterBasicTypes(GetTypeRegistry());
	EXPECT_EQ(TypeOf<int>(), int_type) << "registration fills the same type";
	EXPECT_EQ(int_type->GetSize(), 4u);
	EXPECT_EQ(TypeOf<array<float>>(), GetTypeRegistry().GetType("vx::array<float>"));
	EXPECT_EQ(TypeOf<ByteArray>(), GetTypeRegistry().GetType("vx::ByteArray"));
	EXPECT_EQ(&GetTypeRegistry(), &GetTypeRegistry());
}

// Deferred registrations run once, in the order given, before the first look-up of any kind; one
// deferred while they run joins the same pass; their own look-ups see the registry as it stands.
int deferred_runs[3];
// RegisterFirst and RegisterSecond capture nothing, so they report through these globals, which
// have to be reset before each case.
std::vector<std::string> deferred_order;

void RegisterFirst(TypeRegistry &registry) {
	++deferred_runs[0];
	deferred_order.push_back("first");
	// A look-up from inside a registration must not start the pass again: it would run the second
	// one too early, or recurse. It simply finds nothing yet.
	EXPECT_EQ(registry.FindType("test::Second"), nullptr) << "the second has not run";
	registry.GetType("test::First");
	// Added while the pass is running, so it goes behind the second registration, and test::Second
	// exists by the time it runs.
	registry.DeferRegistration([](TypeRegistry &r) {
		++deferred_runs[2];
		deferred_order.push_back("deferred while running");
		EXPECT_NE(r.FindType("test::Second"), nullptr);
		r.AddAlias("test::Late", r.GetType("test::First"));
	});
}

void RegisterSecond(TypeRegistry &registry) {
	++deferred_runs[1];
	deferred_order.push_back("second");
	EXPECT_NE(registry.FindType("test::First"), nullptr);
	registry.GetType("test::Second");
}

TEST(TypeRegistry, DeferredRegistrationsRunOnceBeforeTheFirstLookUp) {
	// Each entry is the first call made on a fresh registry, because any one of them has to
	// trigger the deferred pass by itself. The lambdas capture nothing, so they convert to plain
	// function pointers.
	const std::pair<const char *, void (*)(TypeRegistry &)> first_look_ups[] = {
	    {"FindType", [](TypeRegistry &r) { r.FindType("test::Other"); }},
	    {"GetType", [](TypeRegistry &r) { r.GetType("test::Other"); }},
	    {"AddAlias", [](TypeRegistry &r) { r.AddAlias("test::Other", nullptr); }},
	    {"ForEachName", [](TypeRegistry &r) { r.ForEachName([](const char *, Type *) {}); }},
	    {"CompleteRegistrations", [](TypeRegistry &r) { r.CompleteRegistrations(); }},
	};
	for (const auto &[what, look_up] : first_look_ups) {
		SCOPED_TRACE(what);
		std::fill(std::begin(deferred_runs), std::end(deferred_runs), 0);
		deferred_order.clear();
		TypeRegistry registry;
		registry.DeferRegistration(RegisterFirst);
		registry.DeferRegistration(RegisterSecond);
		// Deferring alone runs nothing.
		EXPECT_EQ(deferred_runs[0] + deferred_runs[1], 0);
		look_up(registry);
		// Further look-ups must not repeat the pass; a repeat would add entries to deferred_order
		// and fail the comparison below.
		for (int i = 0; i < 4; ++i)
			look_up(registry);
		registry.GetType("test::Third");
		EXPECT_EQ(deferred_order, (std::vector<std::string>{"first", "second", "deferred while running"}));
		std::vector<std::string> names;
		registry.ForEachName([&](const char *name, Type *) { names.push_back(name); });
		const std::vector<std::string> expected_start{"test::First", "test::Second", "test::Late"};
		// Four names when the look-up adds none, such as FindType: First, Second, Late and Third.
		// GetType also adds test::Other, which comes after the three deferred ones.
		ASSERT_GE(names.size(), 4u);
		// ForEachName goes through names in the order they were added and includes aliases, so
		// test::Late appears although it shares the type of test::First.
		EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3), expected_start);
		EXPECT_EQ(registry.FindType("test::Late"), registry.FindType("test::First"));
		EXPECT_EQ(names.back(), "test::Third");
	}
}

TEST(TypeRegistry, ALookUpOnAnotherThreadWaitsForTheDeferredRegistrations) {
	// Repeated with new registries, since the pass runs once in each and one round may not make
	// the threads overlap.
	for (int round = 0; round < 20; ++round) {
		TypeRegistry registry;
		registry.DeferRegistration([](TypeRegistry &r) {
			for (int i = 0; i < 200; ++i)
				r.GetType(("test::Type" + std::to_string(i)).c_str());
		});
		std::vector<std::thread> threads;
		std::vector<size_t> counts(4);
		for (size_t t = 0; t < counts.size(); ++t)
			threads.emplace_back([&, t] {
				// test::Type199 is the last one the pass makes. A thread let through while the
				// pass is still running would get null here.
				EXPECT_NE(registry.FindType("test::Type199"), nullptr);
				// Each thread increments only its own element, and the vector keeps its size while
				// they run. A count other than 200 would mean a partial pass or one that ran
				// twice.
				registry.ForEachName([&](const char *, Type *) { ++counts[t]; });
			});
		for (std::thread &thread : threads)
			thread.join();
		for (size_t count : counts)
			EXPECT_EQ(count, 200u);
	}
}
} // namespace
// The registry against the rule of a list searched in order: a name leads to the type it was
// first given, GetType makes a type only for a name never seen, an alias never replaces. Runs of
// thousands of names (the table grows several times), many of them sharing their hash with
// another ("aa" and "b<" hash alike, and so do any two texts that differ only there).
TEST(TypeRegistry, LookupsFollowTheFirstEntryOfEachNameAcrossGrowth) {
	ASSERT_EQ(string("xaay").get_hash(), string("xb<y").get_hash());
	for (const unsigned seed : {1u, 2u, 3u}) {
		SCOPED_TRACE(seed);
		// Fixed seeds make a failure repeatable, with the seed in the trace.
		std::mt19937 random(seed);
		TypeRegistry registry;
		std::map<std::string, Type *> first;
		std::vector<std::string> names;
		auto name_for = [&](uint32_t n) {
			// Different n give different names, since the text holds both n / 2 and the parity of
			// n: 4 gives "vx::T2b<4" and 5 gives "vx::T2aa5".
			return "vx::T" + std::to_string(n / 2) + (n % 2 ? "aa" : "b<") + std::to_string(n % 7);
		};
		for (int step = 0; step < 6000; ++step) {
			// Of ten kinds, 0 to 4 get or create a type, 5 and 6 add an alias and 7 to 9 only look
			// up. Alias steps fall through to the look-up while no type exists yet.
			const uint32_t kind = random() % 10;
			const std::string name = name_for(random() % 5000);
			if (kind < 5) {
				Type *type = registry.GetType(name.c_str());
				auto known = first.find(name);
				if (known == first.end()) {
					EXPECT_STREQ(type->GetName(), name.c_str());
					// A name not seen before must not receive a type already handed out under
					// another name.
					for (const auto &[other_name, other] : first)
						ASSERT_NE(other, type) << name << " made again as " << other_name;
					first.emplace(name, type);
				} else
					ASSERT_EQ(type, known->second) << name;
			} else if (kind < 7 && !first.empty()) {
				// The target may itself have been reached through an alias; what counts is the
				// type, not the name it was found by.
				Type *target = std::next(first.begin(), random() % first.size())->second;
				EXPECT_EQ(registry.AddAlias(name.c_str(), target), target);
				first.emplace(name, target); // kept when the name was known
			} else {
				// The 6000 steps draw from 5000 names, so both outcomes occur: the known type, or
				// null for a name not yet given.
				auto known = first.find(name);
				ASSERT_EQ(registry.FindType(name.c_str()), known == first.end() ? nullptr : known->second) << name;
			}
		}
		for (const auto &[name, type] : first)
			ASSERT_EQ(registry.FindType(name.c_str()), type) << name;
		EXPECT_EQ(registry.FindType(""), nullptr);
		// A null name is accepted and treated like an unknown one.
		EXPECT_EQ(registry.FindType(nullptr), nullptr);
	}
}

} // namespace vx
