#pragma once

// Fixtures shared by the document tests: a process filesystem made of one memory driver, a log
// that records what it is given, and a walk over a whole document.

#include "engine/document/document_reader.h"
#include "engine/document/document_writer.h"
#include "engine/foundation/shared_object.h"
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/io/memory_files.h"

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace vx {

// Test failures show engine strings as text.
inline void PrintTo(const string &text, std::ostream *out) { *out << '"' << (text.text()) << '"'; }

} // namespace vx

namespace vx::test {

// A root int "Size" = 3, then a scope "slot" holding the bool "value" = true.
inline void WriteSizeAndSlot(IDocumentWriter &writer) {
	writer.WriteInt("Size", 3);
	writer.EnterScope("slot");
	writer.WriteBool("value", true);
	writer.ExitScope();
}

// Visits every scope of the document depth first without recursion (corrupt documents may nest
// deeply) and tries every kind of read on a few names in each; returns the scopes seen.
inline size_t WalkWholeDocument(IDocumentReader &reader, const std::vector<const char *> &names) {
	auto read_all = [&] {
		for (const char *name : names) {
			string s;
			float f;
			unsigned int u;
			int i;
			bool b;
			reader.ReadString(name, s);
			reader.ReadFloat(name, f);
			reader.ReadUnsignedInt(name, u);
			reader.ReadInt(name, i);
			reader.ReadBool(name, b);
		}
	};
	size_t scopes = 0, depth = 0;
	read_all();
	if (!reader.EnterFirstChild())
		return 0;
	for (;;) {
		++scopes;
		reader.GetScopeName();
		read_all();
		if (reader.EnterFirstChild()) {
			++depth;
			continue;
		}
		while (!reader.EnterSibling()) {
			if (depth == 0)
				return scopes;
			--depth;
		}
	}
}

} // namespace vx::test
