#pragma once

// Scenes of lights, quads and closed boxes drawn through whole frames: lights and a light system of
// the test's own, hand-built meshes with flat normals, and a renderable that hands out its
// primitives, shadow casters included. The camera sits at the origin looking along +Z with a 90
// degree perspective from 0.1 to 100 over a 64 x 64 window, so that a quad at z = 5 spanning
// [-5, 5] fills the view. Free of the test framework, so that benchmarks draw it too; Open, Frame
// and Close run on the thread that owns the graphics context.

#include "engine/math/matrix3.h"
#include "engine/math/projection.h"
#include "engine/picture/picture.h"
#include "engine/render_system/light_source.h"
#include "engine/render_system/render_material.h"
#include "engine/render_system/render_primitive.h"
#include "engine/render_system/render_system.h"
#include "engine/renderer/gl/gl_renderer.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <vector>

namespace vx::render::test {

inline constexpr int kLitSceneSide = 64;

class TestLight : public LightSource {
public:
	Matrix4 GetWorld() const override { return world; }
	LightValues GetLightValues() const override { return values; }

	Matrix4 world;
	LightValues values;
};

// Every light is in view.
class TestLightSystem : public LightSystem {
public:
	TestLightSystem() = default;
	TestLightSystem(std::initializer_list<const TestLight *> list) : lights(list) {}
	void CullLights(const FrustumPlanes &, std::vector<const LightSource *> &out) override {
		++cull_calls;
		out.insert(out.end(), lights.begin(), lights.end());
	}

	std::vector<const TestLight *> lights;
	std::atomic<int> cull_calls{0};
};

inline constexpr float kDegree = 0.017453292f;

// White lights of intensity 1 and no specular, considered up to 250 past their range (the scene's
// default): a light nearer the camera than that is not faded.
inline TestLight Light(LightValues::Model model) {
	TestLight light;
	light.values.model = model;
	light.values.diffuse = Color(1, 1, 1, 1);
	light.values.clip_distance = 250;
	return light;
}
inline TestLight PointLight(const Vector3 &at, float range) {
	TestLight light = Light(LightValues::ModelPoint);
	light.world = Matrix4::TranslationMatrix(at);
	light.values.range = range;
	return light;
}
// Shining along the world's Z axis.
inline TestLight SpotLight(const Matrix4 &world, float cone, float edge, float range) {
	TestLight light = Light(LightValues::ModelSpot);
	light.world = world;
	light.values.range = range;
	light.values.cone_angle = cone;
	light.values.edge_angle = edge;
	return light;
}
inline TestLight LinearLight(const Vector3 &direction) {
	TestLight light = Light(LightValues::ModelLinear);
	light.world = Matrix4(Matrix3::LookAt(direction));
	return light;
}
inline TestLight Shadowed(TestLight light, float bias = 0.01f) {
	light.values.shadow = LightValues::ShadowMap;
	light.values.shadow_bias = bias;
	return light;
}

// Index and vertex buffers of one shape, positions and normals as floats.
struct Mesh {
	shared_ptr<gpu::Buffer> vertices, indices;
	gpu::VertexLayout layout;
	uint32_t index_count = 0;
	MinMax bounds;
};

// The square [-1, 1] x [-1, 1] at z = 0 seen from -Z, and the cube [-1, 1] closed, every face
// seen from outside. A visible face is wound clockwise on the screen.
inline Mesh MakeMesh(gpu::Renderer &renderer, bool box) {
	struct Vertex {
		float x, y, z, nx, ny, nz;
	};
	std::vector<Vertex> vertices;
	std::vector<uint16_t> indices;
	// The face of outward normal n; u x v = -n keeps the corners clockwise from outside.
	auto face = [&](const Vector3 &n, const Vector3 &v, float offset) {
		const Vector3 u = v.Cross(n * -1.0f);
		const Vector3 c = n * offset;
		const uint16_t first = uint16_t(vertices.size());
		for (const Vector3 &p : {c - u - v, c - u + v, c + u + v, c + u - v})
			vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z});
		for (uint16_t i : {0, 1, 2, 0, 2, 3})
			indices.push_back(uint16_t(first + i));
	};
	if (box) {
		face(Vector3(0, 0, -1), Vector3(0, 1, 0), 1);
		face(Vector3(0, 0, 1), Vector3(0, 1, 0), 1);
		face(Vector3(-1, 0, 0), Vector3(0, 1, 0), 1);
		face(Vector3(1, 0, 0), Vector3(0, 1, 0), 1);
		face(Vector3(0, -1, 0), Vector3(0, 0, 1), 1);
		face(Vector3(0, 1, 0), Vector3(0, 0, 1), 1);
	} else {
		face(Vector3(0, 0, -1), Vector3(0, 1, 0), 0);
	}
	Mesh mesh;
	mesh.vertices = renderer.NewBuffer(vertices.data(), vertices.size() * sizeof(Vertex), gpu::Buffer::Vertex);
	mesh.indices = renderer.NewBuffer(indices.data(), indices.size() * sizeof(uint16_t), gpu::Buffer::Index);
	mesh.layout.AddAttribute(core::VertexAttribute::Position, 3, gpu::ValueFloat);
	mesh.layout.AddAttribute(core::VertexAttribute::Normal, 3, gpu::ValueFloat);
	mesh.layout.End();
	mesh.index_count = uint32_t(indices.size());
	mesh.bounds = MinMax(Vector3(-1, -1, box ? -1.0f : 0.0f), Vector3(1, 1, box ? 1.0f : 0.0f));
	return mesh;
}

// The box from mn to mx.
inline Matrix4 BoxWorld(const Vector3 &mn, const Vector3 &mx) {
	return Matrix4::TranslationMatrix((mn + mx) * 0.5f) * Matrix4::ScaleMatrix((mx - mn) * 0.5f);
}
// The quad at depth z spanning [-half, half] in x and y.
inline Matrix4 QuadWorld(float z, float half) {
	return Matrix4::TranslationMatrix(Vector3(0, 0, z)) * Matrix4::ScaleMatrix(Vector3(half, half, 1));
}

// Meshes placed with a material in a pass; every item casts shadows.
class PrimitiveRenderable : public IRenderable {
public:
	struct Item {
		const Mesh *mesh;
		Material *material;
		Matrix4 world;
		RenderPass::Pass pass = RenderPass::Opaque;
	};

	MinMax GetMinMax() const override {
		MinMax all(Vector3(-1e9f, -1e9f, -1e9f), Vector3(1e9f, 1e9f, 1e9f));
		return all;
	}
	bool IsVisible(const FrustumPlanes &) const override { return true; }
	void GetRenderPrimitives(const FrustumPlanes &, const Matrix4 &, const FrustumPlanes &, const Matrix4 &,
	                         PrimitiveLists &lists, Context context) override {
		if (context == ContextShadow)
			++shadow_calls;
		for (const Item &item : items) {
			RenderPrimitive p;
			p.index_count = item.mesh->index_count;
			p.index_buffer = item.mesh->indices.get();
			p.vertex_buffer = item.mesh->vertices.get();
			p.vertex_layout = item.mesh->layout;
			p.material = item.material;
			p.world = item.world;
			p.bounds = item.mesh->bounds.Transformed(item.world);
			lists.primitives[context == ContextShadow ? RenderPass::Shadow : item.pass].push_back(p);
		}
	}

	std::vector<Item> items;
	std::atomic<int> shadow_calls{0};
};

inline shared_array_list<IRenderable *> Renderables(IRenderable *renderable) {
	shared_array_list<IRenderable *> list;
	list.push_back(renderable);
	return list;
}

// Sets the four floats of a material's vector value.
inline bool SetValue(Material &material, const char *name, std::initializer_list<float> floats) {
	gpu::ShaderValue *value = material.FindValue(name);
	if (!value)
		return false;
	uint32_t i = 0;
	for (float f : floats)
		std::memcpy(&value->components[i++], &f, sizeof f);
	return true;
}

class LitScene {
public:
	// False when the renderer cannot open.
	bool Open(RenderSystem::RenderTechnique technique) {
		renderer = new egl::Renderer;
		if (!renderer->Open(kLitSceneSide, kLitSceneSide, 32, vx::Window::Hidden))
			return false;
		system = new RenderSystem;
		if (!system->Initialize(renderer.get()))
			return false;
		system->SetRenderTechnique(technique);
		quad = MakeMesh(*renderer, false);
		box = MakeMesh(*renderer, true);
		return true;
	}
	void Close() {
		quad = Mesh();
		box = Mesh();
		system.reset();
		renderer.reset();
	}

	// A whole frame over the background (black unless given), the compose texture read back (bottom
	// row first). after_renderables draws into the frame between DrawRenderables and its end.
	Picture Frame(const shared_array_list<IRenderable *> &renderables, LightSystem *lights, const Color &ambient,
	              const Color &background = Color(0, 0, 0, 1), const std::function<void()> &after_renderables = {}) {
		renderer->SetRenderTarget(nullptr);
		renderer->SetViewport(fRect(0, 0, kLitSceneSide, kLitSceneSide));
		renderer->SetDefaultStates();
		system->SetView(Matrix4::Identity, ComputePerspectiveProjectionMatrix(0.1f, 100, 1, Vector2(1, 1)));
		system->SetAmbientColor(ambient);
		system->SetBackgroundColor(background);
		system->BeginDrawFrame();
		system->DrawRenderables(renderables, lights);
		if (after_renderables)
			after_renderables();
		system->EndDrawFrame();
		Picture picture;
		renderer->CaptureTexture(system->GetComposeTexture(0), picture);
		return picture;
	}

	shared_ptr<egl::Renderer> renderer;
	shared_ptr<RenderSystem> system;
	Mesh quad, box;
};

} // namespace vx::render::test
