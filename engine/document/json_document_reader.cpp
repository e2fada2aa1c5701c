#include "engine/document/json_document_reader.h"

#include "engine/document/document_file.h"
#include "engine/foundation/array.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <system_error>

namespace vx {

namespace {

// Iterative, so that deep nesting cannot exhaust the stack. Numbers come as text and are converted
// by NumberHandler. In place: strings and number texts are read where they lie, not copied.
constexpr unsigned parse_flags =
    rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseInsituFlag;

// The value a literal beyond the double range rounds to: an infinity when it is too large, a zero
// when it is too small, with its sign.
double BeyondRange(const char *text, const char *end) {
	const bool negative = *text == '-';
	// The decimal order of the first non-zero digit, then the exponent added.
	int64_t order = 0;
	bool significant = false, fraction = false;
	const char *at = text + (negative ? 1 : 0);
	for (; at != end && *at != 'e' && *at != 'E'; ++at) {
		if (*at == '.')
			fraction = true;
		else if (*at != '0')
			significant = true;
		if (*at != '.' && significant && !fraction)
			++order;
		else if (*at == '0' && !significant && fraction)
			--order;
	}
	if (at != end) {
		++at;
		const bool exponent_negative = at != end && *at == '-';
		if (at != end && (*at == '-' || *at == '+'))
			++at;
		int64_t exponent = 0;
		for (; at != end && exponent < 100000; ++at)
			exponent = exponent * 10 + (*at - '0');
		order += exponent_negative ? -exponent : exponent;
	}
	if (order > 0)
		return negative ? -HUGE_VAL : HUGE_VAL;
	return negative ? -0.0 : 0.0;
}

// Hands the parser's events to the document, converting number literals on the way: the
// library's own full-precision conversion gives wrong values and undefined behaviour for some
// literals ("0e40" and "184467440737095516156" take the bit length of a zero significand, "9e308"
// reads as a tiny number). Whole literals that fit 64 bits stay integers; every other literal
// becomes the nearest double, so that a float written with its shortest digits reads back as the
// same float.
class NumberHandler {
public:
	explicit NumberHandler(rapidjson::Document &document) : document(document) {}

	bool Null() { return document.Null(); }
	bool Bool(bool value) { return document.Bool(value); }
	bool Int(int value) { return document.Int(value); }
	bool Uint(unsigned value) { return document.Uint(value); }
	bool Int64(int64_t value) { return document.Int64(value); }
	bool Uint64(uint64_t value) { return document.Uint64(value); }
	bool Double(double value) { return document.Double(value); }
	bool String(const char *text, rapidjson::SizeType length, bool copy) { return document.String(text, length, copy); }
	bool StartObject() { return document.StartObject(); }
	bool Key(const char *text, rapidjson::SizeType length, bool copy) { return document.Key(text, length, copy); }
	bool EndObject(rapidjson::SizeType count) { return document.EndObject(count); }
	bool StartArray() { return document.StartArray(); }
	bool EndArray(rapidjson::SizeType count) { return document.EndArray(count); }

	// The parser has checked the literal's form already.
	bool RawNumber(const char *text, rapidjson::SizeType length, bool) {
		const char *end = text + length;
		if (std::find_if(text, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == end) {
			if (*text == '-') {
				int64_t value = 0;
				if (std::from_chars(text, end, value).ec == std::errc())
					return document.Int64(value);
			} else {
				uint64_t value = 0;
				if (std::from_chars(text, end, value).ec == std::errc())
					return document.Uint64(value);
			}
		}
		double value = 0;
		const std::from_chars_result result = std::from_chars(text, end, value);
		if (result.ec == std::errc::result_out_of_range)
			value = BeyondRange(text, end);
		else if (result.ec != std::errc() || result.ptr != end)
			return false;
		return document.Double(value);
	}

private:
	rapidjson::Document &document;
};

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

bool JSONDocumentReader::Parse(const char *source, size_t length) {
	ClearScopes();
	indexes.clear();
	// A fresh document releases the previous one's memory pool at once.
	rapidjson::Document fresh;
	document.Swap(fresh);
	if (!source || !length || length >= UINT32_MAX || !text.resize(uint32_t(length + 1))) {
		text.resize(0);
		return false;
	}
	std::memcpy(text.data(), source, length);
	text[uint32_t(length)] = '\0'; // the in-place stream ends at the first NUL, as the length did
	bool parsed = false;
	auto parse = [&](rapidjson::Document &target) {
		NumberHandler handler(target);
		rapidjson::InsituStringStream input(text.data());
		rapidjson::Reader reader;
		parsed = !reader.Parse<parse_flags>(input, handler).IsError();
		return parsed;
	};
	document.Populate(parse);
	return parsed;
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
	// A walk costs less than an index below this many members.
	constexpr rapidjson::SizeType indexed_from = 16;
	if (object->MemberCount() < indexed_from) {
		rapidjson::Value::ConstMemberIterator found = object->FindMember(name);
		return found == object->MemberEnd() ? nullptr : &found->value;
	}
	auto [index, made] = indexes.try_emplace(object);
	if (made) {
		index->second.reserve(object->MemberCount());
		// emplace keeps the first member of a name, as the walk finds it.
		for (MemberIterator member = object->MemberBegin(); member != object->MemberEnd(); ++member)
			index->second.emplace(std::string_view(member->name.GetString(), member->name.GetStringLength()),
			                      &member->value);
	}
	const auto found = index->second.find(std::string_view(name));
	return found == index->second.end() ? nullptr : found->second;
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

bool JSONDocumentReader::HasValue(const char *name) {
	const rapidjson::Value *found = FindValue(name);
	return found && !found->IsObject() && !found->IsArray();
}

bool JSONDocumentReader::ReadBool(const char *name, bool &value) {
	const rapidjson::Value *found = FindValue(name);
	if (!found || !found->IsBool())
		return false;
	value = found->GetBool();
	return true;
}

} // namespace vx
