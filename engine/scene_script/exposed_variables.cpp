// The exposed variables of a script source: lines of the form «name = value --> type».
#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/scene_script/lua_system.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace vx::script {

namespace {

// The pieces of the text between the separators; a separator that ends the text adds no empty
// last piece.
std::vector<std::string_view> Split(std::string_view text, std::string_view separator) {
	std::vector<std::string_view> pieces;
	size_t start = 0;
	for (;;) {
		const size_t found = text.find(separator, start);
		if (found == std::string_view::npos) {
			if (start < text.size() || pieces.empty())
				pieces.push_back(text.substr(start));
			return pieces;
		}
		pieces.push_back(text.substr(start, found - start));
		start = found + separator.size();
	}
}

// Without leading and trailing spaces (tabs stay).
std::string_view TrimSpaces(std::string_view text) {
	const size_t first = text.find_first_not_of(' ');
	if (first == std::string_view::npos)
		return {};
	return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The position of the next line's first character after blanks and // or /* */ comments; the
// text's size when none is left.
size_t SkipToNextLine(std::string_view text, size_t at) {
	while (at < text.size()) {
		const char c = text[at];
		if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
			++at;
		} else if (text.compare(at, 2, "//") == 0) {
			const size_t end = text.find_first_of("\r\n", at);
			at = end == std::string_view::npos ? text.size() : end;
		} else if (text.compare(at, 2, "/*") == 0) {
			const size_t end = text.find("*/", at + 2);
			at = end == std::string_view::npos ? text.size() : end + 2;
		} else {
			break;
		}
	}
	return at;
}

} // namespace

void LuaSystem::ParseExposedVariables(const string &source, core::ScriptParamList &out) {
	const std::string_view text(text_or_empty(source.text()));
	size_t at = 0;
	while (at < text.size()) {
		const size_t end = std::min(text.find_first_of("\r\n", at), text.size());
		const std::string_view line = text.substr(at, end - at);
		at = SkipToNextLine(text, end);
		const std::vector<std::string_view> sides = Split(line, "=");
		if (sides.size() != 2)
			continue;
		const std::vector<std::string_view> value_and_type = Split(sides[1], "-->");
		if (value_and_type.size() != 2)
			continue;
		const std::string name(TrimSpaces(sides[0]));
		const std::string type(TrimSpaces(value_and_type[1]));
		if (name.find("local ") != std::string::npos) {
			warn(format("Can't expose variable %1 because it is declared as local").arg(name.c_str()).c_str());
			continue;
		}
		out.push_back(new core::ScriptParam(name.c_str(), type.c_str()));
	}
}

} // namespace vx::script
