#pragma once

#include "engine/foundation/array_list.h"
#include "engine/foundation/bitflag.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/foundation/vector.h"

#include <cstdint>

namespace vx::core {

class Component;

// Where a kind of component may be attached; the values are the bits of the set.
enum ComponentCompatibility : uint32_t {
	NonCompatibleComponent = 0,
	SceneCompatibleComponent = 1,
	NodeCompatibleComponent = 2,
};

using ComponentFactoryFunction = Component *(*)();

// One registered kind of component. Compatibility, the multiple flag and the required aspects
// describe the kind for tools and scripts; nothing in the engine refuses an attachment over them.
class ComponentInfo : public shared_object {
public:
	ComponentInfo(const char *name, const char *aspect, ComponentFactoryFunction factory,
	              bitflag<ComponentCompatibility> compatibility, bool allows_multiple_instance,
	              const char *const *required_aspects);

	const string &GetName() const { return name; }
	const string &GetAspect() const { return aspect; }
	bitflag<ComponentCompatibility> GetCompatibility() const { return compatibility; }
	bool GetAllowsMultipleInstance() const { return allows_multiple_instance; }
	const vector<string> &GetRequiredAspects() const { return required_aspects; }
	// A fresh component without a reference, or null.
	Component *Make() const { return factory ? factory() : nullptr; }

private:
	string name;
	string aspect;
	ComponentFactoryFunction factory;
	bitflag<ComponentCompatibility> compatibility;
	bool allows_multiple_instance;
	vector<string> required_aspects;
};

// The process's registry of component kinds, in registration order. Names are compared byte for
// byte and the first registration of a name stays. Registrations happen on the main thread before
// anything reads the list; reads take no lock.
class ComponentFactory {
public:
	ComponentFactory() = default;
	ComponentFactory(const ComponentFactory &) = delete;
	ComponentFactory &operator=(const ComponentFactory &) = delete;

	// required_aspects ends with a null entry, or is null for none. Null when the name is taken.
	ComponentInfo *Register(const char *name, const char *aspect, ComponentFactoryFunction factory,
	                        bitflag<ComponentCompatibility> compatibility, bool allows_multiple_instance,
	                        const char *const *required_aspects = nullptr);
	ComponentInfo *GetComponentInfo(const char *name) const;
	const shared_array_list<ComponentInfo *> &GetComponentInfos() const { return infos; }
	// A new component of that kind without a reference; null, silently, for an unknown name.
	Component *Make(const char *name) const;

private:
	shared_array_list<ComponentInfo *> infos;
};

// Set by start-up; null before.
ComponentFactory *GetComponentFactory();
void SetComponentFactory(ComponentFactory *object);

} // namespace vx::core
