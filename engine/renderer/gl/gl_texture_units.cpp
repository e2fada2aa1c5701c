/*
 * Remembers which texture and sampler state each unit holds, so that binding the same pair again
 * sends nothing to GL unless a rebind is pending. BindTextureUnit looks for such a hit, and on a
 * miss picks a unit by age, binds there and sets the sampling parameters. DropTextureUnits forgets
 * one texture, and ResetTextureUnits empties units from the first on.
 */
#include "engine/renderer/gl/gl_renderer.h"
#include "engine/renderer/gl/gl_texture.h"
#include "engine/renderer/gl/gl_texture_units.h"

#include "engine/renderer/gl/library_epoxy.h"

namespace vx::egl {
namespace {

// Any value other than Repeat and Mirror clamps.
GLint WrapMode(uint32_t wrap) {
	if (wrap == core::SamplerState::Repeat)
		return GL_REPEAT;
	if (wrap == core::SamplerState::Mirror)
		return GL_MIRRORED_REPEAT;
	return GL_CLAMP_TO_EDGE;
}

// A mipmap filter on a texture without its levels would make it incomplete, so mipmaps must tell
// whether they exist. With them, Linear reads the nearest level and Trilinear blends two.
GLint MinFilter(uint32_t filter, bool mipmaps) {
	switch (filter) {
	case core::SamplerState::Nearest: return GL_NEAREST;
	case core::SamplerState::Linear: return mipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
	case core::SamplerState::Trilinear:
	case core::SamplerState::Anisotropic: return mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
	default: return GL_LINEAR;
	}
}

} // namespace

// Clears only the record; GL's own binding stays until another replaces it. The high age lets an
// emptied unit be picked ahead of units in use.
void Renderer::DropTextureUnits(const gpu::Texture *texture) {
	for (TextureUnit &entry : texture_units)
		if (entry.texture.get() == texture) {
			entry.texture = nullptr;
			entry.sampler = core::SamplerState();
			entry.age = TextureUnit::fresh_age;
		}
}

uint32_t Renderer::BindTextureUnit(gpu::Texture *texture, core::SamplerState sampler) {
	if (!main_context || !texture || texture->GetNativeHandle() == 0)
		return 0;
	// Our own textures know their target and whether the EGL worker changed their pixels; any
	// other texture binds by its shape.
	Texture *own = dynamic_cast<Texture *>(texture);
	// A multisampled texture is a render buffer, which no sampler reads.
	if (own && (own->aa != gpu::Texture::NoAA || !own->gl_target))
		return 0;
	const GLenum target = own ? own->gl_target : texture->depth > 0 ? GL_TEXTURE_3D : GL_TEXTURE_2D;
	for (uint32_t unit = 0; unit < texture_unit_count; ++unit)
		if (texture_units[unit].texture.get() == texture && texture_units[unit].sampler.SamplesLike(sampler)) {
			// Ages grow only on a miss, so an age counts the misses since the unit was last used,
			// not the draws.
			texture_units[unit].age = 0;
			// A background upload is seen here only once the texture is bound again.
			if (own && own->rebind.exchange(false)) {
				glActiveTexture(GL_TEXTURE0 + unit);
				glBindTexture(target, texture->GetNativeHandle());
			}
			return unit;
		}

	uint32_t chosen = 0;
	// With all units fresh, the first misses take units 0, 1 and 2 in turn. The stop at UINT32_MAX
	// keeps an age from wrapping to 0, which would make a long unused unit look new.
	for (uint32_t unit = 0; unit < texture_unit_count; ++unit) {
		if (texture_units[unit].age > texture_units[chosen].age)
			chosen = unit;
		if (texture_units[unit].age != UINT32_MAX)
			++texture_units[unit].age;
	}
	// A texture lives in one unit only: its other sampler state goes.
	DropTextureUnits(texture);
	TextureUnit &entry = texture_units[chosen];
	entry.texture = texture;
	entry.sampler = sampler;
	entry.age = 0;

	const bool mipmaps = (texture->flags & gpu::Texture::FlagMipmaps) != 0;
	glActiveTexture(GL_TEXTURE0 + chosen);
	glBindTexture(target, texture->GetNativeHandle());
	if (own)
		own->rebind.store(false);
	// These parameters belong to the texture object, not to the unit. One texture therefore cannot
	// keep two sampler states at once, which is why its other entry was dropped above.
	glTexParameteri(target, GL_TEXTURE_MIN_FILTER, MinFilter(sampler.GetMinFilter(), mipmaps));
	glTexParameteri(target, GL_TEXTURE_MAG_FILTER, sampler.GetMagFilter() != 0 ? GL_LINEAR : GL_NEAREST);
	const bool anisotropic = sampler.GetMinFilter() == core::SamplerState::Anisotropic ||
	                         sampler.GetMagFilter() == core::SamplerState::Anisotropic;
	// The value 1 must be sent too, since the texture may still hold 8 from an earlier sampler
	// state.
	if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
	    epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))
		glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropic ? 8.0f : 1.0f);
	glTexParameteri(target, GL_TEXTURE_WRAP_S, WrapMode(sampler.GetWrapU()));
	glTexParameteri(target, GL_TEXTURE_WRAP_T, WrapMode(sampler.GetWrapV()));
	if (target == GL_TEXTURE_3D)
		glTexParameteri(target, GL_TEXTURE_WRAP_R, WrapMode(sampler.GetWrapW()));
	return chosen;
}

// A count of 0 or above 16 means all units. The emptied entries match no later lookup, because
// BindTextureUnit turns null textures away first; ages and GL bindings are left as they are.
void Renderer::ResetTextureUnits(uint32_t count) {
	if (count == 0 || count > texture_unit_count)
		count = texture_unit_count;
	for (uint32_t unit = 0; unit < count; ++unit) {
		texture_units[unit].texture = nullptr;
		texture_units[unit].sampler = core::SamplerState();
	}
}

} // namespace vx::egl
