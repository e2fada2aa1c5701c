// The core geometry document: the binary form written to and read from a memory file, beside a
// yardstick run in the same program that copies the same arrays' bytes into a memory file and
// back (written into the open file, and saved as a whole file replacing the old one, as documents
// are); and the text form (JSON), timed at 1x, 10x and 100x to show that it grows linearly.

#include "engine/document/binary_document_reader.h"
#include "engine/document/binary_document_writer.h"
#include "engine/document/json_document_reader.h"
#include "engine/document/json_document_writer.h"
#include "engine/geometry/geometry.h"
#include "engine/geometry/geometry_reflection.h"
#include "engine/io/filesystem.h"
#include "engine/io/handle.h"
#include "engine/io/memory_driver.h"
#include "engine/io/whole_file.h"
#include "engine/plus/plus.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/math_types.h"
#include "engine/reflection/serialization.h"
#include "engine/reflection/type_registry.h"

#include <benchmark/benchmark.h>

#include <iterator>
#include <memory>

namespace {

using vx::core::Geometry;

const vx::Type *GeometryType() {
	static const vx::Type *type = [] {
		vx::TypeRegistry &registry = vx::GetTypeRegistry();
		vx::RegisterBasicTypes(registry);
		vx::RegisterBasicArrayTypes(registry);
		vx::RegisterMathTypes(registry);
		vx::core::RegisterGeometryTypes(registry);
		vx::core::RegisterGeometrySerializers(registry);
		return registry.GetType("vx::core::Geometry");
	}();
	return type;
}

// The process filesystem over memory files.
struct MemoryFiles {
	MemoryFiles() : memory(new vx::io::Memory) {
		filesystem.Mount(memory.get());
		vx::SetFilesystem(&filesystem);
	}
	~MemoryFiles() { vx::SetFilesystem(nullptr); }
	vx::io::Filesystem filesystem;
	vx::shared_ptr<vx::io::Memory> memory;
};

// A sphere of about that many triangles with vertex normals, a colour per corner and its UVs.
std::unique_ptr<Geometry> Mesh(int64_t triangles) {
	vx::Plus plus;
	std::unique_ptr<Geometry> g;
	switch (triangles) {
	case 1000: g.reset(plus.CreateSphere(1, 15, 32)); break;
	case 10000: g.reset(plus.CreateSphere(1, 49, 100)); break;
	default: g.reset(plus.CreateSphere(1, 157, 316)); break;
	}
	g->ComputeVertexNormal(0.7f, true);
	const uint32_t corners = g->ComputePolygonBindingCount();
	g->AllocateRgb(corners);
	for (uint32_t i = 0; i < corners; ++i)
		g->VertexColor[i] = vx::Color(float(i % 7) / 7, 0.5f, 1, 1);
	if (g->GetUVCount() == 0)
		g->AllocateUVChannels(1, corners);
	while (g->GetUVCount() > 1)
		g->VertexUVSet.erase(g->GetUVCount() - 1);
	// Normals, colours and UVs only: the generator's tangent frames are not part of this mesh, and
	// the yardstick copies no such array.
	g->VertexTangentFrame.resize(0);
	g->PrimitiveTangentFrame.resize(0);
	return g;
}

template <class T> void Put(vx::io::Handle &file, const vx::array<T> &values) {
	file.Write(values.data(), size_t(values.count()) * sizeof(T));
}
template <class T> void Get(vx::io::Handle &file, vx::array<T> &values) {
	file.Read(values.data(), size_t(values.count()) * sizeof(T));
}

// The arrays the document carries, as raw bytes, in one memory file.
void PutArrays(vx::io::Filesystem &files, const Geometry &g) {
	std::unique_ptr<vx::io::Handle> file(files.Open(vx::string("raw.bin"), vx::io::ModeWrite));
	Put(*file, g.Primitive);
	Put(*file, g.Vertex);
	Put(*file, g.PrimitiveBinding);
	Put(*file, g.VertexColor);
	Put(*file, g.VertexNormal);
	Put(*file, g.PrimitiveNormal);
	Put(*file, g.VertexUVSet[0]);
}

template <class T> vx::io::FilePiece Piece(const vx::array<T> &values) {
	return {values.data(), size_t(values.count()) * sizeof(T)};
}

// The same bytes saved the way a whole file is saved, as the document is: into a new file that
// replaces the old one once complete.
void SaveArrays(vx::io::Filesystem &files, const Geometry &g) {
	const vx::io::FilePiece pieces[] = {Piece(g.Primitive),     Piece(g.Vertex),       Piece(g.PrimitiveBinding),
	                                    Piece(g.VertexColor),   Piece(g.VertexNormal), Piece(g.PrimitiveNormal),
	                                    Piece(g.VertexUVSet[0])};
	files.FileSave(vx::string("raw.bin"), pieces, std::size(pieces));
}

void GetArrays(vx::io::Filesystem &files, Geometry &g, const Geometry &shape) {
	std::unique_ptr<vx::io::Handle> file(files.Open(vx::string("raw.bin")));
	g.Primitive.allocate(shape.Primitive.count());
	g.Vertex.allocate(shape.Vertex.count());
	g.PrimitiveBinding.allocate(shape.PrimitiveBinding.count());
	g.VertexColor.allocate(shape.VertexColor.count());
	g.VertexNormal.allocate(shape.VertexNormal.count());
	g.PrimitiveNormal.allocate(shape.PrimitiveNormal.count());
	g.AllocateUVChannels(1, shape.VertexUVSet[0].count());
	Get(*file, g.Primitive);
	Get(*file, g.Vertex);
	Get(*file, g.PrimitiveBinding);
	Get(*file, g.VertexColor);
	Get(*file, g.VertexNormal);
	Get(*file, g.PrimitiveNormal);
	Get(*file, g.VertexUVSet[0]);
}

void SetTriangles(benchmark::State &state, const Geometry &g) {
	int64_t triangles = 0;
	for (const vx::core::Polygon &p : g.Primitive)
		triangles += p.Size - 2;
	state.counters["triangles"] = double(triangles);
	state.SetItemsProcessed(int64_t(state.iterations()) * triangles);
}

// Writes the geometry as a document of the writer's form to the memory file, each iteration.
template <class Writer> void WriteDocument(benchmark::State &state, const char *path) {
	MemoryFiles files;
	auto g = Mesh(state.range(0));
	for (auto _ : state) {
		Writer writer;
		vx::Serialize(writer, g.get(), GeometryType(), nullptr, nullptr);
		// As a document is saved: the writer is done with once saved.
		benchmark::DoNotOptimize(writer.SaveFinal(path));
	}
	SetTriangles(state, *g);
}

// Reads the document written once to the memory file into a new geometry, each iteration.
template <class Writer, class Reader> void ReadDocument(benchmark::State &state, const char *path) {
	MemoryFiles files;
	auto g = Mesh(state.range(0));
	{
		Writer writer;
		vx::Serialize(writer, g.get(), GeometryType(), nullptr, nullptr);
		writer.Save(path);
	}
	for (auto _ : state) {
		Reader reader;
		reader.Load(path);
		Geometry read;
		vx::Deserialize(reader, &read, GeometryType(), nullptr, nullptr);
		benchmark::DoNotOptimize(read.Vertex.data());
	}
	SetTriangles(state, *g);
}

void BinaryWrite(benchmark::State &state) { WriteDocument<vx::BinaryDocumentWriter>(state, "mesh.geo"); }
void BinaryRead(benchmark::State &state) {
	ReadDocument<vx::BinaryDocumentWriter, vx::BinaryDocumentReader>(state, "mesh.geo");
}
void TextWrite(benchmark::State &state) { WriteDocument<vx::JSONDocumentWriter>(state, "mesh.json"); }
void TextRead(benchmark::State &state) {
	ReadDocument<vx::JSONDocumentWriter, vx::JSONDocumentReader>(state, "mesh.json");
}

void RawArraysWrite(benchmark::State &state) {
	MemoryFiles files;
	auto g = Mesh(state.range(0));
	for (auto _ : state)
		PutArrays(files.filesystem, *g);
	SetTriangles(state, *g);
}

void RawArraysSave(benchmark::State &state) {
	MemoryFiles files;
	auto g = Mesh(state.range(0));
	for (auto _ : state)
		SaveArrays(files.filesystem, *g);
	SetTriangles(state, *g);
}

void RawArraysRead(benchmark::State &state) {
	MemoryFiles files;
	auto g = Mesh(state.range(0));
	PutArrays(files.filesystem, *g);
	for (auto _ : state) {
		Geometry read;
		GetArrays(files.filesystem, read, *g);
		benchmark::DoNotOptimize(read.Vertex.data());
	}
	SetTriangles(state, *g);
}

} // namespace

BENCHMARK(BinaryWrite)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(RawArraysWrite)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(RawArraysSave)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BinaryRead)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(RawArraysRead)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(TextWrite)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(TextRead)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
