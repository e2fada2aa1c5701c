#pragma once

#include "engine/document/document_reader.h"
#include "engine/foundation/array.h"
#include "engine/foundation/array_list.h"
#include "engine/foundation/string.h"

#include <cstddef>
#include <rapidjson/document.h>
#include <string_view>
#include <unordered_map>

namespace vx {

// Reads a JSON text whose top-level value is an object: a member holding an object is a scope, a
// member holding a string, a number or a boolean is a value; arrays and nulls are neither.
// Numbers keep the kind they were written as: a float must carry a fraction or an exponent, and
// an int or unsigned int must be a whole literal that fits.
class JSONDocumentReader : public IDocumentReader {
public:
	JSONDocumentReader();
	~JSONDocumentReader() override;

	string GetScopeName() const override;
	bool EnterFirstChild() const override;
	bool EnterSibling() const override;
	bool ExitScope() const override;

	bool ReadString(const char *name, string &value) override;
	bool ReadFloat(const char *name, float &value) override;
	bool ReadUnsignedInt(const char *name, unsigned int &value) override;
	bool ReadInt(const char *name, int &value) override;
	bool ReadBool(const char *name, bool &value) override;
	bool HasValue(const char *name) override;

	bool Load(const char *path) override;
	bool FromString(const string &text);
	void ClearScopes() const { scopes.clear(); }

private:
	using MemberIterator = rapidjson::Value::ConstMemberIterator;
	struct Scope {
		const rapidjson::Value *object;
		MemberIterator member; // the member holding it, for its name and its siblings
	};

	bool Parse(const char *text, size_t length);
	// The object of the innermost scope (the top-level value at the root); null when no object.
	const rapidjson::Value *Current() const;
	const rapidjson::Value *FindValue(const char *name) const;
	// Enters the first member in [begin, end) whose value is an object.
	bool EnterFirstObject(MemberIterator begin, MemberIterator end) const;

	// The first member of each name of a large object, made at the first lookup in it, so that
	// reading every value of a scope by name takes time in proportion to its size.
	using NameIndex = std::unordered_map<std::string_view, const rapidjson::Value *>;
	mutable std::unordered_map<const rapidjson::Value *, NameIndex> indexes;

	// The text is parsed in place: the document's strings point into it, so it lives as long.
	ByteArray text;
	rapidjson::Document document;
	mutable array_list<Scope> scopes;
};

} // namespace vx
