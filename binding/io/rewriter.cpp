// The Lua class Rewriter: paths put into a pattern ("data/%path%") before another driver gets
// them. It holds a reference on that driver; its handles are the other driver's own.
#include "binding/io/io_types.h"
#include "binding/runtime/class_declaration.h"
#include "engine/foundation/string.h"

namespace vx::binding {
namespace {

// No driver without an inner one; a nil pattern is the empty one.
io::Rewriter *NewRewriter(io::Driver *inner, const char *pattern) {
	return inner ? new io::Rewriter(inner, text_or_empty(pattern)) : nullptr;
}

using RewriterClass = Class<io::Rewriter, Constructors<Form<&NewRewriter>>>;

} // namespace

ClassRecord &rewriter_class = RewriterClass::record;

} // namespace vx::binding
