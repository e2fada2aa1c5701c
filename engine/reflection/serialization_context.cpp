/*
 * Answers each context's name from a string built on the first call and shared afterwards.
 */
#include "engine/reflection/serialization_context.h"

namespace vx {

const string &SerializationContext::GetName() const {
	static const string name("SerializationContext");
	return name;
}

const string &DeserializationContext::GetName() const {
	static const string name("DeserializationContext");
	return name;
}

} // namespace vx
