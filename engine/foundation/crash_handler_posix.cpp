#include "engine/foundation/crash_handler.h"

#include "engine/foundation/callstack_walk.h"
#include "engine/foundation/log.h"
#include "engine/foundation/string.h"
#include "engine/foundation/version.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <unistd.h>

// Everything that runs after a crash signal sticks to calls that are safe inside a signal handler:
// no heap, no stdio, no locks of our own. Texts are built in fixed buffers and written with write().
namespace vx {

namespace {

constexpr int caught_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t path_capacity = 4096;
// What the handler needs: text buffers, symbol lookups and the unwinder.
constexpr size_t crash_signal_stack_size = 256 * 1024;
// Top of the user address space of x86-64 processes.
constexpr uint64_t address_space_end = 0x00007FFFFFFFF000ull;

// Crash settings, written by scripts from any thread, read by the handler without a lock.
std::mutex settings_lock;
std::atomic<bool> report_enabled{false}, dump_enabled{false};
char report_name[path_capacity], dump_name[path_capacity];

void StoreName(char *name, const char *path) {
	std::lock_guard<std::mutex> guard(settings_lock);
	size_t length = path ? strlen(path) : 0;
	if (length >= path_capacity)
		length = path_capacity - 1;
	memcpy(name, text_or_empty(path), length);
	name[length] = 0;
}

// Text built in a fixed buffer, written out to a file descriptor whenever it fills up (or cut when
// it has no file descriptor). Remembers whether the file refused anything (a full disk).
class Writer {
public:
	explicit Writer(int fd = -1) : fd(fd) {}
	~Writer() { Flush(); }

	Writer &Put(const char *text) {
		while (text && *text)
			Put(*text++);
		return *this;
	}
	Writer &Put(char c) {
		if (used == sizeof(buffer) - 1) {
			if (fd < 0)
				return *this;
			Flush();
		}
		buffer[used++] = c;
		buffer[used] = 0;
		return *this;
	}
	// At least digits hexadecimal digits.
	Writer &Hex(uint64_t value, int digits = 1, bool upper = false) {
		char text[17];
		int n = 0;
		do {
			text[n++] = (upper ? "0123456789ABCDEF" : "0123456789abcdef")[value & 15];
			value >>= 4;
		} while (value || n < digits);
		while (n)
			Put(text[--n]);
		return *this;
	}
	Writer &Dec(uint64_t value) {
		char text[21];
		int n = 0;
		do {
			text[n++] = char('0' + value % 10);
			value /= 10;
		} while (value);
		while (n)
			Put(text[--n]);
		return *this;
	}
	// Memory of the process as it lies, written by the system itself: the bytes may be ones that
	// memory checkers would refuse to let a library read, and unreadable pages end the copy.
	Writer &Raw(const void *data, size_t size) {
		Flush();
		const char *bytes = static_cast<const char *>(data);
		while (size) {
			long n = syscall(SYS_write, fd, bytes, size);
			if (n < 0 && errno == EINTR)
				continue;
			if (n < 0 && errno != EFAULT)
				failed = true;
			if (n <= 0)
				break;
			bytes += n;
			size -= size_t(n);
		}
		return *this;
	}
	void Flush() {
		if (fd >= 0 && used && !WriteAll(fd, buffer, used))
			failed = true;
		if (fd >= 0)
			used = 0;
	}
	const char *Text() const { return buffer; }
	// True once everything put so far has reached the file.
	bool Complete() {
		Flush();
		return !failed;
	}

	// False when the memory cannot be read or the file refuses it.
	static bool WriteAll(int fd, const void *data, size_t size) {
		const char *bytes = static_cast<const char *>(data);
		while (size) {
			ssize_t n = write(fd, bytes, size);
			if (n < 0 && errno == EINTR)
				continue;
			if (n <= 0)
				return false;
			bytes += n;
			size -= size_t(n);
		}
		return true;
	}

private:
	int fd;
	bool failed = false;
	size_t used = 0;
	char buffer[8192] = {};
};

const char *SignalName(int signal_number) {
	switch (signal_number) {
	case SIGSEGV: return "SIGSEGV";
	case SIGBUS: return "SIGBUS";
	case SIGFPE: return "SIGFPE";
	case SIGILL: return "SIGILL";
	case SIGABRT: return "SIGABRT";
	default: return "UNKNOWN";
	}
}

// One line of /proc/self/maps: start, end and its access.
struct Mapping {
	uint64_t start, end;
	bool accessible, readable, executable;
};

uint64_t ParseHex(const char *&p) {
	uint64_t value = 0;
	for (;; ++p) {
		char c = *p;
		if (c >= '0' && c <= '9')
			value = value * 16 + uint64_t(c - '0');
		else if (c >= 'a' && c <= 'f')
			value = value * 16 + uint64_t(c - 'a' + 10);
		else
			return value;
	}
}

// Calls visit for each mapping of the process, in address order.
template <class Visit> void ForEachMapping(Visit visit) {
	int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return;
	char chunk[4096], line[128];
	size_t line_used = 0;
	bool line_full = false;
	for (ssize_t n; (n = read(fd, chunk, sizeof(chunk))) > 0;) {
		for (ssize_t i = 0; i < n; ++i) {
			if (chunk[i] != '\n') {
				if (line_used < sizeof(line) - 1)
					line[line_used++] = chunk[i];
				else
					line_full = true;
				continue;
			}
			line[line_used] = 0;
			const char *p = line;
			Mapping m;
			m.start = ParseHex(p);
			if (*p == '-') {
				++p;
				m.end = ParseHex(p);
				m.accessible = p[0] == ' ' && !(p[1] == '-' && p[2] == '-' && p[3] == '-');
				m.readable = p[0] == ' ' && p[1] == 'r';
				m.executable = p[0] == ' ' && p[1] && p[2] && p[3] == 'x';
				visit(m);
			}
			line_used = 0;
			line_full = false;
		}
	}
	(void)line_full;
	close(fd);
}

// Opens the named file, or a new temporary file whose path goes to path; -1 when neither works.
int OpenOutput(const char *name, char *path) {
	if (name[0]) {
		strncpy(path, name, path_capacity - 1);
		path[path_capacity - 1] = 0;
		// Not blocking: a FIFO without a reader must not hold the crash up for ever.
		return open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0644);
	}
	const char *directory = getenv("TMPDIR");
	if (!directory || directory[0] != '/' || strlen(directory) > path_capacity - 32)
		directory = "/tmp";
	Writer text;
	text.Put(directory).Put(directory[strlen(directory) - 1] == '/' ? "" : "/").Put("mrvXXXXXX.tmp");
	strcpy(path, text.Text());
	return mkstemps(path, 4);
}

uint64_t Register(const ucontext_t *uc, int index) { return uint64_t(uc->uc_mcontext.gregs[index]); }

void WriteRegisterBlock(Writer &out, const ucontext_t *uc) {
	const struct {
		const char *name;
		int index;
	} first[] = {{"EAX=", REG_RAX},  {" EBX=", REG_RBX}, {" ECX=", REG_RCX}, {" EDX=", REG_RDX}, {"\nESI=", REG_RSI},
	             {" EDI=", REG_RDI}, {" EBP=", REG_RBP}, {" ESP=", REG_RSP}, {" EIP=", REG_RIP}, {"\nFLG=", REG_EFL}};
	for (auto &r : first)
		out.Put(r.name).Hex(Register(uc, r.index) & 0xFFFFFFFFu, 8, true);
	// CS, GS and FS share one register slot; SS follows them when the kernel saved it. DS and ES
	// are not saved on this platform.
	const uint64_t segments = Register(uc, REG_CSGSFS);
	const uint64_t ss = (uc->uc_flags & 0x2) ? (segments >> 48) & 0xFFFF : 0;
	out.Put(" CS=").Hex(segments & 0xFFFF, 4, true).Put(" DS=").Hex(0, 4, true).Put(" SS=").Hex(ss, 4, true);
	out.Put(" ES=").Hex(0, 4, true).Put(" FS=").Hex((segments >> 32) & 0xFFFF, 4, true);
	out.Put(" GS=").Hex((segments >> 16) & 0xFFFF, 4, true).Put("\n");
}

// Whether the address lies in a mapping that is executable (or, else, readable).
bool IsMapped(uint64_t address, bool executable) {
	bool found = false;
	ForEachMapping([&](const Mapping &m) {
		if (address >= m.start && address < m.end && (executable ? m.executable : m.readable))
			found = true;
	});
	return found;
}

void WriteFrame(Writer &out, uint64_t pc) {
	char symbol[2000];
	callstack_detail::RawSymbolName(pc, symbol, sizeof(symbol));
	out.Put("- Missing:0 in ").Put(symbol).Put(" (#").Hex(pc, 16, true).Put(")\n");
}

void WriteCallstack(Writer &out, const ucontext_t *uc) {
	const uint64_t pc = Register(uc, REG_RIP);
	if (!IsMapped(pc, true)) {
		// A jump to a bad address (a bad function pointer): the unwinder would read the code at the
		// pc and fault again. Name the pc, and the return address the call left on the stack.
		WriteFrame(out, pc);
		const uint64_t sp = Register(uc, REG_RSP);
		if (sp % 8 == 0 && IsMapped(sp, false) && IsMapped(sp + 7, false)) {
			const uint64_t caller = *reinterpret_cast<const uint64_t *>(uintptr_t(sp));
			if (IsMapped(caller, true))
				WriteFrame(out, caller);
		}
		return;
	}
	uint64_t pcs[callstack_detail::max_frames];
	int count = callstack_detail::WalkCallstack(pcs, uc);
	for (int i = 0; i < count; ++i)
		WriteFrame(out, pcs[i]);
}

// True when the whole report reached the file. Written out before each step that might fault, so
// that a second fault inside the handler leaves what was known.
bool WriteReport(int fd, int signal_number, const siginfo_t *info, const ucontext_t *uc, const char *dump_path) {
	Writer out(fd);
	out.Put("Morvane crash dump\n\n");
	out.Put("Build SHA: ").Put(get_build_sha()).Put("\n");
	out.Put("Core: ").Put(get_version_string()).Put("\n\n");

	char process[path_capacity] = {};
	ssize_t length = readlink("/proc/self/exe", process, sizeof(process) - 1);
	process[length > 0 ? length : 0] = 0;
	out.Put("Process: ").Put(process).Put("\n");

	out.Put("Reason: 0x").Hex(uint64_t(signal_number), 8, true).Put(" - ").Put(SignalName(signal_number)).Put("\n");
	out.Put(" at segment 0x").Hex(uc ? Register(uc, REG_CSGSFS) & 0xFFFF : 0);
	out.Put(" address 0x").Hex(uc ? Register(uc, REG_RIP) : 0, 16, true).Put("\n");
	// A fault raised by the processor (not a signal sent by a process) on a memory access.
	if (signal_number == SIGSEGV && info && info->si_code > 0 && uc) {
		const uint64_t error = Register(uc, REG_ERR);
		const char *what = (error & 0x10)  ? "User-mode data execution prevention at 0x"
		                   : (error & 0x2) ? "Attempt to write to 0x"
		                                   : "Attempt to read from 0x";
		out.Put(what).Hex(uint64_t(uintptr_t(info->si_addr))).Put("\n");
	}
	const uint64_t thread = uint64_t(syscall(SYS_gettid));
	out.Put("Thread ID: 0x").Hex(thread).Put(" [").Dec(thread).Put("]\n\n");

	out.Flush();
	out.Put("Operating System:\n");
	struct utsname system;
	if (uname(&system) == 0)
		out.Put(system.sysname).Put(" ").Put(system.release);
	out.Put("\n\n");

	// Free: the gaps of the user address space; reserved: mappings without any access; committed:
	// the others.
	uint64_t free_total = 0, free_largest = 0, reserved = 0, committed = 0, previous_end = 0;
	ForEachMapping([&](const Mapping &m) {
		if (m.start >= address_space_end)
			return;
		if (m.start > previous_end) {
			uint64_t gap = m.start - previous_end;
			free_total += gap;
			if (gap > free_largest)
				free_largest = gap;
		}
		(m.accessible ? committed : reserved) += m.end - m.start;
		if (m.end > previous_end)
			previous_end = m.end;
	});
	if (previous_end < address_space_end) {
		uint64_t gap = address_space_end - previous_end;
		free_total += gap;
		if (gap > free_largest)
			free_largest = gap;
	}
	out.Put("Free memory total: ").Dec(free_total).Put("\n");
	out.Put("Free memory largest region: ").Dec(free_largest).Put("\n");
	out.Put("Total memory reserved: ").Dec(reserved).Put("\n");
	out.Put("Total memory committed: ").Dec(committed).Put("\n\n");

	if (uc) {
		out.Put("Registers:\n");
		WriteRegisterBlock(out, uc);
	}
	out.Put("\n");

	out.Put("Callstack:\n");
	out.Flush();
	if (uc)
		WriteCallstack(out, uc);
	out.Put("\n");
	out.Flush();

	// Read without its lock: the crashing thread may hold it.
	if (const log_system *log = GetLogSystem())
		out.Put("Log tail:\n").Put(log->GetTail()).Put("\n");

	out.Put("Associated dump: ").Put(dump_path).Put("\n");
	return out.Complete();
}

// Our own dump: the crash, every register, the crashing thread's stack bytes and the memory map.
// True when all of it reached the file.
bool WriteDump(int fd, int signal_number, const siginfo_t *info, const ucontext_t *uc) {
	Writer out(fd);
	out.Put("Morvane dump\n");
	out.Put("Core: ").Put(get_version_string()).Put(", build SHA: ").Put(get_build_sha()).Put("\n");
	out.Put("Signal: ").Dec(uint64_t(signal_number)).Put(" ").Put(SignalName(signal_number));
	out.Put(" code ").Dec(uint64_t(int64_t(info ? info->si_code : 0))).Put(" address 0x");
	out.Put("").Hex(info ? uint64_t(uintptr_t(info->si_addr)) : 0, 16, true).Put("\n");
	out.Put("Thread: ").Dec(uint64_t(syscall(SYS_gettid))).Put("\n");
	if (!uc)
		return out.Complete();

	static const char *const names[NGREG] = {"R8",  "R9",  "R10",    "R11", "R12",    "R13",     "R14", "R15",
	                                         "RDI", "RSI", "RBP",    "RBX", "RDX",    "RAX",     "RCX", "RSP",
	                                         "RIP", "EFL", "CSGSFS", "ERR", "TRAPNO", "OLDMASK", "CR2"};
	out.Put("Registers:\n");
	for (int i = 0; i < NGREG; ++i)
		out.Put(names[i]).Put("=").Hex(Register(uc, i), 16, true).Put(i % 4 == 3 ? "\n" : " ");
	out.Put("\n");

	// The stack from the stack pointer to the end of its mapping, at most 256 KB.
	const uint64_t sp = Register(uc, REG_RSP);
	uint64_t stack_end = sp;
	ForEachMapping([&](const Mapping &m) {
		if (sp >= m.start && sp < m.end)
			stack_end = m.end;
	});
	if (stack_end - sp > 256 * 1024)
		stack_end = sp + 256 * 1024;
	out.Put("Stack: 0x")
	    .Hex(sp, 16, true)
	    .Put(" 0x")
	    .Hex(stack_end, 16, true)
	    .Put(" ")
	    .Dec(stack_end - sp)
	    .Put(" bytes\n");
	out.Raw(reinterpret_cast<const void *>(uintptr_t(sp)), size_t(stack_end - sp));

	out.Put("\nMaps:\n");
	bool complete = out.Complete();
	int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
	if (maps >= 0) {
		char chunk[4096];
		for (ssize_t n; (n = read(maps, chunk, sizeof(chunk))) > 0;)
			complete = Writer::WriteAll(fd, chunk, size_t(n)) && complete;
		close(maps);
	}
	return complete;
}

// The thread that is reporting a crash, 0 while none is.
std::atomic<long> crashing_thread{0};

// The files of the crash being reported, with whether each is complete; the message names only
// complete ones.
char dump_path[path_capacity], report_path[path_capacity];
volatile sig_atomic_t dump_written = 0, report_written = 0, message_written = 0;

void WriteMessage() {
	if (message_written)
		return;
	message_written = 1;
	Writer message(STDERR_FILENO);
	message.Put("Fatal error\n\nMorvane core has crashed!\n\n");
	message.Put("Version: ").Put(get_version_string()).Put(", build SHA: ").Put(get_build_sha()).Put("\n\n");
	if (report_written || dump_written) {
		message.Put("A complete report has been generated and saved to the following files:\n\n");
		if (report_written)
			message.Put("* Report: ").Put(report_path).Put("\n");
		if (dump_written)
			message.Put("* Dump: ").Put(dump_path).Put("\n");
	}
	message.Flush();
}

void OnCrashSignal(int signal_number, siginfo_t *info, void *context) {
	const long self = syscall(SYS_gettid);
	long expected = 0;
	if (crashing_thread.compare_exchange_strong(expected, self)) {
		CrashFilter(signal_number, info, context);
	} else if (expected == self) {
		// A second fault while reporting: the message still goes out, naming what was finished.
		WriteMessage();
	} else {
		// Another thread is writing its report and will end the process.
		for (;;)
			pause();
	}
	// Default handling, so that the exit status shows the signal.
	struct sigaction action = {};
	action.sa_handler = SIG_DFL;
	sigemptyset(&action.sa_mask);
	sigaction(signal_number, &action, nullptr);
	raise(signal_number);
}

alignas(64) char alternate_stack[crash_signal_stack_size];

} // namespace

void InstallCrashHandler() {
	callstack_detail::PrepareCallstackWalk();

	stack_t stack = {};
	stack.ss_sp = alternate_stack;
	stack.ss_size = sizeof(alternate_stack);
	sigaltstack(&stack, nullptr);

	// Not deferred: a fault inside the handler comes back to it, which then still writes the message.
	struct sigaction action = {};
	action.sa_sigaction = OnCrashSignal;
	action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
	sigemptyset(&action.sa_mask);
	for (int signal_number : caught_signals)
		sigaction(signal_number, &action, nullptr);
}

namespace {

// Laid out at the start of a thread's crash stack: what the thread had before.
struct attached_stack {
	stack_t previous;
};
constexpr size_t attached_header = 4096;

} // namespace

void *AttachCrashSignalStack() {
	void *memory = mmap(nullptr, attached_header + crash_signal_stack_size, PROT_READ | PROT_WRITE,
	                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
	if (memory == MAP_FAILED)
		return nullptr;
	auto *attached = static_cast<attached_stack *>(memory);
	stack_t stack = {};
	stack.ss_sp = static_cast<char *>(memory) + attached_header;
	stack.ss_size = crash_signal_stack_size;
	if (sigaltstack(&stack, &attached->previous) != 0) {
		munmap(memory, attached_header + crash_signal_stack_size);
		return nullptr;
	}
	return memory;
}

void ReleaseCrashSignalStack(void *stack) {
	if (!stack)
		return;
	auto *attached = static_cast<attached_stack *>(stack);
	stack_t previous = attached->previous;
	if (previous.ss_flags & SS_ONSTACK)
		previous.ss_flags &= ~SS_ONSTACK;
	sigaltstack(&previous, nullptr);
	munmap(stack, attached_header + crash_signal_stack_size);
}

void EnableCrashHandlerFiles(bool report, bool dump) {
	report_enabled = report;
	dump_enabled = dump;
}

void SetCrashReportFilename(const char *path) { StoreName(report_name, path); }
void SetCrashDumpFilename(const char *path) { StoreName(dump_name, path); }

int CrashFilter(int signal_number, const void *signal_info, const void *context) {
	const auto *info = static_cast<const siginfo_t *>(signal_info);
	const auto *uc = static_cast<const ucontext_t *>(context);

	dump_path[0] = report_path[0] = 0;
	dump_written = 0;
	report_written = 0;
	message_written = 0;

	// A file counts as written only when all of it reached the disk (not on a full disk).
	if (dump_enabled) {
		int fd = OpenOutput(dump_name, dump_path);
		if (fd >= 0) {
			const bool complete = WriteDump(fd, signal_number, info, uc);
			dump_written = close(fd) == 0 && complete;
		} else {
			dump_path[0] = 0;
		}
	}
	if (report_enabled) {
		int fd = OpenOutput(report_name, report_path);
		if (fd >= 0) {
			const bool complete = WriteReport(fd, signal_number, info, uc, dump_path);
			report_written = close(fd) == 0 && complete;
		}
	}

	// The message names only the files that were written; it is shown even when none was.
	WriteMessage();
	return 0;
}

} // namespace vx
