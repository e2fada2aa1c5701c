#pragma once

// The measured loops of the benchmarks that write and read many components into one document, in
// NBIN or JSON: a write walk makes a whole document each iteration; a read walk goes through a
// document parsed once before.

#include "engine/document/binary_document_reader.h"
#include "engine/document/binary_document_writer.h"
#include "engine/document/json_document_reader.h"
#include "engine/document/json_document_writer.h"
#include "engine/foundation/binary_blob.h"
#include "engine/foundation/shared_object.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace vx::bench {

enum Form { NBIN, JSON };

template <class T> using Objects = std::vector<shared_ptr<T>>;
template <class T> using WriteWalk = void (*)(IDocumentWriter &, const Objects<T> &);
template <class T> using ReadWalk = void (*)(const IDocumentReader &, const Objects<T> &);

// Writes the objects into a new document of the form and makes its text or image.
template <class T> size_t WriteDocument(Form form, WriteWalk<T> write, const Objects<T> &objects) {
	if (form == NBIN) {
		BinaryDocumentWriter writer;
		write(writer, objects);
		BinaryBlob image;
		writer.Save(image);
		return image.GetDataSize();
	}
	JSONDocumentWriter writer;
	write(writer, objects);
	return writer.ToString().size();
}

template <class T>
void MeasureWrite(benchmark::State &state, Form form, WriteWalk<T> write, const Objects<T> &objects) {
	for (auto _ : state)
		benchmark::DoNotOptimize(WriteDocument(form, write, objects));
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The document the walk writes, parsed into a reader of its form.
template <class T>
std::unique_ptr<IDocumentReader> ParsedDocument(Form form, WriteWalk<T> write, const Objects<T> &objects) {
	if (form == NBIN) {
		BinaryDocumentWriter writer;
		write(writer, objects);
		BinaryBlob image;
		writer.Save(image);
		auto binary = std::make_unique<BinaryDocumentReader>();
		binary->Load(image);
		return binary;
	}
	JSONDocumentWriter writer;
	write(writer, objects);
	auto json = std::make_unique<JSONDocumentReader>();
	json->FromString(writer.ToString());
	return json;
}

template <class T>
void MeasureRead(benchmark::State &state, const IDocumentReader &reader, ReadWalk<T> read, const Objects<T> &into) {
	for (auto _ : state) {
		read(reader, into);
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace vx::bench
