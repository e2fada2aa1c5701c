/*
 * Finds material values by exact name in a linear scan, and appends a blank one only when the scan
 * finds none.
 */
#include "engine/geometry/core_material.h"

#include <cstring>

namespace vx::core {

MaterialValue *Material::GetValue(const char *value_name) {
	const char *wanted = text_or_empty(value_name);
	for (MaterialValue &value : values) {
		const char *have = text_or_empty(value.name.c_str());
		if (std::strcmp(have, wanted) == 0)
			return &value;
	}
	return nullptr;
}

MaterialValue *Material::AddValue(const char *value_name, ShaderType type) {
	if (MaterialValue *existing = GetValue(value_name))
		return existing;
	const uint32_t count = values.count();
	// At UINT32_MAX, count + 1 would wrap to 0 and the resize would empty the list.
	if (count == UINT32_MAX || !values.resize(count + 1))
		return nullptr;
	MaterialValue &added = values[count];
	added = MaterialValue();
	added.SetName(value_name);
	added.SetType(type);
	return &added;
}

} // namespace vx::core
