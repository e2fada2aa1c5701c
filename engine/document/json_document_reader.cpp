#include "engine/document/json_document_reader.h"

#include "engine/document/document_file.h"
#include "engine/foundation/array.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace vx {

namespace {

// Iterative, so that deep nesting cannot exhaust the stack; full precision, so that a float
// written with its shortest digits reads back as the same float.
constexpr unsigned parse_flags = rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag;

// Rounds to the nearest float as the hardware would, without the undefined conversion of a
// double beyond the float range.
float NarrowToFloat(double value) {
	const double overflow = 0x1.ffffffp127; // half a step above the largest float
	if (std::fabs(value) >= overflow)
		return value > 0 ? HUGE_VALF : -HUGE_VALF;
	if (std::fabs(value) > FLT_MAX)
		return value > 0 ? FLT_MAX : -FLT_MAX;
	return float(value);
}

} // namespace

JSONDocumentReader::JSONDocumentReader() = default;

JSONDocumentReader::~JSONDocumentReader() { ClearScopes(); }

bool JSONDocumentReader::Parse(const char *text, size_t length) {
	ClearScopes();
	// A fresh document releases the previous one's memory pool at once.
	rapidjson::Document fresh;
	document.Swap(fresh);
	if (!text || !length)
		return false;
	document.Parse<parse_flags>(text, length);
	return !document.HasParseError();
}

bool JSONDocumentReader::FromString(const string &text) { return Parse(text.c_str(), text.size()); }

bool JSONDocumentReader::Load(const char *path) {
	ByteArray data;
	if (!LoadDocumentFile(path, data)) {
		Parse(nullptr, 0);
		return false;
	}
	return Parse(data.data(), data.count());
}

const rapidjson::Value *JSONDocumentReader::Current() const {
	const rapidjson::Value *object = scopes.empty() ? &document : scopes[scopes.size() - 1].object;
	return object->IsObject() ? object : nullptr;
}

string JSONDocumentReader::GetScopeName() const {
	if (scopes.empty())
		return string("root");
	const rapidjson::Value &name = scopes[scopes.size() - 1].member->name;
	string text;
	text.assign(name.GetString(), name.GetString() + name.GetStringLength());
	return text;
}

bool JSONDocumentReader::EnterFirstObject(MemberIterator begin, MemberIterator end) const {
	for (MemberIterator member = begin; member != end; ++member)
		if (member->value.IsObject()) {
			scopes.push_back({&member->value, member});
			return true;
		}
	return false;
}

bool JSONDocumentReader::EnterFirstChild() const {
	const rapidjson::Value *object = Current();
	return object && EnterFirstObject(object->MemberBegin(), object->MemberEnd());
}

bool JSONDocumentReader::EnterSibling() const {
	if (scopes.empty())
		return false;
	MemberIterator left = scopes[scopes.size() - 1].member;
	scopes.erase(scopes.size() - 1);
	const rapidjson::Value *parent = Current();
	return parent && EnterFirstObject(left + 1, parent->MemberEnd());
}

bool JSONDocumentReader::ExitScope() const {
	if (scopes.empty())
		return false;
	scopes.erase(scopes.size() - 1);
	return true;
}

const rapidjson::Value *JSONDocumentReader::FindValue(const char *name) const {
	const rapidjson::Value *object = Current();
	if (!object || !name)
		return nullptr;
	rapidjson::Value::ConstMemberIterator found = object->FindMember(name);
	return found == object->MemberEnd() ? nullptr : &found->value;
}

bool JSONDocumentReader::ReadString(const char *name, string &value) {
	const rapidjson::Value *found = FindValue(name);
	if (!found || !found->IsString())
		return false;
	value.assign(found->GetString(), found->GetString() + found->GetStringLength());
	return true;
}

bool JSONDocumentReader::ReadFloat(const char *name, float &value) {
	// Whole literals are refused: only a fraction or an exponent (or a number beyond 64-bit
	// integers) makes a float.
	const rapidjson::Value *found = FindValue(name);
	if (!found || !found->IsDouble())
		return false;
	value = NarrowToFloat(found->GetDouble());
	return true;
}

bool JSONDocumentReader::ReadUnsignedInt(const char *name, unsigned int &value) {
	const rapidjson::Value *found = FindValue(name);
	if (!found || !found->IsUint())
		return false;
	value = found->GetUint();
	return true;
}

bool JSONDocumentReader::ReadInt(const char *name, int &value) {
	const rapidjson::Value *found = FindValue(name);
	if (!found || !found->IsInt())
		return false;
	value = found->GetInt();
	return true;
}

bool JSONDocumentReader::ReadBool(const char *name, bool &value) {
	const rapidjson::Value *found = FindValue(name);
	if (!found || !found->IsBool())
		return false;
	value = found->GetBool();
	return true;
}

} // namespace vx
