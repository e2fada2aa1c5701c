/*
 * Exercises calls that are packed with their arguments now and run later, mostly through gtest
 * cases that build a call, disturb its inputs, run it and look at what arrived. The target's
 * members record or return what they were given, so a stale or dangling argument shows up as a
 * wrong value. Results travel through a future that the call fills in Run, and destruction
 * counters show how long the call keeps shared objects alive.
 */
#include "engine/foundation/stored_call.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Reports its own destruction through an int owned by the test, which can still be read once the
// object is gone. That int has to outlive the object.
class counted : public vx::shared_object {
public:
	explicit counted(int *deleted) : deleted(deleted) {}
	~counted() override { ++*deleted; }
	int value = 0;
	int *deleted;
};

// Sixteen consecutive values, so a result that was only partly stored would show in the element
// checks.
struct record {
	float m[16];
};

class target {
public:
	std::string seen;
	int last = 0;

	void take_text(const char *text) { seen = text; }
	int take_ref(const int &value) { return last = value * 2; }
	// Reads through the pointer, so the object must still exist when the stored call runs.
	bool take_object(counted *object) { return object->get_refcount() > 0; }
	record make_record(float base) {
		record r;
		for (int i = 0; i < 16; ++i)
			r.m[i] = base + float(i);
		return r;
	}
	int sum3(int a, int b, int c) const { return a + b + c; }
	void clear() { last = 0; }
};

TEST(StoredCall, TextArgumentIsCopied) {
	target t;
	char buffer[16];
	std::strcpy(buffer, "first");
	vx::shared_ptr<vx::stored_call> call(
	    new vx::member_call1<void, target, const char *>(&t, &target::take_text, buffer));
	// The change falls between construction and Run. A call that kept only the pointer would
	// deliver "changed".
	std::strcpy(buffer, "changed");
	call->Run();
	EXPECT_EQ(t.seen, "first");
}

TEST(StoredCall, EmptyTextArrivesAsEmptyText) {
	target t;
	t.seen = "x";
	vx::shared_ptr<vx::stored_call> call(new vx::member_call1<void, target, const char *>(&t, &target::take_text, ""));
	call->Run();
	EXPECT_EQ(t.seen, "");
}

TEST(StoredCall, ReferenceArgumentIsStoredByValueAndResultFillsTheFuture) {
	target t;
	int value = 21;
	auto *call = new vx::member_call1<int, target, const int &>(&t, &target::take_ref, value);
	// This copy is taken before Run and still becomes ready, so copies of a future share one
	// state.
	vx::future<int> result = call->future;
	// A stored reference would now yield 0; the stored value yields 21 * 2 = 42.
	value = 0;
	vx::shared_ptr<vx::stored_call> hold(call);
	EXPECT_FALSE(result.is_ready());
	hold->Run();
	ASSERT_TRUE(result.is_ready());
	EXPECT_EQ(result.get(), 42);
}

TEST(StoredCall, SharedObjectArgumentLivesAsLongAsTheCall) {
	target t;
	int deleted = 0;
	vx::shared_ptr<counted> object(new counted(&deleted));
	// Declared outside the block so that the result can be read after the call itself is
	// destroyed.
	vx::future<bool> alive(nullptr);
	{
		vx::shared_ptr<vx::stored_call> call(
		    new vx::member_call1<bool, target, counted *>(&t, &target::take_object, object.get()));
		// The cast must name the call's own result type, here bool, because the base interface
		// does not carry it.
		alive = *static_cast<vx::future<bool> *>(call->GetState());
		EXPECT_EQ(object->get_refcount(), 2);
		// From 2 references down to 1: the call now holds the last one, and the object dies with
		// it at the end of the block.
		object.reset();
		EXPECT_EQ(deleted, 0);
		call->Run();
		EXPECT_EQ(deleted, 0);
	}
	EXPECT_EQ(deleted, 1);
	EXPECT_TRUE(alive.get());
}

class countdown : public vx::shared_object {
public:
	explicit countdown(int *deleted) : deleted(deleted) {}
	~countdown() override { ++*deleted; }
	void tick() { ++ticks; }
	int ticks = 0;
	int *deleted;
};

TEST(StoredCall, SharedInstanceCallKeepsItsTargetAlive) {
	int deleted = 0;
	auto *object = new countdown(&deleted);
	vx::shared_ptr<vx::stored_call> call(
	    new vx::shared_instance_member_call0<void, countdown>(object, &countdown::tick));
	call->Run();
	// The raw pointer is valid only while the call exists, so ticks has to be read before the
	// reset below.
	EXPECT_EQ(object->ticks, 1);
	EXPECT_EQ(deleted, 0);
	call.reset();
	EXPECT_EQ(deleted, 1);
}

TEST(StoredCall, DroppedFutureCopyStillCompletesTheCallsOwnFuture) {
	target t;
	// The 5 is a temporary that is gone after this statement, yet Run still computes 5 * 2 = 10
	// from the stored value.
	vx::shared_ptr<vx::stored_call_rval<int>> call(
	    new vx::member_call1<int, target, const int &>(&t, &target::take_ref, 5));
	call->Run();
	EXPECT_EQ(t.last, 10);
	EXPECT_TRUE(call->future.is_ready());
}

TEST(StoredCall, RecordResultIsWholeOnceReady) {
	target t;
	vx::shared_ptr<vx::stored_call_rval<record>> call(
	    new vx::member_call1<record, target, float>(&t, &target::make_record, 1.0f));
	vx::future<record> result = call->future;
	call->Run();
	const record &r = result.get();
	for (int i = 0; i < 16; ++i)
		EXPECT_EQ(r.m[i], 1.0f + float(i));
}

int multiply(int a, int b) { return a * b; }
void count_text(const char *text, int *length) { *length = int(std::strlen(text)); }

TEST(StoredCall, StaticAndConstForms) {
	vx::shared_ptr<vx::stored_call_rval<int>> product(new vx::static_call2<int, int, int>(&multiply, 6, 7));
	product->Run();
	EXPECT_EQ(product->future.get(), 42);

	int length = 0;
	// The int pointer is passed on as it is, so the result lands in the local length, which must
	// outlive Run.
	vx::shared_ptr<vx::stored_call_rval<void>> measure(
	    new vx::static_call2<void, const char *, int *>(&count_text, "four", &length));
	measure->Run();
	EXPECT_EQ(length, 4);
	EXPECT_TRUE(measure->future.is_ready());

	const target t;
	// A const instance needs a const pointer and a const member signature, so the general template
	// is spelled out here.
	vx::shared_ptr<vx::stored_call_rval<int>> sum(
	    new vx::basic_member_call<int, const target *, int (target::*)(int, int, int) const,
	                              vx::type_list<int, int, int>, vx::type_list<int, int, int>>(&t, &target::sum3, 1, 2,
	                                                                                          3));
	sum->Run();
	EXPECT_EQ(sum->future.get(), 6);
}

} // namespace
