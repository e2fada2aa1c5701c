// From a core geometry to display lists: the polygons of each material are packed into lists of
// at most DisplayList::kMaxTriangles triangles and kPaletteLimit bones, corners that may share a
// vertex share one, and every polygon is cut into a fan around its first corner.
#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/geometry/geometry.h"
#include "engine/render_system/render_geometry.h"
#include "engine/render_system/render_material.h"
#include "engine/render_system/render_system.h"
#include "engine/task_system/call_task.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace vx::render {
namespace {

// A list takes no further polygon once its palette holds this many bones.
constexpr uint32_t kPaletteLimit = 44;
// Bones a polygon may still add past the limit; further ones are dropped with an error.
constexpr uint32_t kPaletteSafeguard = 48;
// Channels a layout can name (UV0 to UV3).
constexpr uint32_t kMaxUVChannels = 4;

// The checks that make every read of the conversion stay inside the core geometry's arrays. A
// polygon whose material is past the table is harmless (it is never built) and passes.
const char *FindConversionFault(const core::Geometry &geometry, const array<uint32_t> &offsets) {
	const uint32_t corners = geometry.ComputePolygonBindingCount();
	if (corners != geometry.PrimitiveBinding.count())
		return "the polygon sizes do not add up to the binding count";
	const auto short_array = [corners](uint32_t count) { return count != 0 && count != corners; };
	if (short_array(geometry.VertexNormal.count()) || short_array(geometry.VertexColor.count()) ||
	    short_array(geometry.VertexTangentFrame.count()))
		return "a per-corner array does not hold one value per corner";
	for (uint32_t c = 0; c < geometry.VertexUVSet.size(); ++c)
		if (geometry.VertexUVSet[c].count() != corners)
			return "a UV channel does not hold one value per corner";
	if (!geometry.VertexSkin.empty() && geometry.VertexSkin.count() < geometry.Vertex.count())
		return "the skin holds fewer entries than there are vertices";
	const uint32_t vertices = geometry.Vertex.count();
	for (uint32_t p = 0; p < geometry.Primitive.count(); ++p) {
		const uint32_t size = geometry.Primitive[p].Size;
		if (!size)
			continue;
		// The sharing mask reads the polygon's own run: it must be the run its position gives.
		if (!geometry.Primitive[p].HasBinding() || geometry.Primitive[p].GetBindingOffset() != offsets[p])
			return "a polygon's binding run is not where the polygon sizes put it";
		for (uint32_t c = 0; c < size; ++c)
			if (geometry.PrimitiveBinding[offsets[p] + c] >= vertices)
				return "a polygon references a vertex that does not exist";
	}
	return nullptr;
}

bool CheckConvertible(const core::Geometry &geometry, const array<uint32_t> &offsets) {
	const char *fault = FindConversionFault(geometry, offsets);
	if (!fault)
		return true;
	error(format("Failed to load core geometry '%1'").arg(geometry.GetName()).c_str(), fault);
	return false;
}

// A value that is no number packs as 0.
int8_t PackSigned(float value) { return std::isnan(value) ? 0 : int8_t(std::clamp(value, -1.f, 1.f) * 127.f); }
uint8_t PackUnsigned(float value) { return std::isnan(value) ? 0 : uint8_t(std::clamp(value, 0.f, 1.f) * 255.f); }

void PackDirection(uint8_t *out, const Vector3 &v) {
	const int8_t packed[4] = {PackSigned(v.x), PackSigned(v.y), PackSigned(v.z), 0};
	std::memcpy(out, packed, 4);
}

// What one vertex holds, where, from which arrays of the core geometry.
struct VertexFormat {
	gpu::VertexLayout layout;
	int normal = -1, color = -1, tangent = -1, bitangent = -1, bone_index = -1, bone_weight = -1;
	uint32_t uv_channels = 0;
	int uv[kMaxUVChannels] = {-1, -1, -1, -1};
};

// The layout of the attributes the core geometry holds. A layout holds 8 attributes, which
// position, normal, colour, UV0, the tangent frame and the skin fill: UV channels past the first
// are dropped (the last first) until the rest fits, and channels past UV3 always.
VertexFormat MakeVertexFormat(const core::Geometry &geometry) {
	const bool normals = !geometry.VertexNormal.empty(), colors = !geometry.VertexColor.empty(),
	           frames = !geometry.VertexTangentFrame.empty(), skin = !geometry.VertexSkin.empty();
	const uint32_t others = 1 + normals + colors + 2 * frames + 2 * skin;
	const uint32_t channels = geometry.VertexUVSet.size();
	uint32_t kept = std::min(channels, kMaxUVChannels);
	if (others + kept > gpu::VertexLayout::max_attributes)
		kept = gpu::VertexLayout::max_attributes - others;
	if (kept < channels)
		warn(format("Geometry '%1' has %2 UV channels, its display lists keep %3")
		         .arg(geometry.GetName())
		         .arg(channels)
		         .arg(kept)
		         .c_str());

	VertexFormat format;
	gpu::VertexLayout &layout = format.layout;
	layout.Clear();
	using core::VertexAttribute;
	const auto add = [&layout](VertexAttribute::Semantic semantic, uint8_t count, gpu::ValueType type, bool normalize) {
		const int offset = layout.stride;
		layout.AddAttribute(semantic, count, type, normalize);
		return offset;
	};
	add(VertexAttribute::Position, 3, gpu::ValueFloat, false);
	if (normals)
		format.normal = add(VertexAttribute::Normal, 3, gpu::ValueByte, true);
	if (colors)
		format.color = add(VertexAttribute::Color0, 4, gpu::ValueUByte, true);
	format.uv_channels = kept;
	for (uint32_t c = 0; c < kept; ++c)
		format.uv[c] = add(VertexAttribute::Semantic(VertexAttribute::UV0 + c), 2, gpu::ValueFloat, false);
	if (frames) {
		format.tangent = add(VertexAttribute::Tangent, 3, gpu::ValueByte, true);
		format.bitangent = add(VertexAttribute::Bitangent, 3, gpu::ValueByte, true);
	}
	if (skin) {
		format.bone_index = add(VertexAttribute::BoneIndex, 4, gpu::ValueUByte, false);
		format.bone_weight = add(VertexAttribute::BoneWeight, 4, gpu::ValueUByte, true);
	}
	layout.End();
	return format;
}

// The bones of one list: core bone number by palette position.
struct BonePalette {
	uint16_t bones[kPaletteSafeguard];
	uint32_t count = 0;

	int Find(uint16_t bone) const {
		for (uint32_t i = 0; i < count; ++i)
			if (bones[i] == bone)
				return int(i);
		return -1;
	}
};

// Builds the display lists of one geometry.
class DisplayListBuilder {
public:
	DisplayListBuilder(const core::Geometry &geometry, const array<uint32_t> &offsets, gpu::Renderer *renderer)
	    : geometry(geometry), offsets(offsets), renderer(renderer), format(MakeVertexFormat(geometry)) {
		vertices.resize(geometry.Vertex.count());
		// A list holds at most a vertex per corner, and at most three corners per triangle.
		const size_t corners = std::min<size_t>(geometry.PrimitiveBinding.count(), 3 * DisplayList::kMaxTriangles);
		vertex_bytes.reset(new uint8_t[corners * format.layout.stride]);
		indices.reserve(3 * std::min<size_t>(geometry.PrimitiveBinding.count(), DisplayList::kMaxTriangles));
	}

	// The lists of one material: each takes polygons in order until the next one would pass the
	// triangle limit or its palette is full; the next list starts at that polygon. Vertices are
	// numbered in the order they are first written, so they are appended as they come.
	void BuildMaterial(uint32_t material, Material *render_material, std::vector<DisplayList> &out) {
		ComputeSharing(material);
		uint32_t cursor = 0;
		const uint32_t polygons = geometry.Primitive.count();
		while (cursor < polygons) {
			StartList();
			uint32_t triangles = 0;
			for (; cursor < polygons; ++cursor) {
				const core::Polygon &polygon = geometry.Primitive[cursor];
				if (polygon.Size < 3 || polygon.Material != material)
					continue;
				if (triangles + polygon.Size - 2 > DisplayList::kMaxTriangles || palette.count >= kPaletteLimit)
					break;
				TakeBones(cursor);
				WritePolygon(cursor);
				triangles += polygon.Size - 2;
			}
			if (next_number == 0)
				return;
			out.push_back(EndList(triangles));
			out.back().material = render_material;
		}
	}

private:
	static constexpr uint32_t kNew = 0xFFFFFFFF;

	// What the material's polygons make of one vertex.
	enum Sharing : uint8_t {
		Untouched = 0,
		Identical, // every corner bit for bit the first one met
		Close,     // some corner differs from the first, within the tolerance
		Apart,     // some corner differs from the first, or another material uses the vertex
	};

	// The sharing mask of core::Geometry::ComputeVertexSharingMask for the material, in one walk
	// over the polygons: a vertex is shared when every polygon using it is of the material and
	// their first corners at it agree. A corner that differs from the first one met settles the
	// vertex apart (that pair is among the pairs the mask compares), corners identical to it settle
	// it shared; only corners within the tolerance but not identical need the pairwise comparison,
	// which the core geometry's own mask then gives.
	void ComputeSharing(uint32_t material) {
		for (VertexState &vertex : vertices) {
			vertex.last_polygon = 0;
			vertex.sharing = Untouched;
			vertex.other_material = false;
		}
		const uint32_t *binding = geometry.PrimitiveBinding.data();
		bool close = false;
		for (uint32_t p = 0; p < geometry.Primitive.count(); ++p) {
			const core::Polygon &polygon = geometry.Primitive[p];
			const bool own = polygon.Material == material;
			for (uint32_t c = 0; c < polygon.Size; ++c) {
				const uint32_t r = offsets[p] + c, v = binding[r];
				VertexState &vertex = vertices[v];
				// Only the first corner of a polygon at the vertex counts.
				if (vertex.last_polygon == p + 1)
					continue;
				vertex.last_polygon = p + 1;
				uint8_t &state = vertex.sharing;
				if (!own) {
					vertex.other_material = true;
					continue;
				}
				if (state == Untouched) {
					state = Identical;
					vertex.first_corner = r;
				} else if (state != Apart && !SameCorner(vertex.first_corner, r)) {
					if (geometry.CornersDiffer(vertex.first_corner, r)) {
						state = Apart;
					} else {
						state = Close;
						close = true;
					}
				}
			}
		}
		array<uint8_t> pairwise;
		if (close) {
			array<core::VertexPolygonList> lists;
			geometry.ComputeVertexPolygonList(lists);
			geometry.ComputeVertexSharingMask(pairwise, offsets, lists, int(material));
		}
		for (uint32_t v = 0; v < vertices.size(); ++v) {
			VertexState &vertex = vertices[v];
			switch (vertex.sharing) {
			case Untouched: vertex.shared = true; break;
			case Identical: vertex.shared = !vertex.other_material; break;
			case Close: vertex.shared = !vertex.other_material && v < pairwise.count() && pairwise[v]; break;
			default: vertex.shared = false; break;
			}
		}
	}

	// Bit for bit the same normal, colour and UVs.
	bool SameCorner(uint32_t r, uint32_t q) const {
		const auto same = [](const auto &a, const auto &b) { return std::memcmp(&a, &b, sizeof(a)) == 0; };
		if (!geometry.VertexNormal.empty() && !same(geometry.VertexNormal[r], geometry.VertexNormal[q]))
			return false;
		if (!geometry.VertexColor.empty() && !same(geometry.VertexColor[r], geometry.VertexColor[q]))
			return false;
		for (uint32_t c = 0; c < geometry.VertexUVSet.size(); ++c)
			if (!same(geometry.VertexUVSet[c][r], geometry.VertexUVSet[c][q]))
				return false;
		return true;
	}

	// The list vertex of the corner at the binding index when it already has one, else kNew after
	// numbering it (a shared vertex keeps its number for the rest of the list).
	uint32_t Number(uint32_t binding) {
		VertexState &vertex = vertices[geometry.PrimitiveBinding[binding]];
		if (!vertex.shared)
			return kNew;
		if (vertex.stamp == list_stamp)
			return vertex.number;
		vertex.stamp = list_stamp;
		vertex.number = next_number++;
		return kNew;
	}

	void TakeBones(uint32_t polygon) {
		if (geometry.VertexSkin.empty())
			return;
		const uint32_t size = geometry.Primitive[polygon].Size;
		for (uint32_t c = 0; c < size; ++c) {
			const core::GeometrySkin &skin = geometry.VertexSkin[geometry.PrimitiveBinding[offsets[polygon] + c]];
			for (int slot = 0; slot < 4; ++slot) {
				const uint16_t bone = skin.GetBone(slot);
				if (palette.Find(bone) >= 0)
					continue;
				if (palette.count >= kPaletteSafeguard) {
					error("Bone array safeguard exceeded");
					continue;
				}
				palette.bones[palette.count++] = bone;
			}
		}
	}

	void WriteVertex(uint8_t *out, uint32_t binding) {
		const uint32_t v = geometry.PrimitiveBinding[binding];
		std::memcpy(out, &geometry.Vertex[v], 12);
		if (format.normal >= 0)
			PackDirection(out + format.normal, geometry.VertexNormal[binding]);
		if (format.color >= 0) {
			const Color &c = geometry.VertexColor[binding];
			const uint8_t rgba[4] = {PackUnsigned(c.r), PackUnsigned(c.g), PackUnsigned(c.b), PackUnsigned(c.a)};
			std::memcpy(out + format.color, rgba, 4);
		}
		for (uint32_t c = 0; c < format.uv_channels; ++c)
			std::memcpy(out + format.uv[c], &geometry.VertexUVSet[c][binding], 8);
		if (format.tangent >= 0) {
			PackDirection(out + format.tangent, geometry.VertexTangentFrame[binding].T);
			PackDirection(out + format.bitangent, geometry.VertexTangentFrame[binding].B);
		}
		if (format.bone_index >= 0) {
			const core::GeometrySkin &skin = geometry.VertexSkin[v];
			for (int slot = 0; slot < 4; ++slot) {
				const int position = palette.Find(skin.GetBone(slot));
				out[format.bone_index + slot] = position < 0 ? 0 : uint8_t(position);
				out[format.bone_weight + slot] = position < 0 ? 0 : skin.GetWeight(slot);
			}
		}
	}

	void StartList() {
		palette.count = 0;
		++list_stamp;
		next_number = 0;
		indices.clear();
	}

	// Numbers the polygon's corners, writing the vertices that are new to the list, and appends its
	// fan of triangles around the first corner.
	void WritePolygon(uint32_t polygon) {
		const uint32_t size = geometry.Primitive[polygon].Size, stride = format.layout.stride;
		corners.resize(size);
		for (uint32_t c = 0; c < size; ++c) {
			const uint32_t binding = offsets[polygon] + c;
			uint32_t n = Number(binding);
			if (n == kNew) {
				// A shared vertex was numbered by Number; an unshared one takes the next number.
				const uint32_t v = geometry.PrimitiveBinding[binding];
				n = vertices[v].shared ? vertices[v].number : next_number++;
				WriteVertex(vertex_bytes.get() + size_t(n) * stride, binding);
				const Vector3 &position = geometry.Vertex[v];
				if (n == 0) {
					bounds = MinMax(position, position);
				} else {
					// MinMax::Grow, inlined: this runs once per vertex.
					bounds.mn = Vector3::Minimum(bounds.mn, position);
					bounds.mx = Vector3::Maximum(bounds.mx, position);
				}
			}
			corners[c] = uint16_t(n);
		}
		for (uint32_t c = 1; c + 1 < size; ++c) {
			indices.push_back(corners[0]);
			indices.push_back(corners[c]);
			indices.push_back(corners[c + 1]);
		}
	}

	DisplayList EndList(uint32_t triangles) {
		DisplayList list;
		list.bounds = bounds;
		list.vertex_layout = format.layout;
		list.index_count = triangles * 3;
		list.index_type = gpu::ValueUShort;
		if (renderer) {
			list.index_buffer = renderer->NewBuffer(indices.data(), indices.size() * sizeof(uint16_t),
			                                        gpu::Buffer::Index, gpu::Buffer::Static);
			list.vertex_buffer = renderer->NewBuffer(vertex_bytes.get(), size_t(next_number) * format.layout.stride,
			                                         gpu::Buffer::Vertex, gpu::Buffer::Static);
		}
		return list;
	}

	const core::Geometry &geometry;
	const array<uint32_t> &offsets;
	gpu::Renderer *renderer;
	VertexFormat format;
	// What the build knows of each core vertex.
	struct VertexState {
		// While the sharing is computed: the last polygon met at the vertex (plus one), the
		// binding index of the first corner of the material met there, what they make of it.
		uint32_t last_polygon = 0;
		uint32_t first_corner = 0;
		uint8_t sharing = Untouched;
		bool other_material = false;
		// Whether the material's corners at it share one list vertex.
		bool shared = true;
		// Its number in the list whose stamp it holds.
		uint32_t stamp = 0;
		uint32_t number = 0;
	};
	std::vector<VertexState> vertices;
	uint32_t list_stamp = 0;
	uint32_t next_number = 0;
	BonePalette palette;
	// The list vertex of each corner of the polygon being written, sized to the polygon.
	std::vector<uint16_t> corners;
	// The current list's vertices (room for the most a list can hold), indices and box.
	std::unique_ptr<uint8_t[]> vertex_bytes;
	std::vector<uint16_t> indices;
	MinMax bounds;
};

void BuildDisplayListsChecked(RenderSystem *system, const core::Geometry &geometry, const array<uint32_t> &offsets,
                              Geometry &render_geometry) {
	std::vector<DisplayList> built;
	DisplayListBuilder builder(geometry, offsets, system ? system->GetRenderer() : nullptr);
	for (uint32_t m = 0; m < geometry.GetMaterialCount(); ++m)
		builder.BuildMaterial(m, m < render_geometry.materials.count() ? render_geometry.materials[m].get() : nullptr,
		                      built);
	// Exactly the lists made: lists of an earlier mesh must not be drawn with this one.
	render_geometry.display_lists.resize(0);
	render_geometry.display_lists.resize(uint32_t(built.size()));
	for (uint32_t i = 0; i < built.size(); ++i)
		render_geometry.display_lists[i] = std::move(built[i]);
}

// Whether target is from or one of the proxies reached from it. Conversions run one at a time on
// the rendering worker, so no proxy changes during the walk.
bool ReachesGeometry(Geometry *from, const Geometry *target) {
	std::vector<Geometry *> pending{from}, seen;
	while (!pending.empty()) {
		Geometry *g = pending.back();
		pending.pop_back();
		if (g == target)
			return true;
		if (std::find(seen.begin(), seen.end(), g) != seen.end())
			continue;
		seen.push_back(g);
		for (Geometry *proxy : {g->LodProxy.get(), g->ShadowProxy.get()})
			if (proxy)
				pending.push_back(proxy);
	}
	return false;
}

} // namespace

void BuildDisplayLists(RenderSystem *system, const core::Geometry *geometry, Geometry *render_geometry) {
	if (!geometry || !render_geometry || geometry->Vertex.empty() || geometry->Primitive.empty())
		return;
	array<uint32_t> offsets;
	geometry->ComputePolygonBindingOffset(offsets);
	if (CheckConvertible(*geometry, offsets))
		BuildDisplayListsChecked(system, *geometry, offsets, *render_geometry);
}

void CoreGeometryToRenderGeometry(RenderSystem *system, const core::Geometry *geometry, Geometry *render_geometry) {
	if (!render_geometry)
		return;
	render_geometry->SetNotReady();
	if (!geometry) {
		render_geometry->SetFailed();
		return;
	}
	array<uint32_t> offsets;
	geometry->ComputePolygonBindingOffset(offsets);
	if (!CheckConvertible(*geometry, offsets)) {
		// Nothing of an earlier mesh is left to draw.
		render_geometry->Free();
		render_geometry->SetFailed();
		return;
	}
	render_geometry->flags = geometry->flags;
	// Exactly the new slots: surplus ones of an earlier mesh would keep its materials. Made apart
	// and swapped in, so that a reader on another thread never meets the array half rebuilt.
	array<shared_ptr<Material>> materials;
	materials.resize(geometry->GetMaterialCount());
	for (uint32_t m = 0; m < materials.count(); ++m)
		materials[m] = system ? system->LoadMaterial(geometry->GetMaterial(int(m)), true) : nullptr;
	{
		std::lock_guard<critical_section> held(render_geometry->materials_lock);
		std::swap(render_geometry->materials, materials);
	}

	if (!geometry->Vertex.empty() && !geometry->Primitive.empty())
		BuildDisplayListsChecked(system, *geometry, offsets, *render_geometry);

	render_geometry->bone_bind_poses = geometry->BoneBindPose;
	geometry->ComputeBoneMinMax(render_geometry->bone_bounds);

	const auto load_proxy = [system, render_geometry](const string &path) -> sGeometry {
		sGeometry proxy = system && !path.empty() ? system->LoadGeometry(path.c_str(), true) : nullptr;
		if (proxy && ReachesGeometry(proxy.get(), render_geometry)) {
			// The geometries would hold each other and never be freed.
			error(format("Geometry '%1' cannot take '%2' as its proxy: it leads back to it")
			          .arg(render_geometry->GetName())
			          .arg(path)
			          .c_str());
			return nullptr;
		}
		return proxy;
	};
	render_geometry->LodProxy = load_proxy(geometry->LodProxy);
	render_geometry->LodDistance = geometry->LodDistance;
	render_geometry->ShadowProxy = load_proxy(geometry->ShadowProxy);

	const array<DisplayList> &lists = render_geometry->display_lists;
	if (!lists.empty()) {
		MinMax bounds = lists[0].bounds;
		for (uint32_t i = 1; i < lists.count(); ++i)
			bounds.Grow(lists[i].bounds);
		render_geometry->bounds = bounds;
	}
	render_geometry->SetReady();
}

void Geometry::Create(RenderSystem *system, core::Geometry *geometry) {
	debug(format("Create render geometry '%1'").arg(GetName()).c_str());
	gpu::Renderer *renderer = system ? system->GetRenderer() : nullptr;
	const uint8_t worker = renderer ? renderer->GetWorkerAffinity() : 0;
	// On the renderer's worker, holding what it reads and writes until it has run.
	QueueCall([system = shared_ptr<RenderSystem>(system), source = shared_ptr<core::Geometry>(geometry),
	           target = shared_ptr<Geometry>(
	               this)] { CoreGeometryToRenderGeometry(system.get(), source.get(), target.get()); },
	          worker == 255 ? any_task_worker : int(worker));
}

} // namespace vx::render
