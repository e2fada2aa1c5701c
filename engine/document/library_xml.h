#pragma once

// tinyxml2 is loaded when the first XML document is made, not at exec: a script that reads and
// writes no XML runs without it (and without the C++ runtime it brings). It is C++, so the tree
// operations the XML reader and writer use live in a shared object of the engine's own
// ("morvane_libraries/morvane_xml.so" beside the program, out of the plug-in scan), which links the
// library and hands out this table. Only the document area's XML files include this header.
#include <cstddef>
#include <cstdint>

namespace vx {

// The library's document and its nodes, seen only through the table.
struct XmlTree;
struct XmlNode;

struct XmlLibrary {
	// An empty document that keeps whitespace in texts as it is.
	XmlTree *(*create_tree)() = nullptr;
	void (*destroy_tree)(XmlTree *tree) = nullptr;
	// Parses the text up to `length` bytes or its first NUL; true on success. A failed parse leaves
	// the tree empty: no half-parsed tree stays behind.
	bool (*parse)(XmlTree *tree, const char *text, size_t length) = nullptr;
	void (*clear)(XmlTree *tree) = nullptr;
	// The document itself as the parent of the top-level nodes.
	XmlNode *(*document_node)(XmlTree *tree) = nullptr;
	XmlNode *(*first_child)(XmlNode *node) = nullptr;
	XmlNode *(*next_sibling)(XmlNode *node) = nullptr;
	XmlNode *(*first_child_element)(XmlNode *node) = nullptr;
	XmlNode *(*next_sibling_element)(XmlNode *node) = nullptr;
	// The element's name; null when the node is no element (a comment, a declaration).
	const char *(*element_name)(XmlNode *node) = nullptr;
	// The value of the element's attribute of that name; null when the node is no element or has
	// no such attribute.
	const char *(*attribute)(XmlNode *node, const char *name) = nullptr;
	XmlNode *(*new_element)(XmlTree *tree, const char *name) = nullptr;
	// False when the child could not be placed there (then it is still the caller's to delete).
	bool (*insert_end_child)(XmlNode *parent, XmlNode *child) = nullptr;
	void (*delete_node)(XmlTree *tree, XmlNode *node) = nullptr;
	// Sets or replaces the element's attribute.
	void (*set_attribute)(XmlNode *element, const char *name, const char *value) = nullptr;
	// Prints the tree indented, without XML declaration, each attribute value escaped so that every
	// byte reads back, and hands the text (NUL-terminated; `size` without the NUL) to `take`.
	void (*print)(XmlTree *tree, void (*take)(void *context, const char *text, size_t size), void *context) = nullptr;
};

// The shared object's one exported function, given the size of the engine's table: its table, or
// null when the sizes differ (a shared object of another build). Opened by OpenProgramLibraryTable.
inline constexpr char kXmlTableSymbol[] = "morvane_xml";
inline constexpr char kXmlLibraryName[] = "morvane_libraries/morvane_xml.so";

// The table, loaded once; null when it cannot be loaded (logged once). Every XML reader and writer
// asks this when it is made.
const XmlLibrary *LoadXmlLibrary();

} // namespace vx
