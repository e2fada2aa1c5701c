/*
 * Builds one text from the failed expression, its location, the optional detail and the call
 * stack, then passes it to ShowErrorMessage.
 */
#include "engine/foundation/assert.h"

#include "engine/foundation/callstack.h"
#include "engine/foundation/log.h"
#include "engine/foundation/message_box.h"
#include "engine/foundation/string.h"

namespace vx {

void AssertFailed(const char *file, int line, const char *function, const char *expression, const char *detail) {
	FlushLog(); // everything logged before the failure comes out first

	string text = string::printf("ASSERT(%s) failed!\n\nFile: %s\nLine %d in function '%s'\n",
	                             text_or_empty(expression), text_or_empty(file), line, text_or_empty(function));
	// VX_ASSERT passes null here, which leaves the section out; the other strings go through
	// text_or_empty instead.
	if (detail) {
		text += "\nDetail: ";
		text += detail;
		text += "\n";
	}

	Callstack stack;
	CaptureCallstack(stack, 0);
	text += "\nCallstack:\n";
	text += FormatCallstack(stack);

	ShowErrorMessage("Assertion failed", text.c_str());
}

} // namespace vx
