#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/foundation/vector.h"
#include "host/plugin_manager.h"

#include <cstring>

namespace vx {

// The objects of one interface that plug-ins provided, in registration order, each found by the
// name of the plug-in that made it. The repository holds one reference on each object.
template <class T> class PluginImplementationRepository {
public:
	struct PluginImplementation {
		const Plugin *plugin;
		shared_ptr<T> instance;
	};

	void Add(const Plugin *plugin, T *instance) { implementations.push_back(PluginImplementation{plugin, instance}); }

	// The object of the first plug-in of that name, or null.
	T *Find(const char *plugin_name) const {
		if (!plugin_name)
			return nullptr;
		for (const PluginImplementation &entry : implementations)
			if (std::strcmp(entry.plugin->GetName(), plugin_name) == 0)
				return entry.instance.get();
		return nullptr;
	}

	vector<string> GetPluginNames() const {
		vector<string> names;
		for (const PluginImplementation &entry : implementations)
			names.push_back(string(entry.plugin->GetName()));
		return names;
	}

	// Releases the objects of that plug-in.
	void Remove(const Plugin *plugin) {
		for (uint32_t i = implementations.size(); i-- > 0;)
			if (implementations[i].plugin == plugin)
				implementations.erase(i);
	}

private:
	vector<PluginImplementation> implementations;
};

} // namespace vx
