#include "engine/document/document_factory.h"
#include "engine/document/document_reader.h"
#include "engine/document/document_writer.h"

#include <gtest/gtest.h>

#include "tests/engine/document/document_test_support.h"

#include <cfloat>
#include <climits>
#include <memory>
#include <string>

// The same tree written and read back through a file in each of the three forms.
namespace vx {
namespace {

using test::MemoryFiles;

class DocumentForms : public ::testing::TestWithParam<const char *> {
protected:
	std::unique_ptr<IDocumentReader> WriteAndReload(void (*fill)(IDocumentWriter &)) {
		std::unique_ptr<IDocumentWriter> writer(NewDocumentWriter(string(GetParam()), DocumentFormatUnknown));
		fill(*writer);
		EXPECT_TRUE(writer->Save(GetParam()));
		return std::unique_ptr<IDocumentReader>(DocumentReaderFromPath(string(GetParam()), DocumentFormatUnknown));
	}
	MemoryFiles files;
};

void WriteTree(IDocumentWriter &writer) {
	writer.EnterScope("tree");
	writer.WriteInt("int_min", INT_MIN);
	writer.WriteInt("int_max", INT_MAX);
	writer.WriteUnsignedInt("uint_max", UINT_MAX);
	writer.WriteFloat("float", -1.0f / 3.0f);
	writer.WriteFloat("float_max", FLT_MAX);
	writer.WriteBool("yes", true);
	writer.WriteBool("no", false);
	writer.WriteString("text", string("<a href=\"x\">&amp;</a> \xc3\xa9"));
	writer.WriteString("empty", string());
	writer.WriteUnsignedInt("big_byte", 200);
	int index = 0;
	for (const char *name : {"slot", "value", "slot", "slot"}) {
		writer.EnterScope(name);
		writer.WriteInt("index", index++);
		writer.EnterScopeMultiple("inner/deeper");
		writer.WriteBool("leaf", true);
		writer.ExitScopeMultiple(2);
		writer.ExitScope();
	}
	writer.ExitScope();
}

TEST_P(DocumentForms, EveryKindOfValueComesBackUnchanged) {
	std::unique_ptr<IDocumentReader> reader = WriteAndReload(WriteTree);
	ASSERT_NE(reader, nullptr);
	ASSERT_TRUE(reader->EnterScope("tree"));
	int i = 0;
	unsigned int u = 0;
	float f = 0;
	bool b = false;
	string s;
	EXPECT_TRUE(reader->ReadInt("int_min", i) && i == INT_MIN);
	EXPECT_TRUE(reader->ReadInt("int_max", i) && i == INT_MAX);
	EXPECT_TRUE(reader->ReadUnsignedInt("uint_max", u) && u == UINT_MAX);
	EXPECT_TRUE(reader->ReadFloat("float", f) && f == -1.0f / 3.0f);
	EXPECT_TRUE(reader->ReadFloat("float_max", f) && f == FLT_MAX);
	EXPECT_TRUE(reader->ReadBool("yes", b) && b);
	EXPECT_TRUE(reader->ReadBool("no", b) && !b);
	ASSERT_TRUE(reader->ReadString("text", s));
	EXPECT_STREQ(s.c_str(), "<a href=\"x\">&amp;</a> \xc3\xa9");
	s = string("x");
	EXPECT_TRUE(reader->ReadString("empty", s) && s.empty());
	unsigned char small = 7;
	EXPECT_TRUE(reader->ReadUnsignedByte("big_byte", small) && small == 200);
	unsigned short wide = 7;
	EXPECT_TRUE(reader->ReadUnsignedShort("uint_max", wide) == false && wide == 7);
	EXPECT_FALSE(reader->ReadInt("absent", i));
}

TEST_P(DocumentForms, ScopesKeepTheirOrderAndWalksEndWhereTheyBegan) {
	std::unique_ptr<IDocumentReader> reader = WriteAndReload(WriteTree);
	ASSERT_NE(reader, nullptr);
	ASSERT_TRUE(reader->EnterScope("tree"));
	EXPECT_EQ(reader->GetChildCount(), 4u);
	EXPECT_EQ(reader->GetChildCount("slot"), 3u);
	EXPECT_EQ(reader->GetChildCount("nothing"), 0u);
	EXPECT_EQ(reader->GetScopeName(), "tree");

	ASSERT_TRUE(reader->EnterFirstChild());
	int expected = 0;
	do {
		int index = -1;
		EXPECT_TRUE(reader->ReadInt("index", index));
		EXPECT_EQ(index, expected++);
		ASSERT_TRUE(reader->EnterScopeMultiple("inner/deeper"));
		bool leaf = false;
		EXPECT_TRUE(reader->ReadBool("leaf", leaf));
		ASSERT_TRUE(reader->ExitScopeMultiple(2));
	} while (reader->EnterSibling());
	EXPECT_EQ(expected, 4);
	EXPECT_EQ(reader->GetScopeName(), "tree");

	// A missing last component leaves the reader where it started.
	EXPECT_FALSE(reader->EnterScopeMultiple("value/inner/missing"));
	EXPECT_EQ(reader->GetScopeName(), "tree");
	ASSERT_TRUE(reader->EnterScopeMultiple("value/inner/"));
	EXPECT_EQ(reader->GetScopeName(), "inner");
}

INSTANTIATE_TEST_SUITE_P(Files, DocumentForms, ::testing::Values("doc.xml", "doc.json", "doc.bin"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
	                         return std::string(info.param).substr(4);
                         });

} // namespace
} // namespace vx
