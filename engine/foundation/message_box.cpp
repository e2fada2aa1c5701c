#include "engine/foundation/message_box.h"

#include <cstdio>

namespace vx {

void ShowErrorMessage(const char *title, const char *text) {
	fprintf(stderr, "%s\n\n%s\n", title ? title : "", text ? text : "");
	fflush(stderr);
	ShowErrorBox(title, text);
}

} // namespace vx
