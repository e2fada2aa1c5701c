// The Lua classes CoreMaterial and MaterialValue, and the material document functions. A
// MaterialValue taken from a material holds the material and the value's position and looks the
// value up on every use, so that a value list that grew (and moved) meanwhile is never read
// through a stale address; a position the list no longer has raises an error.
#include "binding/geometry/geometry_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/errors.h"
#include "engine/geometry/material_document.h"

namespace vx::binding {
namespace {

using M = core::Material;
using V = MaterialValueRef;

core::MaterialValue &Resolve(V &ref, lua_State *L) {
	if (!ref.owner)
		return ref.own;
	if (ref.index >= ref.owner->values.count()) {
		lua_pushstring(L, "MaterialValue: its material no longer holds this value");
		RaiseTop(L);
	}
	return ref.owner->values[ref.index];
}

V *RefTo(M &material, const core::MaterialValue *value) {
	if (!value)
		return nullptr;
	V *ref = new V;
	ref->owner = &material;
	ref->index = uint32_t(value - material.values.data());
	return ref;
}

string GetShader(const M &material) { return material.GetShader(); }
void SetShader(M &material, const char *path) { material.SetShader(text_or_empty(path)); }
// A nil name finds a value whose name is empty.
V *GetValue(M &material, const char *name) {
	const string wanted(text_or_empty(name));
	for (const core::MaterialValue &value : material.values)
		if (value.name == wanted)
			return RefTo(material, &value);
	return nullptr;
}
V *AddValue(M &material, const char *name, int type) {
	return RefTo(material, material.AddValue(text_or_empty(name), core::ShaderType(type)));
}

string GetName(V &ref, lua_State *L) { return Resolve(ref, L).GetName(); }
int GetType(V &ref, lua_State *L) { return int(Resolve(ref, L).GetType()); }
void SetName(V &ref, const char *name, lua_State *L) { Resolve(ref, L).SetName(text_or_empty(name)); }
// Stored in the 8-bit type; the value itself is left as it is.
void SetType(V &ref, int type, lua_State *L) { Resolve(ref, L).SetType(core::ShaderType(uint8_t(type))); }

// The value inside: a handle looked up on each use for a value of a material's list; for a value
// of the script's own, a view into it that keeps the MaterialValue alive.
Pushed ShaderValueOf(V &ref, lua_State *L) {
	if (!ref.owner) {
		PushMemberReference(L, &ref.own.value, TypeOf<core::ShaderValue>(), 1);
		return {1};
	}
	Resolve(ref, L);
	PushObject(L, new MaterialShaderValue{ref.owner, ref.index}, Ownership::Owned);
	return {1};
}

M *Load(const char *path) { return path ? core::LoadCoreMaterial(path) : nullptr; }
bool Save(const char *path, M *material, DocumentFormat format) {
	return path && material && core::SaveCoreMaterial(path, material, format);
}
bool SaveByExtension(const char *path, M *material) { return Save(path, material, DocumentFormatUnknown); }

using Type = Spell<2, "vx::core::ShaderType">;

using CoreMaterialClass = Class<M,
                                Constructors<Args<>>,
                                Method<"GetShader", &GetShader>,
                                Method<"SetShader", &SetShader>,
                                Method<"GetValue", &GetValue, Owned>,
                                Method<"AddValue", &AddValue, Owned, Type>>;

using MaterialValueClass = Class<V,
                                 Constructors<Args<>>,
                                 Method<"GetName", &GetName>,
                                 Method<"GetType", &GetType>,
                                 Method<"SetName", &SetName>,
                                 Method<"SetType", &SetType, Spell<1, "vx::core::ShaderType">>,
                                 Method<"GetValue", &ShaderValueOf>>;

// No constructor: made by MaterialValue:GetValue. Its members are ShaderValue's.
using MaterialShaderValueClass = Class<MaterialShaderValue, NoBaseConstants>;

} // namespace

ClassRecord &core_material_class = CoreMaterialClass::record;
ClassRecord &material_value_class = MaterialValueClass::record;
ClassRecord &material_shader_value_class = MaterialShaderValueClass::record;

template <> void *Upcast<MaterialShaderValue, core::ShaderValue>(void *handle, int *) {
	const MaterialShaderValue &h = *static_cast<MaterialShaderValue *>(handle);
	if (!h.owner || h.index >= h.owner->values.count())
		return nullptr;
	return &h.owner->values[h.index].value;
}

extern const NamespaceRecord material_functions_part;
const NamespaceRecord material_functions_part{
    .name = "vx",
    .functions =
        NamespaceMembers<Function<"LoadCoreMaterial", &Load, Owned>,
                         FunctionOverloads<"SaveCoreMaterial", Form<&Save>, Form<&SaveByExtension>>>::functions,
};

} // namespace vx::binding
