// The Lua class RenderMaterial: the material the render system draws with, whose shader values
// scripts read and write by variable name. A value is four 32-bit components read or written as
// signed, unsigned or float bits whatever the variable's type; a name no variable has reads zeros
// and writes nothing.
//
// The renderer's worker reads the values while it draws. So that a script's writes never overlap
// a draw, every access of a script to the values, the textures and the surface shader runs on that
// worker, in the order the script made them, behind the frames queued there before: a write is
// queued and returns at once, a read waits for its answer. Without task workers, or from the
// worker itself (render-time hooks), they run at once.
#include "binding/geometry/geometry_types.h"
#include "binding/render_system/render_system_types.h"
#include "binding/runtime/class_declaration.h"
#include "engine/task_system/worker_front.h"

#include <cstring>
#include <utility>

namespace vx::binding {
namespace {

using R = render::Material;
using Held = shared_ptr<R>;

// Runs f where the renderer draws, after what was queued there before; without a renderer at once.
template <class F> void Post(F f) {
	const shared_ptr<gpu::Renderer> renderer(GetRenderer());
	if (renderer)
		worker_front<gpu::Renderer>::Post(renderer, std::move(f));
	else
		f();
}
template <class T, class F> T Ask(F f) {
	const shared_ptr<gpu::Renderer> renderer(GetRenderer());
	return renderer ? worker_front<gpu::Renderer>::Queue<T>(renderer, std::move(f)).get() : f();
}

// The slot's four words as the script's reads see them; zeros for a name no variable has.
struct Words {
	uint32_t components[4] = {0, 0, 0, 0};
};
Words ReadWords(R &m, const char *name) {
	return Ask<Words>([held = Held(&m), wanted = string(text_or_empty(name))] {
		Words words;
		if (const gpu::ShaderValue *slot = held->FindValue(wanted.c_str()))
			std::memcpy(words.components, slot->components, sizeof(words.components));
		return words;
	});
}
template <class T> T As(const Words &words, int i) {
	T value;
	std::memcpy(&value, &words.components[i], sizeof(T));
	return value;
}
template <class T, std::size_t N> void WriteWords(R &m, const char *name, const T (&values)[N]) {
	Words words;
	std::memcpy(words.components, values, sizeof(values));
	Post([held = Held(&m), wanted = string(text_or_empty(name)), words] {
		if (gpu::ShaderValue *slot = held->FindValue(wanted.c_str()))
			std::memcpy(slot->components, words.components, N * sizeof(uint32_t));
	});
}

template <class T> void Get1(R &m, const char *name, T &a) { a = As<T>(ReadWords(m, name), 0); }
template <class T> void Get2(R &m, const char *name, T &a, T &b) {
	const Words w = ReadWords(m, name);
	a = As<T>(w, 0), b = As<T>(w, 1);
}
template <class T> void Get3(R &m, const char *name, T &a, T &b, T &c) {
	const Words w = ReadWords(m, name);
	a = As<T>(w, 0), b = As<T>(w, 1), c = As<T>(w, 2);
}
template <class T> void Get4(R &m, const char *name, T &a, T &b, T &c, T &d) {
	const Words w = ReadWords(m, name);
	a = As<T>(w, 0), b = As<T>(w, 1), c = As<T>(w, 2), d = As<T>(w, 3);
}
template <class T> void Set1(R &m, const char *name, T a) { WriteWords(m, name, {a}); }
template <class T> void Set2(R &m, const char *name, T a, T b) { WriteWords(m, name, {a, b}); }
template <class T> void Set3(R &m, const char *name, T a, T b, T c) { WriteWords(m, name, {a, b, c}); }
template <class T> void Set4(R &m, const char *name, T a, T b, T c, T d) { WriteWords(m, name, {a, b, c, d}); }

// Nil when no variable has the name or its slot holds no texture.
shared_ptr<gpu::Texture> GetTexture(R &m, const char *name) {
	return Ask<shared_ptr<gpu::Texture>>([held = Held(&m), wanted = string(text_or_empty(name))] {
		const gpu::ShaderValue *slot = held->FindValue(wanted.c_str());
		return slot ? slot->texture : nullptr;
	});
}
void SetTexture(R &m, const char *name, gpu::Texture *texture) {
	Post([held = Held(&m), wanted = string(text_or_empty(name)), t = shared_ptr<gpu::Texture>(texture)] {
		if (gpu::ShaderValue *slot = held->FindValue(wanted.c_str()))
			slot->texture = t;
	});
}
// Held by the script's object, so that a later SetSurfaceShader cannot free it under the script.
shared_ptr<render::SurfaceShader> GetSurfaceShader(const R &m) {
	return Ask<shared_ptr<render::SurfaceShader>>(
	    [held = shared_ptr<const R>(&m)] { return held->GetSurfaceShader(); });
}
// Nil leaves the material Failed, without values.
void SetSurfaceShader(R &m, render::SurfaceShader *shader) {
	Post([held = Held(&m), s = shared_ptr<render::SurfaceShader>(shader)] { held->SetSurfaceShader(s); });
}
R *Clone(const R &m) {
	return Ask<R *>([held = shared_ptr<const R>(&m)] { return held->Clone(); });
}
bool Create(R &m, render::RenderSystem *system, const core::Material *material) { return m.Create(system, material); }

bool Save(const R &m, const char *path) {
	return Ask<bool>([held = shared_ptr<const R>(&m), target = string(text_or_empty(path)), named = path != nullptr] {
		return render::SaveRenderMaterial(*held, named ? target.c_str() : nullptr);
	});
}
bool SaveToItsName(const R &m) { return Save(m, nullptr); }

using RenderMaterialClass = Class<
    R,
    Method<"Create", &Create>,
    Method<"Clone", &Clone, Owned>,
    Method<"GetSurfaceShader", &GetSurfaceShader>,
    Method<"SetSurfaceShader", &SetSurfaceShader>,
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
    Method<"GetTexture", &GetTexture>,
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

using RenderMaterialListClass = Class<shared_array_list<R *>, Constructor<>>;

using Functions =
    NamespaceMembers<FunctionOverloads<"vx::render::SaveRenderMaterial", Form<&Save>, Form<&SaveToItsName>>>;

} // namespace

ClassRecord &render_material_class = RenderMaterialClass::record;
ClassRecord &render_material_list_class = RenderMaterialListClass::record;
const NamespaceRecord render_material_functions{.name = "vx", .functions = Functions::functions};

} // namespace vx::binding
