#pragma once

#include "engine/renderer/value_type.h"

#include <cstdint>

namespace vx::core {

struct VertexAttribute {
	enum Semantic : uint8_t {
		Position = 0,
		Normal = 1,
		UV0 = 2,
		UV1 = 3,
		UV2 = 4,
		UV3 = 5,
		Color0 = 6,
		Color1 = 7,
		Color2 = 8,
		Color3 = 9,
		Tangent = 10,
		Bitangent = 11,
		BoneIndex = 12,
		BoneWeight = 13,
		// 14 to 16 are per-instance shader inputs that layouts never hold.
		LastSemantic = 17
	};
};

} // namespace vx::core

namespace vx::gpu {

// The interleaved format of a vertex buffer in 17 plain bytes, so that it is copied by value into
// stored calls and draw records and compared byte-wise: the stride, then up to 8 attributes as
// (semantic, packed format) pairs, the list ending at the first LastSemantic.
// Packed format: bits 0-3 component count, bits 4-6 ValueType, bit 7 normalise.
struct VertexLayout {
	static constexpr uint32_t max_attributes = 8;

	VertexLayout();

	// Empties the list; the stride restarts at 0.
	void Clear();
	// Appends an attribute; false, changing nothing, for a semantic already present, a ninth
	// attribute, a component count outside 1..4, a type past ValueHalfFloat, or a stride past 255.
	bool AddAttribute(core::VertexAttribute::Semantic semantic, uint8_t count, ValueType type, bool normalize = false);
	// Rounds the stride up to a multiple of 4.
	void End();

	uint32_t GetAttributeCount() const;
	core::VertexAttribute::Semantic GetSemantic(uint32_t i) const {
		return core::VertexAttribute::Semantic(attributes[i].semantic);
	}
	uint8_t GetCount(uint32_t i) const { return attributes[i].format & 15; }
	ValueType GetType(uint32_t i) const { return ValueType((attributes[i].format >> 4) & 7); }
	bool IsNormalized(uint32_t i) const { return (attributes[i].format & 128) != 0; }
	// Byte offset of attribute i in a vertex.
	uint32_t GetOffset(uint32_t i) const;

	struct Attribute {
		uint8_t semantic;
		uint8_t format;
	};

	uint8_t stride;
	Attribute attributes[max_attributes];
};

static_assert(sizeof(VertexLayout) == 17);

// Bytes an attribute of this packed format occupies: count x component size, made even.
uint32_t GetAttributeSize(uint8_t format);

// Built before any renderer exists, read-only afterwards.
extern const VertexLayout VertexLayoutPosition;
extern const VertexLayout VertexLayoutPositionUV0;

} // namespace vx::gpu
