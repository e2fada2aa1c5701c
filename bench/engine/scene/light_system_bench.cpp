// CullLights over point and spot lights scattered around a view, against two plain loops doing the
// same distance, sphere and spot-frustum tests: one over the same light nodes by hand (what the
// culling itself costs) and one over a flat array of light records with their world matrices
// copied in (what reaching each light through its node, Transform and component costs), at 100,
// 1,000 and 10,000 lights. The time per light must stay flat as the count grows.

#include "engine/math/frustum.h"
#include "engine/math/frustum_planes.h"
#include "engine/scene/cameras_and_lights/light.h"
#include "engine/scene/cameras_and_lights/light_system.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/transforms/transform.h"
#include "bench/engine/scene/alternating_passes.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using vx::Matrix4;
using vx::shared_ptr;
using vx::Vector3;
using vx::core::Light;

// The plain yardstick's light: what the tests read, in one flat record.
struct PlainLight {
	Light::Model model;
	float range, clip_distance, z_near, cone, edge;
	Matrix4 world;
};

// The same numbers for both walks, whatever ran before.
class Numbers {
public:
	float Next(float a, float b) {
		state = state * 6364136223846793005ull + 1442695040888963407ull;
		return a + (b - a) * float(state >> 40) / float(1 << 24);
	}

private:
	uint64_t state = 7;
};

// Lights as a running scene holds them: their Transforms' world matrices kept by the transform
// system, the lights by the light system.
struct Lights {
	shared_ptr<vx::core::Scene> scene{new vx::core::Scene};
	vx::core::LightSystem *system = nullptr;
	std::vector<PlainLight> plain;
	std::vector<shared_ptr<vx::core::Node>> nodes;

	explicit Lights(int64_t count) {
		scene->SetupCoreSystemsAndComponents(nullptr);
		system = dynamic_cast<vx::core::LightSystem *>(scene->GetSystemOfType("vx::core::LightSystem"));
		// Spread so that most lights are culled by distance or by the planes.
		Numbers random;
		std::vector<Light *> made;
		for (int64_t i = 0; i < count; ++i) {
			const Vector3 position(random.Next(-300, 300), random.Next(-300, 300), random.Next(-300, 300));
			const Vector3 rotation(0, random.Next(-3.14f, 3.14f), 0);
			shared_ptr<vx::core::Node> node(new vx::core::Node);
			node->AddComponent(new vx::core::Transform(position, rotation));
			auto *light = new Light;
			light->SetModel(i % 2 ? Light::Model_Spot : Light::Model_Point);
			light->SetRange(random.Next(5, 40));
			light->SetClipDistance(100);
			node->AddComponent(light);
			scene->AddNode(node.get());
			nodes.push_back(node);
			made.push_back(light);
		}
		scene->UpdateAndCommitWaitAll();
		scene->UpdateAndCommitWaitAll();
		for (Light *light : made)
			plain.push_back({light->GetModel(), light->GetRange(), light->GetClipDistance(), light->GetZNear(),
			                 light->GetConeAngle(), light->GetEdgeAngle(), light->GetWorld()});
	}
	~Lights() { scene->Dispose(); }
};

vx::FrustumPlanes ViewPlanes() {
	return vx::BuildFrustumPlanes(
	    vx::MakePerspectiveFrustum(0.1f, 1000, 3.14159265f / 2, vx::Vector2(1, 1), Matrix4::Identity));
}

void BM_CullLights(benchmark::State &state) {
	Lights lights(state.range(0));
	const vx::FrustumPlanes planes = ViewPlanes();
	vx::shared_array_list<vx::core::Node *> out;
	for (auto _ : state) {
		out.clear();
		lights.system->CullLights(Vector3::Zero, planes, out, 0);
		benchmark::DoNotOptimize(out.size());
	}
	state.counters["kept"] = double(out.size());
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The tests of one light, as a hand-written loop makes them.
bool Reaches(const vx::FrustumPlanes &planes, Light::Model model, float range, float clip_distance, float z_near,
             float angle, const Matrix4 &world) {
	const Vector3 position = world.GetTranslation();
	if (position.Len() >= range + clip_distance)
		return false;
	if (model == Light::Model_Point)
		return vx::ClassifySphere(planes, position, range) != vx::Outside;
	Vector3 corners[8];
	vx::GetFrustumCorners(vx::MakePerspectiveFrustum(z_near, range, angle, vx::Vector2(1, 1), world), corners);
	return vx::ClassifyPoint(planes, 8, corners, 0) != vx::Outside;
}

void BM_CullLightsHandLoopOverNodes(benchmark::State &state) {
	Lights lights(state.range(0));
	const vx::FrustumPlanes planes = ViewPlanes();
	std::vector<vx::core::Node *> out;
	for (auto _ : state) {
		out.clear();
		for (const auto &node : lights.nodes) {
			const auto *light = static_cast<const Light *>(node->GetCachedComponent(vx::core::Node::LightSlot));
			const vx::core::Transform *transform = node->GetTransform();
			if (Reaches(planes, light->GetModel(), light->GetRange(), light->GetClipDistance(), light->GetZNear(),
			            2 * (light->GetConeAngle() + light->GetEdgeAngle()), transform->GetWorld()))
				out.push_back(node.get());
		}
		benchmark::DoNotOptimize(out.size());
	}
	state.counters["kept"] = double(out.size());
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CullLightsPlainLoop(benchmark::State &state) {
	Lights lights(state.range(0));
	const vx::FrustumPlanes planes = ViewPlanes();
	std::vector<const PlainLight *> out;
	for (auto _ : state) {
		out.clear();
		for (const PlainLight &light : lights.plain)
			if (Reaches(planes, light.model, light.range, light.clip_distance, light.z_near,
			            2 * (light.cone + light.edge), light.world))
				out.push_back(&light);
		benchmark::DoNotOptimize(out.size());
	}
	state.counters["kept"] = double(out.size());
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

// CullLights and the plain loop in turn within each iteration: the fair ratio on a loaded machine.
void BM_CullLightsAgainstPlainLoop(benchmark::State &state) {
	Lights lights(state.range(0));
	const vx::FrustumPlanes planes = ViewPlanes();
	vx::shared_array_list<vx::core::Node *> out;
	std::vector<const PlainLight *> plain_out;
	const int repeat = int(100000 / state.range(0)) + 1;
	bench::RunAlternatingPasses(state,
	                            {{"plain",
	                              [&] {
		                              plain_out.clear();
		                              for (const PlainLight &light : lights.plain)
			                              if (Reaches(planes, light.model, light.range, light.clip_distance,
			                                          light.z_near, 2 * (light.cone + light.edge), light.world))
				                              plain_out.push_back(&light);
		                              benchmark::DoNotOptimize(plain_out.data());
	                              }},
	                             {"cull",
	                              [&] {
		                              out.clear();
		                              lights.system->CullLights(Vector3::Zero, planes, out, 0);
		                              benchmark::DoNotOptimize(out.size());
	                              }}},
	                            state.range(0), repeat);
	if (out.size() != plain_out.size())
		state.SkipWithError("the culling and the plain loop keep different lights");
}

BENCHMARK(BM_CullLights)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CullLightsHandLoopOverNodes)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CullLightsPlainLoop)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CullLightsAgainstPlainLoop)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMicrosecond);

} // namespace
