#pragma once

#include "engine/foundation/string.h"
#include "engine/reflection/type_value.h"

#include <cstdint>

namespace vx {

class Type;

// Entry access to one dictionary object (string keys, values of the wrapped type). A dictionary
// type supplies its own implementation through a DictionaryInterfaceFactory.
class DictionaryReadInterface {
public:
	explicit DictionaryReadInterface(const Type *wrapped) : wrapped_(wrapped) {}
	virtual ~DictionaryReadInterface() = default;

	// The value type.
	const Type *GetWrappedType() const { return wrapped_; }

	virtual uint32_t GetSize() const = 0;
	virtual string GetKey(uint32_t index) const = 0;
	virtual TypeValue GetValue(const string &key) const = 0;
	// True when the generic writer is to leave this entry out.
	virtual bool SkipOnWrite(const TypeValue &value) const = 0;

private:
	const Type *wrapped_;
};

class DictionaryWriteInterface {
public:
	explicit DictionaryWriteInterface(const Type *wrapped) : wrapped_(wrapped) {}
	virtual ~DictionaryWriteInterface() = default;

	const Type *GetWrappedType() const { return wrapped_; }

	// Removes every entry.
	virtual void Clear() = 0;
	// Stores the entry; false on failure (a value of another type included).
	virtual bool Set(const string &key, const TypeValue &value) = 0;

private:
	const Type *wrapped_;
};

class DictionaryInterfaceFactory {
public:
	virtual ~DictionaryInterfaceFactory() = default;
	virtual DictionaryReadInterface *MakeReadInterface(const void *dictionary) const = 0;
	virtual DictionaryWriteInterface *MakeWriteInterface(void *dictionary) const = 0;
};

} // namespace vx
