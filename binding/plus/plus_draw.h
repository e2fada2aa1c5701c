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

inline void Plot2D(Plus &plus, float x, float y, PlusColor color) { plus.Plot2D(x, y, color); }

inline void Line2D(Plus &plus, float x1, float y1, float x2, float y2, PlusColor c1, PlusColor c2) {
	plus.Line2D(x1, y1, x2, y2, c1, c2);
}

inline void Triangle2D(
    Plus &plus, float x1, float y1, float x2, float y2, float x3, float y3, PlusColor c1, PlusColor c2, PlusColor c3) {
	plus.Triangle2D(x1, y1, x2, y2, x3, y3, c1, c2, c3);
}

inline void Quad2D(Plus &plus,
                   float x1,
                   float y1,
                   float x2,
                   float y2,
                   float x3,
                   float y3,
                   float x4,
                   float y4,
                   PlusColor c1,
                   PlusColor c2,
                   PlusColor c3,
                   PlusColor c4,
                   gpu::Texture *texture,
                   float u0,
                   float v0,
                   float u1,
                   float v1) {
	plus.Quad2D(x1, y1, x2, y2, x3, y3, x4, y4, c1, c2, c3, c4, texture, u0, v0, u1, v1);
}

inline void Line3D(Plus &plus, float x1, float y1, float z1, float x2, float y2, float z2, PlusColor c1, PlusColor c2) {
	plus.Line3D(x1, y1, z1, x2, y2, z2, c1, c2);
}

inline void Triangle3D(Plus &plus,
                       float x1,
                       float y1,
                       float z1,
                       float x2,
                       float y2,
                       float z2,
                       float x3,
                       float y3,
                       float z3,
                       PlusColor c1,
                       PlusColor c2,
                       PlusColor c3) {
	plus.Triangle3D(x1, y1, z1, x2, y2, z2, x3, y3, z3, c1, c2, c3);
}

inline void Quad3D(Plus &plus,
                   float x1,
                   float y1,
                   float z1,
                   float x2,
                   float y2,
                   float z2,
                   float x3,
                   float y3,
                   float z3,
                   float x4,
                   float y4,
                   float z4,
                   PlusColor c1,
                   PlusColor c2,
                   PlusColor c3,
                   PlusColor c4,
                   gpu::Texture *texture,
                   float u0,
                   float v0,
                   float u1,
                   float v1) {
	plus.Quad3D(x1, y1, z1, x2, y2, z2, x3, y3, z3, x4, y4, z4, c1, c2, c3, c4, texture, u0, v0, u1, v1);
}

inline void Text2D(Plus &plus, float x, float y, const char *text, float size, PlusColor color, const char *font_path) {
	plus.Text2D(x, y, text, size, color, font_path);
}

inline void
Text3D(Plus &plus, float x, float y, float z, const char *text, float size, PlusColor color, const char *font_path) {
	plus.Text3D(x, y, z, text, size, color, font_path);
}

inline void Sprite2D(Plus &plus,
                     float x,
                     float y,
                     float size,
                     const char *path,
                     PlusColor color,
                     float pivot_x,
                     float pivot_y,
                     bool mirror_x,
                     bool mirror_y) {
	plus.Sprite2D(x, y, size, path, color, pivot_x, pivot_y, mirror_x, mirror_y);
}

inline void Image2D(Plus &plus, float x, float y, float scale, const char *path, PlusColor color) {
	plus.Image2D(x, y, scale, path, color);
}

inline void Blit2D(Plus &plus,
                   float src_x,
                   float src_y,
                   float src_w,
                   float src_h,
                   float dst_x,
                   float dst_y,
                   float dst_w,
                   float dst_h,
                   const char *path,
                   PlusColor color) {
	plus.Blit2D(src_x, src_y, src_w, src_h, dst_x, dst_y, dst_w, dst_h, path, color);
}

inline void Texture2D(
    Plus &plus, float x, float y, float scale, gpu::Texture *texture, PlusColor color, bool mirror_x, bool mirror_y) {
	plus.Texture2D(x, y, scale, texture, color, mirror_x, mirror_y);
}

} // namespace vx::binding::plus_draw

namespace vx::binding {

using PlusDraw = Family<
    Method<"Plot2D", &plus_draw::Plot2D, Defaults<plus_draw::kWhite>>,
    Method<"Line2D", &plus_draw::Line2D, Defaults<plus_draw::kWhite, plus_draw::kWhite>>,
    Method<"Triangle2D", &plus_draw::Triangle2D, Defaults<plus_draw::kWhite, plus_draw::kWhite, plus_draw::kWhite>>,
    Method<"Quad2D",
           &plus_draw::Quad2D,
           Defaults<plus_draw::kWhite,
                    plus_draw::kWhite,
                    plus_draw::kWhite,
                    plus_draw::kWhite,
                    plus_draw::kNoTexture,
                    0.f,
                    0.f,
                    1.f,
                    1.f>>,
    Method<"Line3D", &plus_draw::Line3D, Defaults<plus_draw::kWhite, plus_draw::kWhite>>,
    Method<"Triangle3D", &plus_draw::Triangle3D, Defaults<plus_draw::kWhite, plus_draw::kWhite, plus_draw::kWhite>>,
    Method<"Quad3D",
           &plus_draw::Quad3D,
           Defaults<plus_draw::kWhite,
                    plus_draw::kWhite,
                    plus_draw::kWhite,
                    plus_draw::kWhite,
                    plus_draw::kNoTexture,
                    0.f,
                    0.f,
                    1.f,
                    1.f>>,
    Method<"SetFont", &Plus::SetFont>,
    Method<"GetFont", &Plus::GetFont>,
    Method<"Text2D", &plus_draw::Text2D, Defaults<16.f, plus_draw::kWhite, plus_draw::kNoText>>,
    Method<"Text3D", &plus_draw::Text3D, Defaults<16.f, plus_draw::kWhite, plus_draw::kNoText>>,
    Method<"Sprite2D", &plus_draw::Sprite2D, Defaults<plus_draw::kWhite, 0.5f, 0.5f, false, false>>,
    Method<"Image2D", &plus_draw::Image2D, Defaults<plus_draw::kWhite>>,
    Method<"Blit2D", &plus_draw::Blit2D, Defaults<plus_draw::kWhite>>,
    Method<"Texture2D", &plus_draw::Texture2D, Defaults<plus_draw::kWhite, false, false>>>;

using PlusGeometryDraw = Family<Method<"Geometry2D", &Plus::Geometry2D, Defaults<0.f, 0.f, 0.f, 1.f>>,
                                Method<"Geometry3D", &Plus::Geometry3D, Defaults<0.f, 0.f, 0.f, 1.f>>>;

} // namespace vx::binding
