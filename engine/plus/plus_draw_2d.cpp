/*
 * Queues flat shapes into engine_2d at z 0; nothing reaches the screen until Commit2D flushes that
 * queue with the 2D matrices set and depth testing off. Textures and geometries passed in by
 * pointer are also put in held_2d, which Commit2D releases behind the queued draw. Calls that take
 * a path load the texture through the renderer instead, and end quietly when there is none.
 */
#include "engine/plus/plus.h"
#include "engine/render_system/render_geometry.h"
#include "engine/renderer/texture.h"

namespace vx {

namespace {

// A rectangle of the output plane with its texture rectangle.
struct Rectangle2D {
	float left, low_y, right, high_y;
	float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// Corners (left, low y), (left, high y), (right, high y), (right, low y): the engine gives them
// the texture coordinates (u0, v1), (u0, v0), (u1, v0), (u1, v1).
void QueueRectangle(render::SimpleGraphicEngine &engine, const Rectangle2D &r, gpu::Texture *texture,
                    const Color &color) {
	engine.Quad(r.left, r.low_y, 0, r.left, r.high_y, 0, r.right, r.high_y, 0, r.right, r.low_y, 0, r.u0, r.v0, r.u1,
	            r.v1, texture, color, color, color, color);
}

// Overwrites the whole texture rectangle with the full texture, so a partial one set earlier would
// be lost. Mirroring x gives u0 = 1 and u1 = 0: the same corners, read from right to left.
void Mirror(Rectangle2D &r, bool mirror_x, bool mirror_y) {
	r.u0 = mirror_x ? 1.f : 0.f;
	r.v0 = mirror_y ? 1.f : 0.f;
	r.u1 = 1 - r.u0;
	r.v1 = 1 - r.v0;
}

} // namespace

// A point is queued as a one-unit diagonal line: (5, 5) runs to (6, 6).
void Plus::Plot2D(float x, float y, const Color &color) { engine_2d.Line(x, y, 0, x + 1, y + 1, 0, color, color); }

void Plus::Line2D(float x1, float y1, float x2, float y2, const Color &c1, const Color &c2) {
	engine_2d.Line(x1, y1, 0, x2, y2, 0, c1, c2);
}

void Plus::Triangle2D(float x1, float y1, float x2, float y2, float x3, float y3, const Color &c1, const Color &c2,
                      const Color &c3) {
	engine_2d.Triangle(x1, y1, 0, x2, y2, 0, x3, y3, 0, c1, c2, c3);
}

void Plus::Quad2D(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, const Color &c1,
                  const Color &c2, const Color &c3, const Color &c4, gpu::Texture *texture, float u0, float v0,
                  float u1, float v1) {
	// The queued quad carries only a pointer, so the hold has to last until the flush in Commit2D.
	held_2d.Hold(texture);
	engine_2d.Quad(x1, y1, 0, x2, y2, 0, x3, y3, 0, x4, y4, 0, u0, v0, u1, v1, texture, c1, c2, c3, c4);
}

// The texture cache keeps what it loads alive: the quad needs no reference of its own.
void Plus::Image2D(float x, float y, float scale, const char *path, const Color &color) {
	shared_ptr<gpu::Texture> texture = renderer && path ? renderer->LoadTexture(path, true) : nullptr;
	if (!texture)
		return;
	QueueRectangle(engine_2d, {x, y, x + texture->GetWidth() * scale, y + texture->GetHeight() * scale}, texture.get(),
	               color);
}

void Plus::Sprite2D(float x, float y, float size, const char *path, const Color &color, float pivot_x, float pivot_y,
                    bool mirror_x, bool mirror_y) {
	shared_ptr<gpu::Texture> texture = renderer && path ? renderer->LoadTexture(path, true) : nullptr;
	if (!texture)
		return;
	// The pivot is a fraction of the size: x = 100, size = 40 and pivot_x = 0.5 give a left edge
	// of 80 and a right edge of 120. The sprite is square whatever the texture's proportions.
	const float left = x - size * pivot_x, low_y = y - size * pivot_y;
	Rectangle2D r{left, low_y, left + size, low_y + size};
	Mirror(r, mirror_x, mirror_y);
	QueueRectangle(engine_2d, r, texture.get(), color);
}

void Plus::Blit2D(float src_x, float src_y, float src_w, float src_h, float dst_x, float dst_y, float dst_w,
                  float dst_h, const char *path, const Color &color) {
	shared_ptr<gpu::Texture> texture = renderer && path ? renderer->LoadTexture(path, true) : nullptr;
	// A texture with a zero side must stop here, before the divisions below.
	if (!texture || texture->GetWidth() == 0 || texture->GetHeight() == 0)
		return;
	const float to_u = 1.f / texture->GetWidth(), to_v = 1.f / texture->GetHeight();
	Rectangle2D r{dst_x, dst_y, dst_x + dst_w, dst_y + dst_h};
	// Source values are in texels: on a 256-wide texture, src_x = 32 and src_w = 64 become u0 =
	// 0.125 and u1 = 0.375.
	r.u0 = src_x * to_u;
	r.v0 = src_y * to_v;
	r.u1 = (src_x + src_w) * to_u;
	r.v1 = (src_y + src_h) * to_v;
	QueueRectangle(engine_2d, r, texture.get(), color);
}

void Plus::Texture2D(float x, float y, float scale, gpu::Texture *texture, const Color &color, bool mirror_x,
                     bool mirror_y) {
	if (!texture)
		return;
	// This pointer comes from the caller, not from a path lookup here, hence the hold.
	held_2d.Hold(texture);
	Rectangle2D r{x, y, x + texture->GetWidth() * scale, y + texture->GetHeight() * scale};
	Mirror(r, mirror_x, mirror_y);
	QueueRectangle(engine_2d, r, texture, color);
}

void Plus::Geometry2D(float x, float y, render::Geometry *geometry, float rx, float ry, float rz, float scale) {
	if (!geometry)
		return;
	held_2d.Hold(geometry);
	engine_2d.Geometry(x, y, 0, rx, ry, rz, scale, scale, scale, geometry);
}

} // namespace vx
