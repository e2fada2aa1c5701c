#pragma once

// The Plus members of immediate drawing: shapes, pictures, textures, text and the default font
// (one group of the class's method table), and the drawing of render geometries (another, further
// down). Every colour is a Color or a table of three or four numbers, converted after every other
// argument has passed its type test; each colour left out is white.

#include "binding/plus/plus_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/value_conversion.h"

namespace vx::binding::plus_draw {

using PlusColor = ColorArgOf<"vx::Color">;
inline constexpr PlusColor kWhite{{1, 1, 1, 1}};
inline constexpr gpu::Texture *kNoTexture = nullptr;
inline constexpr const char *kNoText = nullptr;

// A drawing member of Plus as bound: each colour parameter takes a Color or a table of numbers.
template <class P> struct Taken { using type = P; };
template <> struct Taken<const Color &> { using type = PlusColor; };
template <auto Member, class = decltype(Member)> struct Draw;
template <auto Member, class... P> struct Draw<Member, void (Plus::*)(P...)> {
	static void Call(Plus &plus, typename Taken<P>::type... args) { (plus.*Member)(args...); }
};
template <auto Member> inline constexpr auto draw = &Draw<Member>::Call;

// A quad's four colours, its texture and its texture rectangle.
using QuadDefaults = Defaults<kWhite, kWhite, kWhite, kWhite, kNoTexture, 0.f, 0.f, 1.f, 1.f>;

} // namespace vx::binding::plus_draw

namespace vx::binding {

using PlusDraw =
    Family<Method<"Plot2D", plus_draw::draw<&Plus::Plot2D>, Defaults<plus_draw::kWhite>>,
           Method<"Line2D", plus_draw::draw<&Plus::Line2D>, Defaults<plus_draw::kWhite, plus_draw::kWhite>>,
           Method<"Triangle2D",
                  plus_draw::draw<&Plus::Triangle2D>,
                  Defaults<plus_draw::kWhite, plus_draw::kWhite, plus_draw::kWhite>>,
           Method<"Quad2D", plus_draw::draw<&Plus::Quad2D>, plus_draw::QuadDefaults>,
           Method<"Line3D", plus_draw::draw<&Plus::Line3D>, Defaults<plus_draw::kWhite, plus_draw::kWhite>>,
           Method<"Triangle3D",
                  plus_draw::draw<&Plus::Triangle3D>,
                  Defaults<plus_draw::kWhite, plus_draw::kWhite, plus_draw::kWhite>>,
           Method<"Quad3D", plus_draw::draw<&Plus::Quad3D>, plus_draw::QuadDefaults>,
           Method<"SetFont", &Plus::SetFont>,
           Method<"GetFont", &Plus::GetFont>,
           Method<"Text2D", plus_draw::draw<&Plus::Text2D>, Defaults<16.f, plus_draw::kWhite, plus_draw::kNoText>>,
           Method<"Text3D", plus_draw::draw<&Plus::Text3D>, Defaults<16.f, plus_draw::kWhite, plus_draw::kNoText>>,
           Method<"Sprite2D", plus_draw::draw<&Plus::Sprite2D>, Defaults<plus_draw::kWhite, 0.5f, 0.5f, false, false>>,
           Method<"Image2D", plus_draw::draw<&Plus::Image2D>, Defaults<plus_draw::kWhite>>,
           Method<"Blit2D", plus_draw::draw<&Plus::Blit2D>, Defaults<plus_draw::kWhite>>,
           Method<"Texture2D", plus_draw::draw<&Plus::Texture2D>, Defaults<plus_draw::kWhite, false, false>>>;

using PlusGeometryDraw = Family<Method<"Geometry2D", &Plus::Geometry2D, Defaults<0.f, 0.f, 0.f, 1.f>>,
                                Method<"Geometry3D", &Plus::Geometry3D, Defaults<0.f, 0.f, 0.f, 1.f>>>;

} // namespace vx::binding
