#pragma once

#include "engine/foundation/string.h"

#include <cstring>

namespace vx {

// Scope names compare as exact bytes. A string without block and "" both stand for the empty
// name here (a plain string comparison would tell them apart).
inline bool IsScopeName(const char *scope, const char *name) {
	if (name == nullptr || *name == 0)
		return *scope == 0;
	return std::strcmp(scope, name) == 0;
}
inline bool IsScopeName(const string &scope, const char *name) { return IsScopeName(scope.text(), name); }

// Splits a scope path at every '/' and calls enter(name) for each component in order, stopping at
// the first false. An empty component (leading '/', "//") has the empty name "", a single trailing
// '/' adds no component and an empty or null path has none. Returns the number of components
// entered and sets complete when every component was entered.
template <typename Enter> unsigned int EnterScopePath(const char *path, Enter &&enter, bool &complete) {
	complete = true;
	unsigned int entered = 0;
	if (path == nullptr || *path == 0)
		return 0;
	const char *begin = path;
	for (;;) {
		const char *end = begin;
		while (*end != 0 && *end != '/')
			++end;
		string name;
		name.assign(begin, end);
		if (!enter(name.text())) {
			complete = false;
			return entered;
		}
		++entered;
		if (*end == 0 || end[1] == 0)
			return entered;
		begin = end + 1;
	}
}

// ExitScope count times; false at the first failure.
template <typename Document> bool ExitScopes(const Document &document, unsigned int count) {
	for (unsigned int i = 0; i < count; ++i)
		if (!document.ExitScope())
			return false;
	return true;
}

// Enters every component of a scope path with the document's EnterScope; on a failure leaves the
// components entered before it again, so that the document is back where it started.
template <typename Document> bool EnterScopes(Document &document, const char *path) {
	bool complete = false;
	unsigned int entered = EnterScopePath(
	    path, [&document](const char *name) { return document.EnterScope(name); }, complete);
	if (complete)
		return true;
	ExitScopes(document, entered);
	return false;
}

} // namespace vx
