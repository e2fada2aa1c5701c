// The reader of the shader language: a text becomes a tree of scopes, whose top-level blocks then
// fill the program.

#include "engine/foundation/array.h"
#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/io/filesystem.h"
#include "engine/renderer/shader_language/core_shader.h"
#include "engine/renderer/shader_language/shader_text.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx::core {
namespace {

using KeyValues = std::vector<std::pair<std::string, std::string>>;

// Deeper braced bodies stay text: a hostile file cannot exhaust the stack.
constexpr int max_scope_depth = 64;

// One block of the text: "name [parameters] { body }" or "name [parameters] %{ body %}". A raw
// body, or a braced one that does not read as scopes, fills text; otherwise the nested scopes fill
// children. An empty braced body leaves both empty.
struct ShaderScope {
	bool raw = false;
	std::string name;
	KeyValues parameters;
	std::string text;
	std::vector<std::unique_ptr<ShaderScope>> children;
};

struct ShaderDeclaration {
	std::string type;
	std::string name;
	std::string value;
	KeyValues hints;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The terminating zero counts as part of the string for strchr, hence the first test. Brackets,
// braces and % are not delimiters, so a blank must part a name from them: "in{" reads as one word.
bool IsDelimiter(char c) { return c != 0 && std::strchr("\"()*+,/:;<=>-", c) != nullptr; }

bool At(std::string_view text, size_t pos, const char *what) { return text.substr(pos, std::strlen(what)) == what; }

// Skips blanks and comments; an unterminated block comment runs to the end.
size_t SkipBlanks(std::string_view text, size_t pos, size_t end) {
	while (pos < end) {
		if (IsBlank(text[pos])) {
			++pos;
		} else if (pos + 1 < end && text[pos] == '/' && text[pos + 1] == '/') {
			while (pos < end && text[pos] != '\n')
				++pos;
		} else if (pos + 1 < end && text[pos] == '/' && text[pos + 1] == '*') {
			const size_t close = text.substr(0, end).find("*/", pos + 2);
			pos = close == std::string_view::npos ? end : close + 2;
		} else {
			break;
		}
	}
	return pos;
}

size_t SkipWord(std::string_view text, size_t pos, size_t end) {
	while (pos < end && !IsBlank(text[pos]) && !IsDelimiter(text[pos]))
		++pos;
	return pos;
}

// The position of the bracket closing the one at open, or npos before end.
size_t FindMatching(std::string_view text, size_t open, size_t end, char opening, char closing) {
	// Starts at 0 and text[open] raises it to 1, so open must be at an opening bracket. In
	// "{a{b}c}" the depth goes 1, 2, 1, 0 and 6 is returned. Brackets inside comments and quotes
	// count too.
	int depth = 0;
	for (size_t pos = open; pos < end; ++pos) {
		if (text[pos] == opening)
			++depth;
		else if (text[pos] == closing && --depth == 0)
			return pos;
	}
	return std::string_view::npos;
}

// "key:value,key" pairs: a piece with exactly one colon is a pair, any other piece is a key.
KeyValues SplitKeyValues(std::string_view text) {
	// Keeps the order and repeated keys, so later pairs can override earlier ones. Empty text
	// still gives one pair.
	KeyValues pairs;
	size_t start = 0;
	for (;;) {
		const size_t comma = text.find(',', start);
		const std::string_view piece =
		    text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
		const size_t colon = piece.find(':');
		if (colon != std::string_view::npos && piece.find(':', colon + 1) == std::string_view::npos)
			pairs.emplace_back(CleanShaderText(piece.substr(0, colon)), CleanShaderText(piece.substr(colon + 1)));
		else
			pairs.emplace_back(CleanShaderText(piece), std::string());
		if (comma == std::string_view::npos)
			break;
		start = comma + 1;
	}
	return pairs;
}

// A raw body line by line, each line ended by one line feed, with its include lines replaced by
// the files they name.
std::string ExpandIncludes(std::string_view body) {
	std::string out;
	out.reserve(body.size() + 1);
	size_t pos = 0;
	while (pos < body.size()) {
		size_t end = pos;
		while (end < body.size() && body[end] != '\n' && body[end] != '\r')
			++end;
		const std::string_view line = body.substr(pos, end - pos);
		pos = end;
		// A carriage return followed by a line feed is one line end, else an empty line would
		// appear between the two.
		if (pos < body.size())
			pos += (body[pos] == '\r' && pos + 1 < body.size() && body[pos + 1] == '\n') ? 2 : 1;

		size_t at = 0;
		while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
			++at;
		if (At(line, at, "#include")) {
			size_t quote = at + 8;
			while (quote < line.size() && (line[quote] == ' ' || line[quote] == '\t'))
				++quote;
			const size_t close =
			    quote < line.size() && line[quote] == '"' ? line.find('"', quote + 1) : std::string_view::npos;
			if (close != std::string_view::npos) {
				const std::string path(line.substr(quote + 1, close - quote - 1));
				ByteArray data;
				// The file's bytes go in as they are, so include lines inside it are not expanded.
				// A file that does not load leaves nothing in the line's place, and reading goes
				// on.
				if (io::Filesystem *filesystem = GetFilesystem();
				    filesystem && filesystem->FileLoad(string(path.c_str()), data))
					out.append(reinterpret_cast<const char *>(data.data()), data.size());
				continue;
			}
		}
		out.append(line);
		out += '\n';
	}
	return out;
}

// Reads consecutive scopes up to end. False means that the range does not read as scopes, which is
// normal for the body of an "in" or "surface" block; out may then hold the scopes read so far.
bool ReadScopes(std::string_view text, size_t pos, size_t end, int depth,
                std::vector<std::unique_ptr<ShaderScope>> &out);

// Fills a braced body: nested scopes when it reads as such, else its cleaned text.
void ReadBracedBody(std::string_view text, size_t begin, size_t end, int depth, ShaderScope &scope) {
	if (depth >= max_scope_depth) {
		error(format("Shader scope '%1' is nested deeper than %2 levels")
		          .arg(scope.name.c_str())
		          .arg(max_scope_depth)
		          .c_str());
	} else if (ReadScopes(text, begin, end, depth + 1, scope.children)) {
		return;
	}
	// A failed read may have left some scopes behind, so they are dropped before the body is kept
	// as text. "vec2 uv;" ends here: after the word vec2 comes no bracket or brace.
	scope.children.clear();
	scope.text = CleanShaderText(text.substr(begin, end - begin));
}

bool ReadScopes(std::string_view text, size_t pos, size_t end, int depth,
                std::vector<std::unique_ptr<ShaderScope>> &out) {
	for (;;) {
		pos = SkipBlanks(text, pos, end);
		if (pos >= end)
			return true;
		auto scope = std::make_unique<ShaderScope>();
		const size_t word_end = SkipWord(text, pos, end);
		scope->name = text.substr(pos, word_end - pos);
		pos = SkipBlanks(text, word_end, end);
		if (pos < end && text[pos] == '[') {
			const size_t close = FindMatching(text, pos, end, '[', ']');
			if (close == std::string_view::npos) {
				error(
				    format("Missing ']' in scope %1 parameters block declaration.\n").arg(scope->name.c_str()).c_str());
				return false;
			}
			scope->parameters = SplitKeyValues(text.substr(pos + 1, close - pos - 1));
			pos = SkipBlanks(text, close + 1, end);
		}
		size_t body = 0, body_end = std::string_view::npos;
		if (pos < end && text[pos] == '{') {
			body = pos + 1;
			// Braces in nested raw bodies count as well, those of %{ and %} included, so shader
			// code inside must keep its braces balanced.
			body_end = FindMatching(text, pos, end, '{', '}');
		} else if (pos + 1 < end && text[pos] == '%' && text[pos + 1] == '{') {
			scope->raw = true;
			body = pos + 2;
			// The first %} ends a raw body, so raw bodies do not nest.
			const size_t close = text.substr(0, end).find("%}", body);
			body_end = close;
		} else {
			return false;
		}
		if (body_end == std::string_view::npos) {
			error(format("Expected '}' or '%}' while looking for the end of scope '%1'")
			          .arg(scope->name.c_str())
			          .c_str());
			return false;
		}
		if (scope->raw)
			scope->text = ExpandIncludes(text.substr(body, body_end - body));
		else
			ReadBracedBody(text, body, body_end, depth, *scope);
		pos = body_end + (scope->raw ? 2 : 1);
		out.push_back(std::move(scope));
	}
}

// The declarations of an "in" or "out" text; false (after its message) when hints do not close.
bool ReadDeclarations(std::string_view text, std::vector<ShaderDeclaration> &out) {
	size_t start = 0;
	while (start < text.size()) {
		// Pieces are cut before comments are looked at, so a semicolon inside a comment also ends
		// one. The last piece needs no semicolon.
		const size_t semicolon = text.find(';', start);
		const size_t piece_end = semicolon == std::string_view::npos ? text.size() : semicolon;
		const std::string_view piece = text.substr(start, piece_end - start);
		start = piece_end + 1;

		ShaderDeclaration declaration;
		const size_t end = piece.size();
		size_t pos = SkipBlanks(piece, 0, end);
		size_t word_end = SkipWord(piece, pos, end);
		declaration.type = piece.substr(pos, word_end - pos);
		pos = SkipBlanks(piece, word_end, end);
		word_end = SkipWord(piece, pos, end);
		declaration.name = piece.substr(pos, word_end - pos);
		pos = SkipBlanks(piece, word_end, end);

		size_t hints = std::string_view::npos;
		if (pos < end && piece[pos] == '=') {
			size_t value_end = pos + 1;
			while (value_end < end && piece[value_end] != '[') {
				// Comments are stepped over so that a "[" inside one does not open the hints; "//"
				// takes the rest of the piece.
				if (At(piece, value_end, "//"))
					value_end = end;
				else if (At(piece, value_end, "/*")) {
					const size_t close = piece.find("*/", value_end + 2);
					value_end = close == std::string_view::npos ? end : close + 2;
				} else
					++value_end;
			}
			declaration.value = CleanShaderText(piece.substr(pos + 1, value_end - pos - 1));
			if (value_end < end)
				hints = value_end;
		} else if (pos < end && piece[pos] == '[') {
			hints = pos;
		}
		if (hints != std::string_view::npos) {
			const size_t close = FindMatching(piece, hints, end, '[', ']');
			if (close == std::string_view::npos) {
				error(format("Missing ')' in variable %1 parameters block declaration")
				          .arg(declaration.name.c_str())
				          .c_str());
				return false;
			}
			declaration.hints = SplitKeyValues(piece.substr(hints + 1, close - hints - 1));
		}
		out.push_back(std::move(declaration));
	}
	return true;
}

// An unknown value is no error and gives Clamp.
uint32_t ReadWrap(const std::string &value) {
	if (value == "repeat")
		return SamplerState::Repeat;
	if (value == "mirror")
		return SamplerState::Mirror;
	return SamplerState::Clamp;
}

uint32_t ReadFilter(const std::string &value) {
	if (value == "nearest")
		return SamplerState::Nearest;
	if (value == "trilinear")
		return SamplerState::Trilinear;
	if (value == "anisotropic")
		return SamplerState::Anisotropic;
	// Also the answer for an unknown value.
	return SamplerState::Linear;
}

// Applies the pairs in order, so the last one wins: "wrap:repeat,wrap-u:clamp" gives clamp in U
// and repeat in V, while the reverse order gives repeat in both. The variable's type must be set
// before, since the sampler keys count for textures only; max-filter sets the magnification
// filter.
void ApplyHints(const KeyValues &hints, ShaderVariable &variable) {
	const bool texture = IsTextureShaderType(variable.type);
	for (const auto &[key, value] : hints) {
		if (key == "hint")
			variable.hint = value.c_str();
		else if (!texture)
			continue;
		else if (key == "wrap") {
			variable.sampler.SetWrapU(ReadWrap(value));
			variable.sampler.SetWrapV(ReadWrap(value));
		} else if (key == "wrap-u")
			variable.sampler.SetWrapU(ReadWrap(value));
		else if (key == "wrap-v")
			variable.sampler.SetWrapV(ReadWrap(value));
		else if (key == "filter") {
			variable.sampler.SetMinFilter(ReadFilter(value));
			variable.sampler.SetMagFilter(ReadFilter(value));
		} else if (key == "min-filter")
			variable.sampler.SetMinFilter(ReadFilter(value));
		else if (key == "max-filter")
			variable.sampler.SetMagFilter(ReadFilter(value));
	}
}

// Appends one variable per declaration of a known type; its position becomes its slot. A
// declaration of an unknown type takes no slot, so in "vec4 a; foo b; float c;" read into an empty
// table, c gets index 1. If the declarations do not read, nothing is added.
bool ApplyVariables(const ShaderScope &scope, ShaderVariableTable &table) {
	std::vector<ShaderDeclaration> declarations;
	if (!ReadDeclarations(scope.text, declarations))
		return false;
	for (const ShaderDeclaration &declaration : declarations) {
		ShaderType type;
		if (!FindShaderType(declaration.type.data(), declaration.type.size(), type) || type == ShaderNoType)
			continue;
		auto variable = std::make_unique<ShaderVariable>();
		variable->name = declaration.name.c_str();
		variable->type = type;
		variable->value = std::make_unique<ShaderValue>();
		if (!ParseShaderValue(string(declaration.value.c_str()), *variable->value, type, false))
			variable->value.reset();
		ApplyHints(declaration.hints, *variable);
		table.variables.push_back(variable.release());
	}
	return true;
}

// 1 true, 0 false, -1 neither.
int ReadBool(const std::string &value) {
	if (value == "true" || value == "True" || value == "TRUE" || value == "1")
		return 1;
	if (value == "false" || value == "False" || value == "FALSE" || value == "0")
		return 0;
	return -1;
}

// The switches record departures from the default only: z-write:false sets NoDepthWrite, while
// z-write:true does nothing and does not undo an earlier false. A value that ReadBool does not
// know leaves a switch alone.
void ApplySurface(const ShaderScope &scope, Shader &shader) {
	for (const auto &[key, value] : SplitKeyValues(scope.text)) {
		const int flag = ReadBool(value);
		if (key == "blend") {
			if (value == "alpha")
				shader.surface |= Shader::AlphaBlending;
			else if (value == "additive")
				shader.surface |= Shader::AdditiveBlending;
		} else if (key == "z-write" && flag == 0) {
			shader.surface |= Shader::NoDepthWrite;
		} else if (key == "z-test" && flag == 0) {
			shader.surface |= Shader::NoDepthTest;
		} else if (key == "alpha-test" && flag == 1) {
			shader.surface |= Shader::AlphaTest;
		} else if (key == "alpha-threshold") {
			float threshold = ReadShaderFloat(value);
			// The limits come before the cast, as a float outside the range of uint8_t has no
			// defined conversion. 0.5 gives 127.5, stored as 127; 1 and above give 255.
			if (threshold > 1)
				threshold = 1;
			shader.alpha_threshold = threshold > 0 ? uint8_t(threshold * 255) : 0;
		} else if (key == "double-sided" && flag == 1) {
			shader.surface |= Shader::DoubleSided;
		} else if (key == "cast-shadow" && flag == 0) {
			// The shadow bits are set by default, so false clears them: 0xC000 & 0xBFFF leaves
			// 0x8000, ReceiveShadow alone.
			shader.surface &= uint16_t(~Shader::CastShadow);
		} else if (key == "receive-shadow" && flag == 0) {
			shader.surface &= uint16_t(~Shader::ReceiveShadow);
		} else if (key == "skinned" && flag == 1) {
			shader.surface |= Shader::Skinned;
		} else if (key == "terrain" && flag == 1) {
			shader.surface |= Shader::Terrain;
		}
	}
}

// Unlike in an "in" block at the top level, hints that do not close end only this block: nothing
// of it is applied and the variant goes on.
void ApplyStageVariables(const ShaderScope &scope, uint32_t stage, uint8_t direction, ShaderVariant &variant) {
	std::vector<ShaderDeclaration> declarations;
	if (!ReadDeclarations(scope.text, declarations))
		return;
	for (const ShaderDeclaration &declaration : declarations) {
		ShaderType type;
		if (!FindShaderType(declaration.type.data(), declaration.type.size(), type) || type == ShaderNoType) {
			warn(format(direction == ShaderStageVariable::In ? "Ignoring in declaration for '%1' in stage %2"
			                                                 : "Ignoring out declaration for '%1' in stage %2")
			         .arg(declaration.name.c_str())
			         .arg(GetShaderStageName(stage))
			         .c_str());
			continue;
		}
		// Both stages share one entry per name, and the first declaration sets its type. A name
		// declared only as out of the vertex stage keeps In for the pixel stage, which therefore
		// receives it without declaring it.
		variant.FindOrAddVariable(declaration.name.c_str(), type)->direction[stage] = direction;
	}
}

// Stages and children of other names are ignored. Repeated in and out blocks add up, while a later
// global or source replaces the earlier. The variant is added even when empty, and
// ConvertShaderToGLSL takes the program's first one.
void ApplyVariant(const ShaderScope &scope, Shader &shader) {
	auto variant = std::make_unique<ShaderVariant>();
	for (const auto &stage_scope : scope.children) {
		uint32_t stage;
		if (stage_scope->name == "vertex")
			stage = ShaderVertexStage;
		else if (stage_scope->name == "pixel")
			stage = ShaderPixelStage;
		else
			continue;
		for (const auto &child : stage_scope->children) {
			if (child->name == "in")
				ApplyStageVariables(*child, stage, ShaderStageVariable::In, *variant);
			else if (child->name == "out")
				ApplyStageVariables(*child, stage, ShaderStageVariable::Out, *variant);
			else if (child->name == "global")
				variant->global[stage] = child->text.c_str();
			else if (child->name == "source")
				variant->source[stage] = child->text.c_str();
		}
	}
	shader.variants.push_back(variant.release());
}

} // namespace

bool Shader::Parse(const char *text) {
	// A null text is read as an empty one, which declares nothing and succeeds.
	const std::string_view source = text ? std::string_view(text) : std::string_view();
	std::vector<std::unique_ptr<ShaderScope>> scopes;
	// The whole text becomes a tree before anything is applied, so a text that does not read as
	// scopes changes nothing in the program.
	if (!ReadScopes(source, 0, source.size(), 0, scopes))
		return false;
	// Applied in text order, since the order of the "in" blocks fixes the slots; blocks of other
	// names are ignored.
	for (const auto &scope : scopes) {
		if (scope->name == "in") {
			if (!ApplyVariables(*scope, *variables))
				return false;
		} else if (scope->name == "surface") {
			ApplySurface(*scope, *this);
		} else if (scope->name == "variant") {
			ApplyVariant(*scope, *this);
		}
	}
	return true;
}

} // namespace vx::core
