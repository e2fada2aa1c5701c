#pragma once

#include "engine/document/document_reader.h"
#include "engine/foundation/array_list.h"
#include "engine/foundation/string.h"

#include <cstddef>

namespace vx {

struct XmlLibrary;
struct XmlTree;
struct XmlNode;

// Reads an XML text: scopes are nodes, values are attributes, and the root's values are the
// attributes of the top-level element "Document". A node that is not an element (a comment, a
// declaration) is a scope named "**invalid**" in which every read fails. Without the XML library
// (engine/document/library_xml.h) nothing parses.
class XMLDocumentReader : public IDocumentReader {
public:
	XMLDocumentReader();
	~XMLDocumentReader() override;
	XMLDocumentReader(const XMLDocumentReader &) = delete;
	XMLDocumentReader &operator=(const XMLDocumentReader &) = delete;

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
	// Parses the text up to its first NUL; an empty text does not parse.
	bool FromString(const string &text);

private:
	bool Parse(const char *text, size_t length);
	// The attribute text of that name in the current element; null when the current scope is no
	// element or has no such attribute.
	const char *FindAttribute(const char *name);

	const XmlLibrary *xml;
	XmlTree *document;
	mutable array_list<XmlNode *> scopes;
	XmlNode *root_values = nullptr;
};

} // namespace vx
