/*
 * Tests the JSON writer and reader against each other and against exact texts. A typical round
 * trip prints a document with ToString, gives the text to FromString and compares the values read.
 * Other tests feed in handwritten JSON to settle which literal can be read as which kind and which
 * texts are refused. Objects act as scopes and scalar members as values, so reads and writes apply
 * to the scope entered last. Tests that save or load create a MemoryFiles first.
 */
#include "engine/document/json_document_reader.h"
#include "engine/document/json_document_writer.h"

#include <gtest/gtest.h>

#include "tests/engine/document/document_test_support.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace vx {
namespace {

using test::MemoryFiles;
using test::Text;

TEST(JSONDocument, PrintsMembersWithTabsAndReadsThemBack) {
	JSONDocumentWriter writer;
	test::WriteSizeAndSlot(writer);
	const std::string text = Text(writer.ToString());
	EXPECT_EQ(text, "{\n\t\"Size\": 3,\n\t\"slot\": {\n\t\t\"value\": true\n\t}\n}");

	JSONDocumentReader reader;
	ASSERT_TRUE(reader.FromString(string(text.c_str())));
	int size = 0;
	ASSERT_TRUE(reader.ReadInt("Size", size));
	EXPECT_EQ(size, 3);
	ASSERT_TRUE(reader.EnterScope("slot"));
	bool value = false;
	EXPECT_TRUE(reader.ReadBool("value", value));
	EXPECT_TRUE(value);
}

TEST(JSONDocument, EmptyWriterPrintsAnEmptyObject) {
	JSONDocumentWriter writer;
	EXPECT_EQ(Text(writer.ToString()), "{}");
	EXPECT_FALSE(writer.ExitScope());
}

TEST(JSONDocument, NumbersAreReadOnlyAsTheKindTheirLiteralShows) {
	JSONDocumentReader reader;
	ASSERT_TRUE(reader.FromString(
	    string("{\"three\": 3, \"three_f\": 3.0, \"half\": 3.5, \"minus\": -1, \"max_u\": 4294967295, "
	           "\"min_i\": -2147483648, \"exp\": 1e2, \"huge\": 18446744073709551616, "
	           "\"beyond\": 1e300, \"edge\": 3.40282356e38, \"text\": \"3\", \"yes\": true, \"nothing\": null}")));
	// The spelling of a literal decides its kind, not its value: 3 reads as int and unsigned, 3.0
	// only as float. Whole numbers must also fit, so 4294967295 is too large for int and -1 is
	// refused as unsigned. "huge" is 2^64, one more than 64 bits can hold, and becomes a float.
	// "beyond" exceeds the float range and reads as infinity, while "edge" lies just above FLT_MAX
	// but still rounds down to it.
	struct Case {
		const char *name;
		bool as_float, as_int, as_unsigned;
		float f;
		int i;
		unsigned int u;
	} cases[] = {
	    {"three", false, true, true, 0, 3, 3},
	    {"three_f", true, false, false, 3.0f, 0, 0},
	    {"half", true, false, false, 3.5f, 0, 0},
	    {"minus", false, true, false, 0, -1, 0},
	    {"max_u", false, false, true, 0, 0, 4294967295u},
	    {"min_i", false, true, false, 0, -2147483647 - 1, 0},
	    {"exp", true, false, false, 100.0f, 0, 0},
	    {"huge", true, false, false, 18446744073709551616.0f, 0, 0},
	    {"beyond", true, false, false, INFINITY, 0, 0},
	    {"edge", true, false, false, FLT_MAX, 0, 0},
	    {"text", false, false, false, 0, 0, 0},
	    {"yes", false, false, false, 0, 0, 0},
	    {"nothing", false, false, false, 0, 0, 0},
	    {"missing", false, false, false, 0, 0, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// No row expects these values from a successful read, so they show that a refused read
		// leaves its output alone.
		float f = -7;
		int i = -7;
		unsigned int u = 7;
		EXPECT_EQ(reader.ReadFloat(c.name, f), c.as_float);
		EXPECT_EQ(reader.ReadInt(c.name, i), c.as_int);
		EXPECT_EQ(reader.ReadUnsignedInt(c.name, u), c.as_unsigned);
		EXPECT_EQ(f, c.as_float ? c.f : -7.0f);
		EXPECT_EQ(i, c.as_int ? c.i : -7);
		EXPECT_EQ(u, c.as_unsigned ? c.u : 7u);
	}
	bool b = false;
	EXPECT_TRUE(reader.ReadBool("yes", b));
	EXPECT_FALSE(reader.ReadBool("three", b));
	string s;
	EXPECT_TRUE(reader.ReadString("text", s));
	EXPECT_FALSE(reader.ReadString("three", s));
	EXPECT_FALSE(reader.ReadString("nothing", s));
}

TEST(JSONDocument, ArraysAndNullsAreNeitherScopesNorValues) {
	JSONDocumentReader reader;
	ASSERT_TRUE(
	    reader.FromString(string("{\"list\": [{\"a\": 1}], \"a\": {\"x\": 1}, \"n\": null, \"more\": [], \"b\": {}}")));
	// Of five members only "a" and "b" are objects. The object inside "list" is not counted, since
	// arrays are not entered.
	EXPECT_EQ(reader.GetChildCount(), 2u);
	int value = 0;
	EXPECT_FALSE(reader.ReadInt("list", value));
	ASSERT_TRUE(reader.EnterFirstChild());
	EXPECT_EQ(Text(reader.GetScopeName()), "a");
	// The null and the empty array between "a" and "b" are skipped.
	ASSERT_TRUE(reader.EnterSibling());
	EXPECT_EQ(Text(reader.GetScopeName()), "b");
	EXPECT_FALSE(reader.EnterSibling());
	EXPECT_EQ(Text(reader.GetScopeName()), "root");

	// A text whose root is not an object still loads, but it offers no scopes and no values. The
	// object inside the array must not be taken for the root either.
	const char *not_objects[] = {"[{\"a\": 1}]", "3", "\"text\"", "null"};
	for (const char *text : not_objects) {
		ASSERT_TRUE(reader.FromString(string(text))) << text;
		EXPECT_FALSE(reader.EnterFirstChild()) << text;
		EXPECT_FALSE(reader.ReadInt("a", value)) << text;
	}
}

TEST(JSONDocument, FloatsPrintShortestWithAFractionAndReadBackUnchanged) {
	struct Case {
		float value;
		const char *text; // null: only the round trip is checked
	} cases[] = {
	    {0.5f, "0.5"},
	    {0.25f, "0.25"},
	    {-0.1f, "-0.1"},
	    {100.0f, "100.0"},
	    {3.14159f, "3.14159"},
	    {0.0f, "0.0"},
	    {1e-5f, nullptr},
	    {1.0f / 3.0f, nullptr},
	    {FLT_MAX, nullptr},
	    {FLT_MIN, nullptr},
	    {std::numeric_limits<float>::denorm_min(), nullptr},
	    {16777216.0f, nullptr},
	    {1e30f, nullptr},
	    {-0.0f, nullptr},
	    {7.038531e-26f, nullptr},
	};
	// Every value goes under the same name; the writer appends repeated names, so the text holds
	// one member per case in the order of the table.
	JSONDocumentWriter writer;
	for (const Case &c : cases)
		ASSERT_TRUE(writer.WriteFloat("f", c.value));
	const std::string text = Text(writer.ToString());

	JSONDocumentReader reader;
	ASSERT_TRUE(reader.FromString(string(text.c_str())));
	// Repeated names: read each member by rewriting the text one member at a time is clumsier
	// than splitting the printed lines, which hold one member each.
	size_t at = 0;
	for (const Case &c : cases) {
		// The search goes on from the previous literal, so each pass finds the next member and
		// stays in step with the table.
		at = text.find("\"f\": ", at);
		ASSERT_NE(at, std::string::npos);
		at += 5;
		// Five characters were skipped for the quoted name, the colon and the space. The literal
		// then runs to the comma, or to the line break for the last member, which has no comma.
		const std::string literal = text.substr(at, text.find_first_of(",\n", at) - at);
		SCOPED_TRACE(literal);
		if (c.text) {
			EXPECT_EQ(literal, c.text);
		}
		// Without a point or an exponent the reader would take the literal for an integer and
		// refuse ReadFloat. 16777216 is such a case, being a whole number.
		EXPECT_NE(literal.find_first_of(".e"), std::string::npos);
		JSONDocumentReader single;
		ASSERT_TRUE(single.FromString(string(("{\"f\": " + literal + "}").c_str())));
		float read = 0;
		ASSERT_TRUE(single.ReadFloat("f", read));
		// The bytes are compared because == treats -0.0f and 0.0f as equal and would miss a lost
		// sign.
		EXPECT_EQ(std::memcmp(&read, &c.value, sizeof(float)), 0) << c.value << " came back as " << read;
	}
}

TEST(JSONDocument, SavingWhatWasReadGivesTheSameText) {
	const float values[] = {0.1f, 2.0f / 3.0f, 123456.79f, 1e-7f, 3.4e38f, FLT_MAX, 0x1.fffffep-1f};
	char name[16];
	JSONDocumentWriter first;
	for (size_t i = 0; i < std::size(values); ++i) {
		std::snprintf(name, sizeof(name), "f%d", int(i));
		first.WriteFloat(name, values[i]);
	}
	JSONDocumentReader reader;
	ASSERT_TRUE(reader.FromString(first.ToString()));
	JSONDocumentWriter second;
	for (size_t i = 0; i < std::size(values); ++i) {
		std::snprintf(name, sizeof(name), "f%d", int(i));
		float value = 0;
		ASSERT_TRUE(reader.ReadFloat(name, value));
		EXPECT_EQ(value, values[i]);
		second.WriteFloat(name, value);
	}
	// Equal texts mean that loading and saving again does not make the printed digits drift.
	EXPECT_EQ(Text(second.ToString()), Text(first.ToString()));
}

TEST(JSONDocument, NonFiniteFloatsAreRefusedAndTheTextStaysWhole) {
	JSONDocumentWriter writer;
	writer.WriteInt("before", 1);
	// JSON has no literal for NaN or infinity. A refused write must leave no half-written member
	// behind, which the parse below and the read of "after" show.
	EXPECT_FALSE(writer.WriteFloat("nan", NAN));
	EXPECT_FALSE(writer.WriteFloat("inf", INFINITY));
	EXPECT_FALSE(writer.WriteFloat("-inf", -INFINITY));
	writer.WriteInt("after", 2);
	JSONDocumentReader reader;
	ASSERT_TRUE(reader.FromString(writer.ToString()));
	int value = 0;
	EXPECT_TRUE(reader.ReadInt("after", value));
	float f = 0;
	EXPECT_FALSE(reader.ReadFloat("nan", f));
	MemoryFiles files;
	ASSERT_TRUE(writer.Save("doc.json"));
	EXPECT_EQ(files.Get("doc.json"), Text(writer.ToString()));
}

TEST(JSONDocument, RepeatedNamesAppendMembersAndReadsFindTheFirst) {
	JSONDocumentWriter writer;
	writer.WriteInt("v", 1);
	writer.WriteInt("v", 2);
	writer.EnterScope("s");
	writer.ExitScope();
	writer.EnterScope("s");
	writer.WriteInt("v", 3);
	writer.ExitScope();
	EXPECT_EQ(Text(writer.ToString()), "{\n\t\"v\": 1,\n\t\"v\": 2,\n\t\"s\": {},\n\t\"s\": {\n\t\t\"v\": 3\n\t}\n}");
	JSONDocumentReader reader;
	ASSERT_TRUE(reader.FromString(writer.ToString()));
	int value = 0;
	ASSERT_TRUE(reader.ReadInt("v", value));
	EXPECT_EQ(value, 1);
	EXPECT_EQ(reader.GetChildCount("s"), 2u);
	ASSERT_TRUE(reader.EnterScope("s"));
	// The first "s" is empty, and a read does not fall back to the "v" of the enclosing scope. The
	// sibling step below reaches the second "s", which holds 3.
	EXPECT_FALSE(reader.ReadInt("v", value));
	ASSERT_TRUE(reader.EnterSibling());
	ASSERT_TRUE(reader.ReadInt("v", value));
	EXPECT_EQ(value, 3);
}

TEST(JSONDocument, StringsKeepEveryCharacter) {
	// The texts cover the empty string, characters that need a backslash, multi-byte UTF-8 and
	// control characters, which JSON does not allow unescaped inside a string.
	const char *texts[] = {"", "quote \" backslash \\ slash /", "tab\tline\nfeed", "\xc3\xa9\xe2\x82\xac", "\x01\x1f"};
	JSONDocumentWriter writer;
	char name[8];
	for (size_t i = 0; i < std::size(texts); ++i) {
		std::snprintf(name, sizeof(name), "s%d", int(i));
		writer.WriteString(name, string(texts[i]));
	}
	JSONDocumentReader reader;
	ASSERT_TRUE(reader.FromString(writer.ToString()));
	for (size_t i = 0; i < std::size(texts); ++i) {
		std::snprintf(name, sizeof(name), "s%d", int(i));
		// Starting from "x" makes the empty text a real check: a read that left the output alone
		// would fail it.
		string read("x");
		ASSERT_TRUE(reader.ReadString(name, read)) << name;
		EXPECT_EQ(Text(read), texts[i]);
	}
}

TEST(JSONDocument, BrokenTextsAreRefusedWithoutCrash) {
	JSONDocumentWriter writer;
	writer.WriteInt("Size", 3);
	writer.EnterScope("a");
	writer.WriteString("s", string("x\"y"));
	writer.WriteFloat("f", 1.5f);
	writer.ExitScope();
	const std::string text = Text(writer.ToString());
	JSONDocumentReader reader;
	// The closing brace of the root is the last character, so every shorter piece, including the
	// empty one at length 0, is incomplete and must be refused. Nothing can be entered after a
	// failed load.
	for (size_t length = 0; length < text.size(); ++length) {
		EXPECT_FALSE(reader.FromString(string(text.substr(0, length).c_str()))) << text.substr(0, length);
		EXPECT_FALSE(reader.EnterFirstChild());
	}
	// Neither text is ever closed. A parser that called itself once per level could run out of
	// stack on them before it found the error.
	std::string deep_arrays(200000, '['), deep_objects;
	for (int i = 0; i < 100000; ++i)
		deep_objects += "{\"a\":";
	for (const std::string &bad :
	     {deep_arrays, deep_objects, std::string("{\"a\": NaN}"), std::string("{} {}"), std::string("{\"a\": 1,}")}) {
		EXPECT_FALSE(reader.FromString(string(bad.c_str()))) << bad.substr(0, 20);
	}
	// Deep but complete nesting parses and walks.
	std::string deep;
	for (int i = 0; i < 50000; ++i)
		deep += "{\"a\":";
	deep += "{}" + std::string(50000, '}');
	ASSERT_TRUE(reader.FromString(string(deep.c_str())));
	// The text holds 50001 objects, and the walk does not count the root, which leaves 50000.
	EXPECT_EQ(test::WalkWholeDocument(reader, {"a"}), 50000u);
}

TEST(JSONDocument, LargeScopesFindTheFirstValueOfAName) {
	JSONDocumentWriter writer;
	writer.EnterScope("many");
	for (int i = 0; i < 100; ++i)
		writer.WriteInt(("v" + std::to_string(i)).c_str(), i);
	// A second "v50" comes after the first hundred values; the loop below still expects 50, the
	// first one written.
	writer.WriteInt("v50", -1);
	writer.ExitScope();
	writer.WriteInt("v3", 1000);
	JSONDocumentReader reader;
	ASSERT_TRUE(reader.FromString(writer.ToString()));
	ASSERT_TRUE(reader.EnterScope("many"));
	// Going from the last name to the first keeps a lookup from succeeding merely because the next
	// member happens to be the wanted one.
	for (int i = 99; i >= 0; --i) {
		int value = -2;
		ASSERT_TRUE(reader.ReadInt(("v" + std::to_string(i)).c_str(), value)) << i;
		EXPECT_EQ(value, i);
	}
	ASSERT_TRUE(reader.ExitScope());
	int value = 0;
	ASSERT_TRUE(reader.ReadInt("v3", value));
	// "v3" exists in both scopes, as 3 in "many" and as 1000 here, so a lookup must not use what
	// was found for another scope.
	EXPECT_EQ(value, 1000);
	// A new load forgets the old indexes.
	ASSERT_TRUE(reader.FromString(string("{\"many\": {\"v1\": 5}}")));
	ASSERT_TRUE(reader.EnterScope("many"));
	ASSERT_TRUE(reader.ReadInt("v1", value));
	EXPECT_EQ(value, 5);
}

TEST(JSONDocument, DeepNestingIsBoundedPrintsAndReadsBack) {
	constexpr int depth = int(JSONDocumentWriter::max_depth);
	JSONDocumentWriter writer;
	// The first max_depth calls succeed and all later ones are refused without moving the writer.
	// "deepest" therefore lands in the innermost scope that was opened, and the reader finds it
	// after exactly that many steps.
	for (int i = 0; i < 100000; ++i)
		ASSERT_EQ(writer.EnterScope("a"), i < depth) << i;
	ASSERT_TRUE(writer.WriteInt("deepest", 7));
	const string text = writer.ToString();
	ASSERT_FALSE(text.empty());
	JSONDocumentReader reader;
	ASSERT_TRUE(reader.FromString(text));
	for (int i = 0; i < depth; ++i)
		ASSERT_TRUE(reader.EnterScope("a")) << i;
	int value = 0;
	EXPECT_TRUE(reader.ReadInt("deepest", value));
	EXPECT_EQ(value, 7);
}

TEST(JSONDocument, SaveAndLoadGoThroughTheFilesystem) {
	MemoryFiles files;
	JSONDocumentWriter writer;
	writer.WriteUnsignedInt("u", 7);
	ASSERT_TRUE(writer.Save("doc.json"));
	EXPECT_EQ(files.Get("doc.json"), "{\n\t\"u\": 7\n}");
	JSONDocumentReader reader;
	ASSERT_TRUE(reader.Load("doc.json"));
	unsigned int u = 0;
	EXPECT_TRUE(reader.ReadUnsignedInt("u", u));
	EXPECT_EQ(u, 7u);
	files.Put("empty.json", "");
	EXPECT_FALSE(reader.Load("empty.json"));
	// The failed load also dropped the earlier document, so the 7 read before can no longer be
	// found.
	EXPECT_FALSE(reader.ReadUnsignedInt("u", u));
	EXPECT_FALSE(reader.Load("missing.json"));
	EXPECT_FALSE(reader.HasBinarySupport());
	EXPECT_FALSE(writer.HasBinarySupport());
}

} // namespace
} // namespace vx
