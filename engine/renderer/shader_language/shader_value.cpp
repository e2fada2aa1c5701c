/*
 * Converts shader values between their text form and ShaderValue, with the type argument choosing
 * the syntax in both directions. Numbers go through the prefix readers, which cannot fail, so only
 * malformed vectors, unquoted paths and unhandled types are refused. ShaderValue does not record
 * its type, so callers must pass the same type when writing as when reading.
 */
#include "engine/renderer/shader_language/shader_value.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/renderer/shader_language/shader_text.h"

#include <string>
#include <string_view>
#include <vector>

namespace vx::core {
namespace {

std::string_view View(const string &text) { return text.text(); }

bool ParseVector(std::string_view text, ShaderValue &out, uint32_t type) {
	// Relies on the vector enumerators being consecutive: ShaderVector4 gives 6 - 4 + 2 = 4
	// components.
	const uint32_t count = type - ShaderVector2 + 2;
	const std::string prefix = std::string(GetShaderTypeKeyword(type)) + "(";
	// The keyword and its bracket must open the text exactly, so "vec2 (1, 2)" or a leading space
	// is refused. The extra character in the size test is the closing bracket.
	if (text.size() < prefix.size() + 1 || text.substr(0, prefix.size()) != prefix || text.back() != ')')
		return false;
	const std::string_view inside = text.substr(prefix.size(), text.size() - prefix.size() - 1);
	std::vector<std::string_view> pieces;
	size_t start = 0;
	for (;;) {
		// Every comma separates components here, so a decimal comma cannot be used inside a
		// vector: "vec2(1,5, 2)" yields three pieces and is refused.
		const size_t comma = inside.find(',', start);
		pieces.push_back(
		    inside.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
		if (comma == std::string_view::npos)
			break;
		start = comma + 1;
		// Stops a long list early; the exact count is checked after the loop.
		if (pieces.size() > count)
			return false;
	}
	if (pieces.size() != count)
		return false;
	float components[4] = {0, 0, 0, 0};
	for (uint32_t i = 0; i < count; ++i)
		components[i] = ReadShaderFloat(CleanShaderText(pieces[i]));
	// Components past the type's own stay as they were.
	std::array<float, 4> all = out.GetFloat4();
	for (uint32_t i = 0; i < count; ++i)
		all[i] = components[i];
	// The only write to out, made after every check has passed, so a refused text leaves it
	// untouched.
	out.SetFloat4(all[0], all[1], all[2], all[3]);
	return true;
}

} // namespace

bool ParseShaderValue(const string &text, ShaderValue &out, uint32_t type, bool raw_path) {
	const std::string_view view = View(text);
	if (view.empty())
		return true;
	switch (type) {
	case ShaderNoType: return true;
	case ShaderInt:
	// One reader serves both types because it wraps: "4294967295" stores the bits that GetUnsigned
	// returns as that number.
	case ShaderUInt: out.SetInt(ReadShaderInt(view)); return true;
	case ShaderFloat: out.SetFloat(ReadShaderFloat(view)); return true;
	case ShaderVector2:
	case ShaderVector3:
	case ShaderVector4: return ParseVector(view, out, type);
	case ShaderTexture2D:
	case ShaderTexture3D:
	case ShaderTextureCube:
	case ShaderTextureShadow:
		if (raw_path) {
			out.SetPath(text);
			return true;
		}
		// The length test keeps a lone quote from serving as both the opening and the closing one.
		if (view.size() < 2 || view.front() != '"' || view.back() != '"')
			return false;
		out.SetPath(string(std::string(view.substr(1, view.size() - 2)).c_str()));
		return true;
	// The matrix types end here, as does any value outside the enumeration.
	default:
		warn(format("Parsing shader value of type %1 is not implemented").arg(GetShaderTypeName(type)).c_str());
		return false;
	}
}

string ShaderValueToString(const ShaderValue &value, uint32_t type, bool raw_path) {
	switch (type) {
	case ShaderInt:
	case ShaderUInt: return string::printf("%i", value.GetInt());
	case ShaderFloat: return string::printf("%f", double(value.GetFloat()));
	case ShaderVector2:
	case ShaderVector3:
	case ShaderVector4: {
		const std::array<float, 4> f = value.GetFloat4();
		std::string text = std::string(GetShaderTypeKeyword(type)) + "(";
		// The components 0.5 and 1 of a vec2 are written as "vec2(0.5000, 1.0000)".
		for (uint32_t i = 0; i < type - ShaderVector2 + 2; ++i) {
			if (i)
				text += ", ";
			text += string::printf("%.4f", double(f[i])).c_str();
		}
		return string((text + ")").c_str());
	}
	case ShaderTexture2D:
	case ShaderTexture3D:
	case ShaderTextureCube:
	case ShaderTextureShadow:
		if (raw_path)
			return value.GetPath();
		return string("\"") + value.GetPath() + string("\"");
	// Matrices and ShaderNoType have no text form; ParseShaderValue accepts the empty string and
	// changes nothing.
	default: return string();
	}
}

} // namespace vx::core
