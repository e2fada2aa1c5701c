/*
 * Crashes child processes on purpose and checks what the crash handler leaves behind. Each
 * EXPECT_EXIT forks a child that calls Prepare and then faults; the parent checks the signal that
 * ended it and matches its error output against a pattern. Afterwards the parent reads the report
 * and dump from a temporary directory that both processes know, because its name is chosen before
 * the fork. The tests vary the kind of fault, the thread it happens on, and whether the files are
 * enabled, named and writable.
 */
#include "engine/foundation/crash_handler.h"
#include "engine/foundation/log.h"
#include "engine/foundation/thread.h"
#include "engine/foundation/version.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The faults are real: the sanitizers must not turn them into their own reports first.
__attribute__((noinline, no_sanitize("undefined", "address"))) void WriteTo(uintptr_t address) {
	*reinterpret_cast<volatile int *>(address) = 1;
}
// The volatile access makes the load happen although callers ignore the result.
__attribute__((noinline, no_sanitize("undefined", "address"))) int ReadFrom(uintptr_t address) {
	return *reinterpret_cast<volatile int *>(address);
}
// A call through a bad function pointer: the processor jumps to an unmapped address.
void (*volatile bad_function)() = reinterpret_cast<void (*)()>(uintptr_t(0x10));
__attribute__((noinline, no_sanitize("undefined", "address"))) void CallBadFunction() { bad_function(); }
// Recurses until the stack is gone.
__attribute__((noinline, no_sanitize("undefined", "address"))) int Recurse(int depth) {
	// The volatile array keeps about a kilobyte in each frame, so the stack runs out quickly.
	volatile char pad[1024];
	pad[0] = char(depth);
	// Depth starts at 0 and grows, so the stack ends long before this branch could be taken.
	if (depth < 0)
		return 0;
	// Reading pad after the inner call leaves work to do on return, so the recursion cannot be
	// turned into a loop that uses no stack.
	return Recurse(depth + 1) + pad[0];
}
volatile int quotient;
__attribute__((noinline, no_sanitize("undefined"))) void Divide(int a, int b) {
	// Volatile operands keep the division by zero from being folded away at compile time; the
	// processor has to execute it and raise SIGFPE.
	volatile int x = a, y = b;
	quotient = x / y;
}

// A file that cannot be opened gives an empty string, which the callers' content checks then
// reject.
std::string ReadFile(const std::string &path) {
	std::ifstream in(path, std::ios::binary);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

// Blank lines stay as empty strings, but a final newline adds no extra one: "a\n\nb\n" gives "a",
// "", "b". So back() is the last written line.
std::vector<std::string> Lines(const std::string &text) {
	std::vector<std::string> lines;
	std::stringstream in(text);
	for (std::string line; std::getline(in, line);)
		lines.push_back(line);
	return lines;
}

// Skips names starting with a dot, which covers "." and "..". The order is whatever readdir gives,
// and a directory that cannot be opened yields an empty list.
std::vector<std::string> FilesIn(const std::string &directory) {
	std::vector<std::string> names;
	if (DIR *dir = opendir(directory.c_str())) {
		while (dirent *entry = readdir(dir))
			if (entry->d_name[0] != '.')
				names.push_back(entry->d_name);
		closedir(dir);
	}
	return names;
}

class CrashHandlerTest : public ::testing::Test {
protected:
	void SetUp() override {
		// The fast style forks right at the statement, so the child shares the paths set below.
		// The threadsafe style would run the test again in a new process, where mkdtemp picks
		// another directory and the parent would look in the wrong one.
		GTEST_FLAG_SET(death_test_style, "fast");
		// mkdtemp replaces the X characters in place, so this must be a writable array and is
		// copied only after the call.
		char pattern[] = "/tmp/morvane_crashXXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		directory = pattern;
		report = directory + "/report.txt";
		dump = directory + "/dump.bin";
	}
	void TearDown() override {
		// rmdir removes only an empty directory, so the files go first.
		for (const std::string &name : FilesIn(directory))
			unlink((directory + "/" + name).c_str());
		rmdir(directory.c_str());
	}

	// Runs in the child: the crash handler as start-up installs it, with a log system.
	void Prepare(bool report_on, bool dump_on, bool named) {
		// Set before the handler is installed, so that files without a name land in the directory
		// the parent lists and cleans.
		setenv("TMPDIR", directory.c_str(), 1);
		vx::SetLogSystem(new vx::log_system);
		// This line has to turn up under "Log tail:" in the report.
		vx::log("last words before the crash");
		vx::InstallCrashHandler();
		vx::EnableCrashHandlerFiles(report_on, dump_on);
		// Null means no name was chosen, and the handler then makes up a temporary one.
		vx::SetCrashReportFilename(named ? report.c_str() : nullptr);
		vx::SetCrashDumpFilename(named ? dump.c_str() : nullptr);
	}

	// A test may change report or dump before EXPECT_EXIT; the child receives the changed value
	// through the fork.
	std::string directory, report, dump;
};

TEST_F(CrashHandlerTest, ReportNamesTheSignalAndTheFault) {
	struct Case {
		const char *name;
		void (*crash)();
		int signal;
		const char *reason;
		const char *fault; // the line after the thread-free address line, or null when none is due
	} cases[] = {
	    {"write", [] { WriteTo(0x10); }, SIGSEGV, "Reason: 0x0000000B - SIGSEGV", "Attempt to write to 0x10"},
	    {"read", [] { ReadFrom(0); }, SIGSEGV, "Reason: 0x0000000B - SIGSEGV", "Attempt to read from 0x0"},
	    {"abort", [] { abort(); }, SIGABRT, "Reason: 0x00000006 - SIGABRT", nullptr},
	    {"divide", [] { Divide(1, 0); }, SIGFPE, "Reason: 0x00000008 - SIGFPE", nullptr},
	    {"trap", [] { __builtin_trap(); }, SIGILL, "Reason: 0x00000004 - SIGILL", nullptr},
	};
	// readlink adds no terminator; the zeroed buffer and the byte held back supply it.
	char process[4096] = {};
	ASSERT_GT(readlink("/proc/self/exe", process, sizeof(process) - 1), 0);

	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Files of the previous case must go, or a crash that wrote nothing would pass on old
		// contents.
		unlink(report.c_str());
		unlink(dump.c_str());
		// The child must die from the original signal, so the handler may not swallow it or exit
		// normally.
		EXPECT_EXIT(
		    {
			    Prepare(true, true, true);
			    c.crash();
		    },
		    ::testing::KilledBySignal(c.signal),
		    "Fatal error\n\nMorvane core has crashed!\n\nVersion: 0\\.9\\.8, build SHA: [0-9a-f]+\n\n"
		    "A complete report has been generated and saved to the following files:\n\n"
		    "\\* Report: .*/report\\.txt\n\\* Dump: .*/dump\\.bin\n");

		std::vector<std::string> lines = Lines(ReadFile(report));
		ASSERT_GT(lines.size(), 20u);
		// Cursor through the report. The checks follow the order of its lines, so a new line in
		// the report needs a matching step here.
		size_t at = 0;
		EXPECT_EQ(lines[at++], "Morvane crash dump");
		EXPECT_EQ(lines[at++], "");
		EXPECT_EQ(lines[at++], std::string("Build SHA: ") + vx::get_build_sha());
		EXPECT_EQ(lines[at++], std::string("Core: ") + vx::get_version_string());
		EXPECT_EQ(lines[at++], "");
		EXPECT_EQ(lines[at++], std::string("Process: ") + process);
		EXPECT_EQ(lines[at++], c.reason);
		EXPECT_THAT(lines[at], ::testing::MatchesRegex(" at segment 0x[0-9a-f]+ address 0x[0-9A-F]{16}"));
		++at;
		// The two SIGSEGV cases have an access line; for the others the thread line follows
		// directly.
		if (c.fault) {
			EXPECT_EQ(lines[at++], c.fault);
		}
		EXPECT_THAT(lines[at], ::testing::MatchesRegex("Thread ID: 0x[0-9a-f]+ \\[[0-9]+\\]"));
		++at;
		EXPECT_EQ(lines[at++], "");
		EXPECT_EQ(lines[at++], "Operating System:");
		// rfind with position 0 can match only at the start, which makes it a prefix test.
		EXPECT_EQ(lines[at++].rfind("Linux ", 0), 0u);
		EXPECT_EQ(lines[at++], "");
		uint64_t memory[4] = {};
		int field_index = 0;
		for (const char *field : {"Free memory total: ", "Free memory largest region: ", "Total memory reserved: ",
		                          "Total memory committed: "}) {
			EXPECT_EQ(lines[at].rfind(field, 0), 0u) << lines[at];
			// stoull stops at the first character after the digits, so text behind the number does
			// no harm; without digits it throws and the test fails.
			memory[field_index++] = std::stoull(lines[at++].substr(strlen(field)));
		}
		EXPECT_GT(memory[0], 0u);
		EXPECT_LE(memory[1], memory[0]); // the largest free region is part of the free total
		EXPECT_GT(memory[3], 0u);
		EXPECT_EQ(lines[at++], "");
		EXPECT_EQ(lines[at++], "Registers:");
		EXPECT_THAT(lines[at++],
		            ::testing::MatchesRegex("EAX=[0-9A-F]{8} EBX=[0-9A-F]{8} ECX=[0-9A-F]{8} EDX=[0-9A-F]{8}"));
		EXPECT_THAT(
		    lines[at++],
		    ::testing::MatchesRegex("ESI=[0-9A-F]{8} EDI=[0-9A-F]{8} EBP=[0-9A-F]{8} ESP=[0-9A-F]{8} EIP=[0-9A-F]{8}"));
		// CS, DS and ES are compared exactly, the other fields only by their shape.
		EXPECT_THAT(lines[at++],
		            ::testing::MatchesRegex(
		                "FLG=[0-9A-F]{8} CS=0033 DS=0000 SS=[0-9A-F]{4} ES=0000 FS=[0-9A-F]{4} GS=[0-9A-F]{4}"));
		EXPECT_EQ(lines[at++], "");
		EXPECT_EQ(lines[at++], "Callstack:");
		ASSERT_LT(at, lines.size());
		EXPECT_THAT(lines[at], ::testing::MatchesRegex("- Missing:0 in .* \\(#[0-9A-F]{16}\\)"));
		// The number of frames varies, so this runs on to the blank line that closes the
		// callstack; the bound stops it if there is none.
		while (at < lines.size() && !lines[at].empty())
			++at;
		++at;
		// Three more lines are read below, so at + 2 has to be a valid index.
		ASSERT_LT(at + 2, lines.size());
		EXPECT_EQ(lines[at++], "Log tail:");
		EXPECT_EQ(lines[at++], "last words before the crash");
		EXPECT_EQ(lines[at++], "");
		EXPECT_EQ(lines.back(), "Associated dump: " + dump);

		std::string dumped = ReadFile(dump);
		EXPECT_EQ(dumped.rfind("Morvane dump\n", 0), 0u);
		// The leading newline ties each heading to the start of a line.
		EXPECT_NE(dumped.find("\nRegisters:\nR8="), std::string::npos);
		EXPECT_NE(dumped.find("\nStack: 0x"), std::string::npos);
		EXPECT_NE(dumped.find("\nMaps:\n"), std::string::npos);
	}
}

TEST_F(CrashHandlerTest, DisabledFilesAreNeverCreated) {
	// The $ at the end of the pattern allows nothing after the version line, so the message may
	// not list any files.
	EXPECT_EXIT(
	    {
		    Prepare(false, false, false);
		    WriteTo(0x10);
	    },
	    ::testing::KilledBySignal(SIGSEGV),
	    "Morvane core has crashed!\n\nVersion: 0\\.9\\.8, build SHA: [0-9a-f]+\n\n$");
	EXPECT_TRUE(FilesIn(directory).empty());

	// File names are set this time, but the switches win over them.
	EXPECT_EXIT(
	    {
		    Prepare(false, false, true);
		    abort();
	    },
	    ::testing::KilledBySignal(SIGABRT), "build SHA: [0-9a-f]+\n\n$");
	EXPECT_TRUE(FilesIn(directory).empty());
}

TEST_F(CrashHandlerTest, UnnamedFilesGoToTheTemporaryDirectory) {
	EXPECT_EXIT(
	    {
		    Prepare(true, true, false);
		    WriteTo(0x10);
	    },
	    ::testing::KilledBySignal(SIGSEGV), "\\* Report: .*/mrv.*\\.tmp\n\\* Dump: .*/mrv.*\\.tmp\n");
	std::vector<std::string> names = FilesIn(directory);
	ASSERT_EQ(names.size(), 2u);
	std::string report_text;
	for (const std::string &name : names) {
		// The listing has no fixed order and both names follow one scheme, so the report is
		// recognised by its first line.
		std::string text = ReadFile(directory + "/" + name);
		if (text.rfind("Morvane crash dump\n", 0) == 0)
			report_text = text;
	}
	ASSERT_FALSE(report_text.empty());
	// The report names the dump beside it.
	std::string last = Lines(report_text).back();
	ASSERT_EQ(last.rfind("Associated dump: " + directory + "/mrv", 0), 0u) << last;
	// Opens the path the report gives, which proves that it leads to the real dump.
	EXPECT_EQ(ReadFile(last.substr(strlen("Associated dump: "))).rfind("Morvane dump\n", 0), 0u);
}

TEST_F(CrashHandlerTest, UnwritableReportStillShowsTheMessage) {
	// The parent folder does not exist, so the report cannot be created there.
	report = directory + "/missing/report.txt";
	EXPECT_EXIT(
	    {
		    Prepare(true, false, true);
		    WriteTo(0x10);
	    },
	    ::testing::KilledBySignal(SIGSEGV),
	    "Morvane core has crashed!\n\nVersion: 0\\.9\\.8, build SHA: [0-9a-f]+\n\n$");
}

TEST_F(CrashHandlerTest, CrashOnAnotherThreadIsReported) {
	EXPECT_EXIT(
	    {
		    Prepare(true, false, true);
		    pthread_t thread;
		    pthread_create(
		        &thread, nullptr,
		        [](void *) -> void * {
			        // A plain pthread, not an engine thread. The signal goes to the thread that
			        // faulted, while the main thread waits in pthread_join; 0x20 sets this address
			        // apart from the 0x10 used elsewhere.
			        WriteTo(0x20);
			        return nullptr;
		        },
		        nullptr);
		    pthread_join(thread, nullptr);
	    },
	    ::testing::KilledBySignal(SIGSEGV), "\\* Report: .*/report\\.txt\n");
	std::string text = ReadFile(report);
	EXPECT_NE(text.find("\nAttempt to write to 0x20\n"), std::string::npos);
}

// The unwinder must not read the code at the bad address: the report is still written whole.
TEST_F(CrashHandlerTest, JumpToAnUnmappedAddressIsReported) {
	EXPECT_EXIT(
	    {
		    Prepare(true, false, true);
		    CallBadFunction();
	    },
	    ::testing::KilledBySignal(SIGSEGV), "\\* Report: .*/report\\.txt\n");
	const std::string text = ReadFile(report);
	// The first frame is the bad address itself. No symbol belongs to it, hence the two spaces
	// after "in".
	EXPECT_NE(text.find("\nCallstack:\n- Missing:0 in  (#0000000000000010)\n"), std::string::npos) << text;
	EXPECT_NE(text.find("\nLog tail:\nlast words before the crash\n"), std::string::npos);
	// The dump is switched off, so the closing line stays without a path.
	EXPECT_EQ(Lines(text).back(), "Associated dump: ");
}

// Files the disk refused are not called complete.
TEST_F(CrashHandlerTest, FullDiskFilesAreNotCalledComplete) {
	// This device opens normally but fails each write with "no space left", so a successful open
	// is not enough to claim a file. TearDown deletes only inside the test directory and does not
	// touch it.
	report = "/dev/full";
	dump = "/dev/full";
	EXPECT_EXIT(
	    {
		    Prepare(true, true, true);
		    WriteTo(0x10);
	    },
	    ::testing::KilledBySignal(SIGSEGV),
	    "Morvane core has crashed!\n\nVersion: 0\\.9\\.8, build SHA: [0-9a-f]+\n\n$");
}

// A FIFO with nobody reading where the report should go: no hang, and no report claimed.
TEST_F(CrashHandlerTest, ReportNamedAfterAFifoDoesNotHangTheCrash) {
	// Opening a FIFO for writing normally blocks until a reader comes, which would leave the child
	// hanging in its handler.
	ASSERT_EQ(mkfifo(report.c_str(), 0600), 0);
	EXPECT_EXIT(
	    {
		    Prepare(true, false, true);
		    WriteTo(0x10);
	    },
	    ::testing::KilledBySignal(SIGSEGV),
	    "Morvane core has crashed!\n\nVersion: 0\\.9\\.8, build SHA: [0-9a-f]+\n\n$");
}

// Threads the engine starts have a crash stack of their own.
TEST_F(CrashHandlerTest, StackOverflowOnAnEngineThreadIsReported) {
	class overflowing : public vx::thread {
	public:
		~overflowing() override { Join(); }

	protected:
		// An overflowed stack has no room for a signal handler, so the report depends on the
		// separate crash stack. Storing the result keeps the recursion in use.
		void Run() override { quotient = Recurse(0); }
	};
	EXPECT_EXIT(
	    {
		    Prepare(true, false, true);
		    overflowing thread;
		    thread.Start();
		    thread.Join();
	    },
	    ::testing::KilledBySignal(SIGSEGV), "\\* Report: .*/report\\.txt\n");
	EXPECT_NE(ReadFile(report).find("Reason: 0x0000000B - SIGSEGV"), std::string::npos);
}

} // namespace
