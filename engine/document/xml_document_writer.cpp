#include "engine/document/xml_document_writer.h"

#include "engine/document/document_file.h"
#include "engine/document/library_xml.h"

#include <cstdio>
#include <cstring>

namespace vx {
namespace {

const char *const root_values_name = "Document";

// Element and attribute names the XML text can carry and read back: a name starts with a letter,
// '_', ':' or a byte of a multi-byte character, and goes on with those, digits, '-' and '.'.
// Anything else would be saved as text that no XML reader loads again.
bool IsXmlName(const char *name) {
	if (!name || !*name)
		return false;
	auto starts = [](unsigned char c) {
		return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '_' || c == ':' || c >= 0x80;
	};
	if (!starts(static_cast<unsigned char>(*name)))
		return false;
	for (const char *p = name + 1; *p; ++p) {
		const unsigned char c = static_cast<unsigned char>(*p);
		if (!starts(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.')
			return false;
	}
	return true;
}

} // namespace

XMLDocumentWriter::XMLDocumentWriter() : xml(LoadXmlLibrary()), document(xml ? xml->create_tree() : nullptr) {}

XMLDocumentWriter::~XMLDocumentWriter() {
	if (document)
		xml->destroy_tree(document);
}

bool XMLDocumentWriter::EnterScope(const char *name) {
	// Deeper nesting would save a text that no reader of ours loads again.
	if (!document || !IsXmlName(name) || scopes.size() >= max_depth)
		return false;
	// The reader takes the root's values from the first top-level "Document": a scope of that name
	// there would be read as them.
	if (scopes.empty() && std::strcmp(name, root_values_name) == 0)
		return false;
	XmlNode *element = xml->new_element(document, name);
	XmlNode *parent = scopes.empty() ? xml->document_node(document) : scopes[scopes.size() - 1];
	if (!xml->insert_end_child(parent, element)) {
		xml->delete_node(document, element);
		return false;
	}
	scopes.push_back(element);
	return true;
}

bool XMLDocumentWriter::ExitScope() const {
	if (scopes.empty())
		return false;
	scopes.erase(scopes.size() - 1);
	return true;
}

bool XMLDocumentWriter::SetAttribute(const char *name, const char *text) {
	if (!document || !IsXmlName(name))
		return false;
	XmlNode *element = nullptr;
	if (!scopes.empty()) {
		element = scopes[scopes.size() - 1];
	} else {
		if (!root_values) {
			root_values = xml->new_element(document, root_values_name);
			xml->insert_end_child(xml->document_node(document), root_values);
		}
		element = root_values;
	}
	xml->set_attribute(element, name, text);
	return true;
}

bool XMLDocumentWriter::WriteString(const char *name, const string &value) { return SetAttribute(name, value.text()); }

bool XMLDocumentWriter::WriteFloat(const char *name, float value) {
	// Nine significant digits bring every float back unchanged.
	char text[32];
	std::snprintf(text, sizeof(text), "%.9g", double(value));
	return SetAttribute(name, text);
}

bool XMLDocumentWriter::WriteUnsignedInt(const char *name, unsigned int value) {
	char text[16];
	std::snprintf(text, sizeof(text), "%u", value);
	return SetAttribute(name, text);
}

bool XMLDocumentWriter::WriteInt(const char *name, int value) {
	char text[16];
	std::snprintf(text, sizeof(text), "%d", value);
	return SetAttribute(name, text);
}

bool XMLDocumentWriter::WriteBool(const char *name, bool value) { return SetAttribute(name, value ? "1" : "0"); }

string XMLDocumentWriter::ToString() const {
	string text;
	if (document)
		xml->print(
		    document,
		    [](void *context, const char *printed, size_t) { *static_cast<string *>(context) = string(printed); },
		    &text);
	return text;
}

bool XMLDocumentWriter::Save(const char *path) const {
	if (!document)
		return false;
	struct Saved {
		const char *path;
		bool done;
	} saved{path, false};
	xml->print(
	    document,
	    [](void *context, const char *printed, size_t size) {
		    auto *into = static_cast<Saved *>(context);
		    into->done = SaveDocumentFile(into->path, printed, size);
	    },
	    &saved);
	return saved.done;
}

} // namespace vx
