/*
 * Times writing and reading of the same generated records in binary, JSON and XML, then loading of
 * a JSON text of at least 1 MiB against bare RapidJSON parses. WriteRecords and ReadRecords hold
 * the shared workload and see only the abstract writer and reader, so the formats differ just in
 * the concrete class passed in. Input for the read benchmarks is built before the timed loop,
 * while readers and writers are constructed afresh in each iteration and their set-up counts.
 */
#include "engine/document/binary_document_reader.h"
#include "engine/document/binary_document_writer.h"
#include "engine/document/json_document_reader.h"
#include "engine/document/json_document_writer.h"
#include "engine/document/xml_document_reader.h"
#include "engine/document/xml_document_writer.h"
#include "engine/foundation/binary_blob.h"
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <chrono>
#include <type_traits>
#include <string>

namespace {

// 10,000 records of 10 values each: the shape of a scene or geometry document.
constexpr int record_count = 10000;
// Must equal the number of Write calls per record in WriteRecords, since the values/s rate is
// computed from it.
constexpr int values_per_record = 10;

// Names, types and order here mirror ReadRecords; a value added to one has to be added to the
// other and to values_per_record.
void WriteRecords(vx::IDocumentWriter &writer, int records) {
	static const vx::string names[4] = {vx::string("crate"), vx::string("lamp"), vx::string("door"),
	                                    vx::string("tree")};
	for (int r = 0; r < records; ++r) {
		writer.EnterScope("item");
		writer.WriteInt("id", r);
		// Unsigned arithmetic wraps modulo 2^32, which scatters the flags over the whole range: r
		// = 2 gives 5308871522 - 4294967296 = 1013904226.
		writer.WriteUnsignedInt("flags", unsigned(r) * 2654435761u);
		writer.WriteFloat("x", float(r) * 0.25f);
		// Unlike the quarters in x, thirds mostly have no exact binary form, so the text formats
		// have long fractions to deal with.
		writer.WriteFloat("y", float(r) / 3.0f);
		writer.WriteFloat("z", -float(r) * 1.5f);
		writer.WriteBool("visible", r % 3 != 0);
		writer.WriteString("name", names[r % 4]);
		writer.WriteInt("a", -r);
		writer.WriteInt("b", r * 7);
		writer.WriteInt("c", r ^ 0x5555);
		writer.ExitScope();
	}
}

// Reads every value of every record; returns a checksum so nothing is optimised away.
int64_t ReadRecords(vx::IDocumentReader &reader) {
	int64_t sum = 0;
	// A document without children yields -1. Otherwise the reader already stands on the first
	// record, which is why the loop reads before it moves to a sibling.
	if (!reader.EnterFirstChild())
		return -1;
	vx::string name;
	do {
		// Fresh zeros for each record, so a numeric read that leaves its target alone adds nothing
		// from the record before.
		int i = 0, a = 0, b = 0, c = 0;
		unsigned int flags = 0;
		float x = 0, y = 0, z = 0;
		bool visible = false;
		reader.ReadInt("id", i);
		reader.ReadUnsignedInt("flags", flags);
		reader.ReadFloat("x", x);
		reader.ReadFloat("y", y);
		reader.ReadFloat("z", z);
		reader.ReadBool("visible", visible);
		reader.ReadString("name", name);
		reader.ReadInt("a", a);
		reader.ReadInt("b", b);
		reader.ReadInt("c", c);
		// The float sum is cut toward zero: r = 4 gives 1 + 1.33 - 6 = -3.67, which adds -3. The
		// first addition is 32-bit unsigned and may wrap, which does no harm in a checksum.
		sum += i + flags + int64_t(x + y + z) + visible + a + b + c + name.size();
	} while (reader.EnterSibling());
	return sum;
}

std::string BinaryImage() {
	vx::BinaryDocumentWriter writer;
	WriteRecords(writer, record_count);
	vx::BinaryBlob blob;
	writer.Save(blob);
	// The explicit length keeps zero bytes inside the image, and the string owns its copy after
	// the blob is gone.
	return std::string(blob.GetData(), blob.GetDataSize());
}

vx::string JSONText(int records) {
	vx::JSONDocumentWriter writer;
	WriteRecords(writer, records);
	return writer.ToString();
}

vx::string XMLText() {
	vx::XMLDocumentWriter writer;
	WriteRecords(writer, record_count);
	return writer.ToString();
}

void SetValueCounters(benchmark::State &state) {
	// Call after the loop, when the iteration count is final. Each iteration handles 10,000 * 10 =
	// 100,000 values, so 5 ms per iteration shows as 20 million values/s.
	state.counters["values/s"] =
	    benchmark::Counter(double(state.iterations()) * record_count * values_per_record, benchmark::Counter::kIsRate);
}

void BM_WriteBinary(benchmark::State &state) {
	for (auto _ : state) {
		vx::BinaryDocumentWriter writer;
		WriteRecords(writer, record_count);
		vx::BinaryBlob blob;
		// Saving is inside the timed loop, so the cost of producing the final image is counted, as
		// ToString is for the text formats.
		writer.Save(blob);
		benchmark::DoNotOptimize(blob.GetDataSize());
	}
	SetValueCounters(state);
}
BENCHMARK(BM_WriteBinary)->Unit(benchmark::kMillisecond);

template <class Writer> void BM_WriteText(benchmark::State &state) {
	for (auto _ : state) {
		Writer writer;
		WriteRecords(writer, record_count);
		benchmark::DoNotOptimize(writer.ToString().size());
	}
	SetValueCounters(state);
}
BENCHMARK(BM_WriteText<vx::JSONDocumentWriter>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteText<vx::XMLDocumentWriter>)->Unit(benchmark::kMillisecond);

// Reading includes parsing the image or text, as a loader does.
void BM_ReadBinary(benchmark::State &state) {
	const std::string image = BinaryImage();
	for (auto _ : state) {
		vx::BinaryDocumentReader reader;
		reader.Load(image.data(), image.size());
		benchmark::DoNotOptimize(ReadRecords(reader));
	}
	SetValueCounters(state);
	state.counters["bytes"] = double(image.size());
}
BENCHMARK(BM_ReadBinary)->Unit(benchmark::kMillisecond);

template <class Reader> void BM_ReadText(benchmark::State &state) {
	// Both branches compile for either reader because both return vx::string; a reader type other
	// than the JSON one gets XML.
	const vx::string text = std::is_same_v<Reader, vx::JSONDocumentReader> ? JSONText(record_count) : XMLText();
	for (auto _ : state) {
		Reader reader;
		reader.FromString(text);
		benchmark::DoNotOptimize(ReadRecords(reader));
	}
	SetValueCounters(state);
	state.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_ReadText<vx::JSONDocumentReader>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadText<vx::XMLDocumentReader>)->Unit(benchmark::kMillisecond);

double Seconds(std::chrono::steady_clock::time_point since) {
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Both reads of the same values, interleaved in each iteration so that load on the machine hits
// both alike; "json/nbin" is how many times longer the JSON read takes.
void BM_ReadBinaryAgainstJSON(benchmark::State &state) {
	const std::string image = BinaryImage();
	const vx::string text = JSONText(record_count);
	double binary_time = 0, json_time = 0;
	for (auto _ : state) {
		auto start = std::chrono::steady_clock::now();
		{
			vx::BinaryDocumentReader reader;
			reader.Load(image.data(), image.size());
			benchmark::DoNotOptimize(ReadRecords(reader));
		}
		// The inner block has ended by now, so destroying the reader is part of the measured time;
		// the JSON half is measured the same way.
		binary_time += Seconds(start);
		start = std::chrono::steady_clock::now();
		{
			vx::JSONDocumentReader reader;
			reader.FromString(text);
			benchmark::DoNotOptimize(ReadRecords(reader));
		}
		json_time += Seconds(start);
	}
	// A ratio of totals, so slow iterations weigh more: JSON times of 2 and 10 over binary times
	// of 1 and 2 give 12 / 3 = 4, not the mean ratio of 3.5.
	state.counters["json/nbin"] = json_time / binary_time;
}
BENCHMARK(BM_ReadBinaryAgainstJSON)->Unit(benchmark::kMillisecond);

// A JSON document of about 1 MiB.
const vx::string &MebibyteJSON() {
	// Built once, on the first call, and kept until the program ends, so callers may hold the
	// reference. They fetch it before their timed loop to keep this cost out.
	static const vx::string text = [] {
		int records = 1000;
		// Grows in steps of 500 records and stops at the first text of 1,048,576 bytes or more.
		while (JSONText(records).size() < 1024 * 1024)
			records += 500;
		return JSONText(records);
	}();
	return text;
}

// The process filesystem for the run, holding the 1 MiB text as "big.json".
struct MebibyteJSONFile {
	MebibyteJSONFile() : memory(new vx::io::Memory) {
		filesystem.Mount(memory.get());
		filesystem.StringToFile(vx::string("big.json"), MebibyteJSON());
		// Registers the address of a member, so this object must stay alive while files are loaded
		// through it.
		vx::SetFilesystem(&filesystem);
	}
	// Runs before the members are destroyed, so the global pointer never outlasts the filesystem.
	// It resets to null, not to an earlier filesystem, so these objects must not overlap.
	~MebibyteJSONFile() { vx::SetFilesystem(nullptr); }
	vx::io::Filesystem filesystem;
	vx::shared_ptr<vx::io::Memory> memory;
};

void BM_LoadMebibyteJSONFile(benchmark::State &state) {
	const vx::string &text = MebibyteJSON();
	MebibyteJSONFile file;
	for (auto _ : state) {
		vx::JSONDocumentReader reader;
		benchmark::DoNotOptimize(reader.Load("big.json"));
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_LoadMebibyteJSONFile)->Unit(benchmark::kMicrosecond);

// The engine's load of the file against a bare parse of the same text with the library's default
// flags, interleaved; "load/bare" is the engine's time over the bare one.
void BM_LoadMebibyteJSONAgainstBareParse(benchmark::State &state) {
	const vx::string &text = MebibyteJSON();
	MebibyteJSONFile file;
	double load_time = 0, bare_time = 0;
	for (auto _ : state) {
		auto start = std::chrono::steady_clock::now();
		{
			vx::JSONDocumentReader reader;
			// Only the load is timed here; the values are not walked as in ReadRecords, which
			// keeps it comparable to the bare parse.
			benchmark::DoNotOptimize(reader.Load("big.json"));
		}
		load_time += Seconds(start);
		start = std::chrono::steady_clock::now();
		{
			rapidjson::Document document;
			document.Parse(text.c_str(), text.size());
			benchmark::DoNotOptimize(document.HasParseError());
		}
		bare_time += Seconds(start);
	}
	state.counters["load/bare"] = load_time / bare_time;
}
BENCHMARK(BM_LoadMebibyteJSONAgainstBareParse)->Unit(benchmark::kMillisecond);

// RapidJSON takes its parse flags as a template argument, so each combination needs its own
// instance.
template <unsigned flags> void BM_BareRapidJSONParse(benchmark::State &state) {
	const vx::string &text = MebibyteJSON();
	for (auto _ : state) {
		rapidjson::Document document;
		document.Parse<flags>(text.c_str(), text.size());
		benchmark::DoNotOptimize(document.HasParseError());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_BareRapidJSONParse<rapidjson::kParseDefaultFlags>)->Unit(benchmark::kMicrosecond);
// Iterative parsing keeps nesting off the call stack, and full precision converts numbers more
// exactly at some cost in speed.
BENCHMARK(BM_BareRapidJSONParse<rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag>)
    ->Unit(benchmark::kMicrosecond);

} // namespace
