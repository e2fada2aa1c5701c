#include "engine/document/binary_document_reader.h"
#include "engine/document/binary_document_writer.h"
#include "engine/document/serialized_object.h"
#include "engine/foundation/binary_blob.h"

#include <gtest/gtest.h>

#include "tests/engine/document/document_test_support.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace vx {
namespace {

using test::MemoryFiles;
using test::RecordedLog;

std::string Image(const BinaryDocumentWriter &writer) {
	BinaryBlob blob;
	EXPECT_TRUE(writer.Save(blob));
	return std::string(blob.GetData(), blob.GetDataSize());
}

bool LoadImage(BinaryDocumentReader &reader, const std::string &image) {
	return reader.Load(image.data(), image.size());
}

std::string Le32(uint32_t value) { return std::string(reinterpret_cast<const char *>(&value), 4); }
std::string Le16(uint16_t value) { return std::string(reinterpret_cast<const char *>(&value), 2); }
std::string Kind(uint8_t type) { return std::string(1, char(type)); }

// An image from a body and dictionary bytes.
std::string MakeImage(const std::string &body, const std::string &dictionary) {
	return "NBIN" + Le32(uint32_t(body.size())) + body + dictionary;
}

const char worked_example[] = "NBIN\x12\0\0\0"
                              "\0\0\x02\x03\0\0\0"
                              "\x01\0\0\x04\0\0\0"
                              "\x02\0\x01\x01"
                              "Size\0slot\0value\0";

using test::WriteSizeAndSlot;

TEST(BinaryDocument, WorkedExampleIsReproducedByteForByteAndReadsBack) {
	BinaryDocumentWriter writer;
	WriteSizeAndSlot(writer);
	const std::string expected(worked_example, sizeof(worked_example) - 1);
	ASSERT_EQ(expected.size(), 42u);
	EXPECT_EQ(Image(writer), expected);

	MemoryFiles files;
	ASSERT_TRUE(writer.Save("doc.bin"));
	EXPECT_EQ(files.Get("doc.bin"), expected);

	BinaryDocumentReader reader;
	ASSERT_TRUE(reader.Load("doc.bin"));
	int size = 0;
	unsigned int wrong = 7;
	EXPECT_TRUE(reader.ReadInt("Size", size));
	EXPECT_EQ(size, 3);
	EXPECT_FALSE(reader.ReadUnsignedInt("Size", wrong));
	EXPECT_EQ(wrong, 7u);
	ASSERT_TRUE(reader.EnterScope("slot"));
	bool value = false;
	EXPECT_TRUE(reader.ReadBool("value", value));
	EXPECT_TRUE(value);
	EXPECT_EQ(reader.GetScopeName(), "slot");
}

TEST(BinaryDocument, EmptyWriterSavesTheBareHeaderWhichLoadsAsAnEmptyDocument) {
	BinaryDocumentWriter writer;
	EXPECT_EQ(Image(writer), std::string("NBIN\0\0\0\0", 8));
	BinaryDocumentReader reader;
	ASSERT_TRUE(LoadImage(reader, Image(writer)));
	EXPECT_EQ(reader.GetScopeName(), "root");
	EXPECT_FALSE(reader.EnterFirstChild());
	int value = 0;
	EXPECT_FALSE(reader.ReadInt("", value));
}

TEST(BinaryDocument, BlobSaveAppendsAtTheCursorAndLeavesTheWriterReusable) {
	BinaryDocumentWriter writer;
	WriteSizeAndSlot(writer);
	BinaryBlob blob;
	blob.WriteInt(-1);
	ASSERT_TRUE(writer.Save(blob));
	ASSERT_TRUE(writer.Save(blob));
	const std::string example(worked_example, sizeof(worked_example) - 1);
	EXPECT_EQ(std::string(blob.GetData(), blob.GetDataSize()), Le32(0xFFFFFFFFu) + example + example);
}

TEST(BinaryDocument, DictionaryHoldsEachStringOnceInOrderOfFirstUse) {
	BinaryDocumentWriter writer;
	writer.WriteString("a", string("shared"));
	writer.WriteString("b", string("shared"));
	writer.WriteInt("a", 2);
	writer.WriteString("c", string());
	const std::string image = Image(writer);
	EXPECT_EQ(image.substr(image.size() - 14), std::string("a\0shared\0b\0c\0\0", 14));
	EXPECT_EQ(writer.GetDictionarySize(), 5u);

	BinaryDocumentReader reader;
	ASSERT_TRUE(LoadImage(reader, image));
	string text("unchanged");
	ASSERT_TRUE(reader.ReadString("b", text));
	EXPECT_EQ(text, "shared");
	// The first element named "a" is the string: the later int of that name is never found.
	int number = 0;
	EXPECT_FALSE(reader.ReadInt("a", number));
	ASSERT_TRUE(reader.ReadString("a", text));
	EXPECT_EQ(text, "shared");
	ASSERT_TRUE(reader.ReadString("c", text));
	EXPECT_TRUE(text.empty());
}

TEST(BinaryDocument, EachReadAcceptsOnlyItsOwnKindAndLeavesTheOutputOnFailure) {
	BinaryDocumentWriter writer;
	writer.WriteInt("int", -5);
	writer.WriteUnsignedInt("uint", 4000000000u);
	writer.WriteFloat("float", 0.1f);
	writer.WriteBool("bool", true);
	writer.WriteString("string", string("text"));
	writer.EnterScope("scope");
	writer.ExitScope();
	BinaryDocumentReader reader;
	ASSERT_TRUE(LoadImage(reader, Image(writer)));

	const char *names[] = {"int", "uint", "float", "bool", "string", "scope", "missing"};
	for (const char *name : names) {
		SCOPED_TRACE(name);
		int i = 11;
		unsigned int u = 12;
		float f = 13;
		bool b = false;
		string s("14");
		const std::string kind = name;
		EXPECT_EQ(reader.ReadInt(name, i), kind == "int");
		EXPECT_EQ(reader.ReadUnsignedInt(name, u), kind == "uint");
		EXPECT_EQ(reader.ReadFloat(name, f), kind == "float");
		EXPECT_EQ(reader.ReadBool(name, b), kind == "bool");
		EXPECT_EQ(reader.ReadString(name, s), kind == "string");
		EXPECT_EQ(i, kind == "int" ? -5 : 11);
		EXPECT_EQ(u, kind == "uint" ? 4000000000u : 12u);
		EXPECT_EQ(f, kind == "float" ? 0.1f : 13.0f);
		EXPECT_EQ(b, kind == "bool");
		EXPECT_EQ(s, kind == "string" ? "text" : "14");
	}
}

TEST(BinaryDocument, BlobsRoundTripWholeWhateverTheCursors) {
	BinaryDocumentWriter writer;
	EXPECT_TRUE(writer.HasBinarySupport());
	BinaryBlob written;
	for (int i = 0; i < 5000; ++i)
		written.WriteInt(i * 7);
	written.SetCursor(100); // all of the data is written, not the part after the cursor
	ASSERT_TRUE(writer.WriteBinaryBlob("data", written));
	writer.WriteInt("after", 9);

	BinaryDocumentReader reader;
	ASSERT_TRUE(LoadImage(reader, Image(writer)));
	EXPECT_TRUE(reader.HasBinarySupport());
	BinaryBlob read;
	for (int i = 0; i < 10; ++i)
		read.WriteByte(int8_t(i));
	ASSERT_TRUE(reader.ReadBinaryBlob("data", read));
	EXPECT_EQ(read.GetDataSize(), 10u + 20000u);
	EXPECT_EQ(read.GetCursor(), 0u);
	EXPECT_EQ(std::memcmp(read.GetData() + 10, written.GetData(), 20000), 0);
	int after = 0;
	EXPECT_TRUE(reader.ReadInt("after", after));
	EXPECT_EQ(after, 9);
	EXPECT_FALSE(reader.ReadBinaryBlob("after", read));
}

TEST(BinaryDocument, ScopeLeftOpenAtSaveIsSavedAsItStands) {
	BinaryDocumentWriter writer;
	writer.EnterScope("open");
	writer.WriteInt("inside", 1);
	writer.EnterScope("deeper");
	writer.WriteInt("deepest", 2);
	BinaryDocumentReader reader;
	ASSERT_TRUE(LoadImage(reader, Image(writer)));
	int inside = 0;
	EXPECT_FALSE(reader.ReadInt("inside", inside));
	ASSERT_TRUE(reader.EnterScope("open"));
	EXPECT_TRUE(reader.ReadInt("inside", inside));
	ASSERT_TRUE(reader.EnterScope("deeper"));
	EXPECT_TRUE(reader.ReadInt("deepest", inside));
	// Writing on after the save still lands in the open scopes.
	writer.WriteInt("later", 3);
	EXPECT_TRUE(writer.ExitScope());
	EXPECT_TRUE(writer.ExitScope());
	EXPECT_FALSE(writer.ExitScope());
	ASSERT_TRUE(LoadImage(reader, Image(writer)));
	EXPECT_FALSE(reader.ReadInt("inside", inside));
	ASSERT_TRUE(reader.EnterScopeMultiple("open/deeper"));
	EXPECT_TRUE(reader.ReadInt("later", inside));
	EXPECT_EQ(inside, 3);
}

// The file is written from the writer's own buffers in pieces: it must hold exactly the image a
// blob gets, whatever scopes are still open, before and after more writes.
TEST(BinaryDocument, FileSaveHoldsTheBlobImageInEveryWriterState) {
	MemoryFiles files;
	BinaryDocumentWriter writer;
	auto same = [&](const char *when) {
		SCOPED_TRACE(when);
		ASSERT_TRUE(writer.Save("doc.bin"));
		EXPECT_EQ(files.Get("doc.bin"), Image(writer));
	};
	same("empty");
	writer.WriteInt("first", 1);
	same("values only");
	writer.EnterScope("outer");
	same("one scope open, empty");
	writer.WriteBytes("bytes", "abc", 3);
	writer.EnterScope("inner");
	writer.WriteString("text", string("value"));
	same("two scopes open");
	writer.ExitScope();
	same("one scope open");
	writer.ExitScope();
	writer.WriteFloat("last", 0.5f);
	same("all scopes left");
}

// A final save hands the writer's buffer to the file: the file must hold the image a plain save
// gives in every writer state, large bodies included, and the writer is left as a new one.
TEST(BinaryDocument, FinalSaveHoldsTheImageOfAPlainSaveAndEmptiesTheWriter) {
	const std::string large(200000, 'L'); // grown by doubling, far past what it holds
	struct Case {
		const char *what;
		void (*fill)(BinaryDocumentWriter &, const std::string &);
	} cases[] = {
	    {"empty", [](BinaryDocumentWriter &, const std::string &) {}},
	    {"values only", [](BinaryDocumentWriter &w, const std::string &) { w.WriteInt("first", 1); }},
	    {"two scopes open",
	     [](BinaryDocumentWriter &w, const std::string &) {
		     w.EnterScope("outer");
		     w.WriteBytes("bytes", "abc", 3);
		     w.EnterScope("inner");
		     w.WriteString("text", string("value"));
	     }},
	    {"large blobs, one scope open",
	     [](BinaryDocumentWriter &w, const std::string &bytes) {
		     w.EnterScope("outer");
		     for (int i = 0; i < 5; ++i)
			     w.WriteBytes("blob", bytes.data(), bytes.size());
		     w.WriteString(nullptr, string("a name"));
	     }},
	    {"large reserved body",
	     [](BinaryDocumentWriter &w, const std::string &bytes) {
		     ASSERT_TRUE(w.Reserve(bytes.size() + 64));
		     w.WriteBytes("blob", bytes.data(), bytes.size());
	     }},
	};
	MemoryFiles files;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		BinaryDocumentWriter writer;
		c.fill(writer, large);
		const std::string expected = Image(writer);
		ASSERT_TRUE(writer.SaveFinal("doc.bin"));
		EXPECT_EQ(files.Get("doc.bin"), expected);
		// Empty again, and writing afresh from the first dictionary index.
		BinaryDocumentWriter fresh;
		EXPECT_EQ(Image(writer), Image(fresh));
		EXPECT_EQ(writer.GetDictionarySize(), 0u);
		EXPECT_FALSE(writer.ExitScope());
		WriteSizeAndSlot(writer);
		EXPECT_EQ(Image(writer), std::string(worked_example, sizeof(worked_example) - 1));
		ASSERT_TRUE(writer.SaveFinal("doc.bin"));
		EXPECT_EQ(files.Get("doc.bin"), std::string(worked_example, sizeof(worked_example) - 1));
	}
	// With no filesystem the save fails.
	BinaryDocumentWriter orphan;
	orphan.WriteInt("x", 1);
	SetFilesystem(nullptr);
	EXPECT_FALSE(orphan.SaveFinal("doc.bin"));
}

TEST(BinaryDocument, AppendedBytesAreABlobFilledInPlace) {
	BinaryDocumentWriter writer;
	char *bytes = writer.AppendBytes("data", 4);
	ASSERT_NE(bytes, nullptr);
	std::memcpy(bytes, "wxyz", 4);
	ASSERT_NE(writer.AppendBytes("none", 0), nullptr);
	writer.WriteInt("after", 9);
	BinaryDocumentReader reader;
	ASSERT_TRUE(LoadImage(reader, Image(writer)));
	const char *data = nullptr;
	uint32_t size = 0;
	ASSERT_TRUE(reader.ReadBytes("data", data, size));
	EXPECT_EQ(std::string(data, size), "wxyz");
	ASSERT_TRUE(reader.ReadBytes("none", data, size));
	EXPECT_EQ(size, 0u);
	int after = 0;
	EXPECT_TRUE(reader.ReadInt("after", after));
	EXPECT_EQ(after, 9);
	// Too large for the image: nothing is added, not even the name.
	const uint32_t strings = writer.GetDictionarySize();
	EXPECT_EQ(writer.AppendBytes("huge", uint64_t(UINT32_MAX) + 1), nullptr);
	EXPECT_EQ(writer.GetDictionarySize(), strings);
}

TEST(BinaryDocument, LargeScopesFindTheFirstValueOfANameInAnyReadingOrder) {
	for (bool repeated : {false, true}) {
		BinaryDocumentWriter writer;
		writer.EnterScope("many");
		for (int i = 0; i < 100; ++i)
			writer.WriteInt(("v" + std::to_string(i)).c_str(), i);
		if (repeated)
			writer.WriteInt("v50", -1);
		writer.ExitScope();
		writer.WriteInt("v3", 1000);
		BinaryDocumentReader reader;
		ASSERT_TRUE(LoadImage(reader, Image(writer)));
		ASSERT_TRUE(reader.EnterScope("many"));
		for (int order : {1, 7, -1}) {
			for (int step = 0; step < 100; ++step) {
				const int i = order < 0 ? 99 - step : step * order % 100;
				int value = -2;
				ASSERT_TRUE(reader.ReadInt(("v" + std::to_string(i)).c_str(), value)) << i;
				EXPECT_EQ(value, i) << i << (repeated ? " repeated" : "");
			}
		}
		int value = 0;
		EXPECT_FALSE(reader.ReadInt("v100", value));
		ASSERT_TRUE(reader.ExitScope());
		ASSERT_TRUE(reader.ReadInt("v3", value));
		EXPECT_EQ(value, 1000);
	}
}

// A dictionary holding one text twice, names given through either copy, and large scopes nested
// in large scopes: every name is found by its text, and every scope is stepped over whole.
TEST(BinaryDocument, NamesAreFoundByTextThroughLargeNestedScopes) {
	auto Int = [](uint16_t name, int32_t value) { return Le16(name) + Kind(2) + Le32(uint32_t(value)); };
	auto Scope = [](uint16_t name, const std::string &children) {
		return Le16(name) + Kind(0) + Le32(uint32_t(children.size())) + children;
	};
	// 0 "s", 1 ... 20 "n0" ... "n19", 21 "n4" again.
	std::string dictionary = std::string("s") + '\0';
	for (int i = 0; i < 20; ++i)
		dictionary += "n" + std::to_string(i) + '\0';
	dictionary += std::string("n4") + '\0';
	std::string inner, outer;
	for (int i = 0; i < 17; ++i)
		inner += Int(uint16_t(1 + i), 100 + i);
	outer += Scope(0, inner);
	for (int i = 0; i < 20; ++i)
		outer += Int(uint16_t(i == 4 ? 21 : 1 + i), i);
	const std::string image = MakeImage(Scope(0, outer) + Int(1, 99), dictionary);

	BinaryDocumentReader reader;
	ASSERT_TRUE(LoadImage(reader, image));
	ASSERT_TRUE(reader.EnterScope("s"));
	for (int i : {4, 19, 0, 7, 4, 13}) {
		int value = -1;
		ASSERT_TRUE(reader.ReadInt(("n" + std::to_string(i)).c_str(), value)) << i;
		EXPECT_EQ(value, i);
	}
	ASSERT_TRUE(reader.EnterFirstChild());
	for (int i : {16, 4, 0}) {
		int value = -1;
		ASSERT_TRUE(reader.ReadInt(("n" + std::to_string(i)).c_str(), value)) << i;
		EXPECT_EQ(value, 100 + i);
	}
	EXPECT_FALSE(reader.EnterSibling()); // the values after the inner scope are no scopes
	ASSERT_TRUE(reader.ExitScope());
	int value = -1;
	ASSERT_TRUE(reader.ReadInt("n0", value));
	EXPECT_EQ(value, 99);
}

// A scope whose elements are too many for 16-bit distances, read out of order.
TEST(BinaryDocument, ScopesOfVeryManyElementsFindTheirValuesOutOfOrder) {
	BinaryDocumentWriter writer;
	writer.EnterScope("outer");
	writer.EnterScope("bulk");
	for (int i = 0; i < 70000; ++i)
		writer.WriteInt("x", i);
	writer.ExitScope();
	for (int i = 0; i < 20; ++i)
		writer.WriteInt(("v" + std::to_string(i)).c_str(), i);
	writer.ExitScope();
	BinaryDocumentReader reader;
	ASSERT_TRUE(LoadImage(reader, Image(writer)));
	ASSERT_TRUE(reader.EnterScope("outer"));
	for (int i : {19, 0, 7, 7, 12}) {
		int value = -1;
		ASSERT_TRUE(reader.ReadInt(("v" + std::to_string(i)).c_str(), value)) << i;
		EXPECT_EQ(value, i);
	}
	ASSERT_TRUE(reader.EnterScope("bulk"));
	int value = -1;
	ASSERT_TRUE(reader.ReadInt("x", value));
	EXPECT_EQ(value, 0); // the first of its name
}

// Bodies on either side of the size up to which the element table is made whole before the
// walk (past it the table grows as it fills), and dictionaries of strings short enough that the
// string table grows while it is indexed: every scope, value and string reads back.
TEST(BinaryDocument, ImagesReadBackWhicheverWayTheirTablesAreSized) {
	struct Case {
		int scopes;
		int flags_per_scope; // bool elements of four bytes each
		int texts;           // distinct string values, "0" on
	};
	const Case cases[] = {
	    {30, 300, 10},   // about 36 KB of body: a whole table
	    {40, 400, 10},   // about 64 KB: a growing table
	    {45, 5000, 10},  // about 900 KB: a table grown many times
	    {300, 2, 20000}, // a dictionary of many short strings
	    {1, 0, 1},       // a scope holding only its text
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.scopes) + " scopes of " + std::to_string(c.flags_per_scope));
		BinaryDocumentWriter writer;
		int text = 0;
		for (int s = 0; s < c.scopes; ++s) {
			writer.EnterScope("scope");
			for (int i = 0; i < c.flags_per_scope; ++i)
				writer.WriteBool("flag", (i + s) % 2 == 0);
			for (int t = 0; t < c.texts / c.scopes + 1 && text < c.texts; ++t)
				writer.WriteString(t ? "more" : "text", std::to_string(text++).c_str());
			writer.WriteInt("last", s);
			writer.ExitScope();
		}
		BinaryDocumentReader reader;
		ASSERT_TRUE(LoadImage(reader, Image(writer)));
		int s = 0;
		text = 0;
		for (bool in = reader.EnterFirstChild(); in; in = reader.EnterSibling(), ++s) {
			int last = -1;
			ASSERT_TRUE(reader.ReadInt("last", last));
			EXPECT_EQ(last, s);
			bool flag = false;
			EXPECT_EQ(reader.ReadBool("flag", flag), c.flags_per_scope > 0);
			if (c.flags_per_scope > 0)
				EXPECT_EQ(flag, s % 2 == 0);
			string value;
			if (text < c.texts) {
				ASSERT_TRUE(reader.ReadString("text", value));
				EXPECT_STREQ(value.c_str(), std::to_string(text).c_str());
				text += c.texts / c.scopes + 1;
			}
		}
		EXPECT_EQ(s, c.scopes);
		EXPECT_EQ(reader.GetChildCount("scope"), unsigned(c.scopes));
	}
}

// Random images against a plain model of the rule: a read finds the first element of the scope
// whose name has that text, whatever copy of the text, index outside the dictionary (the empty
// name) or scope size (indexed from 16 children on) names it, and whatever order reads come in.
namespace random_images {

struct Element {
	std::string name;
	uint8_t type = 0; // 0 scope, 2 int, 5 string, 1 bool
	int32_t number = 0;
	std::string text;
	std::vector<Element> children;
};

const char *const names[] = {"a", "b", "Texture", "", "ab", "Node"};

struct Maker {
	std::mt19937 random;
	std::vector<std::string> dictionary;
	std::vector<std::vector<uint16_t>> copies; // by text in the pool, then the value texts

	explicit Maker(uint32_t seed) : random(seed) {
		// Every text once or twice, in a shuffled order; value texts share some names' texts.
		std::vector<std::string> texts(std::begin(names), std::end(names));
		texts.insert(texts.end(), {"value", "Texture", "t0"});
		std::vector<std::string> entries;
		for (const std::string &text : texts)
			for (int n = 1 + int(random() % 2); n-- > 0;)
				entries.push_back(text);
		std::shuffle(entries.begin(), entries.end(), random);
		dictionary = entries;
	}
	uint16_t IndexOf(const std::string &text) {
		std::vector<uint16_t> found;
		for (uint16_t i = 0; i < dictionary.size(); ++i)
			if (dictionary[i] == text)
				found.push_back(i);
		// The empty name is also any index outside the dictionary.
		if (text.empty() && random() % 2)
			return uint16_t(dictionary.size() + random() % 100);
		return found[random() % found.size()];
	}
	Element Make(int depth) {
		Element element;
		element.name = names[random() % std::size(names)];
		const uint32_t kind = depth > 2 ? 1 + random() % 3 : random() % 4;
		if (kind == 0) {
			element.type = 0;
			const uint32_t count = random() % 3 == 0 ? 14 + random() % 30 : random() % 6;
			for (uint32_t i = 0; i < count; ++i)
				element.children.push_back(Make(depth + 1));
		} else if (kind == 1) {
			element.type = 2;
			element.number = int32_t(random());
		} else if (kind == 2) {
			element.type = 5;
			static const char *const values[] = {"value", "Texture", "t0", "a"};
			element.text = values[random() % 4];
		} else {
			element.type = 1;
			element.number = random() % 2;
		}
		return element;
	}
	std::string Encode(const Element &element) {
		std::string bytes = Le16(IndexOf(element.name)) + Kind(element.type);
		if (element.type == 0) {
			std::string children;
			for (const Element &child : element.children)
				children += Encode(child);
			bytes += Le32(uint32_t(children.size())) + children;
		} else if (element.type == 2) {
			bytes += Le32(uint32_t(element.number));
		} else if (element.type == 5) {
			bytes += Le16(IndexOf(element.text));
		} else {
			bytes += char(element.number);
		}
		return bytes;
	}
};

const Element *FirstOf(const std::vector<Element> &children, const std::string &name) {
	for (const Element &child : children)
		if (child.name == name)
			return &child;
	return nullptr;
}

void Check(BinaryDocumentReader &reader, const std::vector<Element> &children, std::mt19937 &random,
           const std::string &where) {
	SCOPED_TRACE(where);
	// Each name several times, in a shuffled order.
	std::vector<std::string> order;
	for (int round = 0; round < 3; ++round)
		order.insert(order.end(), std::begin(names), std::end(names));
	order.push_back("missing");
	std::shuffle(order.begin(), order.end(), random);
	for (const std::string &name : order) {
		const Element *first = FirstOf(children, name);
		int number = 7;
		EXPECT_EQ(reader.ReadInt(name.c_str(), number), first && first->type == 2) << name;
		EXPECT_EQ(number, first && first->type == 2 ? first->number : 7) << name;
		string text("unchanged");
		const char *in_place = "unchanged";
		string scratch;
		const bool is_string = first && first->type == 5;
		EXPECT_EQ(reader.ReadString(name.c_str(), text), is_string) << name;
		EXPECT_EQ(reader.ReadStringText(name.c_str(), in_place, scratch), is_string) << name;
		EXPECT_EQ(std::string(text_or_empty(text.c_str())), is_string ? first->text : "unchanged") << name;
		EXPECT_EQ(std::string(in_place), is_string ? first->text : "unchanged") << name;
		const char *without_scratch = "unchanged";
		EXPECT_EQ(reader.ReadStringInPlace(name.c_str(), without_scratch), is_string) << name;
		EXPECT_EQ(std::string(without_scratch), is_string ? first->text : "unchanged") << name;
		bool flag = false;
		EXPECT_EQ(reader.ReadBool(name.c_str(), flag), first && first->type == 1) << name;
		unsigned int scopes = 0;
		for (const Element &child : children)
			scopes += child.type == 0 && child.name == name;
		EXPECT_EQ(reader.GetChildCount(name.c_str()), scopes) << name;
	}
	// The child scopes in order, each checked inside.
	size_t next = 0;
	for (bool in = reader.EnterFirstChild(); in; in = reader.EnterSibling()) {
		while (next < children.size() && children[next].type != 0)
			++next;
		ASSERT_LT(next, children.size());
		EXPECT_EQ(std::string(text_or_empty(reader.GetScopeName().c_str())), children[next].name);
		Check(reader, children[next].children, random, where + "/" + std::to_string(next));
		++next;
	}
	while (next < children.size() && children[next].type != 0)
		++next;
	EXPECT_EQ(next, children.size());
}

} // namespace random_images

// Names read in every order after one another, each from its own block of exactly its size so that
// a read past its end shows: names that share their first bytes, on either side of eight bytes, and
// names that only extend or shorten one another.
TEST(BinaryDocument, EachNameIsFoundWhicheverNameWasReadBefore) {
	const std::vector<std::string> stored = {
	    "T",        "Te",       "Texture",   "Texturf",  "Texture2",  "Textures",           "abcdefg",
	    "abcdefgh", "abcdefgi", "abcdefghi", "Position", "Positions", "TextureCoordinates", "TextureCoordinatez"};
	const std::vector<std::string> absent = {"Tex",        "Textur",  "Texture22",         "abcdef",
	                                         "abcdefghij", "Positio", "TextureCoordinate", "TextureCoordinatesX",
	                                         "x"};
	BinaryDocumentWriter writer;
	writer.EnterScope("scope");
	for (size_t i = 0; i < stored.size(); ++i)
		writer.WriteInt(stored[i].c_str(), int(i));
	writer.ExitScope();
	BinaryBlob image;
	ASSERT_TRUE(writer.Save(image));
	BinaryDocumentReader reader;
	ASSERT_TRUE(reader.Load(image));
	ASSERT_TRUE(reader.EnterFirstChild());
	std::vector<std::string> all = stored;
	all.insert(all.end(), absent.begin(), absent.end());
	auto expected = [&](const std::string &name) {
		const auto at = std::find(stored.begin(), stored.end(), name);
		return at == stored.end() ? -1 : int(at - stored.begin());
	};
	auto read = [&](const std::string &name) {
		std::vector<char> exact(name.begin(), name.end());
		exact.push_back(0);
		exact.shrink_to_fit();
		int value = -1;
		reader.ReadInt(exact.data(), value);
		return value;
	};
	for (const std::string &before : all)
		for (const std::string &name : all) {
			read(before);
			EXPECT_EQ(read(name), expected(name)) << name << " after " << before;
			EXPECT_EQ(read(name), expected(name)) << name << " twice after " << before;
		}
}

// Callers pass names from storage that outlives the read (a type's field names) or from one buffer
// rewritten between reads: a name is found by the text it holds at each read, in every image the
// reader loads in turn. Names on either side of twenty bytes, present and absent.
TEST(BinaryDocument, ANameBufferRewrittenBetweenReadsIsReadByItsCurrentText) {
	const std::vector<std::vector<std::string>> images = {
	    {"Enabled", "Name", "ShortName", "AVeryLongFieldNameOfManyBytes", "AVeryLongFieldNameOfManyBytez"},
	    {"Name", "Enabled", "Other", "AVeryLongFieldNameOfManyBytez"}};
	const std::vector<std::string> asked = {"Enabled",     "Name",  "ShortName", "AVeryLongFieldNameOfManyBytes",
	                                        "Enable",      "Other", "Nam",       "AVeryLongFieldNameOfManyBytez",
	                                        "Enabled\x01", "",      "Missing"};
	BinaryDocumentReader reader;
	char buffer[64];
	std::string kept[16]; // one lasting place per asked name, read as well
	for (const std::vector<std::string> &stored : images) {
		BinaryDocumentWriter writer;
		writer.EnterScope("scope");
		for (size_t i = 0; i < stored.size(); ++i)
			writer.WriteInt(stored[i].c_str(), int(i));
		writer.ExitScope();
		BinaryBlob image;
		ASSERT_TRUE(writer.Save(image));
		ASSERT_TRUE(reader.Load(image));
		ASSERT_TRUE(reader.EnterFirstChild());
		for (int round = 0; round < 3; ++round)
			for (size_t k = 0; k < asked.size(); ++k) {
				const std::string &name = asked[k];
				const auto at = std::find(stored.begin(), stored.end(), name);
				const int expected = at == stored.end() ? -1 : int(at - stored.begin());
				std::memcpy(buffer, name.c_str(), name.size() + 1);
				int value = -1;
				reader.ReadInt(buffer, value);
				EXPECT_EQ(value, expected) << "'" << name << "' from the shared buffer, round " << round;
				kept[k] = name;
				value = -1;
				reader.ReadInt(kept[k].c_str(), value);
				EXPECT_EQ(value, expected) << "'" << name << "' from its own place, round " << round;
			}
	}
}

TEST(BinaryDocument, ReadsFindTheFirstElementOfANameInRandomImages) {
	for (uint32_t seed = 1; seed <= 60; ++seed) {
		random_images::Maker maker(seed);
		std::vector<random_images::Element> root;
		const uint32_t count = seed % 4 == 0 ? 16 + seed % 20 : 1 + seed % 8;
		for (uint32_t i = 0; i < count; ++i)
			root.push_back(maker.Make(0));
		std::string body, dictionary;
		for (const random_images::Element &element : root)
			body += maker.Encode(element);
		for (const std::string &text : maker.dictionary)
			dictionary += text + '\0';
		BinaryDocumentReader reader;
		ASSERT_TRUE(LoadImage(reader, MakeImage(body, dictionary))) << seed;
		random_images::Check(reader, root, maker.random, "seed " + std::to_string(seed));
	}
}

TEST(BinaryDocument, NavigationVisitsScopesInOrderAndSkipsValues) {
	BinaryDocumentWriter writer;
	for (const char *name : {"slot", "value", "slot", "slot"}) {
		writer.WriteInt("v", 0);
		writer.EnterScope(name);
		writer.EnterScope("inner");
		writer.ExitScope();
		writer.ExitScope();
	}
	BinaryDocumentReader reader;
	ASSERT_TRUE(LoadImage(reader, Image(writer)));
	EXPECT_EQ(reader.GetChildCount(), 4u);
	EXPECT_EQ(reader.GetChildCount("slot"), 3u);
	EXPECT_EQ(reader.GetChildCount("inner"), 0u);
	ASSERT_TRUE(reader.EnterScopeMultiple("value/inner"));
	EXPECT_EQ(reader.GetScopeName(), "inner");
	EXPECT_FALSE(reader.EnterSibling()); // back in "value"
	EXPECT_EQ(reader.GetScopeName(), "value");
	EXPECT_TRUE(reader.EnterSibling());
	EXPECT_EQ(reader.GetScopeName(), "slot");
	EXPECT_TRUE(reader.EnterSibling());
	EXPECT_FALSE(reader.EnterSibling());
	EXPECT_EQ(reader.GetScopeName(), "root");
	EXPECT_FALSE(reader.EnterSibling());
	EXPECT_FALSE(reader.ExitScope());
}

TEST(BinaryDocument, LoadReplacesTheContentAndAFailedLoadLeavesItEmpty) {
	BinaryDocumentWriter first, second;
	WriteSizeAndSlot(first);
	second.WriteInt("Other", 1);
	BinaryDocumentReader reader;
	ASSERT_TRUE(LoadImage(reader, Image(first)));
	ASSERT_TRUE(reader.EnterScope("slot"));
	ASSERT_TRUE(LoadImage(reader, Image(second)));
	EXPECT_EQ(reader.GetScopeName(), "root");
	int value = 0;
	EXPECT_FALSE(reader.ReadInt("Size", value));
	EXPECT_TRUE(reader.ReadInt("Other", value));
	EXPECT_FALSE(LoadImage(reader, "NBIX"));
	EXPECT_FALSE(reader.ReadInt("Other", value));
	EXPECT_FALSE(reader.EnterFirstChild());
	MemoryFiles files;
	EXPECT_FALSE(reader.Load("missing.bin"));
}

TEST(BinaryDocument, UnknownKindsAreKeptButNoReadAcceptsThem) {
	// A kind-9 element "x" (no payload), then an int "x" and an int "y".
	const std::string body = Le16(0) + Kind(9) + Le16(0) + Kind(2) + Le32(5) + Le16(1) + Kind(2) + Le32(6);
	BinaryDocumentReader reader;
	ASSERT_TRUE(LoadImage(reader, MakeImage(body, std::string("x\0y\0", 4))));
	int value = 0;
	EXPECT_FALSE(reader.ReadInt("x", value));
	EXPECT_TRUE(reader.ReadInt("y", value));
	EXPECT_EQ(value, 6);
}

TEST(BinaryDocument, NameIndicesOutsideTheDictionaryReadAsTheEmptyName) {
	const std::string body = Le16(40) + Kind(2) + Le32(5) + Le16(0) + Kind(5) + Le16(41) + Le16(42) + Kind(0) + Le32(0);
	BinaryDocumentReader reader;
	ASSERT_TRUE(LoadImage(reader, MakeImage(body, std::string("s\0", 2))));
	int value = 0;
	EXPECT_TRUE(reader.ReadInt("", value));
	string text("x");
	EXPECT_TRUE(reader.ReadString("s", text));
	EXPECT_TRUE(text.empty());
	ASSERT_TRUE(reader.EnterFirstChild());
	EXPECT_TRUE(reader.GetScopeName().empty());
}

TEST(BinaryDocument, WriterAndReaderShareOneDictionaryLimit) {
	RecordedLog log;
	BinaryDocumentWriter writer;
	char name[16];
	for (int i = 0; i < 65535; ++i) {
		std::snprintf(name, sizeof(name), "n%d", i);
		ASSERT_TRUE(writer.WriteInt(name, i)) << i;
	}
	EXPECT_EQ(writer.GetDictionarySize(), 65535u);
	EXPECT_TRUE(log.Take().empty());
	// Full: even a name already held is refused, and nothing of the element is written.
	const std::string before = Image(writer);
	EXPECT_FALSE(writer.WriteInt("n0", 1));
	EXPECT_FALSE(writer.EnterScope("n1"));
	EXPECT_EQ(Image(writer), before);
	EXPECT_EQ(log.Take(),
	          (std::vector<std::string>{"error|String dictionary overflow", "error|String dictionary overflow"}));

	// What the writer saved, the reader loads.
	BinaryDocumentReader reader;
	ASSERT_TRUE(LoadImage(reader, before));
	int value = 0;
	EXPECT_TRUE(reader.ReadInt("n65534", value));
	EXPECT_EQ(value, 65534);
	EXPECT_TRUE(log.Take().empty());

	// One string more than the writer can produce is refused.
	const std::string crafted = MakeImage("", std::string(65536, '\0'));
	EXPECT_FALSE(LoadImage(reader, crafted));
	EXPECT_EQ(log.Take(), std::vector<std::string>{"error|String dictionary too large to load"});
	EXPECT_TRUE(LoadImage(reader, MakeImage("", std::string(65535, '\0'))));
}

TEST(BinaryDocument, StringValueHittingTheLimitLeavesNoTraceOfItsElement) {
	RecordedLog log;
	BinaryDocumentWriter writer;
	char name[16];
	for (int i = 0; i < 65534; ++i) {
		std::snprintf(name, sizeof(name), "n%d", i);
		ASSERT_TRUE(writer.WriteInt(name, i));
	}
	const std::string before = Image(writer);
	// The name takes the last place; the value finds the dictionary full.
	EXPECT_FALSE(writer.WriteString("fresh name", string("fresh value")));
	EXPECT_EQ(log.Take(), std::vector<std::string>{"error|String dictionary overflow"});
	EXPECT_EQ(Image(writer), before);
	EXPECT_EQ(writer.GetDictionarySize(), 65534u);
	// The place the failed element took back is usable, and lookups still find earlier names.
	EXPECT_TRUE(writer.WriteString("n5", string("last")));
	BinaryDocumentReader reader;
	ASSERT_TRUE(LoadImage(reader, Image(writer)));
	int value = 0;
	EXPECT_TRUE(reader.ReadInt("n5", value));
	EXPECT_EQ(value, 5);
	string text;
	EXPECT_FALSE(reader.ReadString("fresh name", text));
	EXPECT_EQ(writer.GetDictionarySize(), 65535u);
}

TEST(BinaryDocument, BlobTooLargeForTheImageLeavesNoTrace) {
	BinaryDocumentWriter writer;
	writer.WriteInt("kept", 1);
	const std::string before = Image(writer);
	const char byte = 0;
	// Neither size fits the 32-bit lengths of the image; the bytes are never read.
	EXPECT_FALSE(writer.WriteBytes("huge", &byte, uint64_t(UINT32_MAX) + 1));
	EXPECT_FALSE(writer.WriteBytes("huge", &byte, UINT32_MAX));
	EXPECT_EQ(Image(writer), before);
	EXPECT_EQ(writer.GetDictionarySize(), 1u);
}

// A document with every kind of element, nested scopes and a blob, for the corruption tests.
std::string RichImage() {
	BinaryDocumentWriter writer;
	writer.WriteInt("i", -1);
	writer.EnterScope("a");
	writer.WriteString("s", string("text"));
	writer.EnterScope("b");
	writer.WriteFloat("f", 2.5f);
	BinaryBlob blob;
	blob.WriteInt(0x01020304);
	writer.WriteBinaryBlob("blob", blob);
	writer.ExitScope();
	writer.WriteBool("t", true);
	writer.ExitScope();
	writer.EnterScope("c");
	writer.WriteUnsignedInt("u", 3);
	writer.ExitScope();
	return Image(writer);
}

const std::vector<const char *> rich_names = {"i", "s", "f", "blob", "t", "u", "a", "b", "c", ""};

TEST(BinaryDocument, TruncatedImagesAreRefusedOrReadSafely) {
	const std::string image = RichImage();
	BinaryDocumentReader reader;
	ASSERT_TRUE(LoadImage(reader, image));
	EXPECT_EQ(test::WalkWholeDocument(reader, rich_names), 3u);
	uint32_t body_length = 0;
	std::memcpy(&body_length, image.data() + 4, 4);
	for (size_t length = 0; length < image.size(); ++length) {
		SCOPED_TRACE(length);
		bool loaded = LoadImage(reader, image.substr(0, length));
		// Cut inside the header or the body: nothing can be right.
		if (length < 8 + body_length) {
			EXPECT_FALSE(loaded);
		}
		test::WalkWholeDocument(reader, rich_names);
	}
}

TEST(BinaryDocument, CorruptedBytesNeverLeadOutsideTheImage) {
	const std::string image = RichImage();
	BinaryDocumentReader reader;
	BinaryBlob blob;
	for (size_t at = 0; at < image.size(); ++at) {
		for (unsigned char byte : {0x00, 0x01, 0x06, 0x7F, 0x80, 0xFF}) {
			std::string corrupt = image;
			corrupt[at] = char(byte);
			if (LoadImage(reader, corrupt)) {
				test::WalkWholeDocument(reader, rich_names);
				reader.ReadBinaryBlob("blob", blob);
				blob.Reset();
			}
		}
	}
}

TEST(BinaryDocument, MalformedImagesAreRefused) {
	const std::string dictionary("x\0", 2);
	struct Case {
		const char *what;
		std::string image;
	} cases[] = {
	    {"empty", ""},
	    {"shorter than the header", std::string("NBIN\0\0\0", 7)},
	    {"wrong magic", std::string("NBIX\0\0\0\0", 8)},
	    {"body past the end", "NBIN" + Le32(100) + dictionary},
	    {"body length near 4 GiB", "NBIN" + Le32(0xFFFFFFFFu) + dictionary},
	    {"dictionary without final 0", MakeImage("", "x")},
	    {"elements without dictionary", MakeImage(Le16(0) + Kind(2) + Le32(1), "")},
	    {"element head cut", MakeImage(Le16(0), dictionary)},
	    {"int payload cut", MakeImage(Le16(0) + Kind(2) + "\x01\x02", dictionary)},
	    {"scope size cut", MakeImage(Le16(0) + Kind(0) + "\x01", dictionary)},
	    {"scope past the body", MakeImage(Le16(0) + Kind(0) + Le32(1), dictionary)},
	    {"scope size near 4 GiB", MakeImage(Le16(0) + Kind(0) + Le32(0xFFFFFFF0u), dictionary)},
	    {"scope not covering whole elements",
	     MakeImage(Le16(0) + Kind(0) + Le32(4) + Le16(0) + Kind(2) + Le32(1), dictionary)},
	    {"blob past the body", MakeImage(Le16(0) + Kind(6) + Le32(3) + "ab", dictionary)},
	    {"blob length near 4 GiB", MakeImage(Le16(0) + Kind(6) + Le32(0xFFFFFFFFu), dictionary)},
	};
	for (const Case &c : cases) {
		BinaryDocumentReader reader;
		EXPECT_FALSE(LoadImage(reader, c.image)) << c.what;
		EXPECT_FALSE(reader.EnterFirstChild()) << c.what;
	}
}

TEST(BinaryDocument, DeeplyNestedScopesLoadWithoutExhaustingTheStack) {
	const int depth = 200000;
	std::string body;
	for (int level = 0; level < depth; ++level)
		body += Le16(0) + std::string(1, '\0') + Le32(uint32_t(7 * (depth - 1 - level)));
	BinaryDocumentReader reader;
	ASSERT_TRUE(LoadImage(reader, MakeImage(body, std::string("x\0", 2))));
	EXPECT_EQ(test::WalkWholeDocument(reader, {"x"}), size_t(depth));
}

TEST(BinaryDocument, SerializedObjectHoldsAnImageAndSavesItsBytes) {
	MemoryFiles files;
	BinaryDocumentWriter writer;
	WriteSizeAndSlot(writer);
	SerializedObject object;
	EXPECT_EQ(object.GetSize(), 0u);
	ASSERT_TRUE(writer.Save(object));
	EXPECT_EQ(object.GetSize(), 42u);
	ASSERT_TRUE(object.Save("scene.bin"));
	EXPECT_EQ(files.Get("scene.bin"), std::string(worked_example, 42));
	object.SetCursor(5); // the reader takes the whole image, wherever the cursor stands
	BinaryDocumentReader reader;
	ASSERT_TRUE(reader.Load(object));
	EXPECT_TRUE(reader.EnterScope("slot"));
}

} // namespace
} // namespace vx
