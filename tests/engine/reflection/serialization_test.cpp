/*
 * Sends reflected values through Serialize and Deserialize and checks the documents in between:
 * what is written and in which order, what is left out, and how failures are reported. The types
 * under test are declared here and registered once; FullHolder() builds the main value and
 * ExpectSameHolder() compares two of them. Round trips cover the four document forms, while the
 * tests of shape and failure use the in-memory document, whose scopes can be inspected and
 * spoiled. ProbeSerializer records what it sees in static lists, so a test that reads them has to
 * clear them first.
 */
#include "engine/reflection/serialization.h"

#include "engine/reflection/dictionary_interface.h"
#include "engine/reflection/type_registration.h"
#include "engine/reflection/type_serializer.h"
#include "tests/engine/document/memory_document.h"
#include "tests/engine/reflection/document_forms.h"
#include "tests/engine/reflection/math_registration.h"
#include "tests/engine/reflection/memory_scope_names.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vx::test {

// A base chain Root <- Middle <- Holder, fields with and without defaults, a property, an
// enumeration, containers of basic and class elements, a dictionary and a nested class.
struct Root {
	// The initial values here and in the types below match the defaults given at registration. If
	// they drifted apart, a freshly made object would no longer be left out of documents as being
	// at its defaults.
	int level = 0;
	math::RotationOrder turn = math::RotationOrderYXZ;
};
struct Middle : Root {
	float scale = 1;
};
struct Item {
	// Registered without a default, so it is written even when empty, and an element that lacks it
	// fails to read.
	string label;
	int count = 0;
	math::RotationOrder order = math::RotationOrderYXZ;
};
// Neither field has a registered default, despite the 0 given to step, so an Inner is written in
// full wherever it appears.
struct Inner {
	Vector3 offset;
	short step = 0;
};
struct Tags {
	// A vector keeps the entries in insertion order, which the order of scopes in the document
	// follows.
	std::vector<std::pair<std::string, int>> entries;
};
struct Holder : Middle {
	// The integer members cover signed and unsigned kinds of several widths, so that a wrong
	// conversion in one of them shows.
	string name;
	unsigned char flags = 0;
	char delta = 0;
	unsigned short wide = 0;
	bool on = false;
	unsigned int big = 0;
	math::Axis axis = math::AxisNone;
	Vector3 position;
	Color tint;
	Inner inner;
	array<Item> items;
	array<float> weights;
	math::RotationOrder order = math::RotationOrderYXZ;
	Tags tags;

	// Registered as the property "Visible", so reflection reaches the member through this getter
	// and setter and not by its address.
	bool GetVisible() const { return visible; }
	void SetVisible(bool value) { visible = value; }
	bool visible = true;
};

// A base without defaults.
struct Framed : Inner {
	int id = 0;
};

// Its name has the 32-bit hash of "int".
struct Lookalike {
	float a = 0;
};

// Records the context stack seen by a custom serializer.
struct Probe {
	int value = 0;
};
// Puts a Probe inside another value, so that the recorded context stack has two levels to show.
struct Envelope {
	Probe probe;
};

// These names also end up in documents: a base is written as a scope named after its type, so
// DocumentShape looks for "test::Middle" and "test::Root".
constexpr const char *ReflectedTypeName(TypeTag<Root>) { return "test::Root"; }
constexpr const char *ReflectedTypeName(TypeTag<Middle>) { return "test::Middle"; }
constexpr const char *ReflectedTypeName(TypeTag<Item>) { return "test::Item"; }
constexpr const char *ReflectedTypeName(TypeTag<array<Item>>) { return "test::array<Item>"; }
constexpr const char *ReflectedTypeName(TypeTag<Inner>) { return "test::Inner"; }
constexpr const char *ReflectedTypeName(TypeTag<Tags>) { return "test::Tags"; }
constexpr const char *ReflectedTypeName(TypeTag<Holder>) { return "test::Holder"; }
constexpr const char *ReflectedTypeName(TypeTag<Framed>) { return "test::Framed"; }
constexpr const char *ReflectedTypeName(TypeTag<Lookalike>) { return "jIt"; }
constexpr const char *ReflectedTypeName(TypeTag<Probe>) { return "test::Probe"; }
constexpr const char *ReflectedTypeName(TypeTag<Envelope>) { return "test::Envelope"; }

// String keys to ints; entries with a negative value are left out of documents.
class TagsReader final : public DictionaryReadInterface {
public:
	TagsReader(const Type *wrapped, const Tags *tags) : DictionaryReadInterface(wrapped), tags_(tags) {}
	uint32_t GetSize() const override { return static_cast<uint32_t>(tags_->entries.size()); }
	string GetKey(uint32_t index) const override { return string(tags_->entries[index].first.c_str()); }
	// A linear search in which the first entry with the key wins; an unknown key gives an empty
	// value.
	TypeValue GetValue(const string &key) const override {
		for (const auto &[name, value] : tags_->entries)
			if (key == name.c_str())
				return TypeValue(GetWrappedType(), &value);
		return TypeValue();
	}
	// Expects a value holding an int: the pointer from Get is dereferenced without a test.
	bool SkipOnWrite(const TypeValue &value) const override { return *value.Get<const int>() < 0; }

private:
	// Borrowed from the caller, so the Tags object has to outlive the reader.
	const Tags *tags_;
};
class TagsWriter final : public DictionaryWriteInterface {
public:
	TagsWriter(const Type *wrapped, Tags *tags) : DictionaryWriteInterface(wrapped), tags_(tags) {}
	void Clear() override { tags_->entries.clear(); }
	// Accepts the wrapped type alone, without conversion, and appends: setting a key twice gives
	// two entries, of which TagsReader::GetValue finds the first.
	bool Set(const string &key, const TypeValue &value) override {
		if (value.GetType() != GetWrappedType())
			return false;
		tags_->entries.emplace_back(key.text(), *value.Get<const int>());
		return true;
	}

private:
	Tags *tags_;
};
// Both views are told that the values are ints, the type TagsWriter::Set insists on. Each call
// makes a new view on the object passed in.
class TagsFactory final : public DictionaryInterfaceFactory {
public:
	DictionaryReadInterface *MakeReadInterface(const void *tags) const override {
		return new TagsReader(TypeOf<int>(), static_cast<const Tags *>(tags));
	}
	DictionaryWriteInterface *MakeWriteInterface(void *tags) const override {
		return new TagsWriter(TypeOf<int>(), static_cast<Tags *>(tags));
	}
};

struct ProbeSerializer final : TypeSerializer {
	// Static, so the records outlast single calls and tests; they pile up until someone clears
	// them.
	static inline std::vector<std::vector<std::pair<const Type *, const void *>>> stacks;
	static inline std::vector<std::string> names;

	// A template because writing and reading pass different context types. The stack is copied,
	// since the context's own stack is empty again once the outer call returns. Without a context,
	// an empty stack and an empty name are recorded.
	template <class Context> static void Record(Context *context) {
		std::vector<std::pair<const Type *, const void *>> seen;
		if (context)
			for (const auto &entry : context->stack)
				seen.emplace_back(entry.type, entry.object);
		stacks.push_back(seen);
		names.push_back(context ? context->GetName().c_str() : "");
	}
	// Writes into the current scope and ignores the name it is handed; the caller has already
	// opened a scope for the field.
	bool Serialize(IDocumentWriter &writer, const void *object, const Type *, SerializationContext *context,
	               const char *) override {
		Record(context);
		return writer.WriteInt("probe", static_cast<const Probe *>(object)->value);
	}
	bool Deserialize(IDocumentReader &reader, void *object, const Type *, DeserializationContext *context,
	                 const char *) override {
		Record(context);
		return reader.ReadInt("probe", static_cast<Probe *>(object)->value);
	}
};

void RegisterSerializationTestTypes() {
	static std::once_flag once;
	std::call_once(once, [] {
		// Comes first, since the fields below use math types and basic types. After it, a type is
		// registered before the ones that use it: Root before Middle, and Item, Inner and Tags
		// before Holder.
		RegisterMathTypesOnce();
		TypeRegistry &registry = GetTypeRegistry();
		// The third argument is the default: a field equal to it is left out of a document and set
		// back to it when missing on reading.
		ReflectValue<Root>(registry).Field("level", &Root::level, 0).Field("turn", &Root::turn, math::RotationOrderYXZ);
		ReflectValue<Middle>(registry).Base<Root>().Field("scale", &Middle::scale, 1.f);
		ReflectValue<Item>(registry)
		    .Field("label", &Item::label)
		    .Field("count", &Item::count, 0)
		    .Field("order", &Item::order, math::RotationOrderYXZ);
		RegisterArrayType<Item>(registry);
		ReflectValue<Inner>(registry).Field("offset", &Inner::offset).Field("step", &Inner::step);
		// Has no fields; the factory makes the type a dictionary, and its content goes through the
		// views above.
		RegisterType<Tags>(registry)->SetDictionaryInterfaceFactory(new TagsFactory);
		// The order of these calls is the order in the document, which DocumentShape spells out,
		// so moving or adding a field changes that test. "position" has a default and can be left
		// out; "tint", "inner" and the containers have none and are written even when unchanged.
		ReflectValue<Holder>(registry)
		    .Base<Middle>()
		    .Field("name", &Holder::name)
		    .Field("flags", &Holder::flags, static_cast<unsigned char>(0))
		    .Field("delta", &Holder::delta, static_cast<char>(0))
		    .Field("wide", &Holder::wide, static_cast<unsigned short>(0))
		    .Field("on", &Holder::on, false)
		    .Field("big", &Holder::big, 0u)
		    .Field("axis", &Holder::axis, math::AxisNone)
		    .Field("position", &Holder::position, Vector3(0, 0, 0))
		    .Field("tint", &Holder::tint)
		    .Field("inner", &Holder::inner)
		    .Field("items", &Holder::items)
		    .Field("weights", &Holder::weights)
		    .Field("order", &Holder::order, math::RotationOrderYXZ)
		    .Field("tags", &Holder::tags)
		    .Property("Visible", &Holder::GetVisible, &Holder::SetVisible, true);
		ReflectValue<Framed>(registry).Base<Inner>().Field("id", &Framed::id);
		ReflectValue<Lookalike>(registry).Field("a", &Lookalike::a);
		RegisterType<Probe>(registry)->SetSerializer(new ProbeSerializer);
		ReflectValue<Envelope>(registry).Field("probe", &Envelope::probe);
	});
}

namespace {

struct SerializationTest : ::testing::Test {
	void SetUp() override { RegisterSerializationTestTypes(); }
};

// A holder with every part away from its default.
Holder FullHolder() {
	Holder h;
	h.level = -3;
	h.turn = math::RotationOrderXZY;
	h.scale = 2.5f;
	h.name = "crate";
	// The numbers sit where a wrong sign or width would alter them: 200 does not fit a signed
	// byte, 60000 a signed short, nor 4000000000 a signed int.
	h.flags = 200;
	h.delta = -100;
	h.wide = 60000;
	h.on = true;
	h.big = 4000000000u;
	h.axis = math::AxisY;
	h.position = Vector3(1.5f, -2, 3);
	h.tint = Color(0.25f, 0.5f, 0.75f, 0.5f);
	h.inner.offset = Vector3(7, 8, 9);
	h.inner.step = -12345;
	h.items.allocate(2);
	h.items[0].label = "first";
	h.items[0].count = 4;
	h.items[0].order = math::RotationOrderXY;
	// count and order stay at their defaults here, so the second element writes only its label;
	// other tests build on that.
	h.items[1].label = "second";
	h.weights.allocate(3);
	h.weights[0] = 0.1f;
	h.weights[1] = -1e30f;
	h.weights[2] = 3;
	h.order = math::RotationOrderZXY;
	h.tags.entries = {{"red", 1}, {"blue", 2}};
	h.visible = false;
	return h;
}

void ExpectSameHolder(const Holder &a, const Holder &b) {
	EXPECT_EQ(a.level, b.level);
	EXPECT_EQ(a.turn, b.turn);
	EXPECT_EQ(a.scale, b.scale);
	EXPECT_EQ(a.name, b.name);
	EXPECT_EQ(a.flags, b.flags);
	EXPECT_EQ(a.delta, b.delta);
	EXPECT_EQ(a.wide, b.wide);
	EXPECT_EQ(a.on, b.on);
	EXPECT_EQ(a.big, b.big);
	EXPECT_EQ(a.axis, b.axis);
	EXPECT_TRUE(a.position == b.position);
	EXPECT_TRUE(a.tint == b.tint);
	// Alpha is compared on its own, so the check does not depend on whether == on colors covers
	// it.
	EXPECT_EQ(a.tint.a, b.tint.a);
	EXPECT_TRUE(a.inner.offset == b.inner.offset);
	EXPECT_EQ(a.inner.step, b.inner.step);
	// Fatal, because the loop indexes both arrays up to the count of the first.
	ASSERT_EQ(a.items.count(), b.items.count());
	for (uint32_t i = 0; i < a.items.count(); ++i) {
		EXPECT_EQ(a.items[i].label, b.items[i].label) << i;
		EXPECT_EQ(a.items[i].count, b.items[i].count) << i;
		EXPECT_EQ(a.items[i].order, b.items[i].order) << i;
	}
	ASSERT_EQ(a.weights.count(), b.weights.count());
	for (uint32_t i = 0; i < a.weights.count(); ++i)
		EXPECT_EQ(a.weights[i], b.weights[i]) << i;
	EXPECT_EQ(a.order, b.order);
	EXPECT_EQ(a.tags.entries, b.tags.entries);
	EXPECT_EQ(a.visible, b.visible);
}

// Looks at direct children only and returns the first with that name, or null. The scope keeps
// ownership, so the pointer is good as long as the scope is.
const MemoryScope *Child(const MemoryScope &scope, const char *name) {
	for (const auto &child : scope.children)
		if (child->name == name)
			return child.get();
	return nullptr;
}

TEST_F(SerializationTest, RoundTripsThroughEveryForm) {
	struct Case {
		const char *what;
		Holder value;
	};
	Holder defaults;
	Holder base_only; // only the innermost base differs from its defaults
	base_only.level = 9;
	// Even the case at defaults writes fields without a default, such as "name", so no form is
	// asked to read back an empty document.
	const Case cases[] = {{"full", FullHolder()}, {"defaults", defaults}, {"innermost base", base_only}};
	for (DocumentForm form : kAllForms) {
		for (const Case &c : cases) {
			SCOPED_TRACE(testing::Message() << FormName(form) << " " << c.what);
			DocumentRoundTrip trip(form);
			ASSERT_TRUE(Serialize(trip.Writer(), &c.value, TypeOf<Holder>(), nullptr, nullptr));
			IDocumentReader *reader = trip.Reload();
			ASSERT_NE(reader, nullptr);
			// Starts at the defaults, so parts left out of the document already agree with the
			// value that was written.
			Holder read;
			EXPECT_TRUE(Deserialize(*reader, &read, TypeOf<Holder>(), nullptr, nullptr));
			ExpectSameHolder(read, c.value);
			EXPECT_STREQ(reader->GetScopeName().c_str(), "root") << "the walk ends where it began";
		}
	}
}

TEST_F(SerializationTest, DocumentShape) {
	MemoryDocumentWriter writer;
	Holder h = FullHolder();
	// The negative value makes TagsReader::SkipOnWrite hold the entry back, so "hidden" must be
	// missing from the scopes below.
	h.tags.entries.push_back({"hidden", -1});
	ASSERT_TRUE(Serialize(writer, &h, TypeOf<Holder>(), nullptr, nullptr));
	const MemoryScope &root = writer.root;
	// Values and scopes are kept in separate lists, so their relative order is not seen; within
	// each list, registration order holds.
	EXPECT_EQ(ValueNames(root),
	          (std::vector<std::string>{"name", "flags", "delta", "wide", "on", "big", "axis", "order", "Visible"}));
	// The base comes before the type's own fields, as a scope of its own.
	EXPECT_EQ(ScopeNames(root),
	          (std::vector<std::string>{"test::Middle", "position", "tint", "inner", "items", "weights", "tags"}));
	// Numbers keep their sign and width; enumerations are their value names.
	EXPECT_EQ(*root.Find("delta"), MemoryValue(-100));
	EXPECT_EQ(*root.Find("flags"), MemoryValue(200u));
	EXPECT_EQ(*root.Find("wide"), MemoryValue(60000u));
	EXPECT_EQ(*root.Find("order"), MemoryValue(std::string("ZXY")));
	EXPECT_EQ(*root.Find("axis"), MemoryValue(std::string("AxisY")));

	const MemoryScope &middle = *Child(root, "test::Middle");
	EXPECT_EQ(ValueNames(middle), std::vector<std::string>{"scale"});
	// Bases nest: Root is a scope inside Middle, not beside it.
	ASSERT_EQ(ScopeNames(middle), std::vector<std::string>{"test::Root"});
	EXPECT_EQ(*middle.children[0]->Find("turn"), MemoryValue(std::string("XZY")));

	const MemoryScope &items = *Child(root, "items");
	// Array elements are scopes that share the name "slot"; their position alone tells them apart.
	ASSERT_EQ(ScopeNames(items), (std::vector<std::string>{"slot", "slot"}));
	EXPECT_EQ(ValueNames(*items.children[0]), (std::vector<std::string>{"label", "count", "order"}));
	EXPECT_EQ(ValueNames(*items.children[1]), std::vector<std::string>{"label"}) << "count and order at defaults";

	const MemoryScope &weights = *Child(root, "weights");
	ASSERT_EQ(weights.children.size(), 3u);
	// An element of a basic type has no field names, so it is stored in its slot under "value".
	EXPECT_EQ(*weights.children[2]->Find("value"), MemoryValue(3.f));

	const MemoryScope &tags = *Child(root, "tags");
	EXPECT_EQ(ScopeNames(tags), (std::vector<std::string>{"red", "blue"}))
	    << "an entry the dictionary skips is left out";
	EXPECT_EQ(*tags.children[1]->Find("value"), MemoryValue(2));

	EXPECT_EQ(ValueNames(*Child(*Child(root, "inner"), "offset")), (std::vector<std::string>{"x", "y", "z"}));
}

TEST_F(SerializationTest, DefaultsAreLeftOutAndReadBack) {
	MemoryDocumentWriter writer;
	Holder h;
	h.name = "n";
	ASSERT_TRUE(Serialize(writer, &h, TypeOf<Holder>(), nullptr, nullptr));
	// Fields without a default are always written; bases entirely at defaults are not.
	EXPECT_EQ(ValueNames(writer.root), std::vector<std::string>{"name"});
	EXPECT_EQ(ScopeNames(writer.root), (std::vector<std::string>{"tint", "inner", "items", "weights", "tags"}));

	// Filled with values that are neither defaults nor in the document. A missing value with a
	// default is reset, so flags goes from 7 to 0; a missing scope is never entered, so scale
	// stays 5 although its default is 1, and position stays as set here.
	Holder read;
	read.flags = 7;
	read.order = math::RotationOrderXY;
	read.visible = false;
	read.scale = 5;
	read.position = Vector3(4, 5, 6);
	MemoryDocumentReader reader(writer.root);
	EXPECT_TRUE(Deserialize(reader, &read, TypeOf<Holder>(), nullptr, nullptr));
	EXPECT_EQ(read.flags, 0) << "a value left out is its default";
	EXPECT_EQ(read.order, math::RotationOrderYXZ);
	EXPECT_TRUE(read.visible) << "a property left out is set to its default";
	EXPECT_EQ(read.scale, 5) << "a base scope left out keeps the base's content";
	EXPECT_TRUE(read.position == Vector3(4, 5, 6)) << "a field scope left out keeps its content";
}

TEST_F(SerializationTest, BasicValuesNeedAName) {
	MemoryDocumentWriter writer;
	const float f = 2;
	// A float has no fields to name its content, so without a name there is nothing to store it
	// under; the call fails and writes nothing.
	EXPECT_FALSE(Serialize(writer, &f, TypeOf<float>(), nullptr, nullptr));
	EXPECT_TRUE(writer.root.values.empty());
	EXPECT_TRUE(Serialize(writer, &f, TypeOf<float>(), nullptr, "f"));

	float read = 0;
	MemoryDocumentReader reader(writer.root);
	EXPECT_FALSE(Deserialize(reader, &read, TypeOf<float>(), nullptr, nullptr));
	EXPECT_TRUE(Deserialize(reader, &read, TypeOf<float>(), nullptr, "f"));
	EXPECT_EQ(read, 2);
}

TEST_F(SerializationTest, BasicTypesAreKnownByNameNotByHash) {
	// The test means something only while the two names collide, so that is established first.
	ASSERT_EQ(string("jIt").hash(), string("int").hash());
	const Lookalike value{2.5f};
	MemoryDocumentWriter writer;
	// No name is passed, which a basic type would refuse; success shows that the value was taken
	// for a class with a field "a".
	ASSERT_TRUE(Serialize(writer, &value, TypeOf<Lookalike>(), nullptr, nullptr)) << "written as a class";
	EXPECT_EQ(*writer.root.Find("a"), MemoryValue(2.5f));
}

TEST_F(SerializationTest, NarrowNumbersRefuseValuesOutOfRange) {
	struct Case {
		const Type *type;
		MemoryValue stored;
		bool accepted;
	};
	// Limits are paired with the value just past them: 255 fits an unsigned char and 256 does not,
	// -128 fits a char and -129 does not. Out-of-range numbers are refused, not cut down to size.
	const Case cases[] = {
	    {TypeOf<char>(), 300, false},
	    {TypeOf<char>(), -129, false},
	    {TypeOf<char>(), -128, true},
	    {TypeOf<short>(), 32768, false},
	    {TypeOf<short>(), -32768, true},
	    {TypeOf<unsigned char>(), 256u, false},
	    {TypeOf<unsigned char>(), 255u, true},
	    {TypeOf<unsigned short>(), 65536u, false},
	    {TypeOf<unsigned short>(), 65535u, true},
	    {TypeOf<unsigned int>(), -1, false}, // stored signed: the kind does not match
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.type->GetName() << " case " << (&c - cases));
		MemoryScope root;
		root.values.emplace_back("v", c.stored);
		MemoryDocumentReader reader(root);
		// A marker pattern, four bytes long to hold the widest type in the table; a refused read
		// must leave the first byte at 0x5a.
		unsigned char storage[4] = {0x5a, 0x5a, 0x5a, 0x5a};
		EXPECT_EQ(Deserialize(reader, storage, c.type, nullptr, "v"), c.accepted);
		if (!c.accepted) {
			EXPECT_EQ(storage[0], 0x5a) << "a refused value leaves the object unchanged";
		}
	}
}

TEST_F(SerializationTest, ContainersReadOnlySlotScopes) {
	MemoryScope root;
	root.AddChild("slot").Set("value", 1.f);
	// Neither read nor counted: three scopes give two elements, and the 2 from the third scope
	// lands at index 1.
	root.AddChild("other").Set("value", 9.f);
	root.AddChild("slot").Set("value", 2.f);
	MemoryDocumentReader reader(root);
	array<float> read;
	EXPECT_TRUE(Deserialize(reader, &read, TypeOf<array<float>>(), nullptr, nullptr));
	ASSERT_EQ(read.count(), 2u);
	EXPECT_EQ(read[0], 1);
	EXPECT_EQ(read[1], 2);
	EXPECT_TRUE(reader.Path().empty());

	// A document without slots is a valid empty array, not a failure.
	MemoryScope empty;
	MemoryDocumentReader none(empty);
	array<float> fresh;
	EXPECT_TRUE(Deserialize(none, &fresh, TypeOf<array<float>>(), nullptr, nullptr));
	EXPECT_EQ(fresh.count(), 0u);

	MemoryDocumentWriter writer;
	EXPECT_TRUE(Serialize(writer, &fresh, TypeOf<array<float>>(), nullptr, nullptr));
	EXPECT_TRUE(writer.root.children.empty() && writer.root.values.empty());
}

TEST_F(SerializationTest, UnknownScopesAreSkipped) {
	MemoryScope root;
	root.Set("name", std::string("x"));
	// Matches no field of Holder. It is passed over without failing the read, and "position" after
	// it is still found.
	root.AddChild("nothing").Set("x", 1.f);
	root.AddChild("position").Set("x", 1.f).Set("y", 2.f).Set("z", 3.f);
	MemoryDocumentReader reader(root);
	Holder read;
	// True although tint, inner and the containers are absent: a missing field scope is not an
	// error, while the value "name", which has no default, is supplied.
	EXPECT_TRUE(Deserialize(reader, &read, TypeOf<Holder>(), nullptr, nullptr));
	EXPECT_TRUE(read.position == Vector3(1, 2, 3));
	EXPECT_EQ(read.name, "x");
}

// A failure anywhere inside the value makes the whole result false, and scopes stay balanced.
TEST_F(SerializationTest, WriteFailuresPropagate) {
	struct Case {
		const char *what;
		void (*spoil)(Holder &);
	};
	// The rotation orders run from 0 to 6, so 9 has no name and the enumeration serializer fails.
	// The cases plant it at different depths to show that the failure travels up to the outermost
	// call.
	const Case cases[] = {
	    {"inside a base", [](Holder &h) { h.turn = static_cast<math::RotationOrder>(9); }},
	    {"inside a container element", [](Holder &h) { h.items[1].order = static_cast<math::RotationOrder>(9); }},
	    {"in a field", [](Holder &h) { h.order = static_cast<math::RotationOrder>(9); }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Holder h = FullHolder();
		c.spoil(h);
		MemoryDocumentWriter writer;
		EXPECT_FALSE(Serialize(writer, &h, TypeOf<Holder>(), nullptr, nullptr));
		// The writer must be back at the root even though the failure occurred in a nested scope.
		EXPECT_EQ(&writer.Current(), &writer.root);
	}
}

TEST_F(SerializationTest, ReadFailuresPropagate) {
	struct Case {
		const char *what;
		void (*spoil)(MemoryScope &root);
	};
	const Case cases[] = {
	    {"a container element without its required field",
	     [](MemoryScope &root) {
		     // The second item was written with its label alone; clearing it removes the one value
		     // that a read cannot do without.
		     for (auto &child : root.children)
			     if (child->name == "items")
				     child->children[1]->values.clear();
	     }},
	    {"a dictionary entry of the wrong kind",
	     [](MemoryScope &root) {
		     for (auto &child : root.children)
			     if (child->name == "tags") {
				     // The dictionary holds ints, so a string under "value" cannot be read as an
				     // entry.
				     child->children[0]->values.clear();
				     child->children[0]->Set("value", std::string("one"));
			     }
	     }},
	    {"a value field of the wrong kind, without a default",
	     [](MemoryScope &root) {
		     // "name" is the first value written. It is taken out and put back as a number, which
		     // a string field refuses.
		     root.values.erase(root.values.begin());
		     root.Set("name", 5);
	     }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Holder h = FullHolder();
		MemoryDocumentWriter writer;
		ASSERT_TRUE(Serialize(writer, &h, TypeOf<Holder>(), nullptr, nullptr));
		// The spoiling is done on the finished document, so the write succeeds and the failure
		// belongs to the read.
		c.spoil(writer.root);
		MemoryDocumentReader reader(writer.root);
		Holder read;
		EXPECT_FALSE(Deserialize(reader, &read, TypeOf<Holder>(), nullptr, nullptr));
		EXPECT_TRUE(reader.Path().empty()) << "the reader is back where it began";
	}

	// A base that cannot be read.
	Framed framed;
	framed.step = 3;
	MemoryDocumentWriter framed_writer;
	ASSERT_TRUE(Serialize(framed_writer, &framed, TypeOf<Framed>(), nullptr, nullptr));
	// Inner has no defaults, so its scope is written whatever it holds and can be spoiled below.
	ASSERT_EQ(ScopeNames(framed_writer.root), std::vector<std::string>{"test::Inner"});
	framed_writer.root.children[0]->values.clear();
	framed_writer.root.children[0]->Set("step", std::string("three"));
	MemoryDocumentReader framed_reader(framed_writer.root);
	Framed framed_read;
	EXPECT_FALSE(Deserialize(framed_reader, &framed_read, TypeOf<Framed>(), nullptr, nullptr));
	EXPECT_TRUE(framed_reader.Path().empty());

	// The rest of a container is still read after a bad element.
	Holder h = FullHolder();
	MemoryDocumentWriter writer;
	// The array is written on its own, so the slots lie directly in the root.
	ASSERT_TRUE(Serialize(writer, &h.items, TypeOf<array<Item>>(), nullptr, nullptr));
	writer.root.children[0]->values.clear();
	MemoryDocumentReader reader(writer.root);
	array<Item> items;
	EXPECT_FALSE(Deserialize(reader, &items, TypeOf<array<Item>>(), nullptr, nullptr));
	// The first element lost its label and makes the result false, yet it keeps its place, and the
	// second is read as usual.
	ASSERT_EQ(items.count(), 2u);
	EXPECT_EQ(items[1].label, "second");
}

// A container that keeps elements it held before is not the document's image.
TEST_F(SerializationTest, ReadingIntoAFilledArrayReportsLeftoverElements) {
	MemoryScope root;
	root.AddChild("slot").Set("value", 1.f);
	MemoryDocumentReader reader(root);
	array<float> read;
	// Three elements against one slot. So small a shrink keeps the block and its count, as the
	// array's allocate does, so elements 1 and 2 are left over and the result is false, although
	// element 0 was read.
	read.allocate(3);
	EXPECT_FALSE(Deserialize(reader, &read, TypeOf<array<float>>(), nullptr, nullptr));
	EXPECT_EQ(read[0], 1);
}

TEST_F(SerializationTest, ContextsStackTheValuesBeingProcessed) {
	ProbeSerializer::stacks.clear();
	ProbeSerializer::names.clear();
	Envelope envelope;
	envelope.probe.value = 42;
	SerializationContext out;
	MemoryDocumentWriter writer;
	ASSERT_TRUE(Serialize(writer, &envelope, TypeOf<Envelope>(), &out, nullptr));
	// What was pushed during the call has been popped again, which is why the serializer has to
	// copy the stack.
	EXPECT_TRUE(out.stack.empty());
	ASSERT_EQ(ScopeNames(writer.root), std::vector<std::string>{"probe"}) << "a serializer of its own writes a scope";

	DeserializationContext in;
	Envelope read;
	MemoryDocumentReader reader(writer.root);
	ASSERT_TRUE(Deserialize(reader, &read, TypeOf<Envelope>(), &in, nullptr));
	EXPECT_TRUE(in.stack.empty());
	EXPECT_EQ(read.probe.value, 42);

	using Stack = std::vector<std::pair<const Type *, const void *>>;
	// One record from the write and one from the read, in that order.
	ASSERT_EQ(ProbeSerializer::stacks.size(), 2u);
	// The outermost value comes first, and the value being processed is already on the stack when
	// its serializer runs. Addresses are compared, so the entries must point at the live objects
	// and not at copies.
	EXPECT_EQ(ProbeSerializer::stacks[0], (Stack{{TypeOf<Envelope>(), &envelope}, {TypeOf<Probe>(), &envelope.probe}}));
	EXPECT_EQ(ProbeSerializer::stacks[1], (Stack{{TypeOf<Envelope>(), &read}, {TypeOf<Probe>(), &read.probe}}));
	EXPECT_EQ(ProbeSerializer::names, (std::vector<std::string>{"SerializationContext", "DeserializationContext"}));
}

} // namespace
} // namespace vx::test
