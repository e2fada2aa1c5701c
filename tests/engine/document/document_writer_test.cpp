/*
 * Tests what the writer interface adds on top of a concrete writer, and the guard that closes a
 * scope when it is destroyed. PickyWriter refuses one scope name to force a failure partway, and
 * counts successful exits to show how much was undone. Results are checked on the writer's tree
 * and current scope directly, without a reader.
 */
#include "engine/document/document_writer.h"

#include "engine/document/document_scope_guard.h"
#include "tests/engine/document/memory_document.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::MemoryDocumentWriter;
using test::MemoryValue;

// Refuses to open scopes of one name, and counts the scopes it closes.
class PickyWriter : public MemoryDocumentWriter {
public:
	std::string refused = "bad";
	mutable int exits = 0;
	bool EnterScope(const char *name) override {
		// The check comes before the base call, so a refused name adds nothing to the tree.
		if (refused == name)
			return false;
		return MemoryDocumentWriter::EnterScope(name);
	}
	bool ExitScope() const override {
		bool left = MemoryDocumentWriter::ExitScope();
		// Adds 1 only when a scope was really left; a failed exit at the root does not count.
		exits += left;
		return left;
	}
};

TEST(DocumentWriter, NarrowWritesWidenToTheStoredKinds) {
	MemoryDocumentWriter writer;
	EXPECT_TRUE(writer.WriteByte("b", -1));
	EXPECT_TRUE(writer.WriteUnsignedByte("ub", 255));
	EXPECT_TRUE(writer.WriteShort("s", -32768));
	EXPECT_TRUE(writer.WriteUnsignedShort("us", 65535));
	// Comparing variants also compares the kind held, so 255u would not equal a stored int 255.
	EXPECT_EQ(*writer.root.Find("b"), MemoryValue(-1));
	EXPECT_EQ(*writer.root.Find("ub"), MemoryValue(255u));
	EXPECT_EQ(*writer.root.Find("s"), MemoryValue(-32768));
	EXPECT_EQ(*writer.root.Find("us"), MemoryValue(65535u));

	writer.refuse_values = true;
	EXPECT_FALSE(writer.WriteByte("b2", 1));
	EXPECT_FALSE(writer.WriteUnsignedShort("us2", 1));
}

TEST(DocumentWriter, BaseHasNoBinarySupport) {
	MemoryDocumentWriter writer;
	EXPECT_FALSE(writer.HasBinarySupport());
}

TEST(DocumentWriter, EnterScopeMultipleBuildsThePathOrUndoesIt) {
	PickyWriter writer;
	EXPECT_TRUE(writer.EnterScopeMultiple("a/b/"));
	EXPECT_EQ(writer.Current().name, "b");
	EXPECT_TRUE(writer.ExitScopeMultiple(2));
	EXPECT_FALSE(writer.ExitScope());

	writer.exits = 0;
	EXPECT_FALSE(writer.EnterScopeMultiple("x/y/bad/z"));
	EXPECT_EQ(&writer.Current(), &writer.root);
	// "x" and "y" were opened before "bad" was refused, so exactly two exits lead back to the
	// root.
	EXPECT_EQ(writer.exits, 2);

	EXPECT_TRUE(writer.EnterScopeMultiple(""));
	EXPECT_EQ(&writer.Current(), &writer.root);
	// Two slashes give two unnamed scopes, one inside the other; nothing follows the last slash,
	// so there is no third.
	EXPECT_TRUE(writer.EnterScopeMultiple("//"));
	EXPECT_EQ(writer.Current().name, "");
	EXPECT_EQ(writer.Current().parent->name, "");
}

TEST(DocumentWriter, ExitScopeMultipleStopsAtTheFirstFailure) {
	PickyWriter writer;
	EXPECT_TRUE(writer.ExitScopeMultiple(0));
	ASSERT_TRUE(writer.EnterScopeMultiple("a/b"));
	EXPECT_FALSE(writer.ExitScopeMultiple(5));
	EXPECT_EQ(writer.exits, 2);
}

TEST(DocumentScopeGuard, ClosesExactlyTheScopeItOpened) {
	PickyWriter writer;
	{
		DocumentScopeGuard guard(writer);
		EXPECT_FALSE(guard.IsActive());
		EXPECT_TRUE(guard.EnterScope("a"));
		EXPECT_TRUE(guard.IsActive());
		writer.WriteInt("v", 1);
	}
	EXPECT_EQ(writer.exits, 1);
	EXPECT_EQ(&writer.Current(), &writer.root);
	EXPECT_EQ(writer.root.children[0]->Find("v") != nullptr, true);

	ASSERT_TRUE(writer.EnterScope("outer"));
	{
		DocumentScopeGuard guard(writer);
		EXPECT_FALSE(guard.EnterScope("bad"));
		EXPECT_FALSE(guard.IsActive());
	}
	EXPECT_EQ(writer.exits, 1) << "a refused scope must not close the caller's scope";
	EXPECT_EQ(writer.Current().name, "outer");

	{
		DocumentScopeGuard guard(writer);
		ASSERT_TRUE(guard.EnterScope("inner"));
		// Leaving early makes the guard inactive, so neither the second call nor the destructor
		// closes "outer". The count therefore rises only from 1 to 2.
		EXPECT_TRUE(guard.ExitScope());
		EXPECT_FALSE(guard.ExitScope());
	}
	EXPECT_EQ(writer.exits, 2);
	EXPECT_EQ(writer.Current().name, "outer");
}

} // namespace
} // namespace vx
