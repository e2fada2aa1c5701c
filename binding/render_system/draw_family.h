#pragma once

// The immediate drawing family that RenderSystem and its front RenderSystemAsync both bind, listed
// once. A form is its name, its primitive (2 positions per line, 3 per triangle, 1 per sprite),
// whether it is an Auto form, and the inputs it takes after the count and the positions (argument
// 3): tables of colours, texture coordinates or scales, then a texture and a size. Each call
// checks the positions and then every table given, in that order, against the count
// (draw_tables.h), with errors named by the class's own Lua symbol ("RenderSystem_DrawLineRGB"),
// and hands what it read to the class's issuer.

#include "binding/render_system/draw_tables.h"
#include "binding/render_system/render_system_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/table_conversion.h"

namespace vx::binding::draw_family {

enum class Shape { Line, Triangle, Sprite };

// One call as its class's issuer receives it: the script's tables, each null when the form takes
// none (an empty one is given as it is).
struct Call {
	const char *operation; // the form's name
	Shape shape;
	bool automatic;
	uint32_t count;
	const array<Vector3> *positions;
	const array<Color> *colors = nullptr;
	const array<Vector2> *uvs = nullptr;
	const array<float> *scales = nullptr;
	gpu::Texture *texture = nullptr;
	float size = 0;
};

constexpr uint32_t PerPrimitive(Shape shape) { return shape == Shape::Line ? 2 : shape == Shape::Triangle ? 3 : 1; }

using Colours = array<Color>;
using Uvs = array<Vector2>;
using Scales = array<float>;
using Texture = gpu::Texture *;

template <class T> struct Taken { using type = T; };
template <class T> struct Taken<array<T>> { using type = const array<T> &; };

inline void Put(Call &call, const Colours &colors) { call.colors = &colors; }
inline void Put(Call &call, const Uvs &uvs) { call.uvs = &uvs; }
inline void Put(Call &call, const Scales &scales) { call.scales = &scales; }
inline void Put(Call &call, Texture texture) { call.texture = texture; }
inline void Put(Call &call, float size) { call.size = size; }

template <class T> void Check(lua_State *, const char *, int, const T &, uint64_t) {}
template <class T> void Check(lua_State *L, const char *symbol, int arg, const array<T> &table, uint64_t needed) {
	draw_tables::Entries(L, symbol, arg, table, needed);
}

template <class Target, auto Issue, FixedString Name, Shape S, bool Auto, class... Inputs>
void Draw(Target &target,
          uint32_t count,
          const array<Vector3> &positions,
          typename Taken<Inputs>::type... inputs,
          lua_State *L) {
	const char *symbol = stored<Join<Bound<Target>::lua_name, "_", Name>()>;
	const uint64_t needed = uint64_t(PerPrimitive(S)) * count;
	draw_tables::Positions(L, symbol, positions, needed);
	int arg = 4;
	(Check(L, symbol, arg++, inputs, needed), ...);
	Call call{stored<Name>, S, Auto, count, &positions};
	(Put(call, inputs), ...);
	Issue(target, call);
}

template <class Target, auto Issue, FixedString Name, Shape S, bool Auto, class... Inputs>
using Drawn = Method<Name, &Draw<Target, Issue, Name, S, Auto, Inputs...>, Spell<1, "uint">>;

} // namespace vx::binding::draw_family

namespace vx::binding {

// The family as members of the class Target, whose calls go to Issue(Target &, const Call &).
template <class Target, void (*Issue)(Target &, const draw_family::Call &)> struct DrawFamilyOf {
	template <FixedString Name, draw_family::Shape S, bool A, class... Inputs>
	using F = draw_family::Drawn<Target, Issue, Name, S, A, Inputs...>;
	using Colours = draw_family::Colours;
	using Uvs = draw_family::Uvs;
	using Scales = draw_family::Scales;
	using Texture = draw_family::Texture;
	static constexpr auto Line = draw_family::Shape::Line, Triangle = draw_family::Shape::Triangle,
	                      Sprite = draw_family::Shape::Sprite;
	static constexpr bool Plain = false, Auto = true;

	using type = Family<F<"DrawLine", Line, Plain>,
	                    F<"DrawLineRGB", Line, Plain, Colours>,
	                    F<"DrawLineUV", Line, Plain, Uvs>,
	                    F<"DrawLineRGBUV", Line, Plain, Colours, Uvs>,
	                    F<"DrawTriangle", Triangle, Plain>,
	                    F<"DrawTriangleRGB", Triangle, Plain, Colours>,
	                    F<"DrawTriangleUV", Triangle, Plain, Uvs>,
	                    F<"DrawTriangleRGBUV", Triangle, Plain, Colours, Uvs>,
	                    F<"DrawSprite", Sprite, Plain, float>,
	                    F<"DrawSpriteRGB", Sprite, Plain, Colours, float>,
	                    F<"DrawSpriteScaled", Sprite, Plain, Scales, float>,
	                    F<"DrawSpriteRGBScaled", Sprite, Plain, Colours, Scales, float>,
	                    F<"DrawLineAuto", Line, Auto>,
	                    F<"DrawLineAutoRGB", Line, Auto, Colours>,
	                    F<"DrawLineAutoUV", Line, Auto, Uvs, Texture>,
	                    F<"DrawLineAutoRGBUV", Line, Auto, Colours, Uvs, Texture>,
	                    F<"DrawTriangleAuto", Triangle, Auto>,
	                    F<"DrawTriangleAutoRGB", Triangle, Auto, Colours>,
	                    F<"DrawTriangleAutoUV", Triangle, Auto, Uvs, Texture>,
	                    F<"DrawTriangleAutoRGBUV", Triangle, Auto, Colours, Uvs, Texture>,
	                    F<"DrawSpriteAuto", Sprite, Auto, Texture, float>,
	                    F<"DrawSpriteAutoRGB", Sprite, Auto, Colours, Texture, float>,
	                    F<"DrawSpriteAutoScaled", Sprite, Auto, Scales, Texture, float>,
	                    F<"DrawSpriteAutoRGBScaled", Sprite, Auto, Colours, Scales, Texture, float>>;
};

template <class Target, void (*Issue)(Target &, const draw_family::Call &)>
using DrawFamily = typename DrawFamilyOf<Target, Issue>::type;

} // namespace vx::binding
