/*
 * Checks a name-keyed cache of renderer resources through its public calls. Each test builds its
 * own cache, fills it with GetOrCreate and a factory, then reads the outcome from Find, GetAt and
 * the reference counts. The cache holds one reference to an entry and a shared_ptr in the test
 * adds another, which decides what a purge may drop. Tests that call Purge or Clear take the lock
 * from GetLock first and hold it across the call.
 */
#include "engine/renderer/resource_cache.h"
#include "engine/renderer/texture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using vx::gpu::Resource;
using vx::gpu::ResourceCache;

// No renderer exists here: a texture's last release deletes it at once.
Resource *NewTexture(const vx::string &name) { return new vx::gpu::Texture(name); }

TEST(ResourceCache, TheSameNameGivesTheSameObjectAndRunsTheFactoryOnce) {
	ResourceCache cache;
	int made = 0;
	auto factory = [&made](const vx::string &name) {
		++made;
		return NewTexture(name);
	};
	// Starts as true so that the check below shows GetOrCreate writing false, not merely leaving
	// the flag alone.
	bool existed = true;
	Resource *first = cache.GetOrCreate("a.png", existed, factory);
	EXPECT_FALSE(existed);
	Resource *second = cache.GetOrCreate("a.png", existed, factory);
	EXPECT_TRUE(existed);
	EXPECT_EQ(first, second);
	EXPECT_EQ(made, 1);
	EXPECT_EQ(first->get_refcount(), 1) << "the cache's reference only";
	EXPECT_EQ(cache.Find("a.png"), first);
	// Names must match exactly: case, a trailing space, a "./" prefix and the kind of slash all
	// make another key.
	for (const char *other : {"A.png", "a.png ", "./a.png", "a\\png", ""})
		EXPECT_EQ(cache.Find(other), nullptr) << "'" << other << "'";
}

TEST(ResourceCache, PurgeDropsWhatOnlyTheCacheHolds) {
	ResourceCache cache;
	bool existed;
	cache.GetOrCreate("a", existed, NewTexture);
	// The second reference makes "b" survive: the purge takes "a" and "c", whose count is the
	// cache's own 1, and returns 2.
	vx::shared_ptr<Resource> held(cache.GetOrCreate("b", existed, NewTexture));
	cache.GetOrCreate("c", existed, NewTexture);
	std::lock_guard<vx::critical_section> locked(cache.GetLock());
	EXPECT_EQ(cache.Purge(), 2u);
	ASSERT_EQ(cache.GetCount(), 1u);
	EXPECT_EQ(cache.GetAt(0), held.get());
	EXPECT_EQ(held->get_refcount(), 2);
	EXPECT_EQ(cache.Purge(), 0u);
}

// Lookups go through an index beside the list: a purge must leave it pointing at what is left,
// and an entry the factory named as another entry is found only once that one has gone.
TEST(ResourceCache, LookupsFollowPurgesAndEntriesOfOneName) {
	ResourceCache cache;
	bool existed;
	std::vector<vx::shared_ptr<Resource>> held;
	for (int i = 0; i < 40; ++i) {
		Resource *made = cache.GetOrCreate(vx::string(std::to_string(i).c_str()), existed, NewTexture);
		// Keeps the odd numbers only, so texture i sits in held[i / 2]: 7 lands in held[3].
		if (i % 2)
			held.emplace_back(made);
	}
	// Asked for as "twin", but the factory names the texture "7". The index goes by the resource's
	// own name, so this entry hides behind the earlier "7".
	vx::shared_ptr<Resource> twin(
	    cache.GetOrCreate("twin", existed, [](const vx::string &) { return NewTexture("7"); }));
	{
		std::lock_guard<vx::critical_section> locked(cache.GetLock());
		// The 20 even numbers go; the 20 odd ones and the twin stay.
		EXPECT_EQ(cache.Purge(), 20u);
	}
	for (int i = 0; i < 40; ++i) {
		Resource *found = cache.Find(vx::string(std::to_string(i).c_str()));
		if (i % 2 == 0)
			EXPECT_EQ(found, nullptr) << i;
		else if (i == 7)
			EXPECT_EQ(found, held[3].get()) << "the first entry of the name";
		else
			EXPECT_EQ(found, held[size_t(i / 2)].get()) << i;
	}
	Resource *again = cache.GetOrCreate("2", existed, NewTexture);
	EXPECT_FALSE(existed);
	EXPECT_EQ(cache.Find("2"), again);
	EXPECT_EQ(cache.GetAt(cache.GetCount() - 1), again) << "still in insertion order";
	// The first "7" goes: the twin of that name is found from then on.
	held[3].reset();
	{
		std::lock_guard<vx::critical_section> locked(cache.GetLock());
		// The two are the first "7", whose outside reference was just reset, and "2", which the
		// raw pointer again does not keep alive.
		EXPECT_EQ(cache.Purge(), 2u);
	}
	EXPECT_EQ(cache.Find("7"), twin.get());
	EXPECT_EQ(cache.Find("twin"), nullptr);
}

TEST(ResourceCache, StorageGrowsByDoublingAndHalvesAsItEmpties) {
	ResourceCache cache;
	bool existed;
	std::vector<uint32_t> capacities;
	for (int i = 0; i < 10; ++i) {
		cache.GetOrCreate(vx::string(std::to_string(i).c_str()), existed, NewTexture);
		capacities.push_back(cache.GetCapacity());
	}
	// Storage doubles when full: the third entry takes it from 2 to 4, the ninth from 8 to 16.
	EXPECT_EQ(capacities, (std::vector<uint32_t>{2, 2, 4, 4, 8, 8, 8, 8, 16, 16}));
	std::lock_guard<vx::critical_section> locked(cache.GetLock());
	EXPECT_EQ(cache.Purge(), 10u);
	EXPECT_EQ(cache.GetCount(), 0u);
	// Halved twice from 16, and not given up altogether although no entry is left.
	EXPECT_EQ(cache.GetCapacity(), 4u);
}

TEST(ResourceCache, ClearReleasesEveryEntry) {
	ResourceCache cache;
	bool existed;
	vx::shared_ptr<Resource> held(cache.GetOrCreate("kept", existed, NewTexture));
	cache.GetOrCreate("dropped", existed, NewTexture);
	{
		std::lock_guard<vx::critical_section> locked(cache.GetLock());
		cache.Clear();
	}
	EXPECT_EQ(cache.GetCount(), 0u);
	// Clear drops the cache's reference even for entries in use elsewhere; the object lives on
	// through held.
	EXPECT_EQ(held->get_refcount(), 1);
	EXPECT_EQ(cache.Find("kept"), nullptr);
}

TEST(ResourceCache, ThreadsAskingForOneNameShareOneObject) {
	ResourceCache cache;
	std::atomic<int> made{0};
	// Each thread writes only its own slot and the slots are read after the joins, so the vector
	// needs no lock.
	std::vector<Resource *> seen(8);
	std::vector<std::thread> threads;
	for (int t = 0; t < 8; ++t)
		threads.emplace_back([&, t] {
			bool existed;
			seen[t] = cache.GetOrCreate("shared", existed, [&made](const vx::string &name) {
				made.fetch_add(1);
				return NewTexture(name);
			});
		});
	for (std::thread &t : threads)
		t.join();
	EXPECT_EQ(made.load(), 1);
	for (Resource *r : seen)
		EXPECT_EQ(r, seen[0]);
	EXPECT_EQ(cache.GetCount(), 1u);
}

} // namespace
