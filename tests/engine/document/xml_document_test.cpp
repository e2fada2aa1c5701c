/*
 * Checks that the XML reader takes back what the XML writer produces, and how both treat names and
 * texts they have to refuse. Some tests pass a writer's ToString result to FromString and compare
 * values; others feed hand-written text to the reader alone. Both sides keep a current scope:
 * EnterScope goes down, ExitScope goes up, and a value belongs to the scope that is current when
 * it is written or read. A failed load leaves the reader empty.
 */
#include "engine/document/xml_document_reader.h"
#include "engine/document/xml_document_writer.h"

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

// Values written outside a scope need an element to sit in, so the first such write adds Document
// at that point, after the elements already written. Writing Size first puts Document in front of
// slot; writing it after ExitScope puts it behind.
TEST(XMLDocument, RootValuesGoToDocumentWhichTakesItsPlaceAtTheFirstRootWrite) {
	XMLDocumentWriter values_first;
	test::WriteSizeAndSlot(values_first);
	EXPECT_EQ(Text(values_first.ToString()), "<Document Size=\"3\"/>\n\n<slot value=\"1\"/>\n");

	XMLDocumentWriter scope_first;
	scope_first.EnterScope("slot");
	scope_first.WriteBool("value", false);
	scope_first.ExitScope();
	scope_first.WriteInt("Size", 3);
	EXPECT_EQ(Text(scope_first.ToString()), "<slot value=\"0\"/>\n\n<Document Size=\"3\"/>\n");
}

// Document counts among the root's children, hence 2 with slot, although its values are read from
// the root without entering it.
TEST(XMLDocument, ReadingBackFindsRootValuesAndCountsDocumentAsAScope) {
	XMLDocumentReader reader;
	ASSERT_TRUE(reader.FromString(string("<Document Size=\"3\"/>\n<slot value=\"1\"><inner/></slot>\n")));
	int size = 0;
	ASSERT_TRUE(reader.ReadInt("Size", size));
	EXPECT_EQ(size, 3);
	EXPECT_EQ(reader.GetChildCount(), 2u);
	ASSERT_TRUE(reader.EnterScope("slot"));
	bool value = false;
	EXPECT_TRUE(reader.ReadBool("value", value));
	EXPECT_TRUE(value);
	EXPECT_FALSE(reader.ReadInt("Size", size));
	ASSERT_TRUE(reader.EnterFirstChild());
	EXPECT_EQ(Text(reader.GetScopeName()), "inner");
	// A failed EnterSibling also leaves the scope, so a loop over siblings ends in their parent
	// and needs no ExitScope. Here inner has no sibling, which leads to slot, and slot is the last
	// child, which leads to the root.
	EXPECT_FALSE(reader.EnterSibling());
	EXPECT_EQ(Text(reader.GetScopeName()), "slot");
	EXPECT_FALSE(reader.EnterSibling());
	EXPECT_EQ(Text(reader.GetScopeName()), "root");
	EXPECT_FALSE(reader.ExitScope());
}

TEST(XMLDocument, NodesOtherThanElementsAreScopesNamedInvalidWithoutValues) {
	XMLDocumentReader reader;
	ASSERT_TRUE(reader.FromString(string("<?xml version=\"1.0\"?><!-- note --><Material Shader=\"core/basic\"/>")));
	ASSERT_TRUE(reader.EnterFirstChild());
	EXPECT_EQ(Text(reader.GetScopeName()), "**invalid**");
	string text;
	EXPECT_FALSE(reader.ReadString("version", text));
	ASSERT_TRUE(reader.EnterSibling());
	EXPECT_EQ(Text(reader.GetScopeName()), "**invalid**");
	ASSERT_TRUE(reader.ExitScope());
	// Without a "Document" element the root has no values, but the material is found by name.
	EXPECT_FALSE(reader.ReadString("Shader", text));
	ASSERT_TRUE(reader.EnterScope("Material"));
	ASSERT_TRUE(reader.ReadString("Shader", text));
	EXPECT_EQ(Text(text), "core/basic");
}

TEST(XMLDocument, ValueTextsConvertAsTheScansDo) {
	XMLDocumentReader reader;
	ASSERT_TRUE(
	    reader.FromString(string("<Document t=\"true\" f=\"false\" two=\"2\" zero=\"0\" word=\"yes\" caps=\"True\" "
	                             "minus=\"-1\" padded=\"  7x\" real=\"2.5e1\" empty=\"\"/>")));
	// A word has to be exactly true or false, while a number counts as true unless it is zero: "2"
	// gives true, "True" and "" are refused.
	struct BoolCase {
		const char *name;
		bool ok;
		bool value;
	} bools[] = {{"t", true, true},      {"f", true, false},     {"two", true, true},     {"zero", true, false},
	             {"word", false, false}, {"caps", false, false}, {"empty", false, false}, {"missing", false, false}};
	for (const BoolCase &c : bools) {
		bool value = !c.value;
		EXPECT_EQ(reader.ReadBool(c.name, value), c.ok) << c.name;
		if (c.ok) {
			EXPECT_EQ(value, c.value) << c.name;
		}
	}
	unsigned int u = 0;
	ASSERT_TRUE(reader.ReadUnsignedInt("minus", u));
	EXPECT_EQ(u, 4294967295u);
	int i = 0;
	// Leading blanks are skipped and the scan stops at the first character that is no digit, so "
	// 7x" gives 7.
	ASSERT_TRUE(reader.ReadInt("padded", i));
	EXPECT_EQ(i, 7);
	i = 5;
	// A refused read leaves the caller's variable alone, so a default set beforehand stays.
	EXPECT_FALSE(reader.ReadInt("word", i));
	EXPECT_EQ(i, 5);
	float f = 0;
	ASSERT_TRUE(reader.ReadFloat("real", f));
	EXPECT_EQ(f, 25.0f);
	ASSERT_TRUE(reader.ReadFloat("two", f));
	EXPECT_EQ(f, 2.0f);
	string s("x");
	ASSERT_TRUE(reader.ReadString("empty", s));
	EXPECT_TRUE(s.empty());
}

TEST(XMLDocument, FloatsReadBackUnchanged) {
	// Among these are values with no short decimal form, the ends of the normal range, the
	// smallest denormal and negative zero. 16777217 is 2^24 + 1, which a float cannot hold, so the
	// array really stores 16777216.
	const float values[] = {0.1f,        1.0f / 3.0f, 3.14159f, -2.5f,
	                        100.0f,      FLT_MAX,     FLT_MIN,  std::numeric_limits<float>::denorm_min(),
	                        16777217.0f, 1e-30f,      -0.0f};
	XMLDocumentWriter writer;
	char name[24];
	for (size_t i = 0; i < std::size(values); ++i) {
		std::snprintf(name, sizeof(name), "f%zu", i);
		ASSERT_TRUE(writer.WriteFloat(name, values[i]));
	}
	XMLDocumentReader reader;
	ASSERT_TRUE(reader.FromString(writer.ToString()));
	for (size_t i = 0; i < std::size(values); ++i) {
		std::snprintf(name, sizeof(name), "f%zu", i);
		float read = 0;
		ASSERT_TRUE(reader.ReadFloat(name, read)) << name;
		// The bytes are compared because == would take -0.0f and 0.0f for the same value.
		EXPECT_EQ(std::memcmp(&read, &values[i], sizeof(float)), 0)
		    << name << ": " << values[i] << " came back as " << read;
	}
}

TEST(XMLDocument, RepeatedAttributeKeepsTheLastValueAndTextSurvivesEscaping) {
	XMLDocumentWriter writer;
	writer.WriteInt("v", 1);
	// The second write has to replace the first, as the reader refuses an element with the same
	// attribute twice.
	writer.WriteInt("v", 2);
	writer.WriteString("s", string("a<b & \"c\" 'd' >\xc3\xa9"));
	writer.WriteString("e", string());
	writer.WriteUnsignedInt("u", 4294967295u);
	writer.WriteInt("i", -2147483647 - 1);
	XMLDocumentReader reader;
	ASSERT_TRUE(reader.FromString(writer.ToString()));
	int v = 0;
	ASSERT_TRUE(reader.ReadInt("v", v));
	EXPECT_EQ(v, 2);
	string s;
	ASSERT_TRUE(reader.ReadString("s", s));
	EXPECT_EQ(Text(s), "a<b & \"c\" 'd' >\xc3\xa9");
	ASSERT_TRUE(reader.ReadString("e", s));
	EXPECT_TRUE(s.empty());
	unsigned int u = 0;
	ASSERT_TRUE(reader.ReadUnsignedInt("u", u));
	EXPECT_EQ(u, 4294967295u);
	ASSERT_TRUE(reader.ReadInt("i", v));
	EXPECT_EQ(v, -2147483647 - 1);
}

TEST(XMLDocument, NamesTheTextCannotCarryAreRefusedSoTheDocumentStillLoads) {
	const char *const refused[] = {"", "a b", "1x", "-x", ".x", "vx::array<float>", "a=b", "a/b", "a&b", "a\"b"};
	for (const char *name : refused) {
		XMLDocumentWriter writer;
		EXPECT_FALSE(writer.WriteInt(name, 1)) << name;
		EXPECT_FALSE(writer.EnterScope(name)) << name;
		EXPECT_FALSE(writer.EnterScope(nullptr));
		// A refused scope must not be entered: kept is found directly below the root afterwards,
		// and a single ExitScope leaves it.
		ASSERT_TRUE(writer.EnterScope("kept"));
		EXPECT_FALSE(writer.WriteInt(name, 1)) << name;
		ASSERT_TRUE(writer.WriteInt("_ok.name-2", 3));
		ASSERT_TRUE(writer.ExitScope());
		XMLDocumentReader reader;
		// One bad name in the output would make the whole text unreadable, so this load shows that
		// the refused calls left nothing of the name behind.
		ASSERT_TRUE(reader.FromString(writer.ToString())) << name;
		ASSERT_TRUE(reader.EnterScope("kept"));
		int v = 0;
		EXPECT_TRUE(reader.ReadInt("_ok.name-2", v));
		EXPECT_EQ(v, 3);
	}
	XMLDocumentWriter writer;
	EXPECT_TRUE(writer.WriteInt("vx:Color", 1));
	EXPECT_TRUE(writer.WriteInt("\xc3\xa9t\xc3\xa9", 2));
}

TEST(XMLDocument, EachLoadReplacesTheContentAndFindsTheNewDocumentElement) {
	XMLDocumentReader reader;
	ASSERT_TRUE(reader.FromString(string("<Document a=\"1\"/><x/>")));
	int value = 0;
	ASSERT_TRUE(reader.ReadInt("a", value));
	ASSERT_TRUE(reader.EnterScope("x"));
	// The reader still stands in x. A new load drops that scope and looks for Document afresh,
	// here behind another element.
	ASSERT_TRUE(reader.FromString(string("<first/><Document a=\"2\"/>")));
	EXPECT_EQ(Text(reader.GetScopeName()), "root");
	ASSERT_TRUE(reader.ReadInt("a", value));
	EXPECT_EQ(value, 2);

	const char *bad[] = {"",          "<Document a=\"1\">",     "<a></b>", "<a b=\"1\" b=\"2\"/>",
	                     "text only", "<Document a='1'/>\0<x/>"};
	for (const char *text : bad) {
		SCOPED_TRACE(text);
		bool parsed = reader.FromString(string(text));
		if (std::strcmp(text, "<Document a='1'/>") == 0) {
			// The text ends at its NUL.
			EXPECT_TRUE(parsed);
			continue;
		}
		EXPECT_FALSE(parsed);
		EXPECT_FALSE(reader.EnterFirstChild());
		// Document with a="2" was loaded before the loop, so a value found here would be left over
		// from an earlier load.
		EXPECT_FALSE(reader.ReadInt("a", value));
	}
}

TEST(XMLDocument, TruncatedTextsAreRefused) {
	XMLDocumentWriter writer;
	writer.WriteInt("Size", 3);
	writer.EnterScope("a");
	writer.EnterScope("b");
	writer.WriteString("s", string("x&y"));
	writer.ExitScope();
	writer.ExitScope();
	const std::string text = Text(writer.ToString());
	// open is where the first scope starts and close is just past its end tag. A cut at open
	// leaves the complete Document element, so the refusal is required from one character later.
	const size_t open = text.find("<a>"), close = text.find("</a>") + 4;
	ASSERT_NE(open, std::string::npos);
	XMLDocumentReader reader;
	// The longest prefix stops short of the final newline and the ">" before it, because without
	// the newline alone the text is still complete.
	for (size_t length = 0; length + 1 < text.size(); ++length) {
		SCOPED_TRACE(text.substr(0, length));
		if (reader.FromString(string(text.substr(0, length).c_str())))
			test::WalkWholeDocument(reader, {"Size", "s"});
		// A cut inside the scopes leaves them open.
		if (length > open && length < close) {
			EXPECT_FALSE(reader.FromString(string(text.substr(0, length).c_str())));
		}
	}
}

TEST(XMLDocument, DeepNestingIsRefusedOrReadWithoutCrash) {
	std::string deep;
	for (int i = 0; i < 100000; ++i)
		deep += "<a>";
	XMLDocumentReader reader;
	// These 300000 characters hold no end tag, so refusal is certain; what matters is that the
	// parser returns at all instead of running out of stack.
	EXPECT_FALSE(reader.FromString(string(deep.c_str())));
}

TEST(XMLDocument, NestingTheReaderLoadsIsTheNestingTheWriterSaves) {
	XMLDocumentWriter writer;
	for (unsigned depth = 0; depth < XMLDocumentWriter::max_depth; ++depth)
		ASSERT_TRUE(writer.EnterScope("a")) << depth;
	// One level more is refused without leaving the deepest scope, so the value below lands at
	// max_depth.
	EXPECT_FALSE(writer.EnterScope("a"));
	ASSERT_TRUE(writer.WriteInt("deepest", 7));
	XMLDocumentReader reader;
	ASSERT_TRUE(reader.FromString(writer.ToString()));
	for (unsigned depth = 0; depth < XMLDocumentWriter::max_depth; ++depth)
		ASSERT_TRUE(reader.EnterScope("a")) << depth;
	int value = 0;
	EXPECT_TRUE(reader.ReadInt("deepest", value));
	EXPECT_EQ(value, 7);
}

TEST(XMLDocument, StringsKeepEveryControlCharacter) {
	// A conforming XML parser turns raw line breaks and tabs in an attribute into spaces, so these
	// characters survive if the writer emits them as character references.
	const std::string text = "line\r\nbreaks\rand\ttabs\n\r\r";
	XMLDocumentWriter writer;
	ASSERT_TRUE(writer.WriteString("s", string(text.c_str())));
	XMLDocumentReader reader;
	ASSERT_TRUE(reader.FromString(writer.ToString()));
	string read;
	ASSERT_TRUE(reader.ReadString("s", read));
	EXPECT_EQ(Text(read), text);
}

TEST(XMLDocument, IntegersBeyondTheirTypeAreRefusedNotWrapped) {
	XMLDocumentReader reader;
	// big is 2^32, over is 2^31 and under is -2^31 - 1, each one step past a limit; twice has two
	// signs. As unsigned, under is 4294967296 - 2147483649 = 2147483647 and is accepted.
	ASSERT_TRUE(reader.FromString(string("<Document big=\"4294967296\" over=\"2147483648\" under=\"-2147483649\" "
	                                     "huge=\"99999999999999999999\" max=\"4294967295\" min=\"-2147483648\" "
	                                     "twice=\"+-1\"/>")));
	struct Case {
		const char *name;
		bool as_int, as_unsigned;
	} cases[] = {{"big", false, false}, {"over", false, true}, {"under", false, true}, {"huge", false, false},
	             {"max", false, true},  {"min", true, true},   {"twice", false, false}};
	for (const Case &c : cases) {
		int i = 5;
		unsigned u = 5;
		EXPECT_EQ(reader.ReadInt(c.name, i), c.as_int) << c.name;
		EXPECT_EQ(reader.ReadUnsignedInt(c.name, u), c.as_unsigned) << c.name;
	}
	// A minus sign reads as the unsigned scan reads it: the value taken from 2^32.
	unsigned u = 0;
	ASSERT_TRUE(reader.ReadUnsignedInt("min", u));
	EXPECT_EQ(u, 2147483648u);
}

TEST(XMLDocument, SaveAndLoadGoThroughTheFilesystem) {
	MemoryFiles files;
	XMLDocumentWriter writer;
	writer.EnterScope("slot");
	writer.WriteFloat("x", 0.5f);
	writer.ExitScope();
	ASSERT_TRUE(writer.Save("doc.xml"));
	EXPECT_EQ(files.Get("doc.xml"), "<slot x=\"0.5\"/>\n");
	XMLDocumentReader reader;
	ASSERT_TRUE(reader.Load("doc.xml"));
	ASSERT_TRUE(reader.EnterScope("slot"));
	float x = 0;
	EXPECT_TRUE(reader.ReadFloat("x", x));
	EXPECT_EQ(x, 0.5f);

	// doc.xml was loaded before, so a child found after the failed load would be a leftover of it.
	files.Put("empty.xml", "");
	EXPECT_FALSE(reader.Load("empty.xml"));
	EXPECT_FALSE(reader.EnterFirstChild());
	EXPECT_FALSE(reader.Load("missing.xml"));
	EXPECT_FALSE(reader.HasBinarySupport());
	EXPECT_FALSE(writer.HasBinarySupport());
}

} // namespace
} // namespace vx
