/*
 * Reads XML through the loaded table, keeping the current position as a stack of nodes. Parse
 * empties the stack and replaces the tree, the scope methods push and pop nodes, and the typed
 * reads convert the text that FindAttribute finds on the top node, or on the cached root element
 * when the stack is empty. The stack and the cache point into the tree, so both must be reset
 * before it changes.
 */
#include "engine/document/xml_document_reader.h"

#include "engine/document/document_file.h"
#include "engine/document/library_xml.h"
#include "engine/foundation/array.h"

#include <charconv>
#include <cstdio>
#include <system_error>
#include <type_traits>
#include <cstring>

namespace vx {

namespace {

const char *const invalid_scope_name = "**invalid**";

// A whole number at the start of the text (after blanks, as scanning reads it), only when it fits
// the type: a larger one would wrap into another value. An unsigned read takes a minus sign as
// the unsigned scan does: "-1" is the largest value.
template <typename Integer> bool ScanInteger(const char *text, Integer &value) {
	// from_chars skips no blanks and takes no plus sign, nor a minus for unsigned types, so these
	// are consumed by hand.
	while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\f' || *text == '\v')
		++text;
	bool negated = false, signed_already = false;
	if (*text == '+' || (std::is_unsigned_v<Integer> && *text == '-')) {
		negated = *text == '-';
		signed_already = true;
		++text;
	}
	// Without this test "+-5" would pass for a signed type, since from_chars accepts the minus
	// itself.
	if (signed_already && *text == '-')
		return false;
	Integer scanned = 0;
	// Text after the digits is ignored, so "12abc" reads as 12. For a 32-bit unsigned type
	// "4294967296" is out of range and fails, leaving value untouched.
	const std::from_chars_result result = std::from_chars(text, text + std::strlen(text), scanned);
	if (result.ec != std::errc())
		return false;
	// Only unsigned types get here negated: "-1" scans as 1, and 0 - 1 wraps to 4294967295 in 32
	// bits.
	value = negated ? Integer(0u - scanned) : scanned;
	return true;
}

} // namespace

// The document's initializer uses xml, so xml must stay declared before document in the class.
XMLDocumentReader::XMLDocumentReader() : xml(LoadXmlLibrary()), document(xml ? xml->create_tree() : nullptr) {}

XMLDocumentReader::~XMLDocumentReader() {
	if (document)
		xml->destroy_tree(document);
}

bool XMLDocumentReader::Parse(const char *text, size_t length) {
	scopes.clear();
	root_values = nullptr;
	if (!document)
		return false;
	// Clearing here keeps the values of an earlier document from being read after a failed load.
	if (!text || !length) {
		xml->clear(document);
		return false;
	}
	return xml->parse(document, text, length); // no half-parsed tree stays behind a failed load
}

bool XMLDocumentReader::FromString(const string &text) { return Parse(text.c_str(), text.size()); }

bool XMLDocumentReader::Load(const char *path) {
	ByteArray data;
	if (!LoadDocumentFile(path, data)) {
		// An unreadable file drops the previous document in the same way as an empty text.
		Parse(nullptr, 0);
		return false;
	}
	// The library stops at the first NUL, as the text of a string would.
	return Parse(data.data(), data.count());
}

string XMLDocumentReader::GetScopeName() const {
	if (scopes.empty())
		return string("root");
	const char *name = xml->element_name(scopes[scopes.size() - 1]);
	return string(name ? name : invalid_scope_name);
}

bool XMLDocumentReader::EnterFirstChild() const {
	if (!document)
		return false;
	// The first child may be a node of another kind, such as a comment, so callers walking the
	// children have to expect invalid scopes.
	XmlNode *parent = scopes.empty() ? xml->document_node(document) : scopes[scopes.size() - 1];
	XmlNode *child = xml->first_child(parent);
	if (!child)
		return false;
	scopes.push_back(child);
	return true;
}

bool XMLDocumentReader::EnterSibling() const {
	if (scopes.empty())
		return false;
	XmlNode *next = xml->next_sibling(scopes[scopes.size() - 1]);
	// The current node is popped even when no sibling follows. A loop over siblings therefore ends
	// in the parent scope and must not call ExitScope for the last child.
	scopes.erase(scopes.size() - 1);
	if (!next)
		return false;
	scopes.push_back(next);
	return true;
}

bool XMLDocumentReader::ExitScope() const {
	if (scopes.empty())
		return false;
	scopes.erase(scopes.size() - 1);
	return true;
}

const char *XMLDocumentReader::FindAttribute(const char *name) {
	if (!document)
		return nullptr;
	XmlNode *element = nullptr;
	if (!scopes.empty()) {
		element = scopes[scopes.size() - 1];
	} else {
		// The search runs until an element is found and is then kept until the next Parse. It
		// visits elements only, so element_name is not null in the comparison.
		if (!root_values)
			for (XmlNode *top = xml->first_child_element(xml->document_node(document)); top && !root_values;
			     top = xml->next_sibling_element(top))
				if (std::strcmp(xml->element_name(top), "Document") == 0)
					root_values = top;
		element = root_values;
	}
	if (!element || !name)
		return nullptr;
	return xml->attribute(element, name);
}

bool XMLDocumentReader::ReadString(const char *name, string &value) {
	const char *text = FindAttribute(name);
	if (!text)
		return false;
	value = string(text);
	return true;
}

bool XMLDocumentReader::ReadFloat(const char *name, float &value) {
	const char *text = FindAttribute(name);
	float scanned = 0;
	// The number may be followed by other text; value changes only after a successful scan.
	if (!text || std::sscanf(text, "%f", &scanned) != 1)
		return false;
	value = scanned;
	return true;
}

bool XMLDocumentReader::ReadUnsignedInt(const char *name, unsigned int &value) {
	const char *text = FindAttribute(name);
	return text && ScanInteger(text, value);
}

bool XMLDocumentReader::ReadInt(const char *name, int &value) {
	const char *text = FindAttribute(name);
	return text && ScanInteger(text, value);
}

bool XMLDocumentReader::HasValue(const char *name) { return FindAttribute(name) != nullptr; }

bool XMLDocumentReader::ReadBool(const char *name, bool &value) {
	const char *text = FindAttribute(name);
	if (!text)
		return false;
	// Scanned as long long, so a number too large for an int still counts as true. Text that gives
	// no number falls through to the two words.
	long long scanned = 0;
	if (ScanInteger(text, scanned))
		value = scanned != 0;
	else if (std::strcmp(text, "true") == 0)
		value = true;
	else if (std::strcmp(text, "false") == 0)
		value = false;
	else
		return false;
	return true;
}

} // namespace vx
