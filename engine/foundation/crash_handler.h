#pragma once

// Last-resort report of a crash: an optional text report and dump file, an error message, then the
// system's default handling (the process ends with the crash's signal).
namespace vx {

// Catches the crash signals of the process on a stack of their own.
void InstallCrashHandler();

// Gives the calling thread a stack of its own for the crash handler, so that a stack overflow on
// it is reported as well. Every thread the engine starts attaches one first and releases it (the
// answer, which may be null) last.
void *AttachCrashSignalStack();
void ReleaseCrashSignalStack(void *stack);

// Both off by default.
void EnableCrashHandlerFiles(bool report, bool dump);
// Null clears the name; without a name a new temporary file is used. The name is copied.
void SetCrashReportFilename(const char *path);
void SetCrashDumpFilename(const char *path);

// Writes the enabled files and the crash message for a caught signal (its platform information
// and processor context) and answers 0: handling continues with the system's default.
int CrashFilter(int signal_number, const void *signal_info, const void *context);

} // namespace vx
