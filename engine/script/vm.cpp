/*
 * Name and index access to converted values is built from the virtual calls: reads chain Get into
 * GetValue, writes chain CreateValue into Set.
 */
#include "engine/script/vm.h"

namespace vx::script {

VM::VM(const char *name) : name(name) {}

VM::~VM() = default;

const char *VM::GetImplementationName() const { return "Undefined"; }

TypeValue VM::GetValue(const char *name, const Object *table) { return GetValue(Get(name, table)); }

TypeValue VM::GetValue(int index, const Object &table) { return GetValue(Get(index, table)); }

bool VM::SetValue(const char *name, const TypeValue &value, const Object *table) {
	// A failed conversion is not checked here: its empty handle goes on to Set, which must refuse
	// it for the result to be false.
	return Set(name, CreateValue(value), table);
}

bool VM::SetValue(int index, const TypeValue &value, const Object &table) {
	return Set(index, CreateValue(value), table);
}

} // namespace vx::script
