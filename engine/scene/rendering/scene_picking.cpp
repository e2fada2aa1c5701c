#include "engine/scene/rendering/scene_picking.h"

#include "engine/foundation/log.h"
#include "engine/math/vector4.h"
#include "engine/render_system/render_system.h"
#include "engine/renderer/renderer.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/rendering/renderable_system.h"
#include "engine/scene/scene.h"
#include "engine/task_system/call_task.h"
#include "engine/task_system/task_set.h"
#include "engine/task_system/task_system.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace vx::core {
namespace {

constexpr const char *kNotPrepared = "Make sure you prepared the picking object before calling its Pick method";

// The distinct texel values of a scan in first-seen order. Short lists are searched linearly, as
// a picking rectangle mostly shows a few nodes; past that a hash set answers, so a rectangle over
// thousands of nodes stays linear in its texels.
class DistinctValues {
public:
	DistinctValues() { values.reserve(1024); }
	void Add(uint32_t value) {
		if (has_last && value == last)
			return;
		last = value;
		has_last = true;
		if (values.size() < kLinearLimit) {
			if (std::find(values.begin(), values.end(), value) != values.end())
				return;
			values.push_back(value);
			if (values.size() == kLinearLimit)
				seen.insert(values.begin(), values.end());
			return;
		}
		if (seen.insert(value).second)
			values.push_back(value);
	}
	const std::vector<uint32_t> &Get() const { return values; }

private:
	static constexpr size_t kLinearLimit = 32;
	std::vector<uint32_t> values;
	std::unordered_set<uint32_t> seen;
	// The value of the texel before, seen already: runs of one node are the common case.
	uint32_t last = 0;
	bool has_last = false;
};

} // namespace

ScenePicking::ScenePicking(render::RenderSystem *render_system)
    : render_system(render_system), view_matrix(Matrix4::Identity), passes(new task_set) {}

ScenePicking::~ScenePicking() {
	// A queued pass writes into this object. On the renderer's worker the wait runs the worker's
	// own queue meanwhile, so the pass runs there rather than waiting for itself.
	if (task_system *tasks = GetTaskSystem())
		tasks->wait(passes.get());
}

future<bool> ScenePicking::Prepare(const Scene &scene, bool capture_nodes, bool capture_depth) {
	// Taken now, on the caller's thread, which is the one that changes the scene's systems.
	RenderableSystem *renderables = dynamic_cast<RenderableSystem *>(scene.GetRenderableSystem());
	gpu::Renderer *renderer = render_system ? render_system->GetRenderer() : nullptr;
	const int affinity = renderer ? renderer->GetTaskAffinity() : int(any_task_worker);
	return QueueCall([this, renderables = shared_ptr<RenderableSystem>(renderables), capture_nodes,
	                  capture_depth] { return RunPass(renderables.get(), capture_nodes, capture_depth); },
	                 affinity, default_task_priority, passes.get());
}

bool ScenePicking::PrepareTexture(shared_ptr<gpu::Texture> &texture, const char *name, int format, int32_t width,
                                  int32_t height) {
	gpu::Renderer &renderer = *render_system->GetRenderer();
	if (texture) {
		renderer.ResizeTexture(texture.get(), uint32_t(width), uint32_t(height));
		return true;
	}
	shared_ptr<gpu::Texture> made(renderer.NewTexture(name));
	if (!made || !renderer.CreateTexture(made.get(), nullptr, 0, width, height, gpu::Texture::Format(format),
	                                     gpu::Texture::NoAA, gpu::Texture::IsRenderTarget, false))
		return false;
	texture = made;
	return true;
}

bool ScenePicking::RunPass(RenderableSystem *renderables, bool capture_nodes, bool capture_depth) {
	gpu::Renderer *renderer = render_system ? render_system->GetRenderer() : nullptr;
	if (!renderer)
		return false;
	// A target that could not be created is dropped, so the next pass tries again.
	if (!render_target) {
		shared_ptr<gpu::RenderTarget> made(renderer->NewRenderTarget());
		if (!made || !renderer->CreateRenderTarget(made.get()))
			return false;
		render_target = made;
	}
	const iVector2 &size = render_system->GetInternalResolution();
	if (!PrepareTexture(color_texture, "ScenePicking.Color", gpu::Texture::RGBA8, size.x, size.y) ||
	    !PrepareTexture(depth_texture, "ScenePicking.Depth", gpu::Texture::DepthF, size.x, size.y))
		return false;
	renderer->SetRenderTargetColorTexture(render_target.get(), color_texture.get());
	renderer->SetRenderTargetDepthTexture(render_target.get(), depth_texture.get());

	// A scene without a renderable system has nothing to draw from.
	if (!renderables || !renderables->DrawRenderablesPicking(render_target.get()))
		return false;

	const fRect v = renderer->GetViewport();
	viewport = iRect(int32_t(v.sx), int32_t(v.sy), int32_t(v.ex), int32_t(v.ey));
	view_matrix = renderer->GetViewMatrix();
	if (!renderer->GetProjectionMatrix().Inverse(inverse_projection))
		return false;

	// Captured apart, so that a capture that fails leaves the last picture whole.
	if (capture_nodes) {
		Picture captured;
		if (!renderer->CaptureTexture(color_texture.get(), captured))
			return false;
		captured.Crop(viewport.sx, viewport.sy, viewport.ex, viewport.ey);
		captured.Flip(false, true);
		node_picture = captured;
	}
	if (capture_depth) {
		Picture captured;
		if (!renderer->CaptureTexture(depth_texture.get(), captured))
			return false;
		depth_picture = captured;
	}
	return true;
}

bool ScenePicking::Pick(const Scene &scene, const iRect &rectangle, shared_array_list<Node *> &out) {
	if (node_picture.GetWidth() == 0) {
		error(kNotPrepared);
		return false;
	}
	out.clear(true);
	const int w = int(node_picture.GetWidth()) - 1, h = int(node_picture.GetHeight()) - 1;
	int sx = rectangle.sx, sy = rectangle.sy, ex = rectangle.ex, ey = rectangle.ey;
	if (ex < 0 || ey < 0 || sx > w || sy > h)
		return false;
	sx = std::max(sx, 0);
	sy = std::max(sy, 0);
	ex = std::min(ex, w);
	ey = std::min(ey, h);
	if (sx > ex)
		std::swap(sx, ex);
	if (sy > ey)
		std::swap(sy, ey);

	DistinctValues values;
	for (int y = sy; y <= ey; ++y) {
		const uint8_t *row = node_picture.GetPixelAddress(0, y);
		for (int x = sx; x <= ex; ++x) {
			uint32_t texel;
			std::memcpy(&texel, row + size_t(x) * 4, 4);
			values.Add(texel);
		}
	}
	for (uint32_t uid : values.Get())
		if (Node *node = scene.GetNode(uid))
			out.push_back(node);
	return true;
}

bool ScenePicking::Pick(const Scene &scene, int x, int y, shared_array_list<Node *> &out) {
	return Pick(scene, iRect(x, y, x, y), out);
}

bool ScenePicking::PickWorld(const Scene &, float x, float y, Vector3 &out) const {
	if (depth_picture.GetWidth() == 0) {
		error(kNotPrepared);
		return false;
	}
	const float width = float(viewport.ex - viewport.sx), height = float(viewport.ey - viewport.sy);
	// Outside the picture there is no depth to read (a NaN fails both tests too); an empty
	// viewport maps no texel to the screen.
	if (!(x >= 0 && x < float(depth_picture.GetWidth())) || !(y >= 0 && y < float(depth_picture.GetHeight())) ||
	    width == 0 || height == 0)
		return false;
	const float nx = ((x - float(viewport.sx)) / width - 0.5f) * 2.f;
	const float ny = ((y - float(viewport.sy)) / height - 0.5f) * 2.f;
	float d;
	std::memcpy(&d, depth_picture.GetPixelAddress(int(x), int(y)), sizeof d);
	const float nz = (d - 0.5f) * 2.f;
	const Vector4 ndc(nx, ny, nz, 1.f);
	Vector4 clip;
	inverse_projection.Transform(&clip, &ndc, 1);
	const float k = clip.w != 0 ? 1.f / clip.w : 0.f;
	out = Vector3(clip.x * k, clip.y * k, clip.z * k) * view_matrix;
	return true;
}

} // namespace vx::core
