#include "engine/foundation/callstack.h"
#include "engine/foundation/callstack_walk.h"
#include "engine/foundation/critical_section.h"

#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <mutex>
#include <ucontext.h>

namespace vx {

namespace callstack_detail {

__attribute__((noinline)) int WalkCallstack(uint64_t *pcs, const void *context) {
	void *frames[max_frames + 1];
	int count = backtrace(frames, max_frames + 1);
	int first = 1; // backtrace reports this function first
	if (context) {
		// Inside a signal handler the walk passes through the handler and the signal frame first:
		// start at the interrupted program counter.
		const auto *uc = static_cast<const ucontext_t *>(context);
		const uint64_t pc = uint64_t(uc->uc_mcontext.gregs[REG_RIP]);
		int at = first;
		while (at < count && uint64_t(uintptr_t(frames[at])) != pc)
			++at;
		if (at == count) {
			// The unwinder lost the interrupted frame (a jump to a bad address): keep its pc alone.
			pcs[0] = pc;
			return 1;
		}
		first = at;
	}
	int n = 0;
	for (int i = first; i < count && n < max_frames; ++i) {
		if (!frames[i])
			break;
		pcs[n++] = uint64_t(uintptr_t(frames[i]));
	}
	return n;
}

void RawSymbolName(uint64_t pc, char *buffer, size_t size) {
	buffer[0] = 0;
	Dl_info info;
	// A return address may already lie past its call's function: look one byte back.
	if (pc > 1 && dladdr(reinterpret_cast<void *>(uintptr_t(pc - 1)), &info) && info.dli_sname) {
		size_t length = strlen(info.dli_sname);
		if (length >= size)
			length = size - 1;
		memcpy(buffer, info.dli_sname, length);
		buffer[length] = 0;
	}
}

void PrepareCallstackWalk() {
	// glibc links its unwinder (libgcc_s) on the first call, even one that asks for no frame; the
	// walk itself, which would read the unwind tables of the program's own frames, waits for a
	// real one.
	void *frames[1];
	backtrace(frames, 0);
}

} // namespace callstack_detail

namespace {

// Serialises every walk and symbol lookup of the process.
critical_section &SymbolLock() {
	static critical_section lock;
	return lock;
}

string SymbolName(uint64_t pc) {
	char raw[2000];
	callstack_detail::RawSymbolName(pc, raw, sizeof(raw));
	if (!raw[0])
		return string();
	int status = 0;
	char *demangled = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
	string name(status == 0 && demangled ? demangled : raw);
	free(demangled);
	return name;
}

} // namespace

__attribute__((noinline)) void CaptureCallstack(Callstack &stack, int skip, const void *context) {
	std::lock_guard<critical_section> guard(SymbolLock());
	uint64_t pcs[callstack_detail::max_frames];
	int count = callstack_detail::WalkCallstack(pcs, context);
	// Without a context the walk's own frame (this function) comes first; with one the walk starts
	// at the interrupted frame, which is kept.
	int drop = context ? skip : skip + 1;
	if (drop < 0)
		drop = 0;
	stack.clear(false);
	for (int i = drop; i < count; ++i) {
		CallstackFrame frame;
		frame.address = pcs[i];
		frame.symbol = SymbolName(pcs[i]);
		frame.file = "Missing";
		stack.push_back(frame);
	}
}

} // namespace vx
