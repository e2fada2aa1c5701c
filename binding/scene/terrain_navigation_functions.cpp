// The module functions of terrains and navigation: heightmap pictures loaded, saved and
// normalised, and navigation geometries built from core geometries.
#include "binding/picture/picture_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/scene/terrain_navigation_types.h"
#include "engine/scene/terrain/heightmap.h"

namespace vx::binding {
namespace {

bool LoadHeightmap(Picture &picture, const string &path, uint32_t width, uint32_t height, uint32_t bpp) {
	return core::LoadHeightmap(picture, path.text(), width, height, bpp);
}
bool SaveHeightmap(const Picture &picture, const string &path) { return core::SaveHeightmap(picture, path.text()); }

using Path = Spell<1, "char const *">;

using Members = NamespaceMembers<Function<"LoadHeightmap", &LoadHeightmap, Path>,
                                 Function<"SaveHeightmap", &SaveHeightmap, Path>,
                                 Function<"NormalizeHeightmap", &core::NormalizeHeightmap>,
                                 Function<"CreateNavigationGeometry", &core::CreateNavigationGeometry>>;

} // namespace

const NamespaceRecord terrain_navigation_functions{.name = "vx", .functions = Members::functions};

} // namespace vx::binding
