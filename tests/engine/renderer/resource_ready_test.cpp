/*
 * Checks the loading state of renderer resources and the calls that wait for loading to end.
 * RunWhenResourceReady parks a call while its resource is not ready; SetReady or SetFailed then
 * runs the parked calls on the thread that made the change, in the order they came. Once loading
 * has ended, a new call runs at once. The test calls write tags or counts, from which order,
 * thread and number of runs can be read.
 */
#include "engine/renderer/resource_ready.h"
#include "engine/renderer/shader.h"
#include "engine/renderer/texture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using vx::gpu::Resource;

// A stored call that records its tag and the thread it ran on.
struct Mark : vx::stored_call_rval<void> {
	Mark(std::vector<std::string> *log, std::string tag) : log(log), tag(std::move(tag)) {}
	void Run() override {
		log->push_back(tag);
		thread = std::this_thread::get_id();
		// The work is done above; the empty function only completes the future that belongs to
		// this call.
		vx::detail::complete_with(future, [] {});
	}
	// Borrowed and not locked: the vector must outlive the call, and tests read it only after the
	// running thread is joined.
	std::vector<std::string> *log;
	std::string tag;
	std::thread::id thread;
};

TEST(ResourceState, StartsNotReadyAndMovesAsTheTableSays) {
	vx::shared_ptr<vx::gpu::Texture> texture(new vx::gpu::Texture("t"));
	EXPECT_EQ(texture->GetWidth(), 0);
	EXPECT_EQ(texture->GetHeight(), 0);
	EXPECT_EQ(texture->format, vx::gpu::Texture::InvalidFormat);
	EXPECT_EQ(texture->aa, vx::gpu::Texture::NoAA);
	EXPECT_EQ(texture->GetNativeHandle(), 0u);
	EXPECT_FALSE(texture->IsReady());
	EXPECT_FALSE(texture->IsFailed());
	// The result tells whether the state changed: false here, true further down from both ready
	// and failed.
	EXPECT_FALSE(texture->SetNotReady()) << "already not ready";

	texture->SetFailed();
	// Ready only means that loading is over, so it holds after a failure too; IsFailed tells the
	// two endings apart.
	EXPECT_TRUE(texture->IsReady()) << "loading ended";
	EXPECT_TRUE(texture->IsFailed());
	texture->SetReady();
	EXPECT_FALSE(texture->IsFailed());
	EXPECT_TRUE(texture->SetNotReady());
	EXPECT_FALSE(texture->IsReady());
	texture->SetFailed();
	EXPECT_TRUE(texture->SetNotReady());
	EXPECT_EQ(texture->GetState(), Resource::NotReady);
}

TEST(ReadyRegistry, ParkedCallsRunInOrderOnTheThreadThatEndsTheLoading) {
	// Both endings must release the parked calls, so the whole test runs once for each.
	for (const bool fails : {false, true}) {
		vx::shared_ptr<vx::gpu::Shader> shader(new vx::gpu::Shader("s"));
		std::vector<std::string> log;
		std::vector<vx::shared_ptr<Mark>> marks;
		for (const char *tag : {"1", "2", "3"}) {
			marks.emplace_back(new Mark(&log, tag));
			vx::gpu::RunWhenResourceReady(shader, marks.back());
		}
		EXPECT_TRUE(log.empty());
		std::thread::id loader;
		// Joined on the spot, so the loader's writes to the log and the marks come before the
		// reads below.
		std::thread([&] {
			loader = std::this_thread::get_id();
			if (fails)
				shader->SetFailed();
			else
				shader->SetReady();
		}).join();
		EXPECT_EQ(log, (std::vector<std::string>{"1", "2", "3"}));
		for (const auto &m : marks) {
			EXPECT_EQ(m->thread, loader);
			// One reference is left, the one in marks; a higher count would mean the call is still
			// held after it ran.
			EXPECT_EQ(m->get_refcount(), 1) << "the registry let go";
		}
		// Ended: the next call runs before RunWhenResourceReady returns.
		vx::shared_ptr<Mark> late(new Mark(&log, "late"));
		vx::gpu::RunWhenResourceReady(shader, late);
		EXPECT_EQ(log.back(), "late");
		EXPECT_EQ(late->thread, std::this_thread::get_id());
	}
}

TEST(ReadyRegistry, NotReadyAgainKeepsOnlyTheCallsParkedAfterwards) {
	vx::shared_ptr<vx::gpu::Texture> texture(new vx::gpu::Texture("t"));
	std::vector<std::string> log;
	vx::gpu::RunWhenResourceReady(texture, new Mark(&log, "first"));
	texture->SetReady();
	// Starts a new loading. "first" has already run and must not be queued again with "second".
	texture->SetNotReady();
	vx::gpu::RunWhenResourceReady(texture, new Mark(&log, "second"));
	EXPECT_EQ(log, std::vector<std::string>{"first"});
	texture->SetReady();
	EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
	texture->SetReady();
	EXPECT_EQ(log.size(), 2u) << "nothing parked: nothing runs twice";
}

TEST(ReadyRegistry, ACallParkedWhileTheLoadingEndsRunsExactlyOnce) {
	// SetReady can land before, between or after the eight parkings; many rounds make the
	// different orders likely to occur.
	for (int round = 0; round < 200; ++round) {
		vx::shared_ptr<vx::gpu::Texture> texture(new vx::gpu::Texture("race"));
		// Atomic because parked calls run on this thread while calls made after SetReady run on
		// the parker.
		std::atomic<int> runs{0};
		struct Count : vx::stored_call_rval<void> {
			std::atomic<int> *runs;
			void Run() override { runs->fetch_add(1); }
		};
		std::thread parker([&] {
			for (int i = 0; i < 8; ++i) {
				auto *c = new Count;
				c->runs = &runs;
				vx::gpu::RunWhenResourceReady(texture, c);
			}
		});
		texture->SetReady();
		parker.join();
		// SetReady has returned and the parker has ended, so no call may still be waiting: fewer
		// than 8 is a lost call, more a repeated one.
		EXPECT_EQ(runs.load(), 8) << "round " << round;
	}
}

TEST(ReadyRegistry, ACallMayParkFurtherCalls) {
	vx::shared_ptr<vx::gpu::Texture> a(new vx::gpu::Texture("a")), b(new vx::gpu::Texture("b"));
	std::vector<std::string> log;
	struct Chain : vx::stored_call_rval<void> {
		vx::gpu::Texture *next;
		std::vector<std::string> *log;
		void Run() override {
			log->push_back("a done");
			// Parks a call from inside a running one, so ending the loading of a must allow this
			// re-entry without deadlock.
			vx::gpu::RunWhenResourceReady(next, new Mark(log, "b done"));
		}
	};
	auto *chain = new Chain;
	chain->next = b;
	chain->log = &log;
	vx::gpu::RunWhenResourceReady(a, chain);
	a->SetReady();
	EXPECT_EQ(log, std::vector<std::string>{"a done"});
	// A failed loading releases the chained call as well.
	b->SetFailed();
	EXPECT_EQ(log, (std::vector<std::string>{"a done", "b done"}));
}

} // namespace
