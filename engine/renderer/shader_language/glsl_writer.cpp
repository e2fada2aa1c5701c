/*
 * Generates the GLSL text of both stages from a parsed program. Each text grows in a fixed order:
 * banner, version and defines, helpers, built-in inputs and uniforms, the program's own uniforms,
 * the variant's globals, then main. Only when a text is complete do the replacement passes run
 * over it, turning placeholders, texture calls and sampler keywords into what the stage and
 * profile use.
 */
#include "engine/renderer/shader_language/glsl_writer.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/renderer/shader_language/core_shader.h"
#include "engine/renderer/shader_language/glsl_builtins.h"

#include <cstring>
#include <string>
#include <string_view>

namespace vx::egl {
namespace {

struct Profile {
	const char *name;
	const char *version;
	const char *define;
};

// Indexed by GlslProfile, so the rows must stay in its order: 0, 1, 2.
constexpr Profile profiles[3] = {
    {"OpenGL 2.1", "#version 120", "#define GLSL_API 120"},
    {"OpenGL 3.3", "#version 330 core", "#define GLSL_API 330"},
    {"OpenGL ES 2.0", "#version 100", "#define GLSL_API 100"},
};

struct Replacement {
	const char *what;
	const char *with;
};

// Placeholder columns: vertex, pixel of profile 1, pixel of the legacy profiles; null leaves it.
struct Placeholder {
	const char *what;
	const char *vertex;
	const char *pixel;
	const char *legacy_pixel;
};

// A null leaves the placeholder in the text as written: %out.position% in a pixel stage stays.
// %out.color% becomes _o_out_color in profile 1 and gl_FragColor in the other two.
constexpr Placeholder placeholders[] = {
    {"%out.position%", "gl_Position", nullptr, nullptr},
    {"%position%", "_o_position", nullptr, nullptr},
    {"%normal%", "_o_normal", "_o_normal", "_o_normal"},
    {"%diffuse%", nullptr, "_o_diffuse", "_o_diffuse"},
    {"%specular%", nullptr, "_o_specular", "_o_specular"},
    {"%glossiness%", nullptr, "_o_glossiness", "_o_glossiness"},
    {"%constant%", nullptr, "_o_constant", "_o_constant"},
    {"%opacity%", nullptr, "_o_opacity", "_o_opacity"},
    {"%in.fragcoord%", nullptr, "gl_FragCoord", "gl_FragCoord"},
    {"%out.color%", nullptr, "_o_out_color", "gl_FragColor"},
    {"%out.color0%", nullptr, "_o_out_color", "gl_FragData[0]"},
    {"%out.color1%", nullptr, "_o_out_color1", "gl_FragData[1]"},
    {"%out.color2%", nullptr, "_o_out_color2", "gl_FragData[2]"},
    {"%out.color3%", nullptr, "_o_out_color3", "gl_FragData[3]"},
    {"%out.depth%", nullptr, "gl_FragDepth", "gl_FragDepth"},
};

constexpr Replacement texture_calls[] = {{"texture2D", "texture"}, {"shadow2D", "texture"}};

constexpr Replacement sampler_types[] = {
    {"tex2D", "sampler2D"}, {"tex3D", "sampler3D"}, {"texCube", "samplerCube"}, {"texShadow", "sampler2DShadow"}};

// Indexed by core::ShaderType and must follow its order; with too few entries the rest would be
// null pointers.
constexpr const char *glsl_types[core::ShaderTypeCount] = {
    "invalid_type", "int",  "uint",      "float",     "vec2",        "vec3",           "vec4",
    "mat3",         "mat4", "sampler2D", "sampler3D", "samplerCube", "sampler2DShadow"};

bool IsWordCharacter(char c) {
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// One pass over the text; at most one entry matches at a place. Whole words leave alone a match
// that touches a letter, digit or underscore.
template <size_t N> std::string Replace(const std::string &text, const Replacement (&table)[N], bool whole_words) {
	// Only places that begin like an entry are compared.
	bool starts[256] = {};
	size_t lengths[N];
	for (size_t i = 0; i < N; ++i) {
		lengths[i] = std::strlen(table[i].what);
		if (table[i].with)
			starts[uint8_t(table[i].what[0])] = true;
	}
	std::string out;
	out.reserve(text.size() + text.size() / 8);
	// Everything before this position is already in out; unmatched text is appended in runs, when
	// the next match or the end comes.
	size_t copied = 0;
	for (size_t pos = 0; pos < text.size();) {
		if (!starts[uint8_t(text[pos])]) {
			++pos;
			continue;
		}
		size_t matched = 0;
		for (size_t i = 0; i < N && !matched; ++i) {
			const size_t length = lengths[i];
			if (!table[i].with || text.compare(pos, length, table[i].what) != 0)
				continue;
			if (whole_words && ((pos > 0 && IsWordCharacter(text[pos - 1])) ||
			                    (pos + length < text.size() && IsWordCharacter(text[pos + length]))))
				continue;
			out.append(text, copied, pos - copied);
			out += table[i].with;
			matched = length;
		}
		// Scanning resumes after the match in the source text, so a replacement is not itself
		// replaced within the same pass.
		pos += matched ? matched : 1;
		if (matched)
			copied = pos;
	}
	out.append(text, copied, std::string::npos);
	return out;
}

std::string Text(const string &text) { return text.text(); }

} // namespace

const char *GetGlslTypeName(uint32_t type) { return type < core::ShaderTypeCount ? glsl_types[type] : "invalid_type"; }

bool ConvertShaderToGLSL(core::Shader &shader, string &vertex, string &pixel, int32_t profile) {
	// Checked first, so a refused profile leaves the shader and both outputs untouched.
	if (profile < 0 || profile > 2) {
		error(format("GLSL profile %1 of shader '%2' is not known").arg(profile).arg(shader.name).c_str());
		return false;
	}
	const bool modern = profile == GlslProfile330;
	// Takes the place of a missing variant, so that the code below needs no second path; main is
	// then empty in both stages.
	core::ShaderVariant empty;
	core::ShaderVariant &variant = shader.variants.empty() ? empty : *shader.variants[0];
	const char *const stage_defines[2] = {"IS_VERTEX_SHADER", "IS_PIXEL_SHADER"};

	std::string texts[2];
	for (uint32_t stage = 0; stage < 2; ++stage) {
		std::string &text = texts[stage];
		text += "/*\n\tConverted to GLSL from '" + Text(shader.name) + "'\n\t" + Text(core::GetShaderStageName(stage)) +
		        " shader using the " + profiles[profile].name + " profile.\n*/\n\n";
		// GLSL allows only blanks and comments before #version, so it must precede the define and
		// the helpers.
		text += std::string(profiles[profile].version) + "\n\n" + profiles[profile].define + "\n\n";
		text += std::string("#define ") + stage_defines[stage] + "\n\n";
		// GLSL matrices are stored by columns: _mat4_to_mat3 keeps the upper left 3x3 part, and
		// _build_mat3 takes a, b and c as columns.
		text +=
		    "#define _mtx_mul(A, B) ((A)*(B))\n"
		    "mat3 _mat4_to_mat3(mat4 m) { return mat3(m[0].xyz, m[1].xyz, m[2].xyz); }\n"
		    "mat3 _build_mat3(vec3 a, vec3 b, vec3 c) { return mat3(a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z); }\n"
		    "\n";
	}

	// The stage variables join the variant's own global texts.
	for (uint32_t stage = 0; stage < 2; ++stage) {
		// A vec2 uv with the default directions gives "out vec2 uv;" in the vertex and "in vec2
		// uv;" in the pixel stage of profile 1, and "varying vec2 uv;" in both stages otherwise.
		std::string declarations;
		for (const core::ShaderStageVariable *variable : variant.variables) {
			const uint8_t direction = variable->direction[stage];
			if (direction > 1)
				continue;
			declarations += modern ? (direction == 0 ? "in " : "out ") : "varying ";
			declarations += std::string(GetGlslTypeName(variable->type)) + " " + Text(variable->name) + ";\n";
		}
		if (!declarations.empty())
			variant.global[stage] = (Text(variant.global[stage]) + declarations).c_str();
	}

	for (uint32_t stage = 0; stage < 2; ++stage) {
		std::string &text = texts[stage];
		if (stage == core::ShaderVertexStage)
			for (const GlslBuiltin &input : vertex_inputs)
				text += std::string(modern ? "in " : "attribute ") + input.type + " " + input.name + ";\n";
		for (const GlslBuiltin &uniform : builtin_uniforms) {
			text += std::string("uniform ") + uniform.type + " " + uniform.name;
			if (uniform.count > 1)
				text += "[" + std::to_string(uniform.count) + "]";
			text += ";\n";
		}
		text += "\n";
		for (const core::ShaderVariable *variable : shader.variables->variables)
			text += std::string("uniform ") + GetGlslTypeName(variable->type) + " " + Text(variable->name) + ";\n";
		if (!variant.global[stage].empty())
			text += Text(variant.global[stage]) + "\n";
		// The %out.color placeholders turn into these names in this profile; the other two use
		// gl_FragColor and gl_FragData, which need no declaration.
		if (stage == core::ShaderPixelStage && modern)
			text += "layout(location = 0) out vec4 _o_out_color;\n"
			        "layout(location = 1) out vec4 _o_out_color1;\n"
			        "layout(location = 2) out vec4 _o_out_color2;\n"
			        "layout(location = 3) out vec4 _o_out_color3;\n"
			        "\n";
		text += "void main()\n{\n" + Text(variant.source[stage]) + "}\n";

		// Chosen per stage and applied to the finished text, so placeholders work in the global
		// functions as well as in main.
		Replacement table[std::size(placeholders)];
		for (size_t i = 0; i < std::size(placeholders); ++i)
			table[i] = {placeholders[i].what, stage == core::ShaderVertexStage ? placeholders[i].vertex
			                                  : modern                         ? placeholders[i].pixel
			                                                                   : placeholders[i].legacy_pixel};
		text = Replace(text, table, true);
		// Whole words, so that a texture2D call changes and a longer name such as texture2DLod
		// does not.
		if (modern)
			text = Replace(text, texture_calls, true);
		// Matches inside longer words too, and also changes built-in uniforms declared with a
		// shader language keyword. A legacy texture2D call stays intact, since tex2D does not
		// occur in it.
		text = Replace(text, sampler_types, false);
	}
	vertex += string(texts[0].c_str());
	pixel += string(texts[1].c_str());
	return true;
}

} // namespace vx::egl
