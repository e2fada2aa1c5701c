#pragma once

// The names a scope of the in-memory test document holds, in order, for checks of a document's
// shape.

#include "tests/engine/document/memory_document.h"

#include <string>
#include <vector>

namespace vx::test {

inline std::vector<std::string> ValueNames(const MemoryScope &scope) {
	std::vector<std::string> names;
	for (const auto &[name, value] : scope.values)
		names.push_back(name);
	return names;
}

inline std::vector<std::string> ScopeNames(const MemoryScope &scope) {
	std::vector<std::string> names;
	for (const auto &child : scope.children)
		names.push_back(child->name);
	return names;
}

} // namespace vx::test
