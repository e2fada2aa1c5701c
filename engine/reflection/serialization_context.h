#pragma once

#include "engine/foundation/string.h"
#include "engine/foundation/vector.h"

namespace vx {

class Type;

// One value being written or read: its type and its address (P is const void * or void *).
template <class P> struct TSerializationStackEntry {
	const Type *type;
	P object;
};

// The values being processed, outermost first and innermost last.
template <class P> using TSerializationStack = vector<TSerializationStackEntry<P>>;
using SerializationStack = TSerializationStack<const void *>;
using DeserializationStack = TSerializationStack<void *>;

// Travels through every Serialize call so that custom serializers find what they need. Derived
// contexts (the scene's) name themselves; a serializer checks GetName before it casts a context.
class SerializationContext {
public:
	virtual ~SerializationContext() = default;
	// "SerializationContext".
	virtual const string &GetName() const;

	SerializationStack stack;
};

// The same for Deserialize; named "DeserializationContext".
class DeserializationContext {
public:
	virtual ~DeserializationContext() = default;
	virtual const string &GetName() const;

	DeserializationStack stack;
	// While set, a basic field whose value the scope does not hold keeps the object's value and does
	// not fail the read, also without a default: for a reader that reads one object from several
	// scopes in turn, each holding part of it.
	bool keep_missing_values = false;
};

} // namespace vx
