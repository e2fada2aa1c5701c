#pragma once

// The registrations the core documents need, run once per test program on the process registry,
// and a geometry that fills every array the document carries.

#include "engine/geometry/geometry.h"
#include "engine/geometry/geometry_reflection.h"
#include "engine/reflection/type_registry.h"
#include "tests/engine/reflection/math_registration.h"

#include <mutex>

namespace vx::test {

inline void RegisterCoreDocumentTypesOnce() {
	RegisterMathTypesOnce();
	static std::once_flag once;
	std::call_once(once, [] {
		core::RegisterGeometryTypes(GetTypeRegistry());
		core::RegisterGeometrySerializers(GetTypeRegistry());
	});
}

// Two triangles and a quad over five vertices with every per-vertex and per-corner array filled,
// two UV channels of which the first is empty, two bones, two materials and the proxy values.
inline void BuildFullGeometry(core::Geometry &g) {
	g.AllocateVertex(5);
	const Vector3 positions[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.1f, 0.2f, 0.33f}, {-1e-7f, 3e9f, -2.5f}};
	for (uint32_t i = 0; i < 5; ++i)
		g.SetVertex(i, positions[i]);
	g.AllocatePolygon(3);
	g.SetPolygon(0, 3, 0);
	g.SetPolygon(1, 3, 1);
	g.SetPolygon(2, 4, 0);
	g.AllocatePolygonBinding();
	const uint32_t corners[] = {0, 1, 2, 2, 1, 3, 0, 1, 3, 4};
	g.SetPolygonBinding(0, 3, corners);
	g.SetPolygonBinding(1, 3, corners + 3);
	g.SetPolygonBinding(2, 4, corners + 6);
	g.AllocateRgb(10);
	for (uint32_t i = 0; i < 10; ++i)
		g.VertexColor[i] = Color(0.1f * float(i), 0.5f, 1.f - 0.1f * float(i), 0.25f);
	g.VertexUVSet.push_back(core::UVSet());
	core::UVSet *uvs = g.VertexUVSet.push_back(core::UVSet());
	uvs->allocate(10);
	for (uint32_t i = 0; i < 10; ++i)
		(*uvs)[i] = Vector2(0.3f * float(i), -0.7f * float(i));
	g.VertexSkin.allocate(5);
	for (uint32_t i = 0; i < 5; ++i)
		g.VertexSkin[i] = core::GeometrySkin{uint8_t(200 + i), uint8_t(55 - i), 0, 3, uint16_t(i), 1, 65535, 7};
	g.AllocateVertexNormal(10);
	for (uint32_t i = 0; i < 10; ++i)
		g.VertexNormal[i] = Vector3(0.6f, i % 2 ? 0.8f : -0.8f, 0);
	g.VertexTangentFrame.allocate(10);
	for (uint32_t i = 0; i < 10; ++i)
		g.VertexTangentFrame[i] = core::TangentFrame{Vector3(1, 0, 0), Vector3(0, 0, -1)};
	g.PrimitiveNormal.allocate(3);
	for (uint32_t i = 0; i < 3; ++i)
		g.PrimitiveNormal[i] = Vector3(0, 0, 1);
	g.BoneName.allocate(2);
	g.BoneName[0] = string("hip");
	g.BoneName[1] = string("knee");
	g.BoneBindPose.allocate(2);
	g.BoneBindPose[1] = Matrix4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10.5f, 11, -12);
	g.AllocateMaterialTable(2);
	g.SetMaterial(0, "@core/materials/default.mat");
	g.SetMaterial(1, "rock.mat");
	g.LodProxy = string("far.geo");
	g.LodDistance = 50;
	g.ShadowProxy = string("shadow.geo");
	g.flags = core::Geometry::ShadowProxyNull;
}

} // namespace vx::test
