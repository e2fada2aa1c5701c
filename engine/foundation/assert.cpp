#include "engine/foundation/assert.h"

#include "engine/foundation/callstack.h"
#include "engine/foundation/log.h"
#include "engine/foundation/message_box.h"

namespace vx {

void AssertFailed(const char *file, int line, const char *function, const char *expression, const char *detail) {
	FlushLog(); // everything logged before the failure comes out first

	string text = string::printf("ASSERT(%s) failed!\n\nFile: %s\nLine %d in function '%s'\n",
	                             expression ? expression : "", file ? file : "", line, function ? function : "");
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
