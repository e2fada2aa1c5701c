// Reading every value of one scope by name, for scopes of 100, 1,000 and 10,000 values: the
// counter "ns_per_value" must stay flat for a lookup that does not walk the scope. Reads in
// writing order and in a scattered order (the slow path of the NBIN reader, which starts each
// lookup where the last one ended). Yardstick: a hash map of the same names.
#include "engine/document/binary_document_reader.h"
#include "engine/document/binary_document_writer.h"
#include "engine/document/json_document_reader.h"
#include "engine/document/json_document_writer.h"
#include "engine/foundation/binary_blob.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

std::vector<std::string> Names(int count) {
	std::vector<std::string> names;
	for (int i = 0; i < count; ++i)
		names.push_back("value" + std::to_string(i));
	return names;
}

// Every name once, in writing order or scattered across the scope.
std::vector<const char *> Order(const std::vector<std::string> &names, bool scattered) {
	std::vector<const char *> order;
	const size_t count = names.size();
	for (size_t i = 0; i < count; ++i)
		order.push_back(names[scattered ? i * 7919 % count : i].c_str());
	return order;
}

void Write(vx::IDocumentWriter &writer, const std::vector<std::string> &names) {
	writer.EnterScope("values");
	for (size_t i = 0; i < names.size(); ++i)
		writer.WriteInt(names[i].c_str(), int(i));
	writer.ExitScope();
}

void SetPerValue(benchmark::State &state, size_t count) {
	state.counters["ns_per_value"] = benchmark::Counter(double(state.iterations()) * double(count),
	                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <class Reader>
void ReadEveryValue(benchmark::State &state, Reader &reader, const std::vector<const char *> &order) {
	reader.EnterScope("values");
	for (auto _ : state) {
		int sum = 0, value = 0;
		for (const char *name : order) {
			if (!reader.ReadInt(name, value)) {
				state.SkipWithError("read failed");
				return;
			}
			sum += value;
		}
		benchmark::DoNotOptimize(sum);
	}
	SetPerValue(state, order.size());
}

void NbinReadsEveryValueByName(benchmark::State &state) {
	const std::vector<std::string> names = Names(int(state.range(0)));
	vx::BinaryDocumentWriter writer;
	Write(writer, names);
	vx::BinaryBlob image;
	writer.Save(image);
	// What the loaded reader holds, image included, against the file's size.
	const size_t before = mallinfo2().uordblks;
	vx::BinaryDocumentReader reader;
	reader.Load(image);
	state.counters["memory_per_file_byte"] = double(mallinfo2().uordblks - before) / double(image.GetDataSize());
	ReadEveryValue(state, reader, Order(names, state.range(1) != 0));
	// Reading out of order adds the scope's sorted index.
	state.counters["memory_after_reads_per_file_byte"] =
	    double(mallinfo2().uordblks - before) / double(image.GetDataSize());
}
BENCHMARK(NbinReadsEveryValueByName)->ArgNames({"values", "scattered"})->ArgsProduct({{100, 1000, 10000}, {0, 1}});

void JsonReadsEveryValueByName(benchmark::State &state) {
	const std::vector<std::string> names = Names(int(state.range(0)));
	vx::JSONDocumentWriter writer;
	Write(writer, names);
	vx::JSONDocumentReader reader;
	reader.FromString(writer.ToString());
	ReadEveryValue(state, reader, Order(names, state.range(1) != 0));
}
BENCHMARK(JsonReadsEveryValueByName)->ArgNames({"values", "scattered"})->ArgsProduct({{100, 1000, 10000}, {0, 1}});

void HashMapFindsEveryValueByName(benchmark::State &state) {
	const std::vector<std::string> names = Names(int(state.range(0)));
	std::unordered_map<std::string, int> values;
	for (size_t i = 0; i < names.size(); ++i)
		values.emplace(names[i], int(i));
	const std::vector<const char *> order = Order(names, state.range(1) != 0);
	for (auto _ : state) {
		int sum = 0;
		for (const char *name : order)
			sum += values.find(name)->second;
		benchmark::DoNotOptimize(sum);
	}
	SetPerValue(state, order.size());
}
BENCHMARK(HashMapFindsEveryValueByName)->ArgNames({"values", "scattered"})->ArgsProduct({{100, 1000, 10000}, {0, 1}});

} // namespace
