#include "engine/foundation/shared_object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Records its own end: how often delete_shared ran, the count it saw there, and the destruction.
struct Probe : vx::shared_object {
	struct Record {
		int delete_shared_calls = 0;
		int32_t count_in_delete_shared = 0;
		bool destroyed = false;
	};
	explicit Probe(Record *record) : record(record) {}
	~Probe() override { record->destroyed = true; }
	void delete_shared() override {
		record->delete_shared_calls++;
		record->count_in_delete_shared = get_refcount();
		vx::shared_object::delete_shared();
	}
	Record *record;
};

// Queues its deletion instead of deleting at once, as objects owned by a worker do.
struct Deferred : vx::shared_object {
	void delete_shared() override { queued.push_back(this); }
	static inline std::vector<Deferred *> queued;
};

// Holds the only reference to its child.
struct Chain : vx::shared_object {
	vx::shared_ptr<Chain> next;
};

TEST(SharedObject, LastReleaseRunsDeleteSharedOnceWithCountMinusOne) {
	Probe::Record record;
	Probe *object = new Probe(&record);
	EXPECT_EQ(object->get_refcount(), 0);
	{
		vx::shared_ptr<Probe> a(object);
		EXPECT_EQ(object->get_refcount(), 1);
		vx::shared_ptr<Probe> b = a;
		vx::shared_ptr<vx::shared_object> base = a;
		EXPECT_EQ(object->get_refcount(), 3);
		b.reset();
		base = nullptr;
		EXPECT_EQ(object->get_refcount(), 1);
		EXPECT_EQ(record.delete_shared_calls, 0);
	}
	EXPECT_EQ(record.delete_shared_calls, 1);
	EXPECT_EQ(record.count_in_delete_shared, -1);
	EXPECT_TRUE(record.destroyed);
}

TEST(SharedObject, AssigningTheHeldObjectLeavesTheCountAlone) {
	Probe::Record record;
	vx::shared_ptr<Probe> p(new Probe(&record));
	Probe *raw = p.get();
	p = raw;
	EXPECT_EQ(raw->get_refcount(), 1);
	vx::shared_ptr<Probe> &alias = p;
	p = alias;
	EXPECT_EQ(raw->get_refcount(), 1);
	vx::shared_ptr<Probe> other(raw);
	p = other;
	EXPECT_EQ(raw->get_refcount(), 2);
	p = std::move(other); // both held it: one reference goes
	EXPECT_EQ(raw->get_refcount(), 1);
	EXPECT_EQ(record.delete_shared_calls, 0);
}

TEST(SharedObject, AssignmentMovesBetweenObjects) {
	Probe::Record first, second;
	vx::shared_ptr<Probe> p(new Probe(&first));
	Probe *next = new Probe(&second);
	p = next;
	EXPECT_TRUE(first.destroyed);
	EXPECT_EQ(next->get_refcount(), 1);
	vx::shared_ptr<Probe> moved = std::move(p);
	EXPECT_FALSE(p);
	EXPECT_EQ(next->get_refcount(), 1);
	moved = nullptr;
	EXPECT_TRUE(second.destroyed);
}

// The old object may be the last owner of the new one: it must not die before the new one is held.
TEST(SharedObject, AssigningAnObjectOwnedByTheOldOneKeepsItAlive) {
	vx::shared_ptr<Chain> head(new Chain);
	head->next = new Chain;
	head->next->next = new Chain;
	Chain *second = head->next.get();
	head = head->next;
	ASSERT_EQ(head.get(), second);
	EXPECT_EQ(second->get_refcount(), 1);
	head = head->next.get();
	EXPECT_EQ(head->get_refcount(), 1);
}

TEST(SharedObject, OverriddenDeleteSharedDefersTheDeletion) {
	Deferred::queued.clear();
	{ vx::shared_ptr<Deferred> p(new Deferred); }
	ASSERT_EQ(Deferred::queued.size(), 1u);
	EXPECT_EQ(Deferred::queued[0]->get_refcount(), -1);
	delete Deferred::queued[0];
}

TEST(SharedObject, CopyingAnObjectDoesNotCopyItsOwners) {
	Probe::Record record;
	vx::shared_ptr<Probe> p(new Probe(&record));
	Probe copy(*p);
	EXPECT_EQ(copy.get_refcount(), 0);
}

TEST(WeakPtr, LocksWhileAliveAndEmptiesAfterTheLastRelease) {
	Probe::Record record;
	vx::shared_ptr<Probe> strong(new Probe(&record));
	vx::weak_ptr<Probe> weak = strong.get();
	vx::weak_ptr<Probe> copy = weak;
	{
		vx::shared_ptr<Probe> locked = weak.lock();
		ASSERT_EQ(locked.get(), strong.get());
		EXPECT_EQ(strong->get_refcount(), 2);
	}
	EXPECT_EQ(strong->get_refcount(), 1);
	strong.reset();
	EXPECT_TRUE(record.destroyed);
	// The block outlives the object; every later lock finds it dead. The sanitizer checks that the
	// last weak pointer frees it.
	EXPECT_FALSE(weak.lock());
	EXPECT_FALSE(copy.lock());
	weak = nullptr;
	EXPECT_FALSE(weak.lock());
	EXPECT_FALSE(copy.lock());
}

TEST(WeakPtr, ReassignmentFollowsTheNewObject) {
	Probe::Record first, second;
	vx::shared_ptr<Probe> a(new Probe(&first)), b(new Probe(&second));
	vx::weak_ptr<Probe> weak = a.get();
	weak = b.get();
	a.reset();
	EXPECT_EQ(weak.lock().get(), b.get());
	vx::weak_ptr<Probe> other = a.get(); // null: no block
	EXPECT_FALSE(other.lock());
	other = weak;
	b.reset();
	EXPECT_FALSE(other.lock());
}

TEST(WeakPtr, NeverSharedObjectLocksEmptyAndMayBeDeletedDirectly) {
	Probe::Record record;
	Probe *object = new Probe(&record);
	vx::weak_ptr<Probe> weak = object;
	EXPECT_FALSE(weak.lock());
	EXPECT_EQ(object->get_refcount(), 0);
	delete object;
	EXPECT_FALSE(weak.lock());
}

TEST(SharedObjectThreads, ConcurrentCopiesAndReleasesDeleteOnce) {
	Probe::Record record;
	Probe *object = new Probe(&record);
	{
		vx::shared_ptr<Probe> root(object);
		std::vector<std::thread> threads;
		for (int t = 0; t < 4; ++t)
			threads.emplace_back([&root] {
				for (int i = 0; i < 20000; ++i) {
					vx::shared_ptr<Probe> copy = root;
					vx::shared_ptr<Probe> again = copy;
				}
			});
		for (auto &thread : threads)
			thread.join();
		EXPECT_EQ(object->get_refcount(), 1);
	}
	EXPECT_EQ(record.delete_shared_calls, 1);
}

// A lock racing the last release either gets a live object or nothing.
TEST(SharedObjectThreads, LockRacingTheLastReleaseNeverRevivesTheObject) {
	struct Flagged : vx::shared_object {
		std::atomic<bool> *alive;
		explicit Flagged(std::atomic<bool> *alive) : alive(alive) { *alive = true; }
		~Flagged() override { *alive = false; }
	};
	int locked = 0, empty = 0;
	for (int round = 0; round < 2000; ++round) {
		std::atomic<bool> alive{false};
		vx::shared_ptr<Flagged> strong(new Flagged(&alive));
		vx::weak_ptr<Flagged> weak = strong.get();
		std::atomic<bool> go{false};
		std::thread releaser([&] {
			while (!go) {
			}
			strong.reset();
		});
		go = true;
		vx::shared_ptr<Flagged> got = weak.lock();
		if (got) {
			EXPECT_TRUE(alive.load());
			EXPECT_GE(got->get_refcount(), 1);
			++locked;
		} else
			++empty;
		releaser.join();
		got.reset();
		EXPECT_FALSE(alive.load());
	}
	EXPECT_EQ(locked + empty, 2000);
}

// Threads making the first weak reference at once share one block; the sanitizer reports a
// loser's block that was not freed.
TEST(SharedObjectThreads, RacingFirstWeakReferencesShareOneBlock) {
	for (int round = 0; round < 500; ++round) {
		Probe::Record record;
		vx::shared_ptr<Probe> strong(new Probe(&record));
		std::atomic<bool> go{false};
		vx::weak_ptr<Probe> weak[4];
		std::vector<std::thread> threads;
		for (auto &w : weak)
			threads.emplace_back([&go, &w, &strong] {
				while (!go) {
				}
				w = strong.get();
			});
		go = true;
		for (auto &thread : threads)
			thread.join();
		for (auto &w : weak)
			EXPECT_EQ(w.lock().get(), strong.get());
		strong.reset();
		for (auto &w : weak)
			EXPECT_FALSE(w.lock());
	}
}

} // namespace
