/*
 * Builds and measures interleaved vertex formats. Attributes are packed in the order they are
 * added, offsets are summed from the sizes before them, and the first LastSemantic ends the list.
 * A layout is built by adding attributes and then calling End once, which pads the vertex.
 */
#include "engine/renderer/vertex_layout.h"

namespace vx::gpu {

using core::VertexAttribute;

// Three unsigned bytes, format 0x13, sum to 3 and occupy 4.
uint32_t GetAttributeSize(uint8_t format) {
	const uint32_t size = (format & 15) * GetValueTypeSize((format >> 4) & 7);
	return size + (size & 1);
}

VertexLayout::VertexLayout() : stride(0) {
	for (Attribute &a : attributes)
		a = {VertexAttribute::LastSemantic, 0};
}

// Ending the first slot is enough to empty the list; older entries remain behind it.
void VertexLayout::Clear() {
	stride = 0;
	attributes[0].semantic = VertexAttribute::LastSemantic;
}

uint32_t VertexLayout::GetAttributeCount() const {
	uint32_t i = 0;
	while (i < max_attributes && attributes[i].semantic != VertexAttribute::LastSemantic)
		++i;
	return i;
}

uint32_t VertexLayout::GetOffset(uint32_t i) const {
	uint32_t offset = 0;
	for (uint32_t k = 0; k < i && k < max_attributes; ++k)
		offset += GetAttributeSize(attributes[k].format);
	return offset;
}

bool VertexLayout::AddAttribute(VertexAttribute::Semantic semantic, uint8_t count, ValueType type, bool normalize) {
	// The graphics API takes 1 to 4 components; the stride is one byte and must not wrap.
	if (count < 1 || count > 4 || type >= ValueLast || semantic >= VertexAttribute::LastSemantic)
		return false;
	const uint32_t used = GetAttributeCount();
	for (uint32_t k = 0; k < used; ++k)
		if (attributes[k].semantic == semantic)
			return false;
	if (used == max_attributes)
		return false;
	const uint8_t format = uint8_t(count | (type << 4) | (normalize ? 128 : 0));
	if (stride + GetAttributeSize(format) > 255)
		return false;
	// The next slot may hold an entry from before a Clear, which would otherwise be counted again.
	if (used + 1 < max_attributes)
		attributes[used + 1].semantic = VertexAttribute::LastSemantic;
	attributes[used] = {uint8_t(semantic), format};
	stride = uint8_t(stride + GetAttributeSize(format));
	return true;
}

// Attribute offsets are unaffected, as padding goes after the last attribute: a stride of 14
// becomes 16.
void VertexLayout::End() {
	// A stride of 253 or more has no multiple of 4 within a byte: it stays as summed.
	if (stride <= 252)
		stride = uint8_t((stride + 3) & ~3u);
}

namespace {

VertexLayout MakeLayout(bool with_uv) {
	VertexLayout layout;
	layout.AddAttribute(VertexAttribute::Position, 3, ValueFloat);
	if (with_uv)
		layout.AddAttribute(VertexAttribute::UV0, 2, ValueFloat);
	layout.End();
	return layout;
}

} // namespace

// Strides are 12 bytes here and 20 with the UV pair.
const VertexLayout VertexLayoutPosition = MakeLayout(false);
const VertexLayout VertexLayoutPositionUV0 = MakeLayout(true);

} // namespace vx::gpu
