#pragma once

#include "engine/document/document_writer.h"

namespace vx {

// Matches a successful EnterScope with exactly one ExitScope on every path out of a block.
class DocumentScopeGuard {
public:
	explicit DocumentScopeGuard(IDocumentWriter &writer) : writer_(writer) {}
	~DocumentScopeGuard() { ExitScope(); }

	DocumentScopeGuard(const DocumentScopeGuard &) = delete;
	DocumentScopeGuard &operator=(const DocumentScopeGuard &) = delete;

	// The guard becomes active only when the writer entered the scope.
	bool EnterScope(const char *name) {
		if (active_)
			return false;
		active_ = writer_.EnterScope(name);
		return active_;
	}
	// Leaves the scope now; false when the guard holds none or the writer refuses.
	bool ExitScope() {
		if (!active_)
			return false;
		active_ = false;
		return writer_.ExitScope();
	}
	bool IsActive() const { return active_; }

private:
	IDocumentWriter &writer_;
	bool active_ = false;
};

} // namespace vx
