// Transforms written and read with the generic serializer against the same keys written and read
// by hand through the document writer and reader, in NBIN and JSON, at 1,000, 10,000 and 100,000
// components: the ratio to the hand-written walk shows what the reflection costs, and the time per
// component must stay flat as the count grows. Every field is off its default and the component
// is disabled, so both walks write the base scope and all three vectors.

#include "engine/reflection/basic_types.h"
#include "engine/reflection/math_types.h"
#include "engine/reflection/serialization.h"
#include "engine/reflection/type_registry.h"
#include "engine/scene/scene_types.h"
#include "engine/scene/transforms/transform.h"
#include "bench/engine/scene/document_walks.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using vx::IDocumentReader;
using vx::IDocumentWriter;
using vx::shared_ptr;
using vx::Vector3;
using vx::core::Transform;

// Registration runs inside the initializer of a function-local static, so the first call registers
// the types and later calls just return the stored pointer. Write and Read call this before they
// measure, which keeps that one-time cost out of the timings.
const vx::Type *TransformType() {
	static const vx::Type *type = [] {
		vx::TypeRegistry &registry = vx::GetTypeRegistry();
		vx::RegisterBasicTypes(registry);
		vx::RegisterMathTypes(registry);
		vx::core::RegisterSceneTypes(registry);
		return registry.GetType("vx::core::Transform");
	}();
	return type;
}

// The constants keep each vector off its default even at i = 0, where position is (0, 1, 2),
// rotation (0.5, 0, 0) and scale (2, 3, 4). Changing them so that a vector falls on its default
// could make the generic walk and WriteByHand write different documents.
std::vector<shared_ptr<Transform>> MakeTransforms(int64_t count) {
	std::vector<shared_ptr<Transform>> transforms;
	transforms.reserve(count);
	for (int64_t i = 0; i < count; ++i) {
		const float f = float(i);
		transforms.emplace_back(new Transform(Vector3(f, f + 1, f + 2), Vector3(0.5f, f, -f), Vector3(2, 3, f + 4)));
		transforms.back()->SetEnabled(false);
	}
	return transforms;
}

// Each component gets its own "Transform" scope. The names repeat, so the readers pair scopes with
// components by position, and the order of the vector is the order of the document.
void WriteGeneric(IDocumentWriter &writer, const std::vector<shared_ptr<Transform>> &transforms) {
	const vx::Type *type = TransformType();
	for (const auto &transform : transforms) {
		writer.EnterScope("Transform");
		vx::Serialize(writer, transform.get(), type, nullptr, nullptr);
		writer.ExitScope();
	}
}

void WriteVector(IDocumentWriter &writer, const char *name, const Vector3 &v) {
	writer.EnterScope(name);
	writer.WriteFloat("x", v.x);
	writer.WriteFloat("y", v.y);
	writer.WriteFloat("z", v.z);
	writer.ExitScope();
}

// Writes each field without comparing it to a default, which is right only for what MakeTransforms
// builds. The base class's field sits in a nested scope named after the base type, ahead of the
// three vectors, and ReadByHand looks for that same name.
void WriteByHand(IDocumentWriter &writer, const std::vector<shared_ptr<Transform>> &transforms) {
	for (const auto &transform : transforms) {
		writer.EnterScope("Transform");
		writer.EnterScope("vx::core::Component");
		writer.WriteBool("Enabled", transform->GetEnabled());
		writer.ExitScope();
		WriteVector(writer, "Position", transform->GetPosition());
		WriteVector(writer, "Rotation", transform->GetRotation());
		WriteVector(writer, "Scale", transform->GetScale());
		writer.ExitScope();
	}
}

void ReadGeneric(const IDocumentReader &reader, const std::vector<shared_ptr<Transform>> &transforms) {
	const vx::Type *type = TransformType();
	// Both names refer to one reader: moves made through the const reference decide where the
	// walker reads. The cast is there because Deserialize is handed a non-const reader.
	auto &walker = const_cast<IDocumentReader &>(reader);
	size_t i = 0;
	// The index check stops the walk when the document has more children than there are
	// transforms; with fewer children, the remaining transforms stay untouched.
	for (bool more = reader.EnterFirstChild(); more && i < transforms.size(); more = reader.EnterSibling())
		vx::Deserialize(walker, transforms[i++].get(), type, nullptr, nullptr);
}

// Reads from the scope the reader already stands in and neither enters nor leaves it, unlike
// WriteVector, because the field loop in ReadByHand does the moving.
Vector3 ReadVector(IDocumentReader &reader) {
	Vector3 v;
	reader.ReadFloat("x", v.x);
	reader.ReadFloat("y", v.y);
	reader.ReadFloat("z", v.z);
	return v;
}

void ReadByHand(const IDocumentReader &reader, const std::vector<shared_ptr<Transform>> &transforms) {
	auto &walker = const_cast<IDocumentReader &>(reader);
	size_t i = 0;
	for (bool more = reader.EnterFirstChild(); more && i < transforms.size(); more = reader.EnterSibling()) {
		Transform &transform = *transforms[i++];
		bool enabled = true;
		// The locals start at the component's defaults, so a field absent from the document sets
		// the default rather than keeping what the transform held before.
		Vector3 position = Vector3::Zero, rotation = Vector3::Zero, scale = Vector3::One;
		// No ExitScope follows this loop: the outer EnterSibling counts on the reader being back
		// on the "Transform" scope once the fields run out.
		for (bool field = reader.EnterFirstChild(); field; field = reader.EnterSibling()) {
			// Fields are matched by scope name, so their order does not matter and an unknown
			// scope is passed over.
			const vx::string name = reader.GetScopeName();
			if (name == "vx::core::Component")
				walker.ReadBool("Enabled", enabled);
			else if (name == "Position")
				position = ReadVector(walker);
			else if (name == "Rotation")
				rotation = ReadVector(walker);
			else if (name == "Scale")
				scale = ReadVector(walker);
		}
		transform.SetEnabled(enabled);
		transform.SetPosition(position);
		transform.SetRotation(rotation);
		transform.SetScale(scale);
	}
}

using vx::bench::Form;
using vx::bench::JSON;
using vx::bench::NBIN;

void Write(benchmark::State &state, Form form, vx::bench::WriteWalk<Transform> write) {
	TransformType();
	vx::bench::MeasureWrite(state, form, write, MakeTransforms(state.range(0)));
}

// Each iteration walks the document into transforms made with the defaults.
void Read(benchmark::State &state, Form form, vx::bench::ReadWalk<Transform> read) {
	TransformType();
	const auto written = MakeTransforms(state.range(0));
	std::vector<shared_ptr<Transform>> transforms;
	for (int64_t i = 0; i < state.range(0); ++i)
		transforms.emplace_back(new Transform);
	// The generic writer makes the document for both read walks, so they are timed on the same
	// input and ReadByHand has to understand the generic layout.
	const auto reader = vx::bench::ParsedDocument(form, vx::bench::WriteWalk<Transform>(WriteGeneric), written);
	vx::bench::MeasureRead(state, *reader, read, transforms);
	// Checking the last component shows that the walk reached the end. With 1,000 components its
	// scale must be (2, 3, 1003); a walk that stopped early would leave it enabled with the
	// default scale.
	if (transforms.back()->GetEnabled() || transforms.back()->GetScale() != written.back()->GetScale())
		state.SkipWithError("the walk did not read the document back");
}

void BM_WriteGenericNBIN(benchmark::State &state) { Write(state, NBIN, WriteGeneric); }
void BM_WriteByHandNBIN(benchmark::State &state) { Write(state, NBIN, WriteByHand); }
void BM_WriteGenericJSON(benchmark::State &state) { Write(state, JSON, WriteGeneric); }
void BM_WriteByHandJSON(benchmark::State &state) { Write(state, JSON, WriteByHand); }
void BM_ReadGenericNBIN(benchmark::State &state) { Read(state, NBIN, ReadGeneric); }
void BM_ReadByHandNBIN(benchmark::State &state) { Read(state, NBIN, ReadByHand); }
void BM_ReadGenericJSON(benchmark::State &state) { Read(state, JSON, ReadGeneric); }
void BM_ReadByHandJSON(benchmark::State &state) { Read(state, JSON, ReadByHand); }

// The macro starts with an arrow so that it chains onto the pointer BENCHMARK yields; the
// semicolon comes from each use.
#define SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_WriteGenericNBIN) SIZES;
BENCHMARK(BM_WriteByHandNBIN) SIZES;
BENCHMARK(BM_WriteGenericJSON) SIZES;
BENCHMARK(BM_WriteByHandJSON) SIZES;
BENCHMARK(BM_ReadGenericNBIN) SIZES;
BENCHMARK(BM_ReadByHandNBIN) SIZES;
BENCHMARK(BM_ReadGenericJSON) SIZES;
BENCHMARK(BM_ReadByHandJSON) SIZES;

} // namespace
