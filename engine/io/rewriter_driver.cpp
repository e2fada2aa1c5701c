#include "engine/io/rewriter_driver.h"

namespace vx::io {

string Rewriter::Rewrite(const string &path) const {
	string rewritten = pattern;
	// One pass: a "%path%" inside the requested path is not replaced again.
	rewritten.replace_all("%path%", path.text());
	return rewritten;
}

} // namespace vx::io
