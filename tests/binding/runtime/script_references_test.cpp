// References a script takes by hand: it releases only its own, and never an object's last
// reference when the engine does not count references on it.
#include "binding/runtime/script_references.h"

#include "tests/binding/runtime/test_module.h"

#include <gtest/gtest.h>

namespace fixture {
namespace {

namespace vb = vx::binding;

class ScriptReferences : public ::testing::Test {
protected:
	void SetUp() override { L = luaL_newstate(); }
	void TearDown() override {
		if (L)
			lua_close(L);
	}
	lua_State *L = nullptr;
};

TEST_F(ScriptReferences, ReleaseOnlyWhatTheScriptTook) {
	vx::shared_ptr<Resource> owner(new Resource(1)); // the engine's reference
	EXPECT_FALSE(vb::RemoveScriptReference(L, *owner));
	vb::AddScriptReference(L, *owner);
	vb::AddScriptReference(L, *owner);
	EXPECT_EQ(owner->get_refcount(), 3);
	EXPECT_EQ(vb::ScriptReferenceCount(L, *owner), 2);
	EXPECT_TRUE(vb::RemoveScriptReference(L, *owner));
	EXPECT_TRUE(vb::RemoveScriptReference(L, *owner));
	EXPECT_FALSE(vb::RemoveScriptReference(L, *owner));
	EXPECT_EQ(owner->get_refcount(), 1);

	// Another state's references are its own.
	lua_State *other = luaL_newstate();
	vb::AddScriptReference(other, *owner);
	EXPECT_FALSE(vb::RemoveScriptReference(L, *owner));
	lua_close(other); // releases what it still held
	EXPECT_EQ(owner->get_refcount(), 1);
}

TEST_F(ScriptReferences, ClosingTheStateReleasesTheRestAndMayDestroy) {
	int before = resources_alive;
	auto *resource = new Resource(2);
	resource->add_ref(); // a box's reference, dropped below
	vb::AddScriptReference(L, *resource);
	resource->remove_ref();
	EXPECT_EQ(resources_alive, before + 1); // kept alive by the script alone
	lua_close(L);
	L = nullptr;
	EXPECT_EQ(resources_alive, before);
}

TEST_F(ScriptReferences, AnUncountedObjectKeepsItsLastReference) {
	Resource engine_owned(3); // owned by other means: nobody counts references on it
	for (int round = 0; round < 3; ++round) {
		vb::AddScriptReference(L, engine_owned);
		EXPECT_TRUE(vb::RemoveScriptReference(L, engine_owned));
		EXPECT_FALSE(vb::RemoveScriptReference(L, engine_owned));
		EXPECT_GE(engine_owned.get_refcount(), 1) << "round " << round;
	}
	vb::AddScriptReference(L, engine_owned);
	lua_close(L); // must not delete the object, which lives on the stack
	L = nullptr;
	EXPECT_GE(engine_owned.get_refcount(), 1);
}

} // namespace
} // namespace fixture
