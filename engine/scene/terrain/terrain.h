#pragma once

#include "engine/foundation/string.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/scene/nodes/component.h"

#include <cstdint>

namespace vx::core {

class TerrainRenderable;

// Turns a heightmap file into a ground surface centred on its node: X and Z from -size/2 to
// +size/2, Y from 0 (sample 0) to size.y (the largest sample value). A change of the heightmap,
// its raw layout, the size or the surface shader rebuilds the renderable's resources once both
// paths are set: the heightmap is loaded, uploaded as a texture on the rendering worker and folded
// into the bounds pyramid, the fixed patch meshes are made there too, and the surface shader is
// loaded.
//
// Setters wait for the scene's commit while the node belongs to a scene, as the rendering task
// reads what a rebuild replaces; outside a scene they apply at once. Getters answer the stored
// value at once.
class Terrain : public Component {
public:
	Terrain();
	~Terrain() override;

	const string &GetAspect() const override;
	render::IRenderable *GetRenderable() override;
	// NotReady while the texture of the last rebuild is being created; Ready otherwise (also
	// before any rebuild, and when the creation failed).
	ComponentState GetState() const override;

	const string &GetHeightmap() const { return heightmap; }
	const iVector2 &GetHeightmapResolution() const { return heightmap_resolution; }
	uint32_t GetHeightmapBpp() const { return heightmap_bpp; }
	const Vector3 &GetSize() const { return size; }
	const string &GetSurfaceShader() const { return surface_shader; }
	int32_t GetPatchSubdivisionThreshold() const { return patch_subdivision_threshold; }
	int32_t GetMaxRecursion() const { return max_recursion; }
	float GetMinPrecision() const { return min_precision; }
	bool GetWireframe() const { return wireframe; }
	TerrainRenderable *GetTerrainRenderable() const { return renderable.get(); }

	// Each rebuilds once applied.
	void SetHeightmap(const string &value);
	void SetHeightmapResolution(const iVector2 &value);
	void SetHeightmapBpp(uint32_t value);
	void SetSize(const Vector3 &value);
	void SetSurfaceShader(const string &value);
	// Values below 1 become 1.
	void SetPatchSubdivisionThreshold(int32_t value);
	// Clamped to 0 ... 32.
	void SetMaxRecursion(int32_t value);
	// Values not above 0.01, and not-a-number, become 0.01.
	void SetMinPrecision(float value);
	void SetWireframe(bool value);

	// The applying bodies of the setters.
	void CommitSetHeightmap(string value);
	void CommitSetHeightmapResolution(iVector2 value);
	void CommitSetHeightmapBpp(uint32_t value);
	void CommitSetSize(Vector3 value);
	void CommitSetSurfaceShader(string value);
	void CommitSetPatchSubdivisionThreshold(int32_t value);
	void CommitSetMaxRecursion(int32_t value);
	void CommitSetMinPrecision(float value);
	void CommitSetWireframe(bool value);

	// Reloads the heightmap and the surface shader into the renderable; nothing while either path
	// is empty, and a heightmap that fails to load leaves the renderable's resources as they were.
	void Rebuild();

private:
	string heightmap;
	iVector2 heightmap_resolution{1024, 1024};
	uint32_t heightmap_bpp = 16;
	Vector3 size{1024, 128, 1024};
	string surface_shader;
	int32_t patch_subdivision_threshold = 16;
	int32_t max_recursion = 24;
	float min_precision = 1.f;
	bool wireframe = false;
	// Made with the terrain and never replaced.
	shared_ptr<TerrainRenderable> renderable;
};

} // namespace vx::core
