// Lit cubes at 1280 x 720 on SDL's offscreen driver and Mesa's software rasterizer (llvmpipe):
// 1,000, 10,000 and 100,000 cubes of one geometry on a grid before the camera, lit by one linear
// light, forward, drawn through the scene API (its four steps, the renderable system drawing at
// once), against the yardstick in the same run: a hand-written SDL2 + GL 3.3 core program in a
// window and context of its own drawing the same cubes, lit by the same light in one pass (ambient
// and diffuse in one program, one uniform matrix and one draw per cube). Both end with glFinish.
// Counters as bench/frame_contest.h says: CPU time per frame of the process, rasterizer threads
// included, and the ratios of the scene's to the hand program's.

#include "bench/engine/scene/render/scene_of_cubes.h"
#include "bench/frame_contest.h"
#include "bench/gl_window.h"
#include "bench/linked_gl_program.h"
#include "engine/scene/cameras_and_lights/light.h"
#include "engine/scene/cameras_and_lights/light_system.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <vector>

namespace {

using bench::Contestant;
using bench::CurrentGlWindow;
using bench::FrameCost;
using vx::shared_ptr;
using vx::Vector3;
using vx::test::CubeRig;
using vx::test::SceneOfCubes;

constexpr int kWidth = 1280, kHeight = 720;

// The rig's window at the benchmark's size, set before anything makes the rig.
const bool kSized = [] {
	vx::test::RigWindow() = {kWidth, kHeight};
	return true;
}();

// The cubes with the light system and one linear light along the camera's view, committed.
struct LitCubes : SceneOfCubes {
	vx::core::LightSystem *lights = new vx::core::LightSystem;

	LitCubes(CubeRig &rig, int count) : SceneOfCubes(rig, count) {
		scene->AddSystem(shared_ptr<vx::core::SceneSystem>(lights));
		shared_ptr<vx::core::Node> node(new vx::core::Node);
		node->AddComponent(new vx::core::Transform(Vector3(0, 0, 0)));
		auto *light = new vx::core::Light;
		light->SetModel(vx::core::Light::Model_Linear);
		node->AddComponent(light);
		scene->AddNode(node.get());
		scene->UpdateAndCommitWaitAll();
		scene->UpdateAndCommitWaitAll();
	}
};

// The hand-written program: its own window and context, a cube of 24 vertices with face normals,
// one program lighting it by ambient and one linear light, a model matrix per cube.
class HandLitCubes {
public:
	bool Start(const vx::Matrix44 &view_projection, const std::vector<vx::Matrix4> &worlds) {
		models.clear();
		for (const vx::Matrix4 &w : worlds) {
			const float *m = w.e;
			// Column-major for GL: the affine rows of the world matrix, then (0, 0, 0, 1).
			const float column_major[16] = {m[0], m[4], m[8],  0, m[1], m[5], m[9],  0,
			                                m[2], m[6], m[10], 0, m[3], m[7], m[11], 1};
			models.insert(models.end(), column_major, column_major + 16);
		}
		if (!gl.IsOpen()) {
			if (!gl.Open("hand", kWidth, kHeight, 24))
				return false;
			CurrentGlWindow current(gl);
			MakeObjects();
		}
		CurrentGlWindow current(gl);
		glUseProgram(program);
		glUniformMatrix4fv(glGetUniformLocation(program, "view_projection"), 1, GL_TRUE, view_projection.e);
		return true;
	}

	void Frame() {
		CurrentGlWindow current(gl);
		glClearColor(0, 0, 0, 1);
		glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
		glUseProgram(program);
		glBindVertexArray(vao);
		const size_t count = models.size() / 16;
		for (size_t i = 0; i < count; ++i) {
			glUniformMatrix4fv(model_location, 1, GL_FALSE, &models[i * 16]);
			glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr);
		}
		glFinish();
	}

private:
	void MakeObjects() {
		program = LinkedGlProgram(R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
uniform mat4 view_projection;
uniform mat4 model;
out vec3 n;
void main() {
	n = mat3(model) * normal;
	gl_Position = view_projection * (model * vec4(position, 1.0));
})",
		                          R"(#version 330 core
in vec3 n;
uniform vec3 light_direction;
uniform vec3 light_colour;
uniform vec3 ambient;
uniform vec3 diffuse;
out vec4 result;
void main() {
	float lit = max(dot(normalize(n), -light_direction), 0.0);
	result = vec4(diffuse * (ambient + light_colour * lit), 1.0);
})");
		model_location = glGetUniformLocation(program, "model");
		glUniform3f(glGetUniformLocation(program, "light_direction"), 0, 0, 1);
		glUniform3f(glGetUniformLocation(program, "light_colour"), 1, 1, 1);
		glUniform3f(glGetUniformLocation(program, "ambient"), 0.1f, 0.1f, 0.1f);
		glUniform3f(glGetUniformLocation(program, "diffuse"), 0.7f, 0.7f, 0.7f);
		// Six faces of four corners: position and normal.
		std::vector<float> vertices;
		std::vector<uint16_t> indices;
		for (int axis = 0; axis < 3; ++axis)
			for (float sign : {-1.f, 1.f}) {
				const uint16_t base = uint16_t(vertices.size() / 6);
				const int u = (axis + 1) % 3, v = (axis + 2) % 3;
				for (int corner = 0; corner < 4; ++corner) {
					float p[3], normal[3] = {0, 0, 0};
					p[axis] = sign;
					p[u] = (corner == 1 || corner == 2) ? 1.f : -1.f;
					p[v] = (corner >= 2) ? 1.f : -1.f;
					normal[axis] = sign;
					vertices.insert(vertices.end(), {p[0], p[1], p[2], normal[0], normal[1], normal[2]});
				}
				// Counter-clockwise seen from outside: the corners of a face on the negative side run
				// the other way round.
				const uint16_t front[6] = {0, 1, 2, 0, 2, 3}, back[6] = {0, 2, 1, 0, 3, 2};
				for (uint16_t k : sign > 0 ? front : back)
					indices.push_back(uint16_t(base + k));
			}
		glGenVertexArrays(1, &vao);
		glBindVertexArray(vao);
		GLuint buffers[2];
		glGenBuffers(2, buffers);
		glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
		glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * 4), vertices.data(), GL_STATIC_DRAW);
		glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
		glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
		glEnableVertexAttribArray(0);
		glEnableVertexAttribArray(1);
		glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
		glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void *>(12));
		glEnable(GL_DEPTH_TEST);
		glEnable(GL_CULL_FACE);
		glViewport(0, 0, kWidth, kHeight);
		SDL_GL_SetSwapInterval(0);
	}

	bench::GlWindow gl;
	GLuint program = 0, vao = 0;
	GLint model_location = -1;
	std::vector<float> models;
};

void LitFrames(benchmark::State &state) {
	CubeRig *ready = vx::test::ReadyCubeRig(state);
	if (!ready)
		return;
	const int count = int(state.range(0));
	LitCubes cubes(*ready, count);
	vx::render::RenderSystem &system = *ready->rig.system;
	system.SetAA(1);
	system.SetRenderTechnique(vx::render::RenderSystem::TechniqueForward);
	vx::gpu::Renderer &renderer = *ready->rig.renderer;

	static HandLitCubes hand;
	std::vector<vx::Matrix4> worlds;
	for (int i = 0; i < count; ++i)
		worlds.push_back(vx::Matrix4::TransformationMatrix(
		    Vector3(float(i % 40) - 20, float(i / 40 % 25) - 12, 30 + float(i) * 0.01f), Vector3(0, 0, 0),
		    Vector3(0.2f, 0.2f, 0.2f)));
	const vx::Matrix44 projection = cubes.camera->GetProjectionMatrix(vx::Vector2(float(kWidth) / kHeight, 1));
	if (!hand.Start(projection, worlds)) {
		state.SkipWithError(SDL_GetError());
		return;
	}
	auto engine_frame = [&] {
		renderer.SetRenderTarget(nullptr);
		renderer.SetViewport(vx::fRect(0, 0, kWidth, kHeight));
		renderer.SetDefaultStates();
		cubes.scene->UpdateAndCommitWaitAll();
		glFinish();
	};
	bench::RunContest(state,
	                  {{"scene",
	                    [&](int64_t, int frames, FrameCost &cost, std::string &) {
		                    cost = bench::MeasureInProcess(frames, engine_frame);
		                    return true;
	                    }},
	                   {"hand_gl",
	                    [&](int64_t, int frames, FrameCost &cost, std::string &) {
		                    cost = bench::MeasureInProcess(frames, [&] { hand.Frame(); });
		                    return true;
	                    }}},
	                  int(std::max<int64_t>(1, 4000 / state.range(0))));
	state.counters["lights"] = double(cubes.lights->GetLightNodeCount());
}
BENCHMARK(LitFrames)->UseManualTime()->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(9)->Unit(benchmark::kMillisecond);

} // namespace
