#pragma once

#include "engine/foundation/critical_section.h"
#include "engine/foundation/shared_object.h"
#include "engine/render_system/simple_graphic_engine.h"
#include "engine/scene/overlays/scene_overlay.h"

#include <vector>

namespace vx::core {

// An overlay that any thread fills with lines, triangles, quads, text and geometries, drawn and
// discarded by its next Draw: in viewport pixels (origin bottom-left, y up) when 2D, in world
// space seen through the scene's camera otherwise.
//
// The overlay holds a reference on every texture, font and geometry it was given until the Draw
// that consumes it, so a script may drop one right after queuing it.
class SimpleGraphicSceneOverlay : public SceneOverlay {
public:
	explicit SimpleGraphicSceneOverlay(bool is_2d = true);
	~SimpleGraphicSceneOverlay() override;

	bool GetIs2DOverlay() const { return is_2d; }
	// Deferred: while the overlay belongs to a scene the value applies at the scene's next commit.
	void SetIs2DOverlay(const bool &value);
	void CommitSetIs2DOverlay(bool value) { is_2d = value; }

	// Settings for the primitives queued from now on.
	void SetBlendMode(render::BlendMode mode) { engine.SetBlendMode(mode); }
	render::BlendMode GetBlendMode() const { return engine.GetBlendMode(); }
	void SetDepthWrite(bool on) { engine.SetDepthWrite(on); }
	bool GetDepthWrite() const { return engine.GetDepthWrite(); }
	void SetDepthTest(bool on) { engine.SetDepthTest(on); }
	bool GetDepthTest() const { return engine.GetDepthTest(); }

	void Line(float x1, float y1, float z1, float x2, float y2, float z2, const Color &color1, const Color &color2);
	void Triangle(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3, float z3,
	              const Color &color1, const Color &color2, const Color &color3);
	// A null text queues nothing; a null font queues an entry that draws nothing.
	void Text(float x, float y, float z, const char *text, const Color &color, render::RasterFont *font,
	          float size = 1);
	// The texture coordinates in the engine's order; a null texture draws the quad untextured.
	void Quad(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3, float z3, float x4,
	          float y4, float z4, float u0, float v0, float u1, float v1, gpu::Texture *texture, const Color &color1,
	          const Color &color2, const Color &color3, const Color &color4);
	// Scaled, turned by the Euler angles in radians and moved; nothing for a null geometry.
	void Geometry(float x, float y, float z, float rx, float ry, float rz, float sx, float sy, float sz,
	              render::Geometry *geometry);

	// Sets the renderer's matrices for the mode, then draws and discards everything queued so far.
	// Primitives queued meanwhile wait for the next Draw.
	void Draw(render::RenderSystem &render_system) override;

	// What is waiting, for tests: the engine's batches and the resources held for them.
	uint32_t GetBatchCount() const { return engine.GetBatchCount(); }
	uint32_t GetHeldCount() const;

private:
	// Called under the overlay's lock, with the engine's queuing, so that a Draw never separates a
	// primitive from its reference.
	void Hold(shared_object *resource);
	// The engine's draw between the mode's matrices and states and the frame's own, restored.
	void DrawWith(render::RenderSystem &render_system, gpu::Renderer &renderer);

	bool is_2d;
	// Taken before the engine's own lock, by queuing and by Draw alike.
	mutable critical_section lock;
	render::SimpleGraphicEngine engine;
	std::vector<shared_ptr<shared_object>> held;
};

} // namespace vx::core
