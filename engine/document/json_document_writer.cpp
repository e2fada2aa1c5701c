#include "engine/document/json_document_writer.h"

#include "engine/document/document_file.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <vector>

namespace vx {

namespace {

// The fewest digits that read back as the same float, the way the reader reads them (as a
// double, then narrowed); always with a fraction or an exponent, so that they read as a float.
size_t FloatText(float value, char (&text)[48]) {
	std::to_chars_result shortest = std::to_chars(text, text + sizeof(text) - 3, value);
	size_t length = size_t(shortest.ptr - text);
	text[length] = 0;
	if (float(std::strtod(text, nullptr)) != value)
		length = size_t(std::snprintf(text, sizeof(text) - 3, "%.9g", double(value)));
	if (!std::memchr(text, '.', length) && !std::memchr(text, 'e', length)) {
		text[length++] = '.';
		text[length++] = '0';
		text[length] = 0;
	}
	return length;
}

// Only floats are stored as doubles, so every double prints as a float.
template <typename Output> class FloatPrettyWriter : public rapidjson::PrettyWriter<Output> {
public:
	explicit FloatPrettyWriter(Output &output) : rapidjson::PrettyWriter<Output>(output) { this->SetIndent('\t', 1); }

	bool Double(double value) {
		char text[48];
		size_t length = FloatText(float(value), text);
		return this->RawValue(text, length, rapidjson::kNumberType);
	}
};

// Walks the tree with a stack of its own: the library's own walk recurses once per level, and
// a deep enough tree would exhaust the thread's stack.
template <typename Printer> bool PrintObject(const rapidjson::Value &root, Printer &printer) {
	struct Level {
		const rapidjson::Value *object;
		rapidjson::Value::ConstMemberIterator next;
	};
	std::vector<Level> levels;
	if (!printer.StartObject())
		return false;
	levels.push_back(Level{&root, root.MemberBegin()});
	while (!levels.empty()) {
		Level &level = levels.back();
		if (level.next == level.object->MemberEnd()) {
			if (!printer.EndObject(level.object->MemberCount()))
				return false;
			levels.pop_back();
			continue;
		}
		const rapidjson::Value::Member &member = *level.next++;
		if (!printer.Key(member.name.GetString(), member.name.GetStringLength()))
			return false;
		if (!member.value.IsObject()) {
			if (!member.value.Accept(printer))
				return false;
			continue;
		}
		if (!printer.StartObject())
			return false;
		levels.push_back(Level{&member.value, member.value.MemberBegin()});
	}
	return true;
}

// Prints the document, or an empty object when nothing was written; false when the library
// stops early, so that a cut-short text is never taken for the document.
bool Print(const rapidjson::Document &document, rapidjson::StringBuffer &buffer) {
	FloatPrettyWriter<rapidjson::StringBuffer> printer(buffer);
	if (document.IsNull()) {
		rapidjson::Value empty(rapidjson::kObjectType);
		return PrintObject(empty, printer);
	}
	return PrintObject(document, printer);
}

} // namespace

JSONDocumentWriter::JSONDocumentWriter() = default;

JSONDocumentWriter::~JSONDocumentWriter() = default;

rapidjson::Value &JSONDocumentWriter::Current() {
	if (!scopes.empty())
		return *scopes[scopes.size() - 1];
	if (!document.IsObject())
		document.SetObject();
	return document;
}

bool JSONDocumentWriter::AddMember(const char *name, rapidjson::Value &value) {
	if (!name)
		name = "";
	rapidjson::Value key(name, rapidjson::SizeType(std::strlen(name)), document.GetAllocator());
	Current().AddMember(key, value, document.GetAllocator());
	return true;
}

bool JSONDocumentWriter::EnterScope(const char *name) {
	if (scopes.size() >= max_depth)
		return false;
	rapidjson::Value object(rapidjson::kObjectType);
	rapidjson::Value &parent = Current();
	AddMember(name, object);
	scopes.push_back(&(parent.MemberEnd() - 1)->value);
	return true;
}

bool JSONDocumentWriter::ExitScope() const {
	if (scopes.empty())
		return false;
	scopes.erase(scopes.size() - 1);
	return true;
}

bool JSONDocumentWriter::WriteString(const char *name, const string &value) {
	const char *text = value.text();
	rapidjson::Value stored(text, rapidjson::SizeType(value.size()), document.GetAllocator());
	return AddMember(name, stored);
}

bool JSONDocumentWriter::WriteFloat(const char *name, float value) {
	if (!std::isfinite(value))
		return false;
	rapidjson::Value stored(static_cast<double>(value));
	return AddMember(name, stored);
}

bool JSONDocumentWriter::WriteUnsignedInt(const char *name, unsigned int value) {
	rapidjson::Value stored(value);
	return AddMember(name, stored);
}

bool JSONDocumentWriter::WriteInt(const char *name, int value) {
	rapidjson::Value stored(value);
	return AddMember(name, stored);
}

bool JSONDocumentWriter::WriteBool(const char *name, bool value) {
	rapidjson::Value stored(value);
	return AddMember(name, stored);
}

string JSONDocumentWriter::ToString() const {
	rapidjson::StringBuffer buffer;
	if (!Print(document, buffer))
		return string();
	string text;
	text.assign(buffer.GetString(), buffer.GetString() + buffer.GetSize());
	return text;
}

bool JSONDocumentWriter::Save(const char *path) const {
	rapidjson::StringBuffer buffer;
	return Print(document, buffer) && SaveDocumentFile(path, buffer.GetString(), buffer.GetSize());
}

} // namespace vx
