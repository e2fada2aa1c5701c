#include "engine/io/path.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace vx::io {

namespace {

std::string_view View(const string &path) {
	const char *text = path.c_str();
	return text ? std::string_view(text, path.size()) : std::string_view();
}

string Make(std::string_view text) {
	string result;
	if (!text.empty())
		result.assign(text.data(), text.data() + text.size());
	return result;
}

// Runs of separators become one, and each "." part between two separators goes: one pass.
std::string CollapseSeparatorsAndDots(const std::string &text) {
	std::string result;
	result.reserve(text.size());
	for (size_t i = 0; i < text.size(); ++i) {
		const char c = text[i];
		if (c == '/' && !result.empty() && result.back() == '/')
			continue;
		// "/./" keeps its first separator; the dot and the second one go.
		if (c == '.' && !result.empty() && result.back() == '/' && i + 1 < text.size() && text[i + 1] == '/') {
			++i;
			continue;
		}
		result += c;
	}
	return result;
}

bool HasDriveLetter(std::string_view path) { return path.size() > 2 && path[1] == ':'; }

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Scans from the last byte down to index 1 and answers the index of the first byte that the stop
// test accepts, or 0 when none does (index 0 is never examined).
template <class Stop> size_t ScanBack(std::string_view path, Stop stop) {
	for (size_t i = path.size() - 1; i >= 1; --i)
		if (stop(path[i]))
			return i;
	return 0;
}

} // namespace

bool IsCleanPath(std::string_view path) {
	return !path.empty() && path.find('\\') == std::string_view::npos && path.find("//") == std::string_view::npos &&
	       path.find("/./") == std::string_view::npos && path.find("..") == std::string_view::npos &&
	       !HasDriveLetter(path) && (path.back() != '/' || path.size() == 1);
}

string CleanPath(const string &path) {
	if (IsCleanPath(View(path)))
		return path;
	std::string text(View(path));
	if (HasDriveLetter(text) && text[0] >= 'A' && text[0] <= 'Z')
		text[0] = char(text[0] - 'A' + 'a');
	for (char &c : text)
		if (c == '\\')
			c = '/';
	return FactorizePath(Make(CollapseSeparatorsAndDots(text)));
}

string FactorizePath(const string &path) {
	std::string_view text = View(path);
	if (text.empty())
		return path;

	std::vector<std::string_view> parts;
	for (size_t start = 0;;) {
		size_t end = text.find('/', start);
		if (end == std::string_view::npos) {
			if (start < text.size())
				parts.push_back(text.substr(start));
			break;
		}
		parts.push_back(text.substr(start, end - start));
		start = end + 1;
	}
	if (parts.size() <= 1)
		return path;

	// A leading '/' gives an empty first part: the root. It is never removed, so an absolute path
	// stays absolute; a ".." right after it goes, as the system resolves it. Every other part
	// followed by ".." goes with it; kept parts pile up as on a stack, so one pass does it all.
	const bool rooted = parts[0].empty();
	size_t kept = 0;
	for (size_t i = 0; i < parts.size(); ++i) {
		if (parts[i] == ".." && kept > 0 && parts[kept - 1] != "..") {
			if (!(kept == 1 && rooted))
				--kept;
			continue;
		}
		parts[kept++] = parts[i];
	}
	parts.resize(kept);

	if (rooted && parts.size() == 1)
		return Make("/");
	std::string joined;
	for (size_t i = 0; i < parts.size(); ++i) {
		if (i)
			joined += '/';
		joined += parts[i];
	}
	return Make(joined);
}

string BeautifyPath(const string &path, bool spaces) {
	std::string text(View(path));
	for (size_t i = 0; i < text.size(); ++i) {
		bool word_start = i == 0 || text[i - 1] == '_' || text[i - 1] == ' ';
		if (word_start && text[i] >= 'a' && text[i] <= 'z')
			text[i] = char(text[i] - 'a' + 'A');
	}
	for (char &c : text) {
		if (spaces && c == '_')
			c = ' ';
		else if (!spaces && c == ' ')
			c = '_';
	}
	return Make(text);
}

string CutFileExtension(const string &path) {
	std::string_view text = View(path);
	if (text.size() < 2)
		return path;
	size_t at = ScanBack(text, [](char c) { return c == '.' || IsSeparator(c) || c == ':'; });
	if (at == 0 || text[at] != '.')
		return path;
	return Make(text.substr(0, at));
}

string CutFileName(const string &path) {
	std::string_view text = View(path);
	if (text.size() < 2)
		return path;
	size_t at = ScanBack(text, [](char c) { return IsSeparator(c) || c == ':'; });
	return at ? Make(text.substr(0, at + 1)) : path;
}

string CutFilePath(const string &path) {
	std::string_view text = View(path);
	if (text.size() < 2)
		return path;
	size_t at = ScanBack(text, IsSeparator);
	return at ? Make(text.substr(at + 1)) : path;
}

string GetFileExtension(const string &path) {
	std::string_view text = View(path);
	if (text.size() < 2)
		return path;
	size_t at = ScanBack(text, [](char c) { return c == '.' || IsSeparator(c) || c == ':'; });
	return at ? Make(text.substr(at + 1)) : path;
}

string GetFileName(const string &path) { return CutFilePath(CutFileExtension(path)); }

string GetFilePath(const string &path) { return CutFileName(CutFileExtension(path)); }

string SwapFileExtension(const string &path, const string &extension) {
	std::string text(View(CutFileExtension(path)));
	text += View(extension);
	return Make(text);
}

bool IsPathAbsolute(const string &path) {
	std::string_view text = View(path);
	return (!text.empty() && text[0] == '/') || HasDriveLetter(text);
}

bool PathStartsWith(const string &path, const string &prefix) {
	string clean_path = CleanPath(path), clean_prefix = CleanPath(prefix);
	return View(clean_path).starts_with(View(clean_prefix));
}

string StripFromPath(const string &path, const string &prefix) {
	string clean_path = CleanPath(path), clean_prefix = CleanPath(prefix);
	std::string_view text = View(clean_path), start = View(clean_prefix);
	if (!text.starts_with(start))
		return path;
	text.remove_prefix(start.size());
	if (!text.empty() && text[0] == '/')
		text.remove_prefix(1);
	return Make(text);
}

string SanitizePath(const string &path) { return path; }

} // namespace vx::io
