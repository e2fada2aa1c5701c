#pragma once

#include "engine/document/document_writer.h"
#include "engine/foundation/array_list.h"
#include "engine/foundation/string.h"

#include <tinyxml2.h> // the depth limit only: the library is loaded with the first document

namespace vx {

struct XmlLibrary;
struct XmlTree;
struct XmlNode;

// Builds an XML text: scopes are elements, values are attributes (a repeated name replaces the
// earlier value), and the root's values go to a top-level element "Document", created at the first
// root-level write; a top-level scope of that name is refused, since it would read back as them.
// Attribute values are printed so that every byte reads back, carriage returns included. Without
// the XML library (engine/document/library_xml.h) every scope and value is refused.
class XMLDocumentWriter : public IDocumentWriter {
public:
	// The deepest nesting of scopes that the XML reader loads back (the library's depth limit
	// counts two levels of its own); EnterScope refuses deeper.
	static constexpr unsigned max_depth = TINYXML2_MAX_ELEMENT_DEPTH - 2;
	;

	XMLDocumentWriter();
	~XMLDocumentWriter() override;
	XMLDocumentWriter(const XMLDocumentWriter &) = delete;
	XMLDocumentWriter &operator=(const XMLDocumentWriter &) = delete;

	bool EnterScope(const char *name) override;
	bool ExitScope() const override;

	bool WriteString(const char *name, const string &value) override;
	bool WriteFloat(const char *name, float value) override;
	bool WriteUnsignedInt(const char *name, unsigned int value) override;
	bool WriteInt(const char *name, int value) override;
	bool WriteBool(const char *name, bool value) override;

	bool Save(const char *path) const override;
	// The indented text, without XML declaration.
	string ToString() const;

private:
	bool SetAttribute(const char *name, const char *text);

	const XmlLibrary *xml;
	XmlTree *document;
	mutable array_list<XmlNode *> scopes;
	XmlNode *root_values = nullptr;
};

} // namespace vx
