// The Lua class RenderMaterial: the material the render system draws with, whose shader values
// scripts read and write by variable name. A value is four 32-bit components read or written as
// signed, unsigned or float bits whatever the variable's type; a name no variable has reads zeros
// and writes nothing.
#include "binding/geometry/geometry_types.h"
#include "binding/render_system/render_system_types.h"
#include "binding/runtime/class_declaration.h"

#include <cstring>

namespace vx::binding {
namespace {

using R = render::Material;

template <class T> T Read(const gpu::ShaderValue *slot, int i) {
	T value{};
	if (slot)
		std::memcpy(&value, &slot->components[i], sizeof(T));
	return value;
}
template <class T> void Write(gpu::ShaderValue *slot, int i, T value) {
	if (slot)
		std::memcpy(&slot->components[i], &value, sizeof(T));
}

template <class T> void Get1(R &m, const char *name, T &a) { a = Read<T>(m.FindValue(name), 0); }
template <class T> void Get2(R &m, const char *name, T &a, T &b) {
	const gpu::ShaderValue *slot = m.FindValue(name);
	a = Read<T>(slot, 0), b = Read<T>(slot, 1);
}
template <class T> void Get3(R &m, const char *name, T &a, T &b, T &c) {
	const gpu::ShaderValue *slot = m.FindValue(name);
	a = Read<T>(slot, 0), b = Read<T>(slot, 1), c = Read<T>(slot, 2);
}
template <class T> void Get4(R &m, const char *name, T &a, T &b, T &c, T &d) {
	const gpu::ShaderValue *slot = m.FindValue(name);
	a = Read<T>(slot, 0), b = Read<T>(slot, 1), c = Read<T>(slot, 2), d = Read<T>(slot, 3);
}
template <class T> void Set1(R &m, const char *name, T a) { Write(m.FindValue(name), 0, a); }
template <class T> void Set2(R &m, const char *name, T a, T b) {
	gpu::ShaderValue *slot = m.FindValue(name);
	Write(slot, 0, a), Write(slot, 1, b);
}
template <class T> void Set3(R &m, const char *name, T a, T b, T c) {
	gpu::ShaderValue *slot = m.FindValue(name);
	Write(slot, 0, a), Write(slot, 1, b), Write(slot, 2, c);
}
template <class T> void Set4(R &m, const char *name, T a, T b, T c, T d) {
	gpu::ShaderValue *slot = m.FindValue(name);
	Write(slot, 0, a), Write(slot, 1, b), Write(slot, 2, c), Write(slot, 3, d);
}

// Nil when no variable has the name or its slot holds no texture.
gpu::Texture *GetTexture(R &m, const char *name) {
	const gpu::ShaderValue *slot = m.FindValue(name);
	return slot ? slot->texture.get() : nullptr;
}
void SetTexture(R &m, const char *name, gpu::Texture *texture) {
	if (gpu::ShaderValue *slot = m.FindValue(name))
		slot->texture = shared_ptr<gpu::Texture>(texture);
}
bool Create(R &m, render::RenderSystem *system, const core::Material *material) { return m.Create(system, material); }


using RenderMaterialClass = Class<R,
    Method<"Create", &Create>,
    Method<"Clone", &R::Clone, Owned>,
    Method<"GetInt", &Get1<int>, Outs<2>>,
    Method<"GetInt2", &Get2<int>, Outs<2, 3>>,
    Method<"GetInt3", &Get3<int>, Outs<2, 3, 4>>,
    Method<"GetInt4", &Get4<int>, Outs<2, 3, 4, 5>>,
    Method<"GetUnsigned", &Get1<uint32_t>, Outs<2>>,
    Method<"GetUnsigned2", &Get2<uint32_t>, Outs<2, 3>>,
    Method<"GetUnsigned3", &Get3<uint32_t>, Outs<2, 3, 4>>,
    Method<"GetUnsigned4", &Get4<uint32_t>, Outs<2, 3, 4, 5>>,
    Method<"GetFloat", &Get1<float>, Outs<2>>,
    Method<"GetFloat2", &Get2<float>, Outs<2, 3>>,
    Method<"GetFloat3", &Get3<float>, Outs<2, 3, 4>>,
    Method<"GetFloat4", &Get4<float>, Outs<2, 3, 4, 5>>,
    Method<"GetTexture", &GetTexture, Owned>,
    Method<"SetInt", &Set1<int>>,
    Method<"SetInt2", &Set2<int>>,
    Method<"SetInt3", &Set3<int>>,
    Method<"SetInt4", &Set4<int>>,
    Method<"SetUnsigned", &Set1<uint32_t>, Spell<2, "uint">>,
    Method<"SetUnsigned2", &Set2<uint32_t>, Spell<2, "uint">, Spell<3, "uint">>,
    Method<"SetUnsigned3", &Set3<uint32_t>, Spell<2, "uint">, Spell<3, "uint">, Spell<4, "uint">>,
    Method<"SetUnsigned4", &Set4<uint32_t>, Spell<2, "uint">, Spell<3, "uint">, Spell<4, "uint">, Spell<5, "uint">>,
    Method<"SetFloat", &Set1<float>>,
    Method<"SetFloat2", &Set2<float>>,
    Method<"SetFloat3", &Set3<float>>,
    Method<"SetFloat4", &Set4<float>>,
    Method<"SetTexture", &SetTexture>>;

} // namespace

ClassRecord& render_material_class = RenderMaterialClass::record;

} // namespace vx::binding
