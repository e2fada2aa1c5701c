#pragma once

#include "engine/foundation/string.h"

#include <string_view>

// Path texts: '/' separated UTF-8, handled byte by byte. Nothing here touches a file, except the
// two working-directory functions.
namespace vx::io {

// '\\' becomes '/', "//" and "/./" collapse, ".." is resolved, a drive letter is lowered.
string CleanPath(const string &path);
// Whether CleanPath leaves the non-empty text as it is (it may answer false for some that it
// leaves): no '\\', "//", "/./" or "..", no drive letter and no separator at the end.
bool IsCleanPath(std::string_view path);
// Removes each part that is followed by "..", together with that "..".
string FactorizePath(const string &path);
// A display name: each word raised; '_' becomes ' ' (or ' ' becomes '_' when spaces is false).
string BeautifyPath(const string &path, bool spaces = true);

string CutFileExtension(const string &path);
// The directory part, separator included.
string CutFileName(const string &path);
// The part after the last separator.
string CutFilePath(const string &path);
// The extension without the dot.
string GetFileExtension(const string &path);
// The bare name: no directory, no extension.
string GetFileName(const string &path);
// The directory part of the path without its extension.
string GetFilePath(const string &path);
// The extension is appended as given: the caller includes the dot or not.
string SwapFileExtension(const string &path, const string &extension);

// A leading '/' or a drive letter ("c:/x").
bool IsPathAbsolute(const string &path);
// Both cleaned; compared byte for byte.
bool PathStartsWith(const string &path, const string &prefix);
// The cleaned path after the prefix, without one leading '/'; the path unchanged when it lacks the prefix.
string StripFromPath(const string &path, const string &prefix);
string SanitizePath(const string &path);

string GetCurrentWorkingDirectory();
bool SetCurrentWorkingDirectory(const string &path);

} // namespace vx::io
