#pragma once

#include "engine/foundation/future.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/stored_call.h"
#include "engine/task_system/bound_calls.h"
#include "engine/task_system/call_blocks.h"
#include "engine/task_system/task_system.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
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

	// The form without a result for a call that reads `bytes` of data made here: write(std::byte *)
	// fills them and f(const std::byte *) reads them where the call runs. A queued call keeps them
	// in its own block (one allocation per call, read ahead by the worker before the call's turn).
	// False, with nothing run, when the block cannot be allocated.
	template <class Write, class F>
	static bool PostWithData(const shared_ptr<Target> &target, size_t bytes, Write write, F f) {
		bool allocated = true;
		const bool queued = Append(target, [&]() -> bound_calls::call * {
			void *block = call_blocks::Allocate(posted_data_call<F>::DataOffset() + bytes);
			if (!block) {
				allocated = false;
				return nullptr;
			}
			auto *c = ::new (block) posted_data_call<F>(target, std::move(f), bytes);
			write(c->Data());
			return c;
		});
		if (queued || !allocated)
			return allocated;
		std::unique_ptr<std::byte, free_block> data(static_cast<std::byte *>(bytes ? std::malloc(bytes) : nullptr));
		if (bytes && !data)
			return false;
		write(data.get());
		f(static_cast<const std::byte *>(data.get()));
		return true;
	}

	// The parts of the forms above, for a front that builds its calls itself. Append queues the call
	// that make builds (none when make answers null) on the target's worker and answers true; false,
	// with make not called and the target entered here, when the call is to run at once on this
	// thread instead (the caller runs it).
	template <class MakeCall> static bool Append(const shared_ptr<Target> &target, MakeCall make) {
		return Append(*target, make);
	}
	template <class R, class F>
	static bound_calls::call *NewQueued(const shared_ptr<Target> &target, F f, const future<R> &result) {
		return new queued_call<R, F>(target, std::move(f), result);
	}
	template <class F> static bound_calls::call *NewPosted(const shared_ptr<Target> &target, F f) {
		return new posted_call<F>(target, std::move(f));
	}
	// A posted call that holds no reference of the target: its caller keeps the target alive until
	// the call has run, so that a front queuing many calls takes and drops none per call.
	template <class F> static bound_calls::call *NewPostedUnheld(Target &target, F f) {
		return new unheld_call<F>(target, std::move(f));
	}

private:
	struct free_block {
		void operator()(std::byte *p) const { std::free(p); }
	};

	template <class R, class F> class queued_call final : public bound_calls::call {
	public:
		queued_call(const shared_ptr<Target> &target, F f, const future<R> &result)
		    : call(Handler<queued_call>), target(target), f(std::move(f)), result(result) {}
		int Affinity() const { return target->GetTaskAffinity(); }
		void Invoke() {
			target->EnterBoundWorker();
			// Called in place: a copy would hold what f holds past the result's completion.
			detail::complete_with(result, [this] { return f(); });
		}

	private:
		shared_ptr<Target> target;
		F f;
		future<R> result;
	};

	template <class F> class posted_call final : public bound_calls::call {
	public:
		posted_call(const shared_ptr<Target> &target, F f)
		    : call(Handler<posted_call>), target(target), f(std::move(f)) {}
		int Affinity() const { return target->GetTaskAffinity(); }
		void Invoke() {
			target->EnterBoundWorker();
			f();
		}

	private:
		shared_ptr<Target> target;
		F f;
	};

	template <class F> class unheld_call final : public bound_calls::call {
	public:
		// The captures sit past the first line of the block: the worker fetches them all ahead.
		unheld_call(Target &target, F f) : call(Handler<unheld_call>), target(target), f(std::move(f)) {
			SetFootprint(sizeof(unheld_call));
		}
		int Affinity() const { return target.GetTaskAffinity(); }
		void Invoke() {
			target.EnterBoundWorker();
			f();
		}

	private:
		Target &target;
		F f;
	};

	// Built in a block of call_blocks with its data behind it, and freed with the block.
	template <class F> class posted_data_call final : public bound_calls::call {
	public:
		posted_data_call(const shared_ptr<Target> &target, F f, size_t bytes)
		    : call(Handler<posted_data_call>), target(target), f(std::move(f)) {
			SetFootprint(DataOffset() + bytes);
		}
		static constexpr size_t DataOffset() {
			return (sizeof(posted_data_call) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
		}
		std::byte *Data() { return reinterpret_cast<std::byte *>(this) + DataOffset(); }
		int Affinity() const { return target->GetTaskAffinity(); }
		void Invoke() {
			target->EnterBoundWorker();
			f(static_cast<const std::byte *>(Data()));
		}

	private:
		shared_ptr<Target> target;
		F f;
	};

	// Queues the call that make builds on the target's worker (none when make answers null);
	// false, with the target entered here, when the call is to run at once on this thread instead.
	template <class MakeCall> static bool Append(Target &target, MakeCall make) {
		task_system *tasks = GetTaskSystem();
		const int affinity = target.GetTaskAffinity();
		if (!tasks || bound_calls::RunsAtOnce(*tasks, affinity)) {
			target.EnterBoundWorker();
			return false;
		}
		bound_calls::route &route = target.GetBoundRoute();
		if (bound_calls::call *c = make())
			bound_calls::Append(*tasks, c, route, affinity);
		return true;
	}
};

} // namespace vx
