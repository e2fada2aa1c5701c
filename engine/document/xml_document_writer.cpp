#include "engine/document/xml_document_writer.h"

#include "engine/document/document_file.h"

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

// Prints attribute values so that the reader gets every byte back: the library's own printing
// leaves carriage returns as they are, and its reader turns them into line feeds.
class ExactPrinter : public tinyxml2::XMLPrinter {
public:
	ExactPrinter() : tinyxml2::XMLPrinter(nullptr, false, 0) {}

	bool VisitEnter(const tinyxml2::XMLElement &element, const tinyxml2::XMLAttribute *attribute) override {
		const tinyxml2::XMLElement *parent = element.Parent() ? element.Parent()->ToElement() : nullptr;
		OpenElement(element.Name(), parent && CompactMode(*parent)); // printed indented, as constructed
		for (; attribute; attribute = attribute->Next()) {
			Putc(' ');
			Write(attribute->Name());
			Write("=\"");
			for (const char *c = attribute->Value(); *c; ++c) {
				switch (*c) {
				case '&': Write("&amp;"); break;
				case '<': Write("&lt;"); break;
				case '>': Write("&gt;"); break;
				case '"': Write("&quot;"); break;
				case '\r': Write("&#13;"); break;
				default: Putc(*c);
				}
			}
			Putc('"');
		}
		return true;
	}
};

} // namespace

XMLDocumentWriter::XMLDocumentWriter() : document(true, tinyxml2::PRESERVE_WHITESPACE) {}

XMLDocumentWriter::~XMLDocumentWriter() = default;

bool XMLDocumentWriter::EnterScope(const char *name) {
	// Deeper nesting would save a text that no reader of ours loads again.
	if (!IsXmlName(name) || scopes.size() >= max_depth)
		return false;
	// The reader takes the root's values from the first top-level "Document": a scope of that name
	// there would be read as them.
	if (scopes.empty() && std::strcmp(name, root_values_name) == 0)
		return false;
	tinyxml2::XMLElement *element = document.NewElement(name);
	tinyxml2::XMLNode *parent =
	    scopes.empty() ? static_cast<tinyxml2::XMLNode *>(&document) : scopes[scopes.size() - 1];
	if (!parent->InsertEndChild(element)) {
		document.DeleteNode(element);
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
	if (!IsXmlName(name))
		return false;
	tinyxml2::XMLElement *element = nullptr;
	if (!scopes.empty()) {
		element = scopes[scopes.size() - 1];
	} else {
		if (!root_values) {
			root_values = document.NewElement(root_values_name);
			document.InsertEndChild(root_values);
		}
		element = root_values;
	}
	element->SetAttribute(name, text);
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
	ExactPrinter printer;
	document.Print(&printer);
	return string(printer.CStr());
}

bool XMLDocumentWriter::Save(const char *path) const {
	ExactPrinter printer;
	document.Print(&printer);
	// The printed size counts the terminating NUL, which the file does not hold.
	return SaveDocumentFile(path, printer.CStr(), size_t(printer.CStrSize() - 1));
}

} // namespace vx
