#pragma once

#include "engine/foundation/array.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/renderer/shader_language/shader_type.h"
#include "engine/renderer/shader_language/shader_value.h"

namespace vx::core {

// One named, typed value of a core material: what it sets in the surface shader's variable of
// that name.
class MaterialValue {
public:
	MaterialValue() = default;

	const string &GetName() const { return name; }
	void SetName(const char *text) { name = string(text); }
	ShaderType GetType() const { return type; }
	void SetType(ShaderType value) { type = value; }
	// Read or written in place.
	ShaderValue &GetValue() { return value; }
	const ShaderValue &GetValue() const { return value; }

	string name;
	ShaderType type = ShaderNoType;
	ShaderValue value;
};

// The editable, renderer-independent description of a material: the surface shader that draws it
// and the values it gives that shader's variables.
class Material : public shared_object {
public:
	Material() = default;

	const string &GetName() const { return name; }
	void SetName(const char *text) { name = string(text); }
	const string &GetShader() const { return shader; }
	void SetShader(const char *path) { shader = string(path); }

	// The first value of that name; null when there is none. Valid until the list grows.
	MaterialValue *GetValue(const char *value_name);
	// The value of that name as it is (its type unchanged), or a new last one of that name and
	// type with zero components; null, with the list unchanged, when the list cannot grow.
	MaterialValue *AddValue(const char *value_name, ShaderType type);

	uint32_t GetValueCount() const { return values.count(); }
	// Null past the end.
	MaterialValue *GetValueAt(uint32_t i) { return i < values.count() ? &values[i] : nullptr; }

	string name;
	string shader;
	array<MaterialValue> values;
};

using sMaterial = shared_ptr<Material>;

} // namespace vx::core
