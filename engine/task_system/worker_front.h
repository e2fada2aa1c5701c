#pragma once

#include "engine/foundation/future.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/stored_call.h"
#include "engine/task_system/bound_calls.h"
#include "engine/task_system/task_system.h"

#include <cstdint>
#include <utility>

namespace vx {

// The call forms of an asynchronous front: each call on the target is queued, in call order, for
// the task worker the target is bound to, behind the calls of every other front bound to that
// worker. Without task workers, or when called on that worker, a call runs before the form
// returns. Every queued call holds the target until it has run.
//
// The target offers:
//   int GetTaskAffinity() const;          the worker its calls run on, as the task system names it
//   void EnterBoundWorker();              what it needs done on a thread before its calls run there
//   bound_calls::route &GetBoundRoute();  where its calls not yet run went
// and is held by a shared_ptr.
template <class Target> class worker_front {
public:
	// Runs f on the target's worker after the calls queued before; its result is the future's.
	template <class R, class F> static future<R> Queue(const shared_ptr<Target> &target, F f) {
		future<R> result;
		if (!Append(target, [&] { return new queued_call<R, F>(target, std::move(f), result); }))
			detail::complete_with(result, f);
		return result;
	}
	// The form without a result, which keeps no future.
	template <class F> static void Post(const shared_ptr<Target> &target, F f) {
		if (!Append(target, [&] { return new posted_call<F>(target, std::move(f)); }))
			f();
	}

private:
	template <class R, class F> class queued_call final : public bound_calls::call {
	public:
		queued_call(const shared_ptr<Target> &target, F f, const future<R> &result)
		    : target(target), f(std::move(f)), result(result) {}
		int GetAffinity() const override { return target->GetTaskAffinity(); }
		void Run() override {
			target->EnterBoundWorker();
			detail::complete_with(result, f);
		}

	private:
		shared_ptr<Target> target;
		F f;
		future<R> result;
	};

	template <class F> class posted_call final : public bound_calls::call {
	public:
		posted_call(const shared_ptr<Target> &target, F f) : target(target), f(std::move(f)) {}
		int GetAffinity() const override { return target->GetTaskAffinity(); }
		void Run() override {
			target->EnterBoundWorker();
			f();
		}

	private:
		shared_ptr<Target> target;
		F f;
	};

	// Queues the call that make builds on the target's worker; false, with the target entered
	// here, when the call is to run at once on this thread instead.
	template <class MakeCall> static bool Append(const shared_ptr<Target> &target, MakeCall make) {
		task_system *tasks = GetTaskSystem();
		const int affinity = target->GetTaskAffinity();
		if (!tasks || bound_calls::RunsAtOnce(*tasks, affinity)) {
			target->EnterBoundWorker();
			return false;
		}
		bound_calls::Append(*tasks, make(), target->GetBoundRoute(), affinity);
		return true;
	}
};

} // namespace vx
