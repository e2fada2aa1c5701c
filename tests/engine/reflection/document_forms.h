#pragma once

// Writes a document in one of the forms and reads it back, so that tests can run over every
// form in a table: the in-memory test document, NBIN, XML and JSON.

#include "engine/document/binary_document_reader.h"
#include "engine/document/binary_document_writer.h"
#include "engine/document/json_document_reader.h"
#include "engine/document/json_document_writer.h"
#include "engine/document/xml_document_reader.h"
#include "engine/document/xml_document_writer.h"
#include "engine/foundation/binary_blob.h"
#include "tests/engine/document/memory_document.h"

#include <memory>
#include <ostream>

namespace vx::test {

enum class DocumentForm { Memory, Binary, XML, JSON };

inline const char *FormName(DocumentForm form) {
	switch (form) {
	case DocumentForm::Memory: return "memory";
	case DocumentForm::Binary: return "NBIN";
	case DocumentForm::XML: return "XML";
	case DocumentForm::JSON: return "JSON";
	}
	return "?";
}

inline std::ostream &operator<<(std::ostream &out, DocumentForm form) { return out << FormName(form); }

constexpr DocumentForm kAllForms[] = {DocumentForm::Memory, DocumentForm::Binary, DocumentForm::XML,
                                      DocumentForm::JSON};

// Fill Writer(), then Reload() gives a reader at the root of what was written (null when the
// document could not be saved or parsed).
class DocumentRoundTrip {
public:
	explicit DocumentRoundTrip(DocumentForm form) : form_(form) {
		switch (form) {
		case DocumentForm::Memory: writer_ = std::make_unique<MemoryDocumentWriter>(); break;
		case DocumentForm::Binary: writer_ = std::make_unique<BinaryDocumentWriter>(); break;
		case DocumentForm::XML: writer_ = std::make_unique<XMLDocumentWriter>(); break;
		case DocumentForm::JSON: writer_ = std::make_unique<JSONDocumentWriter>(); break;
		}
	}

	IDocumentWriter &Writer() { return *writer_; }

	IDocumentReader *Reload() {
		switch (form_) {
		case DocumentForm::Memory:
			reader_ = std::make_unique<MemoryDocumentReader>(static_cast<MemoryDocumentWriter &>(*writer_).root);
			return reader_.get();
		case DocumentForm::Binary: {
			BinaryBlob image;
			auto reader = std::make_unique<BinaryDocumentReader>();
			if (!static_cast<BinaryDocumentWriter &>(*writer_).Save(image) || !reader->Load(image))
				return nullptr;
			reader_ = std::move(reader);
			return reader_.get();
		}
		case DocumentForm::XML: {
			auto reader = std::make_unique<XMLDocumentReader>();
			if (!reader->FromString(static_cast<XMLDocumentWriter &>(*writer_).ToString()))
				return nullptr;
			reader_ = std::move(reader);
			return reader_.get();
		}
		case DocumentForm::JSON: {
			auto reader = std::make_unique<JSONDocumentReader>();
			if (!reader->FromString(static_cast<JSONDocumentWriter &>(*writer_).ToString()))
				return nullptr;
			reader_ = std::move(reader);
			return reader_.get();
		}
		}
		return nullptr;
	}

private:
	DocumentForm form_;
	std::unique_ptr<IDocumentWriter> writer_;
	std::unique_ptr<IDocumentReader> reader_;
};

} // namespace vx::test
