// Lights written and read with the generic serializer against the same keys written and read by
// hand through the document writer and reader, in NBIN and JSON, at 1,000, 10,000 and 100,000
// lights: the ratio to the hand-written walk shows what the reflection costs (seventeen fields
// through their getters and clamping setters, two enumerations by name), and the time per light
// must stay flat as the count grows. Every written field is off its registered default.

#include "engine/reflection/basic_types.h"
#include "engine/reflection/math_types.h"
#include "engine/reflection/serialization.h"
#include "engine/reflection/type_registry.h"
#include "engine/render_system/render_types.h"
#include "engine/renderer/gpu_types.h"
#include "engine/scene/cameras_and_lights/light.h"
#include "engine/scene/scene_types.h"
#include "bench/engine/scene/document_walks.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using vx::Color;
using vx::IDocumentReader;
using vx::IDocumentWriter;
using vx::shared_ptr;
using vx::Vector4;
using vx::core::Light;

// The lambda behind the static runs on the first call alone, so the registrations happen once per
// process and later calls return the stored pointer. Write and Read both call this before their
// measured loops, which keeps the registration out of the timings even though the generic walks
// call it again.
const vx::Type *LightType() {
	static const vx::Type *type = [] {
		vx::TypeRegistry &registry = vx::GetTypeRegistry();
		vx::RegisterBasicTypes(registry);
		vx::RegisterMathTypes(registry);
		vx::gpu::RegisterGpuTypes(registry);
		vx::render::RegisterRenderTypes(registry);
		vx::core::RegisterSceneTypes(registry);
		vx::gpu::RegisterGpuResourceSerializers(registry);
		return registry.GetType("vx::core::Light");
	}();
	return type;
}

// The varying fields follow i % 1000, so their ranges stay the same however many lights are made.
// Light 1234 has f = 234: shadow range 284, range 254 and a diffuse blue of 0.234, which stays
// below 1 for every f.
std::vector<shared_ptr<Light>> MakeLights(int64_t count) {
	std::vector<shared_ptr<Light>> lights;
	lights.reserve(count);
	for (int64_t i = 0; i < count; ++i) {
		const float f = float(i % 1000);
		shared_ptr<Light> light(new Light);
		light->SetModel(Light::Model_Spot);
		light->SetShadow(Light::Shadow_Map);
		light->SetShadowCastAll(true);
		light->SetShadowRange(50 + f);
		light->SetShadowBias(0.125f);
		light->SetShadowSplit(Vector4(0.5f, 0.25f, 0.125f, 0.5f));
		light->SetZNear(0.5f);
		light->SetRange(20 + f);
		light->SetClipDistance(75);
		light->SetDiffuseColor(Color(1, 0.5f, f / 1000, 0.5f));
		light->SetSpecularColor(Color(0.25f, 0.25f, 1, 0.5f));
		light->SetShadowColor(Color(0.1f, 0.2f, 0.3f, 0.5f));
		light->SetDiffuseIntensity(2.5f);
		light->SetSpecularIntensity(0.75f);
		light->SetConeAngle(0.3f);
		light->SetEdgeAngle(0.05f);
		lights.push_back(light);
	}
	return lights;
}

// Each light becomes one more "Light" scope beside the others. The read walks match these scopes
// to lights by position, so the order of the vector is the order of the document.
void WriteGeneric(IDocumentWriter &writer, const std::vector<shared_ptr<Light>> &lights) {
	const vx::Type *type = LightType();
	for (const auto &light : lights) {
		writer.EnterScope("Light");
		vx::Serialize(writer, light.get(), type, nullptr, nullptr);
		writer.ExitScope();
	}
}

// The position in each array is the enumerator's value: WriteByHand indexes with the getter's
// result and ReadName casts the index back. ReadByHand also meets these names in documents made by
// WriteGeneric, so the spelling must agree with the names the serializer writes.
const char *const model_names[] = {"Point", "Linear", "Spot"};
const char *const shadow_names[] = {"None", "ProjectionMap", "ShadowMap"};

void WriteColor(IDocumentWriter &writer, const char *name, const Color &c) {
	writer.EnterScope(name);
	writer.WriteFloat("r", c.r);
	writer.WriteFloat("g", c.g);
	writer.WriteFloat("b", c.b);
	writer.WriteFloat("a", c.a);
	writer.ExitScope();
}

void WriteByHand(IDocumentWriter &writer, const std::vector<shared_ptr<Light>> &lights) {
	for (const auto &light : lights) {
		writer.EnterScope("Light");
		writer.WriteString("Model", model_names[light->GetModel()]);
		writer.WriteString("Shadow", shadow_names[light->GetShadow()]);
		writer.WriteBool("ShadowCastAll", light->GetShadowCastAll());
		writer.WriteFloat("ShadowRange", light->GetShadowRange());
		writer.WriteFloat("ShadowBias", light->GetShadowBias());
		// The document's key for this value is ShadowDistribution, although the accessors call it
		// the split.
		const Vector4 split = light->GetShadowSplit();
		writer.EnterScope("ShadowDistribution");
		writer.WriteFloat("x", split.x);
		writer.WriteFloat("y", split.y);
		writer.WriteFloat("z", split.z);
		writer.WriteFloat("w", split.w);
		writer.ExitScope();
		writer.WriteFloat("ZNear", light->GetZNear());
		writer.WriteFloat("Range", light->GetRange());
		writer.WriteFloat("ClipDistance", light->GetClipDistance());
		WriteColor(writer, "DiffuseColor", light->GetDiffuseColor());
		WriteColor(writer, "SpecularColor", light->GetSpecularColor());
		WriteColor(writer, "ShadowColor", light->GetShadowColor());
		writer.WriteFloat("DiffuseIntensity", light->GetDiffuseIntensity());
		writer.WriteFloat("SpecularIntensity", light->GetSpecularIntensity());
		writer.WriteFloat("ConeAngle", light->GetConeAngle());
		writer.WriteFloat("EdgeAngle", light->GetEdgeAngle());
		writer.ExitScope();
	}
}

void ReadGeneric(const IDocumentReader &reader, const std::vector<shared_ptr<Light>> &lights) {
	const vx::Type *type = LightType();
	// Moving between scopes is const on the reader, but Deserialize takes a non-const one. The
	// reader that Read passes in was not created const, so casting the const away is allowed.
	auto &walker = const_cast<IDocumentReader &>(reader);
	size_t i = 0;
	// With as many lights as scopes, the walk ends when EnterSibling returns false, not at the
	// size bound. MeasureRead repeats the walk on the same reader, so that last failed step has to
	// leave it where EnterFirstChild can start again.
	for (bool more = reader.EnterFirstChild(); more && i < lights.size(); more = reader.EnterSibling())
		vx::Deserialize(walker, lights[i++].get(), type, nullptr, nullptr);
}

// Tries the names in order and returns the index of the match as the enumerator: "Spot" is at
// index 2 of model_names, giving E(2). A missing key or an unknown name gives E(0), the first name
// in the array.
template <class E, size_t N> E ReadName(IDocumentReader &reader, const char *key, const char *const (&names)[N]) {
	vx::string text;
	if (reader.ReadString(key, text))
		for (size_t i = 0; i < N; ++i)
			if (std::strcmp(text.c_str(), names[i]) == 0)
				return E(i);
	return E(0);
}

float ReadFloat(IDocumentReader &reader, const char *key, float otherwise) {
	// The result of the read is ignored: the fallback stands as long as the reader leaves the
	// value alone when the key is absent.
	float value = otherwise;
	reader.ReadFloat(key, value);
	return value;
}

// Expects the reader to stand inside the colour's scope already, unlike WriteColor, which enters
// the scope itself. Without an "a" key the colour is opaque.
Color ReadColor(IDocumentReader &reader) {
	Color c;
	reader.ReadFloat("r", c.r);
	reader.ReadFloat("g", c.g);
	reader.ReadFloat("b", c.b);
	c.a = ReadFloat(reader, "a", 1);
	return c;
}

void ReadByHand(const IDocumentReader &reader, const std::vector<shared_ptr<Light>> &lights) {
	auto &walker = const_cast<IDocumentReader &>(reader);
	size_t i = 0;
	for (bool more = reader.EnterFirstChild(); more && i < lights.size(); more = reader.EnterSibling()) {
		Light &light = *lights[i++];
		// The plain values are read by key while the reader still stands on the light's scope, so
		// they must come before the loop below, which moves it into the children.
		light.SetModel(ReadName<Light::Model>(walker, "Model", model_names));
		light.SetShadow(ReadName<Light::Shadow>(walker, "Shadow", shadow_names));
		bool cast_all = false;
		walker.ReadBool("ShadowCastAll", cast_all);
		light.SetShadowCastAll(cast_all);
		light.SetShadowRange(ReadFloat(walker, "ShadowRange", 100));
		light.SetShadowBias(ReadFloat(walker, "ShadowBias", 0.01f));
		light.SetZNear(ReadFloat(walker, "ZNear", 0.01f));
		light.SetRange(ReadFloat(walker, "Range", 0));
		light.SetClipDistance(ReadFloat(walker, "ClipDistance", 250));
		light.SetDiffuseIntensity(ReadFloat(walker, "DiffuseIntensity", 1));
		light.SetSpecularIntensity(ReadFloat(walker, "SpecularIntensity", 0));
		light.SetConeAngle(ReadFloat(walker, "ConeAngle", 0.5235988f));
		light.SetEdgeAngle(ReadFloat(walker, "EdgeAngle", 0.17453294f));
		// The vector and the colours are scopes of their own, so they are found by stepping
		// through the children and comparing names, in whatever order they come; other names are
		// passed over. The outer EnterSibling needs the reader back on the light once this loop
		// has run out of children.
		for (bool field = reader.EnterFirstChild(); field; field = reader.EnterSibling()) {
			const vx::string name = reader.GetScopeName();
			if (name == "ShadowDistribution") {
				Vector4 split;
				walker.ReadFloat("x", split.x);
				walker.ReadFloat("y", split.y);
				walker.ReadFloat("z", split.z);
				split.w = ReadFloat(walker, "w", 1);
				light.SetShadowSplit(split);
			} else if (name == "DiffuseColor") {
				light.SetDiffuseColor(ReadColor(walker));
			} else if (name == "SpecularColor") {
				light.SetSpecularColor(ReadColor(walker));
			} else if (name == "ShadowColor") {
				light.SetShadowColor(ReadColor(walker));
			}
		}
	}
}

using vx::bench::Form;
using vx::bench::JSON;
using vx::bench::NBIN;

void Write(benchmark::State &state, Form form, vx::bench::WriteWalk<Light> write) {
	// The lights too are made before the measured loop, as an argument of the call, so only the
	// writing is timed.
	LightType();
	vx::bench::MeasureWrite(state, form, write, MakeLights(state.range(0)));
}

// Each iteration walks the document into new lights.
void Read(benchmark::State &state, Form form, vx::bench::ReadWalk<Light> read) {
	LightType();
	const auto written = MakeLights(state.range(0));
	std::vector<shared_ptr<Light>> lights;
	// Allocated once, outside the timing; every iteration after the first writes over the values
	// of the one before.
	for (int64_t i = 0; i < state.range(0); ++i)
		lights.emplace_back(new Light);
	// Both read walks get a document written by the generic serializer, so they differ only in how
	// they read it.
	const auto reader = vx::bench::ParsedDocument(form, vx::bench::WriteWalk<Light>(WriteGeneric), written);
	vx::bench::MeasureRead(state, *reader, read, lights);
	// The last light shows that the walk got to the end: with 1,000 lights its range must be 1019.
	// A missed model name or split w would also show, since their fallbacks are Point and 1 where
	// Spot and 0.5 were written. The count must be at least one for back() to be valid.
	const Light &last = *lights.back(), &expected = *written.back();
	if (last.GetModel() != Light::Model_Spot || last.GetRange() != expected.GetRange() ||
	    last.GetShadowSplit().w != 0.5f || last.GetDiffuseColor() != expected.GetDiffuseColor())
		state.SkipWithError("the walk did not read the document back");
}

void BM_LightsWriteGenericNBIN(benchmark::State &state) { Write(state, NBIN, WriteGeneric); }
void BM_LightsWriteByHandNBIN(benchmark::State &state) { Write(state, NBIN, WriteByHand); }
void BM_LightsWriteGenericJSON(benchmark::State &state) { Write(state, JSON, WriteGeneric); }
void BM_LightsWriteByHandJSON(benchmark::State &state) { Write(state, JSON, WriteByHand); }
void BM_LightsReadGenericNBIN(benchmark::State &state) { Read(state, NBIN, ReadGeneric); }
void BM_LightsReadByHandNBIN(benchmark::State &state) { Read(state, NBIN, ReadByHand); }
void BM_LightsReadGenericJSON(benchmark::State &state) { Read(state, JSON, ReadGeneric); }
void BM_LightsReadByHandJSON(benchmark::State &state) { Read(state, JSON, ReadByHand); }

// Starts with an arrow because it continues the expression that BENCHMARK leaves open. Each size
// is ten times the last, so a flat cost per light shows as a tenfold time and a steady item rate.
#define SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_LightsWriteGenericNBIN) SIZES;
BENCHMARK(BM_LightsWriteByHandNBIN) SIZES;
BENCHMARK(BM_LightsWriteGenericJSON) SIZES;
BENCHMARK(BM_LightsWriteByHandJSON) SIZES;
BENCHMARK(BM_LightsReadGenericNBIN) SIZES;
BENCHMARK(BM_LightsReadByHandNBIN) SIZES;
BENCHMARK(BM_LightsReadGenericJSON) SIZES;
BENCHMARK(BM_LightsReadByHandJSON) SIZES;

} // namespace
