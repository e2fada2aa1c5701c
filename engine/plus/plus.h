#pragma once

#include "engine/font/raster_font.h"
#include "engine/foundation/array.h"
#include "engine/foundation/clock.h"
#include "engine/foundation/map.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/foundation/time.h"
#include "engine/input/device.h"
#include "engine/math/color.h"
#include "engine/math/matrix4.h"
#include "engine/math/matrix44.h"
#include "engine/mixer/mixer.h"
#include "engine/mixer/mixer_async.h"
#include "engine/render_system/render_system.h"
#include "engine/render_system/render_system_async.h"
#include "engine/render_system/simple_graphic_engine.h"
#include "engine/renderer/renderer.h"
#include "engine/renderer/renderer_async.h"
#include "engine/plus/held_draw_resources.h"
#include "engine/scene/cameras_and_lights/light.h"
#include "engine/window/window.h"

#include <cstdint>

namespace vx {

namespace core {
class Geometry;
class Component;
class Environment;
class Node;
class Scene;
} // namespace core

// The high-level helper object most scripts use. Made without a renderer; the first one made
// becomes the process's helper object; it is never deleted.
class Plus {
public:
	// The 2D engine draws without depth test or depth writes; the 3D engine keeps the defaults.
	Plus();
	Plus(const Plus &) = delete;
	Plus &operator=(const Plus &) = delete;

	// Renderer and render system set-up (plus_render_setup.cpp). Called on the script's thread; the
	// waits run the main-thread call queue.

	// Makes the OpenGL renderer (its work bound to task worker 0), opens its window, makes the
	// render system and initialises it, mounting the core resource folder, when it holds
	// "version.txt", as "@core" first. Each step is skipped when done already, so a call after a
	// partial set-up goes on from there and a call after a full one answers true at once. False
	// when the window cannot open or the render system cannot initialise, with the objects made
	// so far left in place; also when another renderer or render system than the ones held here
	// exists (one of each at a time). On success the render system's shaders are loaded, so that
	// the first frame draws.
	bool RenderInit(int width, int height, int aa = 1, Window::Visibility visibility = Window::Windowed,
	                bool debug = false);
	bool RenderInit(int width, int height, const char *core_path, int aa = 1,
	                Window::Visibility visibility = Window::Windowed, bool debug = false);
	// Drops the engines' pending items undrawn (their fonts and textures go with the renderer),
	// frees the render system, closes the renderer, lets both go and empties the font cache; returns
	// once both are deleted, so that the next RenderInit can make new ones.
	void RenderUninit();
	// Adopts what a host made elsewhere (any of them null): nothing is opened or initialised.
	void InitExtern(gpu::Renderer *renderer, gpu::RendererAsync *renderer_async, render::RenderSystem *render_system,
	                render::RenderSystemAsync *render_system_async);
	// Lets them go without freeing or closing anything.
	void UninitExtern();
	// The process's task workers; refused while a renderer is open on this thread (see
	// gpu::CreateTaskWorkers).
	void CreateWorkers();
	void DeleteWorkers();
	// Mounts the host folder (not sandboxed) as a root driver, consulted before the earlier ones.
	void MountFilePath(const char *path);

	gpu::Renderer *GetRenderer() const { return renderer.get(); }
	gpu::RendererAsync *GetRendererAsync() const { return renderer_async.get(); }
	render::RenderSystem *GetRenderSystem() const { return render_system.get(); }
	render::RenderSystemAsync *GetRenderSystemAsync() const { return render_system_async.get(); }
	// Whether the renderer has its default output window; false without a renderer.
	bool HasOutputWindow() const;

	// Frame cycle, render state and 3D camera (plus_frame.cpp). Called on the script's thread; they
	// queue work on the rendering worker and draw nothing here. Without a renderer front the frame
	// calls do nothing and the engines keep their items.

	// Conditions that end the script's frame loop.
	enum AppEndCondition : int32_t { EndOnEscapePressed = 1, EndOnDefaultWindowClosed = 2, EndOnAny = 65535 };

	// Clears colour, depth (to 1) and stencil.
	void Clear(const Color &color = Color::Black);
	// Queues the frame's draw, the 3D then the 2D batches (only with a render-system front), the
	// show and the window's events, and waits until the rendering worker has run them: every
	// frame of the script then sees exactly one input update and builds exactly one GUI frame,
	// whatever the pace of either thread. Then measures the current output window, keeps the
	// viewport equal to it, and toggles the engine debugger when F10 was released with the left
	// Ctrl and Alt keys down.
	void Flip();
	// Draws the 2D batches over the viewport in pixels, depth off; the cull function set for the
	// 2D winding stays in force.
	void Commit2D();
	// Draws the 3D batches through the camera.
	void Commit3D();
	// Takes effect at the next commit, for every 2D item then drawn.
	void Set2DOriginIsTopLeft(bool top_left) { origin_top_left = top_left; }
	// The engines' settings for items added from now on.
	void SetBlend2D(render::BlendMode mode) { engine_2d.SetBlendMode(mode); }
	render::BlendMode GetBlend2D() const { return engine_2d.GetBlendMode(); }
	void SetBlend3D(render::BlendMode mode) { engine_3d.SetBlendMode(mode); }
	render::BlendMode GetBlend3D() const { return engine_3d.GetBlendMode(); }
	void SetDepthTest2D(bool enable) { engine_2d.SetDepthTest(enable); }
	bool GetDepthTest2D() const { return engine_2d.GetDepthTest(); }
	void SetDepthWrite2D(bool enable) { engine_2d.SetDepthWrite(enable); }
	bool GetDepthWrite2D() const { return engine_2d.GetDepthWrite(); }
	void SetDepthTest3D(bool enable) { engine_3d.SetDepthTest(enable); }
	bool GetDepthTest3D() const { return engine_3d.GetDepthTest(); }
	void SetDepthWrite3D(bool enable) { engine_3d.SetDepthWrite(enable); }
	bool GetDepthWrite3D() const { return engine_3d.GetDepthWrite(); }
	// A camera at the position, turned by the Euler angles (radians), with a perspective of the
	// field of view (degrees) for the viewport's aspect at this call (1 for an empty viewport).
	void SetCamera3D(float x, float y, float z, float rx = 0, float ry = 0, float rz = 0, float fov = 60,
	                 float znear = 0.1f, float zfar = 1000);
	void SetCamera3D(const Matrix4 &camera, const Matrix44 &projection);
	Matrix4 GetCamera3DMatrix() const { return camera_matrix; }
	Matrix44 GetCamera3DProjectionMatrix() const { return camera_projection; }
	// The output window's size at the last flip that found one; 0 before.
	int GetScreenWidth() const { return screen_width; }
	int GetScreenHeight() const { return screen_height; }
	// Escape went down at the last input update, or the default output window is closed (or
	// missing: without a renderer the window condition holds). Waits for the rendering worker when
	// the window condition is asked.
	bool IsAppEnded(AppEndCondition flags = EndOnAny) const;

	// Input and clock shortcuts (plus_input.cpp). The keyboard and the mouse are looked up once
	// per process; without such a device the answers are false and 0.

	input::Device *GetKeyboard() const;
	input::Device *GetMouse() const;
	// In window pixels, y from the bottom edge.
	void GetMousePos(float &x, float &y) const;
	// The movement of the last input update.
	void GetMouseDt(float &dx, float &dy) const;
	bool MouseButtonDown(input::Device::ButtonCode button = input::Device::Button0) const;
	bool KeyDown(input::Device::KeyCode key) const;
	// The key went down, or up, at the last input update.
	bool KeyPress(input::Device::KeyCode key) const;
	bool KeyReleased(input::Device::KeyCode key) const;
	// The clock restarts from now and forgets its samples: the deltas come unfiltered until it has
	// eight again.
	void ResetClock();
	// The filtered delta after the update.
	time UpdateClock();
	time GetClockDt() const { return clock.GetDelta(); }
	// The total time counted, across resets.
	time GetClock() const { return clock.Get(); }

	// Immediate drawing (plus_draw_2d.cpp, plus_draw_3d.cpp, plus_fonts.cpp). Called on the script's
	// thread; each queues items on an engine, drawn by the next commit. Every colour left out is
	// white on its own. The 2D items lie at z = 0 in pixels of the output. A textured rectangle's
	// corners go (left, low y), (left, high y), (right, high y), (right, low y), so that start v
	// lies on the high y edge. The textures and geometries given here are held until the draw of
	// their engine's next commit has run; pictures named by path are loaded through the renderer's
	// texture cache (nothing without a renderer or for a missing file), their size read at the call
	// (0 while loading).

	void Plot2D(float x, float y, const Color &color = Color::White);
	void Line2D(float x1, float y1, float x2, float y2, const Color &c1 = Color::White, const Color &c2 = Color::White);
	void Triangle2D(float x1, float y1, float x2, float y2, float x3, float y3, const Color &c1 = Color::White,
	                const Color &c2 = Color::White, const Color &c3 = Color::White);
	// A null texture draws the quad untextured.
	void Quad2D(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
	            const Color &c1 = Color::White, const Color &c2 = Color::White, const Color &c3 = Color::White,
	            const Color &c4 = Color::White, gpu::Texture *texture = nullptr, float u0 = 0, float v0 = 0,
	            float u1 = 1, float v1 = 1);
	// The picture at its own size times scale, its (left, low y) corner at (x, y).
	void Image2D(float x, float y, float scale, const char *path, const Color &color = Color::White);
	// The picture stretched to a size x size square placed so that (x, y) falls at the fraction
	// (pivot_x, pivot_y) of it; a mirror swaps the texture coordinates on that axis.
	void Sprite2D(float x, float y, float size, const char *path, const Color &color = Color::White,
	              float pivot_x = 0.5f, float pivot_y = 0.5f, bool mirror_x = false, bool mirror_y = false);
	// The source rectangle, in texture pixels, into the destination rectangle, in pixels. Nothing
	// while the picture has no size yet (still loading): its texture coordinates would not be finite.
	void Blit2D(float src_x, float src_y, float src_w, float src_h, float dst_x, float dst_y, float dst_w, float dst_h,
	            const char *path, const Color &color = Color::White);
	// Like Image2D for a texture the caller holds; nothing for a null texture.
	void Texture2D(float x, float y, float scale, gpu::Texture *texture, const Color &color = Color::White,
	               bool mirror_x = false, bool mirror_y = false);
	// The geometry at (x, y, 0), turned by the Euler angles (radians, order YXZ), uniformly scaled.
	void Geometry2D(float x, float y, render::Geometry *geometry, float rx = 0, float ry = 0, float rz = 0,
	                float scale = 1);
	// The text in the cached font of that path (null: the default font path) and pixel size, laid
	// out from (x, y). Drawn alpha-blended when the 2D blend is opaque, and without depth test.
	void Text2D(float x, float y, const char *text, float size = 16, const Color &color = Color::White,
	            const char *font_path = nullptr);

	void Line3D(float x1, float y1, float z1, float x2, float y2, float z2, const Color &c1 = Color::White,
	            const Color &c2 = Color::White);
	void Triangle3D(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3, float z3,
	                const Color &c1 = Color::White, const Color &c2 = Color::White, const Color &c3 = Color::White);
	void Quad3D(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3, float z3, float x4,
	            float y4, float z4, const Color &c1 = Color::White, const Color &c2 = Color::White,
	            const Color &c3 = Color::White, const Color &c4 = Color::White, gpu::Texture *texture = nullptr,
	            float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1);
	void Geometry3D(float x, float y, float z, render::Geometry *geometry, float rx = 0, float ry = 0, float rz = 0,
	                float scale = 1);
	// Facing the camera, one font unit per world unit, in front of whatever the depth buffer holds.
	void Text3D(float x, float y, float z, const char *text, float size = 16, const Color &color = Color::White,
	            const char *font_path = nullptr);

	// The font cache: one raster font per path and size, kept until RenderUninit.
	// Existing fonts stay; null or "" leaves text without a font path drawing nothing.
	void SetFont(const char *path);
	// Null when the default font path is empty.
	const char *GetFont() const;
	// Never null; valid until RenderUninit. Null path: the default font path.
	render::RasterFont *GetRasterFont(const char *path, float size);

	// Drops the engines' pending items undrawn and the textures and geometries held for them, as
	// before what they point to goes (RenderUninit, the engine's shut-down).
	void DiscardPendingDraws();

	// Resources through the render system's caches (plus_resources.cpp). Null without a render
	// system, for a null path or argument, or for a path no file answers to. The loads return the
	// cached object, which the cache keeps alive; a caller that keeps it takes its own reference.
	// Loading and conversion run as tasks: the object becomes ready later.
	render::Material *LoadMaterial(const char *path);
	render::Geometry *LoadGeometry(const char *path);
	// Cached under the core geometry's name unless use_cache is false. Counted, because a geometry
	// made outside the cache may have no other holder once its conversion task has run.
	render::sGeometry CreateGeometry(core::Geometry *geometry, bool use_cache = true);

	// Generated meshes (generated_meshes.cpp). Each call makes a new core geometry (no reference
	// taken) with one material (the default material path when material is null), named after
	// its kind and arguments unless a name is given, with smooth normals and, where it has UVs,
	// tangent frames. Null, with an error line, for counts the kind cannot be built with (fewer
	// than 3 or more than 65535 slices, negative rings, fewer than 1 subdivision, a grid below 1 x 1, more elements
	// than a geometry holds) or when the storage cannot be had. Caps of more than 128 slices,
	// more corners than a display list takes in one polygon, are built as triangle fans.
	core::Geometry *CreateCapsule(float radius = 0.5f, float height = 2.f, int rings = 6, int slices = 16,
	                              const char *material = nullptr, const char *name = nullptr);
	core::Geometry *CreateCone(float radius = 0.5f, float height = 1.f, int slices = 16, const char *material = nullptr,
	                           const char *name = nullptr);
	core::Geometry *CreateCube(float x_size = 1.f, float y_size = 1.f, float z_size = 1.f,
	                           const char *material = nullptr, const char *name = nullptr);
	core::Geometry *CreateCylinder(float radius = 0.5f, float height = 1.f, int slices = 16,
	                               const char *material = nullptr, const char *name = nullptr);
	core::Geometry *CreatePlane(float width = 1.f, float length = 1.f, int subdivisions = 1,
	                            const char *material = nullptr, const char *name = nullptr);
	core::Geometry *CreateSphere(float radius = 0.5f, int rings = 6, int slices = 16, const char *material = nullptr,
	                             const char *name = nullptr);
	// A grid of width x height points with the heights along Z (value of point (i, k) at
	// i + k * width); null, with a debug line, when the heights are not exactly width x height.
	core::Geometry *CreateGeometryFromHeightmap(int width, int height, const array<float> &heights, float scale = 1.f,
	                                            const char *material = nullptr, const char *name = nullptr);

	// Simple scenes (plus_scene.cpp). Called on the script's thread. Every node made here has a
	// Transform first, set to the world matrix, then its own component, both configured while still
	// free; the node is bound to the scene at once and joins its node list at the next commit (the
	// next UpdateScene), like the environment and the physics components. Nothing is made for a null
	// scene. The results are the scene's: no reference is kept or handed out. Generated meshes go
	// through the render system's geometry cache by their names, so that equal parameters share one
	// render geometry; without a render system the node's object gets no geometry.

	// The five core systems, then physics when a plug-in gives it, then a Lua script system over
	// new fronts of the renderer, render system and mixer that exist now (the mixer front moves
	// the mixer's work to worker 1). The scene has no owner yet.
	core::Scene *NewScene(bool use_physics = true, bool use_lua = true);
	// Update, WaitUpdate, Commit and WaitCommit, both waits blocking; nothing for a null scene.
	void UpdateScene(core::Scene *scene, time dt);
	core::Node *AddDummy(core::Scene *scene, Matrix4 world = Matrix4::Identity);
	// The camera becomes current at the commit that inserts it, when asked.
	core::Node *AddCamera(core::Scene *scene, Matrix4 world = Matrix4::Identity, bool orthographic = false,
	                      bool make_current = true);
	// The shadow range is the range; a negative range stores 0.
	core::Node *AddLight(core::Scene *scene, Matrix4 world = Matrix4::Identity,
	                     core::Light::Model model = core::Light::Model_Point, float range = 0, bool shadow = true,
	                     Color diffuse = Color(0.8f, 0.8f, 0.8f, 1), Color specular = Color(0.5f, 0.5f, 0.5f, 1));
	core::Node *AddObject(core::Scene *scene, render::Geometry *geometry, Matrix4 world = Matrix4::Identity);
	// The geometry loaded (in the background) through the render system's cache.
	core::Node *AddGeometry(core::Scene *scene, const char *path, Matrix4 world = Matrix4::Identity);
	core::Node *AddPlane(core::Scene *scene, Matrix4 world = Matrix4::Identity, float width = 1000, float depth = 1000,
	                     const char *material = nullptr);
	core::Node *AddCube(core::Scene *scene, Matrix4 world = Matrix4::Identity, float width = 1, float height = 1,
	                    float depth = 1, const char *material = nullptr);
	core::Node *AddSphere(core::Scene *scene, Matrix4 world = Matrix4::Identity, float radius = 0.5f, int rings = 6,
	                      int slices = 16, const char *material = nullptr);
	core::Node *AddGeometryFromHeightmap(core::Scene *scene, Matrix4 world, int width, int height,
	                                     const array<float> &heights, float scale = 1, const char *material = nullptr);
	// A scene-level component, joining the scene at the next commit.
	core::Environment *AddEnvironment(core::Scene *scene, Color background = Color::Black, Color ambient = Color::Black,
	                                  Color fog = Color::Black, float fog_near = 0, float fog_far = 0);
	// The visible node, then a rigid body and a collision shape from the physics plug-in, queued
	// behind the node's insertion. The body (null without a plug-in) is written to *body, which a
	// null scene leaves alone; the caller holds no reference through it.
	core::Node *AddPhysicCube(core::Component **body, core::Scene *scene, Matrix4 world = Matrix4::Identity,
	                          float width = 1, float height = 1, float depth = 1, float mass = 1,
	                          const char *material = nullptr);
	// The shape is a box (width, 1, depth) whose top face lies in the plane.
	core::Node *AddPhysicPlane(core::Component **body, core::Scene *scene, Matrix4 world = Matrix4::Identity,
	                           float width = 1000, float depth = 1000, float mass = 0, const char *material = nullptr);
	core::Node *AddPhysicSphere(core::Component **body, core::Scene *scene, Matrix4 world = Matrix4::Identity,
	                            float radius = 0.5f, int rings = 6, int slices = 16, float mass = 1,
	                            const char *material = nullptr);

	// Audio set-up (plus_audio.cpp), on the script's thread.

	// Makes the OpenAL mixer with a front on task worker 1 and opens it there, waiting for the
	// answer; false when no device opens (the mixer stays). A later call reopens the same mixer
	// (true at once while it is open): the mixer is one per process.
	bool AudioInit();
	// Null before AudioInit.
	audio::Mixer *GetMixer() const { return mixer.get(); }
	audio::MixerAsync *GetMixerAsync() const { return mixer_async.get(); }

	// What the set-up holds; the fronts hold the objects beside them.
	shared_ptr<gpu::Renderer> renderer;
	shared_ptr<gpu::RendererAsync> renderer_async;
	shared_ptr<render::RenderSystem> render_system;
	render::sRenderSystemAsync render_system_async;
	// Batches of screen-space items, then of world-space items, drawn when the frame is committed.
	render::SimpleGraphicEngine engine_2d;
	render::SimpleGraphicEngine engine_3d;
	// 2D coordinates from the top-left corner, y down (true), or from the bottom-left, y up.
	bool origin_top_left = false;
	// The output window's size at the last flip.
	int32_t screen_width = 0;
	int32_t screen_height = 0;
	// The textures and geometries given to each engine since its last flush, held until the draw
	// of that flush has run.
	HeldDrawResources held_2d;
	HeldDrawResources held_3d;
	string default_font_path = "@core/fonts/default.ttf";
	// Raster fonts by path and size; the only strong reference to each.
	string_map<render::RasterFont> font_cache;
	// The 3D camera; identity until a script sets it.
	Matrix4 camera_matrix = Matrix4::Identity;
	Matrix44 camera_projection = Matrix44::Identity;
	// Set by the audio set-up; null until then.
	shared_ptr<audio::Mixer> mixer;
	audio::sMixerAsync mixer_async;
	// The frame clock of the clock shortcuts.
	Clock clock;

	// Named by every generated mesh that is given no material.
	string default_material_path = "@core/materials/default.mat";

private:
	// The render system the engines flush into: the one held, else its front's.
	render::RenderSystem *FlushTarget() const;
};

// Set by start-up; null before.
Plus *GetPlus();
void SetPlus(Plus *object);

} // namespace vx
