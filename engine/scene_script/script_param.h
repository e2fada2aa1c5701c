#pragma once

#include "engine/foundation/array_list.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/reflection/type_name.h"
#include "engine/reflection/type_value.h"

#include <mutex>
#include <utility>

namespace vx::core {

// One exposed variable of a script: the name of the script global, the type name it was declared
// with (or read from a document with) and the value stored for it, empty until one is read from a
// document.
class ScriptParam : public shared_object {
public:
	// Null texts give empty strings.
	ScriptParam(const char *name, const char *type) : name(name), type(type) {}

	const string &GetName() const { return name; }
	// A copy: the script system may retype the parameter on a worker while others read it.
	string GetType() const {
		std::lock_guard<std::mutex> guard(type_lock);
		return type;
	}
	// The script system retypes a parameter from the script's source.
	void SetType(const char *new_type) {
		string typed(new_type);
		std::lock_guard<std::mutex> guard(type_lock);
		std::swap(type, typed);
	}

	// Written and read by the script system directly.
	TypeValue value;

private:
	string name;
	mutable std::mutex type_lock;
	string type;
};

// The exposed variables of a script, one reference held on each.
using ScriptParamList = shared_array_list<ScriptParam *>;

constexpr const char *ReflectedTypeName(TypeTag<ScriptParamList>) { return "vx::core::ScriptParamList"; }

// Whether the name is the text; an empty name is the empty text, whether null or "".
inline bool IsNamed(const string &name, const char *text) { return text && *text ? name == text : name.empty(); }

// The first parameter of that name, or null.
ScriptParam *FindScriptParam(const ScriptParamList &parameters, const char *name);

} // namespace vx::core
