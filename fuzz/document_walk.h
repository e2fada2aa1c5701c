#pragma once

// The walk every document fuzz target makes once its reader has loaded the input: every scope,
// every read kind on the names the input itself spells, and the navigation helpers. Besides
// crashes it stops on broken promises of the reader interface (a failed read that changes its
// output, a lookup that moves the reader), which a sanitizer alone would not see.

#include "engine/document/document_reader.h"
#include "engine/document/scope_path.h"
#include "engine/foundation/binary_blob.h"
#include "engine/foundation/string.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace vx::fuzz {

// Bounds that keep one input fast whatever its shape.
constexpr size_t max_names = 16;
constexpr size_t max_name_length = 64;
constexpr size_t max_scopes = 2048;
constexpr size_t max_read_scopes = 256;
constexpr size_t max_lookup_scopes = 32;

[[noreturn]] inline void Broken(const char *promise) {
	std::fprintf(stderr, "document reader broke its promise: %s\n", promise);
	std::abort();
}

inline void Expect(bool holds, const char *promise) {
	if (!holds)
		Broken(promise);
}

inline std::string Text(const string &text) {
	return text.c_str() ? std::string(text.c_str(), text.size()) : std::string();
}

// Candidate names: the runs of bytes between NULs (the binary dictionary) and between the
// punctuation of the text forms, plus the empty name, at most max_names of them.
inline std::vector<std::string> NamesIn(const uint8_t *data, size_t size) {
	std::vector<std::string> names{""};
	auto add = [&](const uint8_t *begin, const uint8_t *end) {
		if (names.size() >= max_names || begin == end || size_t(end - begin) > max_name_length)
			return;
		std::string name(reinterpret_cast<const char *>(begin), size_t(end - begin));
		for (const std::string &known : names)
			if (known == name)
				return;
		names.push_back(name);
	};
	auto split = [&](const char *delimiters) {
		const uint8_t *begin = data;
		for (const uint8_t *at = data; at != data + size; ++at)
			if (*at == 0 || std::strchr(delimiters, *at)) {
				add(begin, at);
				begin = at + 1;
			}
		add(begin, data + size);
	};
	split("\"'<>=/ \t\r\n:,{}[]");
	split("");
	return names;
}

// A read that fails must leave its output as it was.
template <typename T, typename Read> bool CheckedRead(Read read, const char *name, T sentinel) {
	T value = sentinel;
	const bool read_ok = read(name, value);
	if (!read_ok)
		Expect(std::memcmp(&value, &sentinel, sizeof(T)) == 0, "a failed read leaves its output unchanged");
	return read_ok;
}

template <typename Narrow, typename Wide> void CheckNarrow(bool wide_ok, Wide wide, bool narrow_ok, Narrow narrow) {
	const bool fits = wide_ok && wide >= static_cast<Wide>(std::numeric_limits<Narrow>::min()) &&
	                  wide <= static_cast<Wide>(std::numeric_limits<Narrow>::max());
	Expect(narrow_ok == fits, "a narrow read succeeds exactly when the wide value fits");
	if (fits)
		Expect(static_cast<Wide>(narrow) == wide, "a narrow read gives the wide value");
}

inline void ReadEverything(IDocumentReader &reader, const std::vector<std::string> &names) {
	for (const std::string &text : names) {
		const char *name = text.c_str();
		string s("unchanged");
		const bool string_ok = reader.ReadString(name, s);
		if (!string_ok)
			Expect(Text(s) == "unchanged", "a failed read leaves its output unchanged");

		auto read_float = [&](const char *n, float &v) { return reader.ReadFloat(n, v); };
		auto read_unsigned = [&](const char *n, unsigned int &v) { return reader.ReadUnsignedInt(n, v); };
		auto read_int = [&](const char *n, int &v) { return reader.ReadInt(n, v); };
		auto read_bool = [&](const char *n, bool &v) { return reader.ReadBool(n, v); };
		CheckedRead<float>(read_float, name, 1234.5f);
		CheckedRead<bool>(read_bool, name, true);

		int i = 0;
		unsigned int u = 0;
		const bool int_ok = reader.ReadInt(name, i);
		const bool unsigned_ok = reader.ReadUnsignedInt(name, u);
		CheckedRead<int>(read_int, name, -77);
		CheckedRead<unsigned int>(read_unsigned, name, 77u);

		char c = 'x';
		unsigned char uc = 'y';
		short sh = -5;
		unsigned short ush = 5;
		const bool byte_ok = reader.ReadByte(name, c);
		const bool ubyte_ok = reader.ReadUnsignedByte(name, uc);
		const bool short_ok = reader.ReadShort(name, sh);
		const bool ushort_ok = reader.ReadUnsignedShort(name, ush);
		if (!byte_ok)
			Expect(c == 'x', "a failed read leaves its output unchanged");
		if (!short_ok)
			Expect(sh == -5, "a failed read leaves its output unchanged");
		CheckNarrow(int_ok, i, byte_ok, static_cast<signed char>(c));
		CheckNarrow(int_ok, i, short_ok, sh);
		CheckNarrow(unsigned_ok, u, ubyte_ok, uc);
		CheckNarrow(unsigned_ok, u, ushort_ok, ush);

		if (reader.HasBinarySupport()) {
			BinaryBlob blob;
			if (reader.ReadBinaryBlob(name, blob))
				Expect(blob.GetCursor() == 0, "a blob read leaves the cursor at 0");
			else
				Expect(blob.GetDataSize() == 0, "a failed read leaves its output unchanged");
		} else {
			BinaryBlob blob;
			Expect(!reader.ReadBinaryBlob(name, blob), "blobs read only where the reader supports them");
		}
	}
}

// Lookups by name must land on a scope of that name, or leave the reader where it was.
inline void LookUpScopes(IDocumentReader &reader, const std::vector<std::string> &names) {
	const std::string here = Text(reader.GetScopeName());
	for (const std::string &name : names) {
		reader.GetChildCount(name.c_str());
		Expect(Text(reader.GetScopeName()) == here, "counting children keeps the position");
		if (reader.EnterScope(name.c_str())) {
			Expect(IsScopeName(reader.GetScopeName(), name.c_str()), "a scope entered by name has that name");
			Expect(reader.ExitScope(), "an entered scope can be left");
		}
		Expect(Text(reader.GetScopeName()) == here, "a failed scope lookup keeps the position");
		const std::string path = name + "/" + name;
		if (reader.EnterScopeMultiple(path.c_str())) {
			bool complete = false;
			const unsigned int components = EnterScopePath(
			    path.c_str(), [](const char *) { return true; }, complete);
			Expect(reader.ExitScopeMultiple(components), "entered scopes can be left");
		}
		Expect(Text(reader.GetScopeName()) == here, "a failed path lookup keeps the position");
	}
	reader.GetChildCount();
	Expect(Text(reader.GetScopeName()) == here, "counting children keeps the position");
}

// Depth first without recursion: a damaged document may nest as deep as its bytes allow.
inline void WalkDocument(IDocumentReader &reader, const uint8_t *data, size_t size) {
	const std::vector<std::string> names = NamesIn(data, size);
	Expect(Text(reader.GetScopeName()) == "root", "a loaded document starts at the root");
	Expect(!reader.ExitScope(), "the root cannot be left");
	Expect(!reader.EnterSibling(), "the root has no sibling");
	ReadEverything(reader, names);
	LookUpScopes(reader, names);

	size_t scopes = 0, depth = 0;
	if (reader.EnterFirstChild()) {
		for (;;) {
			++scopes;
			reader.GetScopeName();
			if (scopes <= max_read_scopes)
				ReadEverything(reader, names);
			if (scopes <= max_lookup_scopes)
				LookUpScopes(reader, names);
			if (scopes < max_scopes && reader.EnterFirstChild()) {
				++depth;
				continue;
			}
			bool done = false;
			while (!reader.EnterSibling()) {
				if (depth == 0) {
					done = true;
					break;
				}
				--depth;
			}
			if (done || scopes >= max_scopes)
				break;
		}
	}
	if (scopes < max_scopes) {
		Expect(!reader.ExitScope(), "a finished walk is back at the root");
		Expect(Text(reader.GetScopeName()) == "root", "a finished walk is back at the root");
	}
}

} // namespace vx::fuzz
