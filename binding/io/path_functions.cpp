// The path helpers of vx::io as module functions: text in, text out, no file touched. Every
// argument is taken as text without a type check, as the engine's own string conversion does.
#include "binding/io/io_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/unchecked_text.h"
#include "engine/io/path.h"

namespace vx::binding {
namespace {

using Text = const UncheckedText &;

// One instance is made per engine function, because F is a template argument and not a run-time
// value; the return type follows that of F. A call through F cannot use default arguments, so a
// function that relies on one needs a wrapper of its own.
template <auto F> auto OnText(Text path) { return F(path.text); }
// The order of the two texts is kept: the path first, then what is swapped in, looked for or
// stripped.
template <auto F> auto OnTexts(Text path, Text other) { return F(path.text, other.text); }
// The longer form, in which the script decides about spaces itself.
string Beautify(Text path, bool spaces) { return io::BeautifyPath(path.text, spaces); }
// Leaves the flag out of the call, so the engine's own choice applies and no copy of it has to be
// kept in step here.
string BeautifyWithSpaces(Text path) { return io::BeautifyPath(path.text); }

using PartMembers =
    NamespaceMembers<Function<"vx::io::CleanPath", &OnText<&io::CleanPath>>,
                     Function<"vx::io::FactorizePath", &OnText<&io::FactorizePath>>,
                     FunctionOverloads<"vx::io::BeautifyPath", Form<&Beautify>, Form<&BeautifyWithSpaces>>,
                     Function<"vx::io::SanitizePath", &OnText<&io::SanitizePath>>,
                     Function<"vx::io::CutFilePath", &OnText<&io::CutFilePath>>,
                     Function<"vx::io::CutFileName", &OnText<&io::CutFileName>>,
                     Function<"vx::io::CutFileExtension", &OnText<&io::CutFileExtension>>,
                     Function<"vx::io::GetFilePath", &OnText<&io::GetFilePath>>,
                     Function<"vx::io::GetFileName", &OnText<&io::GetFileName>>,
                     Function<"vx::io::GetFileExtension", &OnText<&io::GetFileExtension>>,
                     Function<"vx::io::SwapFileExtension", &OnTexts<&io::SwapFileExtension>>,
                     Function<"vx::io::PathStartsWith", &OnTexts<&io::PathStartsWith>>,
                     Function<"vx::io::StripFromPath", &OnTexts<&io::StripFromPath>>,
                     Function<"vx::io::IsPathAbsolute", &OnText<&io::IsPathAbsolute>>>;
} // namespace

// The extern declaration in io_types.h gives this const object external linkage. Without that
// include it would be private to this file, and the parts list in io_part.cpp would not link.
const NamespaceRecord path_functions{.name = "vx", .functions = PartMembers::functions};

} // namespace vx::binding
