// Writes a random tree of scopes and values with each document writer (JSON, XML, NBIN), saves
// it, loads it back with the matching reader and compares: whatever a writer accepted, its reader
// must give back the same. The input is a little program: each op is a byte, then its operands.
#include "engine/document/binary_document_reader.h"
#include "engine/document/binary_document_writer.h"
#include "engine/document/json_document_reader.h"
#include "engine/document/json_document_writer.h"
#include "engine/document/xml_document_reader.h"
#include "engine/document/xml_document_writer.h"
#include "engine/foundation/binary_blob.h"
#include "fuzz/memory_input.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vx;

constexpr size_t max_ops = 4096;
constexpr size_t max_depth = 160; // beyond the XML limit, well within the others

// Names that collide, that XML refuses, that are empty, and the XML root element's own.
const char *const names[] = {"a", "b", "c", "Document", "x-1", "_y", "", "bad name", "1st", "\xc3\xa9t\xc3\xa9"};

enum Kind : uint8_t { String, Int, Unsigned, Float, Bool, Blob };

struct Value {
	std::string name;
	Kind kind;
	std::string text;  // string and blob bytes
	uint32_t bits = 0; // int, unsigned, float bits, bool
};

struct Scope {
	std::string name;
	std::vector<Value> values;
	std::vector<std::unique_ptr<Scope>> scopes;
	// Member order, as JSON and NBIN keep it: true for a scope, false for a value.
	std::vector<bool> order;
	// The XML root element that carries the root's values.
	bool holds_root_values = false;
};

enum class Format { Json, Xml, Nbin };

// The bytes as operands, zeros once they run out.
class Input {
public:
	Input(const uint8_t *data, size_t size) : at(data), end(data + size) {}
	bool Done() const { return at == end; }
	uint8_t Byte() { return at == end ? 0 : *at++; }
	uint32_t Word() {
		uint32_t word = 0;
		for (int i = 0; i < 4; ++i)
			word = word << 8 | Byte();
		return word;
	}
	std::string Text(bool nul_allowed) {
		const size_t length = Byte() % 40;
		std::string text;
		for (size_t i = 0; i < length && !Done(); ++i) {
			const char c = char(Byte());
			if (c || nul_allowed)
				text += c;
		}
		return text;
	}

private:
	const uint8_t *at, *end;
};

[[noreturn]] void Broken(Format format, const char *what, const std::string &name) {
	static const char *const formats[] = {"JSON", "XML", "NBIN"};
	std::fprintf(stderr, "%s round trip broken: %s '%s'\n", formats[int(format)], what, name.c_str());
	std::abort();
}

// One writer and the model of what it accepted.
struct Target {
	Format format;
	std::unique_ptr<IDocumentWriter> writer;
	Scope root;
	std::vector<Scope *> open{&root};

	void Apply(uint8_t op, const char *name, const Value &value) {
		Scope &scope = *open.back();
		switch (op) {
		case 0: {
			if (open.size() > max_depth || !writer->EnterScope(name))
				return;
			scope.scopes.push_back(std::make_unique<Scope>());
			scope.scopes.back()->name = name;
			scope.order.push_back(true);
			open.push_back(scope.scopes.back().get());
			return;
		}
		case 1:
			if (writer->ExitScope() != (open.size() > 1))
				Broken(format, "ExitScope answered wrongly at depth", std::to_string(open.size()));
			if (open.size() > 1)
				open.pop_back();
			return;
		}
		bool written = false;
		switch (value.kind) {
		case String: written = writer->WriteString(name, string(value.text.c_str())); break;
		case Int: written = writer->WriteInt(name, int(value.bits)); break;
		case Unsigned: written = writer->WriteUnsignedInt(name, value.bits); break;
		case Float: {
			float f;
			std::memcpy(&f, &value.bits, sizeof(f));
			written = writer->WriteFloat(name, f);
			break;
		}
		case Bool: written = writer->WriteBool(name, value.bits != 0); break;
		case Blob: {
			BinaryBlob blob;
			written = blob.Write(value.text.data(), value.text.size()) && writer->WriteBinaryBlob(name, blob);
			break;
		}
		}
		if (!written)
			return;
		// The XML writer puts root values on an element "Document", made at the first of them.
		if (format == Format::Xml && open.size() == 1 && root.values.empty()) {
			root.scopes.push_back(std::make_unique<Scope>());
			root.scopes.back()->name = "Document";
			root.scopes.back()->holds_root_values = true;
			root.order.push_back(true);
		}
		scope.values.push_back(value);
		scope.values.back().name = name;
		scope.order.push_back(false);
	}
};

// The value a read of that name finds: XML keeps the last one written, the others the first
// member of the name, which may be a scope (then there is nothing to compare).
const Value *Expected(Format format, const Scope &scope, const std::string &name) {
	if (format == Format::Xml) {
		for (size_t i = scope.values.size(); i-- > 0;)
			if (scope.values[i].name == name)
				return &scope.values[i];
		return nullptr;
	}
	size_t value = 0, child = 0;
	for (bool is_scope : scope.order) {
		if (is_scope) {
			if (scope.scopes[child++]->name == name)
				return nullptr;
		} else if (scope.values[value++].name == name) {
			return &scope.values[value - 1];
		}
	}
	return nullptr;
}

void Compare(Format format, IDocumentReader &reader, const Scope &scope, const Scope &root) {
	// The XML root's values are read at the root and inside "Document" alike.
	const Scope &values = scope.holds_root_values ? root : scope;
	for (const Value &written : values.values) {
		const Value *expected = Expected(format, values, written.name);
		if (!expected)
			continue;
		const char *name = written.name.c_str();
		switch (expected->kind) {
		case String: {
			string read;
			if (!reader.ReadString(name, read) || fuzz::Text(read) != expected->text)
				Broken(format, "string", written.name);
			break;
		}
		case Int: {
			int read = 0;
			if (!reader.ReadInt(name, read) || uint32_t(read) != expected->bits)
				Broken(format, "int", written.name);
			break;
		}
		case Unsigned: {
			unsigned read = 0;
			if (!reader.ReadUnsignedInt(name, read) || read != expected->bits)
				Broken(format, "unsigned", written.name);
			break;
		}
		case Float: {
			float read = 0, want;
			std::memcpy(&want, &expected->bits, sizeof(want));
			if (!reader.ReadFloat(name, read) ||
			    !(std::isnan(want) ? std::isnan(read) : std::memcmp(&read, &want, sizeof(read)) == 0))
				Broken(format, "float", written.name);
			break;
		}
		case Bool: {
			bool read = false;
			if (!reader.ReadBool(name, read) || read != (expected->bits != 0))
				Broken(format, "bool", written.name);
			break;
		}
		case Blob: {
			BinaryBlob read;
			if (!reader.ReadBinaryBlob(name, read) || read.GetDataSize() != expected->text.size() ||
			    std::memcmp(read.GetData(), expected->text.data(), expected->text.size()) != 0)
				Broken(format, "blob", written.name);
			break;
		}
		}
	}
	bool inside = reader.EnterFirstChild();
	for (const std::unique_ptr<Scope> &child : scope.scopes) {
		if (!inside || fuzz::Text(reader.GetScopeName()) != child->name)
			Broken(format, "scope", child->name);
		Compare(format, reader, *child, root);
		inside = reader.EnterSibling();
	}
	// Past the last child the reader is back in this scope.
	if (inside)
		Broken(format, "a scope never written", scope.name);
	if (fuzz::Text(reader.GetScopeName()) != (&scope == &root ? "root" : scope.name))
		Broken(format, "navigation lost its place in", scope.name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static fuzz::MemoryInput files;
	Target targets[] = {{Format::Json, std::make_unique<JSONDocumentWriter>()},
	                    {Format::Xml, std::make_unique<XMLDocumentWriter>()},
	                    {Format::Nbin, std::make_unique<BinaryDocumentWriter>()}};
	Input input(data, size);
	for (size_t ops = 0; ops < max_ops && !input.Done(); ++ops) {
		const uint8_t op = input.Byte() % 8;
		const char *name = names[input.Byte() % std::size(names)];
		Value value;
		value.kind = Kind(op < 2 ? 0 : op - 2);
		if (value.kind == String || value.kind == Blob)
			value.text = input.Text(value.kind == Blob);
		else
			value.bits = input.Word();
		for (Target &target : targets)
			target.Apply(op, name, value);
	}
	for (Target &target : targets) {
		if (!target.writer->Save("written"))
			Broken(target.format, "save failed", "written");
		std::unique_ptr<IDocumentReader> reader;
		switch (target.format) {
		case Format::Json: reader = std::make_unique<JSONDocumentReader>(); break;
		case Format::Xml: reader = std::make_unique<XMLDocumentReader>(); break;
		case Format::Nbin: reader = std::make_unique<BinaryDocumentReader>(); break;
		}
		const bool empty_xml = target.format == Format::Xml && target.root.scopes.empty();
		if (!reader->Load("written")) {
			if (empty_xml)
				continue; // an XML text without elements is no document
			Broken(target.format, "load failed", "written");
		}
		Compare(target.format, *reader, target.root, target.root);
	}
	return 0;
}
