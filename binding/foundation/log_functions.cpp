// Module functions of the engine log and its console output, with the level mask bits.
#include "binding/foundation/foundation_types.h"
#include "binding/runtime/class_declaration.h"
#include "engine/foundation/log.h"

namespace vx::binding {
namespace {

// A missing trailing text is no text, as a nil one is; a nil message logs an empty line.
void Log1(const char *message) { log(message); }
void Log2(const char *message, const char *prefix) { log(message, prefix); }
void Log3(const char *message, const char *prefix, const char *details) { log(message, prefix, details); }
void Warn1(const char *message) { warn(message); }
void Warn2(const char *message, const char *details) { warn(message, details); }
void Error1(const char *message) { error(message); }
void Error2(const char *message, const char *details) { error(message, details); }

using PartMembers = NamespaceMembers<
    FunctionOverloads<"vx::log", Form<&Log3>, Form<&Log2>, Form<&Log1>>,
    FunctionOverloads<"vx::warn", Form<&Warn2>, Form<&Warn1>>,
    NamedFunctionOverloads<"log_error", "vx::error", Form<&Error2>, Form<&Error1>>,
    Function<"vx::FlushLog", &FlushLog>,
    Function<"vx::SetDefaultLogOutputLevelMask", &SetDefaultLogOutputLevelMask, Spell<0, "vx::LogLevel">>,
    Function<"vx::SetDefaultLogOutputIsDetailed", &SetDefaultLogOutputIsDetailed>>;

const ConstantRecord constants[] = {
    IntegerConstant("LogLevelMessage", LogLevelMessage),
    IntegerConstant("LogLevelWarning", LogLevelWarning),
    IntegerConstant("LogLevelError", LogLevelError),
    IntegerConstant("LogLevelDebug", LogLevelDebug),
    IntegerConstant("LogLevelAll", LogLevelAll),
};

} // namespace

const NamespaceRecord log_functions{.name = "vx", .functions = PartMembers::functions, .constants = constants};

} // namespace vx::binding
