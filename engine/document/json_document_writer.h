#pragma once

#include "engine/document/document_writer.h"
#include "engine/foundation/array_list.h"
#include "engine/foundation/string.h"

#include <rapidjson/document.h>

namespace vx {

// Builds a JSON object: a scope is a member holding an object, a value a member holding a
// string, number or boolean. A repeated name appends another member; readers find the first.
// Printed with one tab per level; floats print with the fewest digits that read back as the same
// float, always with a fraction or exponent. Non-finite floats have no JSON form and are refused.
class JSONDocumentWriter : public IDocumentWriter {
public:
	// The deepest nesting of scopes; EnterScope refuses deeper. Each level indents every line
	// inside it by one more tab, so the text grows with the square of the depth.
	static constexpr unsigned max_depth = 1024;

	JSONDocumentWriter();
	~JSONDocumentWriter() override;

	bool EnterScope(const char *name) override;
	bool ExitScope() const override;

	bool WriteString(const char *name, const string &value) override;
	bool WriteFloat(const char *name, float value) override;
	bool WriteUnsignedInt(const char *name, unsigned int value) override;
	bool WriteInt(const char *name, int value) override;
	bool WriteBool(const char *name, bool value) override;

	bool Save(const char *path) const override;
	// The printed document; an empty writer prints an empty object.
	string ToString() const;

private:
	rapidjson::Value &Current();
	bool AddMember(const char *name, rapidjson::Value &value);

	rapidjson::Document document;
	mutable array_list<rapidjson::Value *> scopes;
};

} // namespace vx
