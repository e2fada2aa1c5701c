/*
 * Writes the error to stderr and flushes it before the modal box can block.
 */
#include "engine/foundation/message_box.h"
#include "engine/foundation/string.h"

#include <cstdio>

namespace vx {

void ShowErrorMessage(const char *title, const char *text) {
	fprintf(stderr, "%s\n\n%s\n", text_or_empty(title), text_or_empty(text));
	fflush(stderr);
	ShowErrorBox(title, text);
}

} // namespace vx
