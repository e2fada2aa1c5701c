#pragma once

namespace vx {

class IDocumentReader;
class IDocumentWriter;

// The document a save in progress writes into, handed to those who add their own part to it (the
// listeners of a scene's save). The state does not own the writer.
class SerializationState {
public:
	explicit SerializationState(IDocumentWriter *writer = nullptr) : writer_(writer) {}
	IDocumentWriter *GetDocument() const { return writer_; }

private:
	IDocumentWriter *writer_;
};

// The document a load in progress reads from; the state does not own the reader.
class DeserializationState {
public:
	explicit DeserializationState(IDocumentReader *reader = nullptr) : reader_(reader) {}
	IDocumentReader *GetDocument() const { return reader_; }

private:
	IDocumentReader *reader_;
};

} // namespace vx
