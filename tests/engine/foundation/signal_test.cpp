/*
 * Tests signals that call connected functions and object methods in the order of connection. Most
 * listeners append a line to a shared record, which the fixture clears before each test and the
 * test then compares with the expected calls. Other tests change the listener list from inside a
 * listener or from another thread, and check that a running emission keeps to the listeners it
 * started with. The remaining ones cover boolean results, storage size and argument copies.
 */
#include "engine/foundation/signal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> calls;

void First(int v) { calls.push_back("first " + std::to_string(v)); }
void Second(int v) { calls.push_back("second " + std::to_string(v)); }

struct Target {
	std::string name;
	void On(int v) { calls.push_back(name + " " + std::to_string(v)); }
};

class SignalTest : public ::testing::Test {
protected:
	void SetUp() override { calls.clear(); }
};

TEST_F(SignalTest, ListenersRunInConnectionOrderAndDuplicatesCount) {
	vx::Signal1<int> signal;
	Target t{"t"};
	signal.Connect(First);
	signal.Connect(&t, &Target::On);
	signal.Connect(First);
	signal.Connect(Second);
	EXPECT_EQ(signal.GetListenerCount(), 4u);

	signal.Emit(7);
	EXPECT_EQ(calls, (std::vector<std::string>{"first 7", "t 7", "first 7", "second 7"}));

	// One Disconnect removes both connections of First; a tag other than 0 removes nothing.
	signal.Disconnect(First, 1);
	EXPECT_EQ(signal.GetListenerCount(), 4u);
	signal.Disconnect(First);
	EXPECT_EQ(signal.GetListenerCount(), 2u);

	calls.clear();
	signal.Emit(1);
	EXPECT_EQ(calls, (std::vector<std::string>{"t 1", "second 1"}));
}

TEST_F(SignalTest, DisconnectsTouchOnlyTheirOwnListenerKind) {
	vx::Signal1<int> signal;
	Target a{"a"}, b{"b"};
	signal.Connect(&a, &Target::On);
	signal.Connect(First);
	signal.Connect(&b, &Target::On);
	signal.Connect(&a, &Target::On);

	// Removes both connections of a, and leaves b although it uses the same method.
	signal.DisconnectInstance(&a);
	EXPECT_EQ(signal.GetListenerCount(), 2u);
	signal.DisconnectInstance(reinterpret_cast<void *>(&First)); // not an instance of any listener
	signal.Disconnect(Second);
	EXPECT_EQ(signal.GetListenerCount(), 2u);
	signal.Emit(3);
	EXPECT_EQ(calls, (std::vector<std::string>{"first 3", "b 3"}));

	signal.DisconnectAll();
	EXPECT_EQ(signal.GetListenerCount(), 0u);
	// The storage is given up as well, not just emptied.
	EXPECT_EQ(signal.listeners.capacity(), 0u);
	signal.Emit(4); // nothing left to call
	EXPECT_EQ(calls.size(), 2u);
}

// Listeners that change the signal while it is being emitted.
vx::Signal0<> *reentrant = nullptr;
// Counted apart, to tell which of the two listeners an emission called.
int self_calls = 0, late_calls = 0;
void Late() { ++late_calls; }
// Swaps itself for Late in the middle of an emission. It reaches the signal through the global
// pointer, which the test must set before it emits.
void SelfRemoving() {
	++self_calls;
	reentrant->Disconnect(SelfRemoving);
	reentrant->Connect(Late);
}

TEST_F(SignalTest, ChangesDuringEmissionApplyToTheNextOne) {
	vx::Signal0<> signal;
	reentrant = &signal;
	self_calls = late_calls = 0;
	signal.Connect(SelfRemoving);

	signal.Emit();
	EXPECT_EQ(self_calls, 1);
	EXPECT_EQ(late_calls, 0); // connected during the emission: not called by it
	EXPECT_EQ(signal.GetListenerCount(), 1u);

	signal.Emit();
	EXPECT_EQ(self_calls, 1);
	// The second emission uses the changed list, where only Late is left.
	EXPECT_EQ(late_calls, 1);
	reentrant = nullptr;
}

// A listener disconnected during an emission lives until the emission ends.
vx::Signal0<> *owner = nullptr;
void DropAll() { owner->DisconnectAll(); }

// Counts its living instances and notes that count when invoked. An invoked_alive of 1 means it
// was called while alive, and -1 that it was never called. The matching methods can give fixed
// answers because DropAll removes listeners without looking for a particular one.
struct Probe : vx::signal_base<void>::IListener {
	static inline int alive = 0, invoked_alive = -1;
	Probe() { ++alive; }
	~Probe() override { --alive; }
	void Invoke() override { invoked_alive = alive; }
	int32_t GetTag() const override { return 0; }
	bool IsSameInstance(const void *) const override { return false; }
	bool IsSameFunction(void (*)()) const override { return false; }
};

TEST_F(SignalTest, ListenerRemovedDuringEmissionDiesWhenItEnds) {
	vx::Signal0<> signal;
	owner = &signal;
	signal.Connect(DropAll);
	// Put straight into the list so that the listener object itself can be watched. The test never
	// deletes it: its end must come from the signal letting go of it.
	signal.listeners.push_back(new Probe); // after DropAll in the list
	ASSERT_EQ(Probe::alive, 1);

	signal.Emit();
	EXPECT_EQ(Probe::invoked_alive, 1); // still called by the emission that removed it
	EXPECT_EQ(Probe::alive, 0);         // and released when it ended
	owner = nullptr;
}

bool Claim() {
	calls.emplace_back("claim");
	return true;
}

TEST_F(SignalTest, BoolSignalAnswersWhetherAnyListenerClaimed) {
	vx::Signal0<bool> signal;
	// Without listeners there is no one to claim, so the answer is false.
	EXPECT_FALSE(signal.Emit());

	// The plus turns the lambda into a plain function pointer, like the free functions connected
	// elsewhere.
	auto refuse = +[]() {
		calls.emplace_back("refuse");
		return false;
	};
	signal.Connect(refuse);
	signal.Connect(Claim);
	signal.Connect(refuse);
	EXPECT_TRUE(signal.Emit());
	// The last refuse runs although Claim has already answered true: a claim neither ends the
	// emission nor is overwritten by a later false.
	EXPECT_EQ(calls, (std::vector<std::string>{"refuse", "claim", "refuse"}));

	signal.Disconnect(Claim);
	EXPECT_FALSE(signal.Emit());
}

void Nothing(int) {}

TEST_F(SignalTest, RemovalShrinksAMostlyEmptyList) {
	vx::Signal1<int> signal;
	Target keep{"keep"};
	for (int i = 0; i < 39; ++i)
		signal.Connect(Nothing);
	signal.Connect(&keep, &Target::On);
	// The 39 connections and the one of keep make 40 listeners, held in room for 64.
	EXPECT_EQ(signal.listeners.capacity(), 64u);

	signal.Disconnect(Nothing);
	EXPECT_EQ(signal.GetListenerCount(), 1u);
	// One Disconnect removed 39 of the 40, and the storage must shrink with them while the
	// remaining listener stays callable.
	EXPECT_LT(signal.listeners.capacity(), 8u);
	signal.Emit(5);
	EXPECT_EQ(calls, (std::vector<std::string>{"keep 5"}));
}

struct Payload {
	static inline int copies = 0;
	Payload() = default;
	// Declaring this suppresses the implicit move constructor, so passing a temporary on is
	// counted as a copy too.
	Payload(const Payload &) { ++copies; }
};
void TakeByValue(Payload) {}
void TakeByReference(const Payload &) {}

TEST_F(SignalTest, ByValueArgumentsAreCopiedPerListener) {
	vx::Signal1<Payload> by_value;
	vx::Signal1<const Payload &> by_reference;
	for (int i = 0; i < 3; ++i) {
		by_value.Connect(TakeByValue);
		by_reference.Connect(TakeByReference);
	}
	Payload p;
	Payload::copies = 0;
	by_reference.Emit(p);
	EXPECT_EQ(Payload::copies, 0);
	by_value.Emit(p);
	// At least one copy for each of the three listeners; the way through Emit may add more.
	EXPECT_GE(Payload::copies, 3);
}

std::atomic<int> concurrent_calls{0};
void CountCall(int) { concurrent_calls.fetch_add(1); }

TEST_F(SignalTest, EmitsAndConnectionsFromSeveralThreads) {
	vx::Signal1<int> signal;
	signal.Connect(CountCall);
	concurrent_calls = 0;
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; ++t)
		threads.emplace_back([&signal, t] {
			for (int i = 0; i < 500; ++i) {
				signal.Emit(i);
				// One thread keeps changing the list while all four emit. Each Connect is paired
				// with a Disconnect, so only CountCall is left at the end.
				if (t == 0) {
					signal.Connect(Nothing);
					signal.Disconnect(Nothing);
				}
			}
		});
	for (auto &thread : threads)
		thread.join();
	// CountCall stays connected throughout, so 4 threads with 500 emissions each must reach it
	// exactly 2000 times, whatever happens to the other listener.
	EXPECT_EQ(concurrent_calls.load(), 2000);
	EXPECT_EQ(signal.GetListenerCount(), 1u);
}

} // namespace
