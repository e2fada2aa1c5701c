/*
 * Builds the printable text of a captured stack by appending its frames in order, so an empty
 * stack gives an empty string.
 */
#include "engine/foundation/callstack.h"

#include "engine/foundation/format.h"

namespace vx {

string FormatCallstack(const Callstack &stack) {
	string text;
	for (const CallstackFrame &frame : stack)
		text += format("- %1:%2 in %3 (%4)\n")
		            .arg(frame.file)
		            .arg(frame.line)
		            .arg(frame.symbol)
		            .arg(reinterpret_cast<const void *>(uintptr_t(frame.address)));
	return text;
}

} // namespace vx
