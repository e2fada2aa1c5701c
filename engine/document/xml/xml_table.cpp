// The tree operations of the XML reader and writer over tinyxml2, handed to the engine as the
// table of engine/document/library_xml.h.
#include "engine/document/library_xml.h"

#include <new>
#include <tinyxml2.h>

namespace vx {
namespace {

// The handles are the library's own pointers under another type: nothing is wrapped or allocated
// for them.
tinyxml2::XMLDocument *Document(XmlTree *tree) { return reinterpret_cast<tinyxml2::XMLDocument *>(tree); }
tinyxml2::XMLNode *Node(XmlNode *node) { return reinterpret_cast<tinyxml2::XMLNode *>(node); }
// Taking the argument as XMLNode converts a document or an element to its node base before the
// cast, which is the type Node casts back to. A null stays null, which is how the reader sees the
// end of a child list.
XmlNode *Handle(const tinyxml2::XMLNode *node) {
	return reinterpret_cast<XmlNode *>(const_cast<tinyxml2::XMLNode *>(node));
}

// Prints attribute values so that the reader gets every byte back: the library's own printing
// leaves carriage returns as they are, and its reader turns them into line feeds.
class ExactPrinter : public tinyxml2::XMLPrinter {
public:
	// With no file given, the printer collects the text in memory, where CStr can fetch it; false
	// asks for indented output and 0 is the starting depth.
	ExactPrinter() : tinyxml2::XMLPrinter(nullptr, false, 0) {}

	bool VisitEnter(const tinyxml2::XMLElement &element, const tinyxml2::XMLAttribute *attribute) override {
		// A top-level element has the document as its parent, which is no element, so parent is
		// null there and the compact test is skipped.
		const tinyxml2::XMLElement *parent = element.Parent() ? element.Parent()->ToElement() : nullptr;
		OpenElement(element.Name(), parent && CompactMode(*parent)); // printed indented, as constructed
		for (; attribute; attribute = attribute->Next()) {
			Putc(' ');
			Write(attribute->Name());
			Write("=\"");
			// The escapes are written out here because Putc and Write add bytes as they are. A
			// value of a, quote, b prints as a&quot;b.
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
		// True lets the visit go on into the children. The inherited VisitExit closes what
		// OpenElement opened.
		return true;
	}
};

XmlLibrary MakeTable() {
	XmlLibrary table;
	table.create_tree = []() -> XmlTree * {
		// Without memory this gives null instead of throwing, and the reader and the writer then
		// refuse their work. The first argument turns on the decoding of entities, which the
		// escapes above rely on.
		return reinterpret_cast<XmlTree *>(new (std::nothrow)
		                                       tinyxml2::XMLDocument(true, tinyxml2::PRESERVE_WHITESPACE));
	};
	table.destroy_tree = [](XmlTree *tree) { delete Document(tree); };
	table.parse = [](XmlTree *tree, const char *text, size_t length) {
		if (Document(tree)->Parse(text, length) == tinyxml2::XML_SUCCESS)
			return true;
		Document(tree)->Clear();
		return false;
	};
	table.clear = [](XmlTree *tree) { Document(tree)->Clear(); };
	table.document_node = [](XmlTree *tree) { return Handle(Document(tree)); };
	table.first_child = [](XmlNode *node) { return Handle(Node(node)->FirstChild()); };
	table.next_sibling = [](XmlNode *node) { return Handle(Node(node)->NextSibling()); };
	table.first_child_element = [](XmlNode *node) { return Handle(Node(node)->FirstChildElement()); };
	table.next_sibling_element = [](XmlNode *node) { return Handle(Node(node)->NextSiblingElement()); };
	table.element_name = [](XmlNode *node) -> const char * {
		// ToElement gives null for comments, texts, declarations and the document itself.
		const tinyxml2::XMLElement *element = Node(node)->ToElement();
		return element ? element->Name() : nullptr;
	};
	table.attribute = [](XmlNode *node, const char *name) -> const char * {
		const tinyxml2::XMLElement *element = Node(node)->ToElement();
		return element ? element->Attribute(name) : nullptr;
	};
	table.new_element = [](XmlTree *tree, const char *name) { return Handle(Document(tree)->NewElement(name)); };
	// The library returns null for a child that was made by another document.
	table.insert_end_child = [](XmlNode *parent, XmlNode *child) {
		return Node(parent)->InsertEndChild(Node(child)) != nullptr;
	};
	table.delete_node = [](XmlTree *tree, XmlNode *node) { Document(tree)->DeleteNode(Node(node)); };
	// The node must be an element, as there is no null test after ToElement; the writer passes
	// only nodes it got from new_element.
	table.set_attribute = [](XmlNode *element, const char *name, const char *value) {
		Node(element)->ToElement()->SetAttribute(name, value);
	};
	table.print = [](XmlTree *tree, void (*take)(void *, const char *, size_t), void *context) {
		// The printer owns the text and dies at the end of this call, so take has to copy or save
		// it before returning.
		ExactPrinter printer;
		Document(tree)->Print(&printer);
		// The printed size counts the terminating NUL.
		take(context, printer.CStr(), size_t(printer.CStrSize() - 1));
	};
	return table;
}

// Filled while the shared object is being loaded, so it is complete before morvane_xml can be
// looked up and called.
const XmlLibrary table = MakeTable();

} // namespace
} // namespace vx

// C linkage keeps the symbol equal to kXmlTableSymbol. Adding an entry to XmlLibrary changes its
// size, so the engine and the shared object have to be built again together.
extern "C" __attribute__((visibility("default"))) const vx::XmlLibrary *morvane_xml(uint64_t expected_size) {
	return expected_size == sizeof(vx::XmlLibrary) ? &vx::table : nullptr;
}
