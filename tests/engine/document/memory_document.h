/*
 * Both classes work on MemoryScope, a tree whose scopes own their children and point back to their
 * parent. The writer follows the tree with a pointer to the current scope; the reader keeps the
 * child indexes that lead from the root to its position. A reader can walk any such tree,
 * including a writer's root, but the tree must outlive it. Both positions are mutable because
 * const methods of the interfaces move them.
 */
#pragma once

// A small in-memory document for tests: a writer that builds a tree and a reader that walks it.
// Values keep their kind; a read succeeds only for the kind that was written. Repeated value
// names are appended and reads find the first, as in the JSON form.

#include "engine/document/document_reader.h"
#include "engine/document/document_writer.h"

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace vx::test {

using MemoryValue = std::variant<std::string, float, unsigned int, int, bool>;

// A scope must stay at its address once it has children, because they hold a plain pointer to it.
struct MemoryScope {
	std::string name;
	std::vector<std::pair<std::string, MemoryValue>> values;
	// Children are separate heap objects, so a reference from AddChild stays valid when the vector
	// grows.
	std::vector<std::unique_ptr<MemoryScope>> children;
	MemoryScope *parent = nullptr;

	MemoryScope &AddChild(const std::string &child_name) {
		children.push_back(std::make_unique<MemoryScope>());
		children.back()->name = child_name;
		children.back()->parent = this;
		return *children.back();
	}
	// The pointer leads into the values vector, so a later Set on this scope can invalidate it.
	const MemoryValue *Find(const char *value_name) const {
		for (const auto &[key, value] : values)
			if (key == value_name)
				return &value;
		return nullptr;
	}
	// The argument's type picks the stored kind: 255u is kept as unsigned and 200 as int.
	// Returning the scope allows calls to be chained.
	template <typename T> MemoryScope &Set(const std::string &value_name, T value) {
		values.emplace_back(value_name, MemoryValue(value));
		return *this;
	}
};

class MemoryDocumentWriter : public IDocumentWriter {
public:
	MemoryScope root;
	// When set, every value write fails (scopes still work).
	bool refuse_values = false;

	bool EnterScope(const char *name) override {
		// Adds a new child even if one of that name exists, so entering "s" twice gives two
		// scopes.
		current_ = &current_->AddChild(text_or_empty(name));
		return true;
	}
	bool ExitScope() const override {
		if (current_ == &root)
			return false;
		current_ = current_->parent;
		return true;
	}
	bool WriteString(const char *name, const string &value) override { return Store(name, std::string(value.text())); }
	bool WriteFloat(const char *name, float value) override { return Store(name, value); }
	bool WriteUnsignedInt(const char *name, unsigned int value) override { return Store(name, value); }
	bool WriteInt(const char *name, int value) override { return Store(name, value); }
	bool WriteBool(const char *name, bool value) override { return Store(name, value); }
	bool Save(const char *) const override { return false; }

	const MemoryScope &Current() const { return *current_; }

private:
	template <typename T> bool Store(const char *name, T value) {
		if (refuse_values)
			return false;
		current_->Set(text_or_empty(name), value);
		return true;
	}

	mutable MemoryScope *current_ = &root;
};

class MemoryDocumentReader : public IDocumentReader {
public:
	explicit MemoryDocumentReader(const MemoryScope &root) : root_(&root) {}

	// The root's own name field is ignored; an empty path reports "root".
	string GetScopeName() const override { return path_.empty() ? string("root") : string(Current().name.c_str()); }
	bool EnterFirstChild() const override {
		if (Current().children.empty())
			return false;
		path_.push_back(0);
		return true;
	}
	bool EnterSibling() const override {
		if (path_.empty())
			return false;
		// The index is taken before the pop, since the siblings belong to the parent. At the last
		// of two children, next is 2, which is not below the size 2, so the call fails and the
		// reader is left on the parent.
		size_t next = path_.back() + 1;
		path_.pop_back();
		if (next >= Current().children.size())
			return false;
		path_.push_back(next);
		return true;
	}
	bool ExitScope() const override {
		if (path_.empty())
			return false;
		path_.pop_back();
		return true;
	}
	bool ReadString(const char *name, string &value) override {
		const std::string *stored = Get<std::string>(name);
		if (!stored)
			return false;
		value = string(stored->c_str());
		return true;
	}
	bool ReadFloat(const char *name, float &value) override { return Read(name, value); }
	bool ReadUnsignedInt(const char *name, unsigned int &value) override { return Read(name, value); }
	bool ReadInt(const char *name, int &value) override { return Read(name, value); }
	bool ReadBool(const char *name, bool &value) override { return Read(name, value); }
	bool Load(const char *) override { return false; }

	// Positions in entered order, for checks that a walk ends where it began.
	const std::vector<size_t> &Path() const { return path_; }

private:
	// Follows the path again from the root on each call: {0, 1} means the second child of the
	// root's first child.
	const MemoryScope &Current() const {
		const MemoryScope *scope = root_;
		for (size_t index : path_)
			scope = scope->children[index].get();
		return *scope;
	}
	template <typename T> const T *Get(const char *name) const {
		const MemoryValue *value = Current().Find(text_or_empty(name));
		// A value of another kind gives null, just like a missing name, so an int 3 cannot be read
		// as a float.
		return value ? std::get_if<T>(value) : nullptr;
	}
	template <typename T> bool Read(const char *name, T &value) const {
		const T *stored = Get<T>(name);
		if (!stored)
			return false;
		value = *stored;
		return true;
	}

	const MemoryScope *root_;
	mutable std::vector<size_t> path_;
};

} // namespace vx::test
