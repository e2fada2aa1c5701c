#include "engine/io/rewriter_driver.h"

#include "engine/io/memory_driver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using vx::io::Handle;
using vx::io::Memory;
using vx::io::Rewriter;
using HandleOwner = std::unique_ptr<Handle>;

std::string Text(const vx::string &s) { return s.text(); }

TEST(RewriterDriver, EveryPathPlaceholderBecomesTheRequestedPath) {
	struct Case {
		const char *pattern, *path, *rewritten;
	};
	const Case cases[] = {
	    {"data/%path%", "scene.xml", "data/scene.xml"},
	    {"a/%path%/%path%", "x", "a/x/x"},
	    {"fixed.txt", "x", "fixed.txt"},
	    {"data/%path%", "%path%", "data/%path%"}, // replaced once, not again inside the path
	    {"data/%path%", "", "data/"},
	};
	vx::shared_ptr<Memory> memory(new Memory);
	for (const Case &c : cases) {
		vx::shared_ptr<Rewriter> rewriter(new Rewriter(memory, c.pattern));
		EXPECT_EQ(Text(rewriter->Rewrite(c.path)), c.rewritten) << c.pattern << " with " << c.path;
	}
}

TEST(RewriterDriver, FileOperationsReachTheRewrittenPath) {
	vx::shared_ptr<Memory> memory(new Memory);
	ASSERT_TRUE(memory->FileSave("data/scene.xml", vx::ByteArray()));
	vx::shared_ptr<Rewriter> rewriter(new Rewriter(memory, "data/%path%"));

	HandleOwner handle(rewriter->Open("scene.xml"));
	ASSERT_NE(handle, nullptr);
	EXPECT_EQ(handle->GetDriver(), memory.get()); // the inner driver's own handle
	EXPECT_EQ(handle->Write("x", 1), 0u);
	handle.reset();
	EXPECT_EQ(rewriter->Open("data/scene.xml"), nullptr);
	EXPECT_TRUE(rewriter->FileExists("scene.xml"));
	EXPECT_EQ(rewriter->FileHash("scene.xml"), memory->FileHash("data/scene.xml"));

	ASSERT_TRUE(rewriter->FileSave("new.txt", vx::ByteArray()));
	EXPECT_TRUE(memory->FileExists("data/new.txt"));
	EXPECT_TRUE(rewriter->Delete("new.txt"));
	EXPECT_FALSE(memory->FileExists("data/new.txt"));

	EXPECT_EQ(rewriter->GetCaps(), memory->GetCaps());
	EXPECT_FALSE(rewriter->MkDir("d"));
	EXPECT_FALSE(rewriter->IsDir("d"));
	vx::vector<vx::io::DirEntry> entries;
	EXPECT_FALSE(rewriter->Dir("", "*", entries));
	EXPECT_EQ(Text(rewriter->MapToAbsolute("scene.xml")), "scene.xml");
	EXPECT_EQ(Text(rewriter->MapToRelative("scene.xml")), "scene.xml");
}

} // namespace

namespace {

// A handle is the driver's own when that driver opened it, or, for a rewriter, when the driver it
// rewrites for did (its handles are that driver's); a handle of any other driver is nobody else's.
TEST(RewriterDriver, OwnsTheHandlesOfTheDriverItRewritesFor) {
	vx::shared_ptr<Memory> memory(new Memory);
	vx::shared_ptr<Memory> other(new Memory);
	vx::shared_ptr<Rewriter> rewriter(new Rewriter(memory, "%path%"));
	vx::shared_ptr<Rewriter> twice(new Rewriter(rewriter, "%path%"));
	HandleOwner mine(twice->Open("f", vx::io::ModeWrite));
	HandleOwner theirs(other->Open("f", vx::io::ModeWrite));
	ASSERT_TRUE(mine && theirs);
	EXPECT_TRUE(memory->Owns(*mine));
	EXPECT_TRUE(rewriter->Owns(*mine));
	EXPECT_TRUE(twice->Owns(*mine));
	EXPECT_FALSE(other->Owns(*mine));
	EXPECT_FALSE(twice->Owns(*theirs));
	EXPECT_FALSE(memory->Owns(Handle(memory.get()))); // a bare handle names the driver, though no file
}

} // namespace
