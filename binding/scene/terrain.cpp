// The Lua class Terrain: a ground surface from a heightmap file. Its box holds one reference; the
// setters wait for the scene's commit while the node belongs to a scene. The vector getters answer
// new owned copies: changing one changes nothing until it is handed to its setter.
#include "binding/runtime/class_declaration.h"
#include "binding/scene/terrain_navigation_types.h"
#include "engine/scene/terrain/terrain.h"

template <>
struct vx::binding::Bound<vx::core::Terrain>
    : BoundAs<vx::core::Terrain, "vx::core::Terrain", "Terrain", vx::core::Component> {};

namespace vx::binding {
namespace {

using core::Terrain;

iVector2 HeightmapResolution(const Terrain &terrain) { return terrain.GetHeightmapResolution(); }
Vector3 Size(const Terrain &terrain) { return terrain.GetSize(); }

using TerrainClass = Class<Terrain,
                           Constructor<>,
                           Method<"GetHeightmap", &Terrain::GetHeightmap>,
                           Method<"SetHeightmap", &Terrain::SetHeightmap>,
                           Method<"GetHeightmapResolution", &HeightmapResolution>,
                           Method<"SetHeightmapResolution", &Terrain::SetHeightmapResolution>,
                           Method<"GetHeightmapBpp", &Terrain::GetHeightmapBpp>,
                           Method<"SetHeightmapBpp", &Terrain::SetHeightmapBpp>,
                           Method<"GetSize", &Size>,
                           Method<"SetSize", &Terrain::SetSize>,
                           Method<"GetSurfaceShader", &Terrain::GetSurfaceShader>,
                           Method<"SetSurfaceShader", &Terrain::SetSurfaceShader>,
                           Method<"GetPatchSubdivisionThreshold", &Terrain::GetPatchSubdivisionThreshold>,
                           Method<"SetPatchSubdivisionThreshold", &Terrain::SetPatchSubdivisionThreshold>,
                           Method<"GetMaxRecursion", &Terrain::GetMaxRecursion>,
                           Method<"SetMaxRecursion", &Terrain::SetMaxRecursion>,
                           Method<"GetMinPrecision", &Terrain::GetMinPrecision>,
                           Method<"SetMinPrecision", &Terrain::SetMinPrecision>,
                           Method<"GetWireframe", &Terrain::GetWireframe>,
                           Method<"SetWireframe", &Terrain::SetWireframe>>;

} // namespace

ClassRecord &terrain_class = TerrainClass::record;

} // namespace vx::binding
